/*
 * Builds the statistics chooser dialog (a title band, a radio group filled from the chooser's
 * option list, and accept and leave buttons) and sends every user action to the SummaryChooser
 * member. Each radio button's id in the button group is its index in chooser_.options(), so a
 * click passes that index straight to select(). Each time the dialog is shown, the chooser is
 * activated and the first option is checked. Accepting, by button or Enter, hands the dialog to
 * openSelected; Esc and the leave button reject.
 */
#include "tf_g_esta.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korban::cash {

TF_G_Esta::TF_G_Esta(SummaryMode mode, const SummaryWindows& windows, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), chooser_(mode, windows, messages) {
    setObjectName("TF_G_Esta");
    setWindowTitle(chooser_.caption());
    setAccessibleName(chooser_.caption());
    setFixedWidth(420);
    ui::frameWindow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 10);
    layout->setSpacing(8);
    auto* band = ui::makeTitleBand(chooser_.caption(), this);
    band->setObjectName("banda_titulo");
    layout->addWidget(band);

    auto* group = new QGroupBox(QStringLiteral(" Opciones "), this);
    group->setObjectName("RadioGroup1");
    group->setAccessibleName(QStringLiteral("Opciones"));
    auto* list = new QVBoxLayout(group);
    list->setContentsMargins(16, 8, 16, 8);
    options_ = new QButtonGroup(group);
    const auto& items = chooser_.options();
    // The loop index is also the button's group id, which is the value idClicked hands to
    // select(), so the radios must be added in the same order as the options.
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i].caption, group);
        radio->setObjectName(QString::fromLatin1(items[i].formName));
        // The caption may carry '&' as a mnemonic marker, so a copy without it becomes the
        // accessible name: a caption "&Ventas" would be read as "Ventas".
        QString plain = items[i].caption;
        radio->setAccessibleName(plain.remove(QLatin1Char('&')));
        radio->setMinimumHeight(48);
        options_->addButton(radio, static_cast<int>(i));
        list->addWidget(radio);
    }
    connect(options_, &QButtonGroup::idClicked, this, [this](int id) { chooser_.select(id); });
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 0, 14, 0);
    body->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto* accept = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName("Btn_aceptar");
    accept->setToolTip(QStringLiteral("Comenzar la consulta"));
    auto* cancel = new ui::TouchButton(QStringLiteral("Salir"), this);
    cancel->setObjectName("btn_cancelar");
    for (ui::TouchButton* b : {accept, cancel}) b->setMinimumSize(140, 52);
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    // Wired to this class's accept override, not to QDialog::accept, so the button opens the
    // chosen summary window instead of closing the chooser.
    connect(accept, &QPushButton::clicked, this, &TF_G_Esta::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    body->addLayout(buttons);
    layout->addLayout(body);

    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

QRadioButton* TF_G_Esta::option(int index) const { return qobject_cast<QRadioButton*>(options_->button(index)); }

void TF_G_Esta::showEvent(QShowEvent* event) {
    chooser_.activate();
    if (QRadioButton* first = option(0)) first->setChecked(true);
    QDialog::showEvent(event);
}

// This override does not call QDialog::accept, so it does not itself close the dialog.
void TF_G_Esta::accept() { chooser_.openSelected(this); }

void TF_G_Esta::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        // Both Return and the keypad's Enter act like the accept button.
        case Qt::Key_Enter: accept(); return;
        case Qt::Key_Escape: reject(); return;
        default: QDialog::keyPressEvent(event);
    }
}

}  // namespace korban::cash
