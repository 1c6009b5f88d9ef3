#include "touch_keyboard.h"

#include "touch_button.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::ui {

KeyboardBase::KeyboardBase(QWidget* parent) : QWidget(parent) {
    // Keys are many and side by side: less padding than other buttons, still a finger wide.
    setStyleSheet(QStringLiteral("QPushButton { padding: 0px; min-width: 40px; min-height: 46px; }"));
}

TouchButton* KeyboardBase::makeKey(const QString& caption, const QString& accessibleName) {
    auto* key = new TouchButton(caption, this);
    key->setObjectName(QStringLiteral("key_") + (accessibleName.isEmpty() ? caption : accessibleName));
    key->setAccessibleName(accessibleName.isEmpty() ? caption : accessibleName);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    key->setAutoRepeat(false);
    return key;
}

// A key reaches the box as a key press of a real keyboard would, so whatever the box does
// with typed keys (a key filter, a validator, the hint of a refused key) it does with these.
void KeyboardBase::press(int key, const QString& text) {
    if (!target_) return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target_, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    if (target_) QApplication::sendEvent(target_, &up);
}

void KeyboardBase::type(const QString& text) {
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    const bool plain = c.unicode() < 0x80 && (c.isDigit() || c.isLetter());
    press(plain ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), text);
    refocus();
    emit typed(text);
}

void KeyboardBase::erase() {
    press(Qt::Key_Backspace, QString());
    refocus();
    emit erased();
}

void KeyboardBase::clear() {
    if (target_) target_->clear();
    refocus();
    emit cleared();
}

void KeyboardBase::refocus() {
    if (target_) target_->setFocus(Qt::OtherFocusReason);
}

namespace {

const QString kRows[] = {
    QStringLiteral("1234567890"),
    QStringLiteral("QWERTYUIOP"),
    QStringLiteral("ASDFGHJKLÑ"),
    QStringLiteral("ZXCVBNM,.-"),
};

}  // namespace

TouchKeyboard::TouchKeyboard(QWidget* parent) : KeyboardBase(parent) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 4; ++row) {
        const QString& keys = kRows[row];
        for (int col = 0; col < keys.size(); ++col) {
            const QString ch = keys.mid(col, 1);
            TouchButton* key = makeKey(ch);
            if (ch.at(0).isLetter()) letters_.push_back(key);
            connect(key, &QPushButton::clicked, this, [this, key] { type(key->text()); });
            grid->addWidget(key, row, col);
        }
    }
    TouchButton* back = makeKey(QStringLiteral("⌫"), QStringLiteral("Borrar carácter"));
    connect(back, &QPushButton::clicked, this, [this] { erase(); });
    grid->addWidget(back, 0, 10, 2, 1);

    capsKey_ = makeKey(QStringLiteral("Mayús"));
    capsKey_->setCheckable(true);
    connect(capsKey_, &QPushButton::toggled, this, [this](bool on) { setCaps(on); });
    grid->addWidget(capsKey_, 2, 10, 2, 1);

    TouchButton* clearKey = makeKey(QStringLiteral("Borrar todo"));
    connect(clearKey, &QPushButton::clicked, this, [this] { clear(); });
    grid->addWidget(clearKey, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(10, 96);
    TouchButton* space = makeKey(QStringLiteral("Espacio"));
    connect(space, &QPushButton::clicked, this, [this] { type(QStringLiteral(" ")); });
    grid->addWidget(space, 4, 2, 1, 9);
    refreshCaptions();
}

void TouchKeyboard::setCaps(bool on) {
    caps_ = on;
    if (capsKey_->isChecked() != on) capsKey_->setChecked(on);
    refreshCaptions();
}

void TouchKeyboard::refreshCaptions() {
    for (TouchButton* key : letters_) {
        const QString caption = caps_ ? key->text().toUpper() : key->text().toLower();
        key->setCaption(caption);
    }
}

NumericKeypad::NumericKeypad(QWidget* parent, bool withComma) : KeyboardBase(parent) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString digits = QStringLiteral("789456123");
    for (int i = 0; i < digits.size(); ++i) {
        TouchButton* key = makeKey(digits.mid(i, 1));
        connect(key, &QPushButton::clicked, this, [this, key] { type(key->text()); });
        grid->addWidget(key, i / 3, i % 3);
    }
    TouchButton* zero = makeKey(QStringLiteral("0"));
    connect(zero, &QPushButton::clicked, this, [this] { type(QStringLiteral("0")); });
    grid->addWidget(zero, 3, 0, 1, withComma ? 1 : 2);
    if (withComma) {
        comma_ = makeKey(QStringLiteral(","));
        connect(comma_, &QPushButton::clicked, this, [this] { type(QStringLiteral(",")); });
        grid->addWidget(comma_, 3, 1);
    }
    TouchButton* back = makeKey(QStringLiteral("⌫"), QStringLiteral("Borrar carácter"));
    connect(back, &QPushButton::clicked, this, [this] { erase(); });
    grid->addWidget(back, 3, 2);
    clear_ = makeKey(QStringLiteral("C"), QStringLiteral("Borrar todo"));
    connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
    grid->addWidget(clear_, 4, 0, 1, 3);
}

}  // namespace korban::ui

namespace korban::ui {

void NumericKeypad::setCommaEnabled(bool enabled) {
    if (comma_) comma_->setEnabled(enabled);
}

void NumericKeypad::setMinusShown(bool shown) {
    auto* grid = static_cast<QGridLayout*>(layout());
    if (!minus_) {
        minus_ = makeKey(QStringLiteral("-"), QStringLiteral("Menos"));
        connect(minus_, &QPushButton::clicked, this, [this] { type(QStringLiteral("-")); });
        grid->addWidget(minus_, 4, 2);
    }
    // The clear key gives the minus key the last place of its row while it is shown.
    grid->removeWidget(clear_);
    grid->addWidget(clear_, 4, 0, 1, shown ? 2 : 3);
    minus_->setVisible(shown);
}

}  // namespace korban::ui
