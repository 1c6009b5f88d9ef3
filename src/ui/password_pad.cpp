/*
 * Builds the password body: a caption, then a row with the masked 12-character box and the accept
 * button, then a touch keyboard aimed at the box filling the remaining height. Enter in the box
 * and a click on the accept button both re-emit accepted(). addButton appends further buttons to
 * the same row, and restart clears the box for another try.
 */
#include "password_pad.h"

#include "enter_as_tab.h"
#include "touch_button.h"
#include "touch_keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::ui {

PasswordPad::PasswordPad(const QString& caption, const QString& acceptName, QWidget* parent) : QWidget(parent) {
    setObjectName("PasswordPad");
    label_ = new QLabel(caption, this);
    label_->setObjectName("Label1");
    QFont bold = label_->font();
    bold.setPointSize(14);
    bold.setBold(true);
    label_->setFont(bold);

    edit_ = new QLineEdit(this);
    edit_->setObjectName("Edit2");
    edit_->setAccessibleName(QStringLiteral("Clave"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(12);
    edit_->setMinimumHeight(52);
    edit_->setProperty(kEnterAccepts, true);
    QFont big = edit_->font();
    big.setPointSize(20);
    edit_->setFont(big);

    accept_ = new TouchButton(QStringLiteral("Aceptar"), this);
    accept_->setObjectName(acceptName);
    accept_->setMinimumSize(150, 56);

    keyboard_ = new TouchKeyboard(this);
    keyboard_->setObjectName("teclado");
    keyboard_->setTarget(edit_);
    // The keyboard is kept at least five times the 56-pixel height of the buttons beside the box.
    keyboard_->setMinimumHeight(5 * 56);

    auto* entry = new QHBoxLayout;
    entry->addWidget(edit_, 1);
    entry->addWidget(accept_);
    // The row is kept so that addButton can append to it later; added buttons land right of the
    // accept button, in call order.
    entry_ = entry;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);
    column->addWidget(label_);
    column->addLayout(entry);
    column->addWidget(keyboard_, 1);

    // Both signals are forwarded straight to accepted(), so the window handles Enter and the
    // button click the same way.
    connect(edit_, &QLineEdit::returnPressed, this, &PasswordPad::accepted);
    connect(accept_, &QPushButton::clicked, this, &PasswordPad::accepted);
}

TouchButton* PasswordPad::addButton(const QString& caption, const QString& objectName) {
    auto* b = new TouchButton(caption, this);
    b->setObjectName(objectName);
    b->setMinimumSize(150, 56);
    entry_->addWidget(b);
    return b;
}

void PasswordPad::restart() {
    edit_->clear();
    // The focus goes back to the emptied box so that physical keys type into it again after a
    // rejected password.
    edit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korban::ui
