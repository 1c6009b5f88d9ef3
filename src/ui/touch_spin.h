// A whole number chosen between limits with two finger-sized buttons ("-" and "+") around a
// box that also takes typing (digits only, kept within the limits when it is left). For the
// counts of a form (lines between tickets, copies, units). Owned by its form.
#pragma once

#include <QWidget>

namespace korban::ui {

class NumericBox;
class TouchButton;

class TouchSpinBox : public QWidget {
    Q_OBJECT
public:
    TouchSpinBox(int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    NumericBox* box() const { return box_; }
    TouchButton* downButton() const { return down_; }
    TouchButton* upButton() const { return up_; }

signals:
    void valueChanged(int value);

private:
    void takeTyped();

    int minimum_;
    int maximum_;
    int value_;
    NumericBox* box_ = nullptr;
    TouchButton* down_ = nullptr;
    TouchButton* up_ = nullptr;
};

}  // namespace korban::ui
