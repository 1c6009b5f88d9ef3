/*
 * Zeroes the stock of every article, either the current stock alone or the current and initial
 * stock together. The constructor opens the article table in catch mode. If the open fails, it
 * shows an error and disables Accept, and opened() then stays false for every later call.
 * Otherwise the grid shows the articles by the "DATOS_A1" tag. Accept, whether clicked or pressed
 * with Enter, runs acceptReset. acceptReset requires one of the two boxes to be ticked, asks
 * Yes/No, shows the working label, runs the data module's ResetStock and closes the dialog as
 * accepted only when no DbfError was thrown.
 */
#include "tf_borrado.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::catalogue {

namespace {

const char* const kTitle = "Borrado de Stock";

}  // namespace

TF_Borrado::TF_Borrado(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), tables_(tables), messages_(messages) {
    setObjectName("TF_Borrado");
    const QString caption = QString::fromUtf8(kTitle);
    setWindowTitle(caption);
    setAccessibleName(caption);
    ui::frameWindow(this);

    auto* text = new QLabel(QStringLiteral("Este proceso pone a cero las existencias de todos los artículos del fichero, "
                                           "por ejemplo antes de contar el almacén para un inventario.\n"
                                           "Elija si se borra también el stock inicial."),
                            this);
    text->setObjectName("lb_explicacion");
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 12pt;"));

    // Builds each choice box as a large touch target; the accessible name is the simplified
    // caption, so the double space in the second caption becomes a single space.
    const auto check = [this](const QString& caption, const char* name) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(caption.simplified());
        c->setMinimumHeight(48);
        c->setStyleSheet(QStringLiteral("QCheckBox { font-size: 13pt; } QCheckBox::indicator { width: 26px; height: 26px; }"));
        return c;
    };
    stockOnly_ = check(QStringLiteral("Borrar solo Stock actual"), "CheckBox1");
    stockAndInitial_ = check(QStringLiteral("Borrar  Stock actual y Inicial"), "CheckBox2");
    stockOnly_->setChecked(true);
    // One or the other, and either may be cleared (accept then asks for a choice).
    connect(stockOnly_, &QCheckBox::toggled, this, [this](bool on) { if (on) stockAndInitial_->setChecked(false); });
    connect(stockAndInitial_, &QCheckBox::toggled, this, [this](bool on) { if (on) stockOnly_->setChecked(false); });

    grid_ = new ui::RecordGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setAccessibleName(QStringLiteral("Artículos"));
    grid_->setColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 90, Qt::AlignRight | Qt::AlignVCenter, {}},
                       {QStringLiteral("DESCRIPCIO"), QStringLiteral("Descripción"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}}});

    working_ = new QLabel(QStringLiteral("Poniendo a cero el stock..."), this);
    working_->setObjectName("pn_trabajando");
    working_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #b00000;"));
    working_->hide();

    accept_ = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept_->setObjectName("btn_aceptar");
    accept_->setAccessibleName(QStringLiteral("Aceptar"));
    accept_->setToolTip(QStringLiteral("Aceptar (Intro)"));
    auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    cancel->setToolTip(QStringLiteral("Cancelar (Esc)"));
    for (ui::TouchButton* b : {accept_, cancel}) b->setMinimumWidth(140);
    connect(accept_, &QPushButton::clicked, this, &TF_Borrado::acceptReset);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* checks = new QVBoxLayout;
    checks->addWidget(stockOnly_);
    checks->addWidget(stockAndInitial_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(working_);
    buttons->addStretch(1);
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 10, 12, 10);
    content->addWidget(text);
    content->addLayout(checks);
    content->addWidget(grid_, 1);
    content->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(caption, this));
    layout->addLayout(content, 1);
    resize(700, 520);

    {
        // Catch mode for this block only, so a failure to open the article file arrives here as a
        // DbfError and the dialog can still be built and shown.
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        try {
            articles_ = std::make_unique<TableUse>(tables_.TB_ARTICULOS);
        } catch (const store::DbfError&) {
            articles_.reset();
        }
    }
    // opened() is false both when construction threw and when the TableUse exists but reports that
    // it is not ok.
    if (!opened()) {
        messages_.error(QStringLiteral("Operación Incompleta."),
                        QStringLiteral("Se ha producido un Error :\nNo se pueden abrir los Ficheros.\nPuede deberse a una "
                                       "actualización en la Versión del Programa.\nConsulte a su distribuidor."));
        // Accept stays disabled for the dialog's whole life, since nothing reopens the table; only
        // Cancel or Esc close it.
        accept_->setEnabled(false);
        return;
    }
    (*articles_)->SetOrderToTag("DATOS_A1");
    (*articles_)->First();
    // The grid is attached only after the order and position are set, so it first draws the
    // articles sorted by that tag from the top.
    grid_->setDataSet(&tables_.TB_ARTICULOS);
}

// Detaches the grid before the table handle is destroyed, so the grid keeps no pointer to a data
// set it no longer uses.
TF_Borrado::~TF_Borrado() { grid_->setDataSet(nullptr); }

void TF_Borrado::acceptReset() {
    // A visible working label means a reset is already running; this stops a second Enter or click
    // from starting another one.
    if (!opened() || working_->isVisible()) return;
    if (!stockOnly_->isChecked() && !stockAndInitial_->isChecked()) {
        messages_.error(QString::fromUtf8(kTitle),
                        QStringLiteral("Se ha producido un Error :\nDebe seleccionar la operación a realizar."));
        return;
    }
    // When the second box is ticked the initial stock is zeroed too; otherwise ResetStock is asked
    // for the current stock only.
    const bool initialToo = stockAndInitial_->isChecked();
    const QString what = initialToo ? QStringLiteral("el stock actual y el stock inicial")
                                    : QStringLiteral("el stock actual");
    if (!messages_.askYesNo(QString::fromUtf8(kTitle),
                            QStringLiteral("Se va a poner a cero %1 de TODOS los artículos.\n¿Desea continuar?").arg(what)))
        return;

    working_->show();
    accept_->hide();
    // Lets the working label paint before the long reset blocks the thread, while keeping clicks
    // and keys out so nothing can start a second run in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        tables_.ResetStock(initialToo);
    } catch (const store::DbfError& e) {
        // On failure the dialog returns to its ready state with Accept visible, so the user can
        // read the halt text and try again or cancel.
        working_->hide();
        accept_->show();
        messages_.error(QStringLiteral("Operación Incompleta."),
                        QStringLiteral("No se ha podido terminar la puesta a cero del stock:\n%1")
                            .arg(QString::fromStdString(store::haltText(e))));
        return;
    }
    messages_.information(QString::fromUtf8(kTitle),
                          QStringLiteral("Proceso finalizado:\nHemos completado la puesta a cero de stock."));
    // The dialog is accepted only after the success message, so a caller that sees Accepted knows
    // the whole reset finished.
    accept();
}

void TF_Borrado::keyPressEvent(QKeyEvent* event) {
    // Enter and keypad Enter both take the same path as the Accept button, including the Yes/No
    // question.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        acceptReset();
        return;
    }
    QDialog::keyPressEvent(event);   // Esc cancels
}

}  // namespace korban::catalogue
