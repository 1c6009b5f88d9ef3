// The arithmetic of the till's calculator without its window, so a test can press its keys:
// digits, the decimal comma, the four operations worked left to right as on a pocket
// calculator, "=", clear and erase. Exact to the ten-thousandth.
#pragma once

#include "amount_text.h"

#include <QString>

namespace korban::cash {

class CalculatorTape {
public:
    // One key: "0".."9", ",", "+", "-", "*", "/", "=", "C", "<" (erase a digit).
    void press(const QString& key);
    QString display() const { return entry_.isEmpty() ? QString::fromStdString(FormatShortest(value_)) : entry_; }
    // The value shown, after finishing a pending operation.
    Money result();
    bool failed() const { return failed_; }

private:
    void apply();
    Money value_;
    QString entry_;
    QChar pending_;
    bool failed_ = false;
};

}  // namespace korban::cash
