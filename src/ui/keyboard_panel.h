// The on-screen keyboard panel of a form: a strip that the form puts at the bottom of its
// layout, hidden until the form's keyboard button calls toggle(). While shown it types into
// whichever edit box of its window has the focus: the numeric keypad for a NumericBox (its
// comma and minus keys following the box), the full keyboard for any other box. "Siguiente"
// moves to the next field and "Ocultar" hides the panel. The form shrinks around it; put
// the form's fields in a scroll area (ensureVisible on shownChanged) so none is hidden.
// Owned by the form.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace korban::ui {

class NumericKeypad;
class TouchButton;
class TouchKeyboard;

class KeyboardPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardPanel(QWidget* parent = nullptr);

    void toggle();
    QLineEdit* target() const { return target_; }
    bool numericShown() const;
    TouchKeyboard* keyboard() const { return keyboard_; }
    NumericKeypad* keypad() const { return keypad_; }

signals:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow(QWidget* focused);
    void nextField();

    QPointer<QLineEdit> target_;
    QStackedWidget* stack_ = nullptr;
    TouchKeyboard* keyboard_ = nullptr;
    NumericKeypad* keypad_ = nullptr;
    TouchButton* next_ = nullptr;
    TouchButton* hide_ = nullptr;
};

}  // namespace korban::ui
