// PasswordPad: the body of every password window of the program (the login, the table unlock,
// the administrator's panel of the re-opening form): a caption, a password box of 12
// characters shown as "*", an accept button beside it and a full touch keyboard typing into
// it. Enter in the box or the button emits accepted(); what the password means is the
// window's business.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace korban::ui {

class TouchButton;
class TouchKeyboard;

class PasswordPad : public QWidget {
    Q_OBJECT
public:
    // `acceptName` is the accept button's object name (each window keeps its own).
    PasswordPad(const QString& caption, const QString& acceptName, QWidget* parent = nullptr);

    QLabel* caption() const { return label_; }
    QLineEdit* passwordBox() const { return edit_; }
    TouchButton* acceptButton() const { return accept_; }
    TouchKeyboard* keyboard() const { return keyboard_; }
    // Empties the box and gives it the focus.
    void restart();
    // Another button beside the accept (a way out of a window that asks for a password first).
    TouchButton* addButton(const QString& caption, const QString& objectName);

signals:
    void accepted();

private:
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    TouchButton* accept_ = nullptr;
    TouchKeyboard* keyboard_ = nullptr;
    QHBoxLayout* entry_ = nullptr;
};

}  // namespace korban::ui
