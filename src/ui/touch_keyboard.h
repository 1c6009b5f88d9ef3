// On-screen keyboards for a touch screen: TouchKeyboard (letters with Ñ, digits, a few signs,
// space, delete, clear, caps) and NumericKeypad (digits, decimal comma, delete, clear). A key
// reaches the target edit box as the key press of a real keyboard (so the box's key filter or
// validator applies, and a RestrictedEdit shows its hint for a key it refuses) and gives the
// focus back to it. KeyboardPanel (keyboard_panel.h) picks one of the two
// for whichever box has the focus. Owned by the form that
// shows them; the target must outlive the keyboard or be reset with setTarget(nullptr).
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include <QLineEdit>

namespace korban::ui {

class TouchButton;

class KeyboardBase : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardBase(QWidget* parent = nullptr);
    void setTarget(QLineEdit* target) { target_ = target; }
    QLineEdit* target() const { return target_; }

signals:
    // Emitted after a key changed the target (or would have, when there is none).
    void typed(const QString& text);
    void erased();
    void cleared();

protected:
    TouchButton* makeKey(const QString& caption, const QString& accessibleName = {});
    void type(const QString& text);
    void erase();
    void clear();

private:
    void refocus();
    void press(int key, const QString& text);
    QPointer<QLineEdit> target_;
};

class TouchKeyboard : public KeyboardBase {
    Q_OBJECT
public:
    explicit TouchKeyboard(QWidget* parent = nullptr);
    bool capsOn() const { return caps_; }
    void setCaps(bool on);

private:
    void refreshCaptions();

    bool caps_ = false;
    std::vector<TouchButton*> letters_;
    TouchButton* capsKey_ = nullptr;
};

class NumericKeypad : public KeyboardBase {
    Q_OBJECT
public:
    explicit NumericKeypad(QWidget* parent = nullptr, bool withComma = true);
    // The comma key is greyed for a box that takes whole numbers.
    void setCommaEnabled(bool enabled);
    // A minus key, for boxes that take negative numbers.
    void setMinusShown(bool shown);

private:
    TouchButton* comma_ = nullptr;
    TouchButton* minus_ = nullptr;
    TouchButton* clear_ = nullptr;
};

}  // namespace korban::ui
