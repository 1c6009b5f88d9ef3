/*
 * Shows a frameless, fixed-size dialog asking for the two dates of the till list, both filled with
 * the working date. Enter, whether from a box, the button or the dialog itself, accepts it, and
 * fromText and toText return the masked boxes' text as typed, with no checking here.
 */
#include "to_caja.h"

#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

QLineEdit* dateBox(const char* name, const QString& accessible, store::Date date, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    // Each 9 requires a digit and a blank shows as a space; date.dmy() is set into the same
    // dd/mm/yyyy shape.
    box->setInputMask(QStringLiteral("99/99/9999; "));
    box->setText(QString::fromStdString(date.dmy()));
    box->setMinimumHeight(48);
    box->setFixedWidth(170);
    return box;
}

}  // namespace

TO_CAJA::TO_CAJA(store::Date workDate, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TO_CAJA"));
    setWindowTitle(QStringLiteral("Resumen de  Cajas"));
    setAccessibleName(QStringLiteral("Resumen de Cajas"));
    ui::frameWindow(this);
    from_ = dateBox("Fecha_I", QStringLiteral("Desde Fecha"), workDate, this);
    to_ = dateBox("Fecha_F", QStringLiteral("Hasta Fecha"), workDate, this);
    // Enter prints from either box, as from the button.
    from_->setProperty(ui::kEnterAccepts, true);
    to_->setProperty(ui::kEnterAccepts, true);
    print_ = new ui::TouchButton(QStringLiteral("Imprimir"), this);
    print_->setObjectName(QStringLiteral("Btn_Imprimir"));
    print_->setFocusPolicy(Qt::StrongFocus);
    print_->setMinimumWidth(160);
    print_->setProperty(ui::kEnterAccepts, true);
    // The button only accepts; reading the dates is left to whoever ran the dialog.
    connect(print_, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->setContentsMargins(20, 16, 20, 8);
    form->setVerticalSpacing(14);
    form->addRow(new QLabel(QStringLiteral("Desde Fecha :"), this), from_);
    form->addRow(new QLabel(QStringLiteral("Hasta Fecha :"), this), to_);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(0);
    root->addWidget(ui::makeTitleBand(windowTitle(), this));
    root->addLayout(form);
    root->addWidget(print_, 0, Qt::AlignHCenter);
    root->addSpacing(12);
    setFixedSize(380, 270);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    // Leaving the last date goes to the button.
    QWidget::setTabOrder(from_, to_);
    QWidget::setTabOrder(to_, print_);
    // Typing starts in the first date.
    from_->setFocus(Qt::OtherFocusReason);
}

std::string TO_CAJA::fromText() const { return from_->text().toStdString(); }
std::string TO_CAJA::toText() const { return to_->text().toStdString(); }

void TO_CAJA::keyPressEvent(QKeyEvent* event) {
    // Return and the keypad's Enter accept whenever the key event reaches the dialog; every other
    // key, Escape among them, keeps QDialog's handling, where Escape rejects.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace korban::cash
