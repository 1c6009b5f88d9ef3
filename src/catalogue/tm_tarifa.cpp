/*
 * Builds the dialog that raises or lowers sale prices by a whole percentage, starting from either
 * the sale price or the cost. The user picks the base and the operation from radio groups and
 * types 1 to 100 in the value box. acceptChanges has choices validate these into a PriceChange and
 * hands it to PriceRun, which reports progress through the started and stepped callbacks set up in
 * the constructor. running_ is set for the length of the run, and both a second Aceptar and key
 * presses are ignored meanwhile. The run's outcome decides which message appears and whether the
 * dialog closes.
 */
#include "tm_tarifa.h"

#include "ui/dialog_frame.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korban::catalogue {

namespace {

// This message is shown when the run reports Locked, meaning the files could not be opened in
// exclusive mode.
const char* const kLockTitle = "Error de Bloqueo";
const char* const kLockText =
    "Los ficheros no se pueden abrir en modo excluivo.\nAlgun usuario esta trabajando con la aplicacion.";

// Builds a radio button sized for touch, with a 48 px minimum height and a 26 px indicator.
// Buttons sharing a group box exclude one another, because Qt radio buttons are auto-exclusive
// among siblings.
QRadioButton* choice(const QString& caption, const char* name, QWidget* parent, QVBoxLayout* layout) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption.trimmed());
    b->setMinimumHeight(48);
    b->setStyleSheet(QStringLiteral("QRadioButton { font-size: 13pt; } QRadioButton::indicator { width: 26px; height: 26px; }"));
    layout->addWidget(b);
    return b;
}

QGroupBox* group(const QString& title, const char* name, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setAccessibleName(title.trimmed());
    return g;
}

}  // namespace

TM_Tarifa::TM_Tarifa(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), messages_(messages), run_(tables, settings) {
    setObjectName("TM_Tarifa");
    const QString caption = QStringLiteral("Modificación de los Precios de Venta al Público");
    setWindowTitle(caption);
    setAccessibleName(caption);
    ui::frameWindow(this);

    // The target group holds a single choice that starts checked, so the first check in choices
    // passes unless it gets unchecked.
    auto* targetBox = group(QStringLiteral(" Tarifa a Modificar "), "rg_tarifa", this);
    auto* targetLayout = new QVBoxLayout(targetBox);
    target_ = choice(QStringLiteral("Precio Venta "), "rb_pvp", targetBox, targetLayout);
    target_->setChecked(true);
    targetLayout->addStretch(1);

    auto* baseBox = group(QStringLiteral(" Valor Inicial "), "rg_inicial", this);
    auto* baseLayout = new QVBoxLayout(baseBox);
    // Neither base nor operation starts checked, so the user must pick both before choices
    // accepts.
    fromPrice_ = choice(QStringLiteral("Precio Venta "), "rb_inicial_pvp", baseBox, baseLayout);
    fromCost_ = choice(QStringLiteral("Precio Costo"), "rb_inicial_costo", baseBox, baseLayout);

    auto* operationBox = group(QStringLiteral(" Operación "), "rg_operacion", this);
    auto* operationLayout = new QVBoxLayout(operationBox);
    raise_ = choice(QStringLiteral("Aumentar %"), "rb_aumentar", operationBox, operationLayout);
    lower_ = choice(QStringLiteral("Disminuir %"), "rb_disminuir", operationBox, operationLayout);

    auto* valueLabel = new QLabel(QStringLiteral("Valor"), this);
    valueLabel->setObjectName("lb_valor");
    value_ = new ui::NumericBox(3, 0, false, this);
    value_->setObjectName("valor");
    value_->setAccessibleName(QStringLiteral("Valor"));
    value_->setToolTip(QStringLiteral("% A aplicar al valor inicial"));
    value_->setPlaceholderText(QStringLiteral("% A aplicar al valor inicial"));
    value_->setMinimumWidth(260);
    valueLabel->setBuddy(value_);

    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("Gauge1");
    gauge_->setAccessibleName(QStringLiteral("Artículos modificados"));
    // A range of 0..1 at value 0 shows an empty bar before any run.
    gauge_->setRange(0, 1);
    gauge_->setValue(0);
    gauge_->setMinimumHeight(30);

    const auto button = [this](const QString& caption, const char* name, const QString& accessible) {
        auto* b = new ui::TouchButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(accessible);
        b->setMinimumWidth(130);
        return b;
    };
    auto* accept = button(QStringLiteral("Aceptar"), "btn_aceptar", QStringLiteral("Aceptar"));
    auto* cancel = button(QStringLiteral("Salir"), "btn_salir", QStringLiteral("Salir"));
    auto* keys = button(QStringLiteral("Teclado"), "btn_teclado", QStringLiteral("Mostrar u ocultar el teclado"));
    connect(accept, &QPushButton::clicked, this, &TM_Tarifa::acceptChanges);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The on-screen keyboard starts hidden and is hidden again whenever acceptChanges runs.
    keyboard_ = new ui::KeyboardPanel(this);
    keyboard_->setObjectName("teclado");
    keyboard_->hide();
    connect(keys, &QPushButton::clicked, this, [this] {
        value_->setFocus();
        keyboard_->toggle();
    });

    auto* choices = new QHBoxLayout;
    choices->addWidget(targetBox);
    choices->addWidget(baseBox);
    choices->addWidget(operationBox);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(valueLabel);
    valueRow->addWidget(value_);
    valueRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(keys);
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(10);
    content->addLayout(choices);
    content->addLayout(valueRow);
    content->addWidget(gauge_);
    content->addLayout(buttons);
    content->addWidget(keyboard_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(caption, this));
    layout->addLayout(content, 1);

    run_.started = [this](int total) {
        // A range of 0..0 would make the gauge a busy indicator: an empty file shows 0 %.
        gauge_->setRange(0, std::max(total, 1));
        gauge_->setValue(0);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // processEvents runs only on every 64th step (64, 128 and so on). This repaints the gauge
    // without taking user input and keeps the per-article cost low.
    run_.stepped = [this](int done) {
        gauge_->setValue(done);
        if (done % 64 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    setMinimumWidth(780);
    value_->setFocus();
}

// Checks the target, the base, the operation and then the value, in that order. It shows the first
// problem found and returns nullopt.
std::optional<PriceChange> TM_Tarifa::choices() {
    if (!target_->isChecked()) {
        messages_.information(QStringLiteral("Tarifa no seleccionada"), QStringLiteral("Debe seleccionar la tarifa a modificar"));
        return std::nullopt;
    }
    if (!fromPrice_->isChecked() && !fromCost_->isChecked()) {
        messages_.information(QStringLiteral("Tarifa no seleccionada"), QStringLiteral("Debe seleccionar la tarifa Inicial"));
        return std::nullopt;
    }
    if (!raise_->isChecked() && !lower_->isChecked()) {
        messages_.information(QStringLiteral("Operación no seleccionada"),
                              QStringLiteral("Debe seleccionar la operación (Aumentar/Disminuir)"));
        return std::nullopt;
    }
    // An empty box becomes "0", and any text that toInt cannot read also gives 0, so both cases
    // land in the range message.
    if (value_->text().trimmed().isEmpty()) value_->setText(QStringLiteral("0"));
    const int percent = value_->text().trimmed().toInt();
    // Only 1 to 100 passes. Above 100 the box is reset, so "150" shows the message and then "0". A
    // value of zero or below is left as typed.
    if (percent <= 0 || percent > 100) {
        messages_.information(QStringLiteral("Valor incorrecto"), QStringLiteral("Debe introducir un valor lógico (1-100)%."));
        if (percent > 100) value_->setText(QStringLiteral("0"));
        value_->setFocus();
        return std::nullopt;
    }
    // Exactly one base and one operation are checked here. fromCost false therefore means the sale
    // price is the base, and increase false means lower.
    PriceChange change;
    change.fromCost = fromCost_->isChecked();
    change.increase = raise_->isChecked();
    change.percent = percent;
    return change;
}

void TM_Tarifa::acceptChanges() {
    // This guard blocks re-entry while a run is in progress.
    if (running_) return;
    keyboard_->hide();
    const auto change = choices();
    if (!change) return;
    running_ = true;
    // run blocks until it finishes, so progress shows only through the two callbacks.
    const PriceRun::Outcome outcome = run_.run(*change);
    running_ = false;
    // Locked and Failed also end in accept() after their message, just like Done.
    switch (outcome) {
        case PriceRun::Outcome::Done: break;
        case PriceRun::Outcome::Locked:
            messages_.information(QString::fromUtf8(kLockTitle), QString::fromUtf8(kLockText));
            break;
        case PriceRun::Outcome::TooLarge:
            // The user may try a smaller percentage: the dialog stays.
            messages_.warning(QStringLiteral("Precio demasiado grande"), run_.reason());
            gauge_->setValue(0);
            return;
        case PriceRun::Outcome::Failed:
            messages_.error(QStringLiteral("Operación Incompleta."), run_.reason());
            break;
    }
    accept();
}

// While running_ is set, every key is dropped, Esc included. Return and Enter run acceptChanges
// from anywhere in the dialog.
void TM_Tarifa::keyPressEvent(QKeyEvent* event) {
    if (running_) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        acceptChanges();
        return;
    }
    QDialog::keyPressEvent(event);   // Esc closes
}

}  // namespace korban::catalogue
