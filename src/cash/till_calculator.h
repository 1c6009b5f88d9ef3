// A pocket calculator for a touch screen, the one the float column of the manager's till
// list opens with F10: digits, the decimal comma, the four operations worked left to right,
// "=" and clear. Exact to the ten-thousandth; the caller rounds the result to cents. Kept small
// and local to the till until the shared calculator of src/ui is in place.
#pragma once

#include "calculator_tape.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace korban::cash {

class TillCalculator : public QDialog {
public:
    explicit TillCalculator(QWidget* parent = nullptr);
    CalculatorTape& tape() { return tape_; }
    // Shows it modally: the result when accepted, nullopt when cancelled.
    static std::optional<Money> ask(QWidget* parent);

private:
    CalculatorTape tape_;
    QLabel* display_;
};

}  // namespace korban::cash
