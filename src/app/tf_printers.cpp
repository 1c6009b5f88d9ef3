/*
 * Builds a frameless modal picker over a list of printer names. The constructor fills the combo
 * box once, in the caller's order, and wires "Aceptar" and "Cancelar" to the private handlers. The
 * public fields mode, task and initialIndex are read only in showEvent, so the caller sets them
 * before showing the dialog; each show then rewrites the title, the explanation and the selection
 * from them. After exec returns, chosenName and chosenIndex hold the outcome: accepted() copies
 * the current selection into them, and cancelled() clears them just before the dialog closes.
 */
#include "tf_printers.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::app {

TF_Printers::TF_Printers(const std::vector<std::string>& printers, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("TF_Printers");
    ui::frameWindow(this);
    // Appends to the style sheet that frameWindow left, so the frame's rules stay and every push
    // button here gets at least 140 px of width.
    setStyleSheet(styleSheet() + QStringLiteral("QPushButton { min-width: 140px; }"));
    setWindowTitle(QStringLiteral("Selección de Impresora"));
    setAccessibleName(windowTitle());

    text_ = new QLabel(this);
    text_->setObjectName("lb_explicacion");
    text_->setWordWrap(true);
    QFont textFont = text_->font();
    textFont.setPointSize(12);
    text_->setFont(textFont);

    list_ = new QComboBox(this);
    list_->setObjectName("bsSkinComboBox1");
    list_->setAccessibleName(QStringLiteral("Impresoras instaladas"));
    list_->setMinimumHeight(52);
    QFont listFont = list_->font();
    listFont.setPointSize(14);
    list_->setFont(listFont);
    // Items keep the caller's order, so a combo index is also the index into printers.
    for (const std::string& name : printers) list_->addItem(QString::fromStdString(name));

    auto* accept = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName("btn_aceptar");
    auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    for (ui::TouchButton* b : {accept, cancel}) b->setMinimumSize(150, 56);
    connect(accept, &QPushButton::clicked, this, &TF_Printers::accepted);
    connect(cancel, &QPushButton::clicked, this, &TF_Printers::cancelled);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(18, 14, 18, 14);
    content->setSpacing(14);
    content->addWidget(text_);
    content->addWidget(list_);
    content->addStretch(1);
    content->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The title band is kept in title_ because showEvent rewrites its text once the mode is known.
    title_ = ui::makeTitleBand(windowTitle(), this);
    layout->addWidget(title_);
    layout->addLayout(content, 1);
    resize(560, 330);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

// Only modes 0 and 1 have a title of their own; any other value, 2 included, gets the generic
// title that the constructor set.
QString TF_Printers::TitleFor(int mode) {
    if (mode == 0) return QStringLiteral("Seleccion Impresora Tickets");
    if (mode == 1) return QStringLiteral("Seleccion Impresora Facturas");
    return QStringLiteral("Selección de Impresora");
}

void TF_Printers::showEvent(QShowEvent* event) {
    setWindowTitle(TitleFor(mode));
    setAccessibleName(windowTitle());
    title_->setText(windowTitle());
    QString text = QStringLiteral("La lista muestra todas las impresoras que el sistema tiene configuradas. "
                                  "Elija la impresora para ");
    // With task "Cocina" the sentence ends in «Cocina».; an empty task points the reader to the
    // title instead.
    text += task.isEmpty() ? QStringLiteral("la tarea del título.") : QStringLiteral("«%1».").arg(task);
    if (list_->count() == 0) text += QStringLiteral("\n\nNo hay ninguna impresora instalada en este equipo.");
    text_->setText(text);
    // initialIndex defaults to 0, so the first printer starts selected. An index outside
    // 0..count-1, or an empty list, selects nothing (-1), and currentText is then empty.
    list_->setCurrentIndex(initialIndex >= 0 && initialIndex < list_->count() ? initialIndex : -1);
    QDialog::showEvent(event);
}

void TF_Printers::accepted() {
    // With nothing selected, currentIndex is -1 and currentText is empty, so accepting with no
    // printer installed yields an empty chosenName.
    chosenName = list_->currentText();
    chosenIndex = list_->currentIndex();
    accept();
}

// Clearing both fields makes a cancel read as "nothing chosen", even after an earlier accept on
// the same dialog had filled them.
void TF_Printers::cancelled() {
    chosenName.clear();
    chosenIndex = -1;
    reject();
}

}  // namespace korban::app
