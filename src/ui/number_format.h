// Numbers as the screens show them: Spanish thousands points and decimal comma ("%8.2n":
// 1.234,50), and the plain form of a price in a caption or on the customer display.
#pragma once

#include <QString>

namespace korban::ui {

// The value rounded half away from zero to `decimals`, with thousands grouping, right-aligned
// in `width` characters (never cut).
QString formatN(double value, int decimals = 2, int width = 8);
// The same without padding: "1.234,50".
QString formatAmount(double value, int decimals = 2);
// Plain decimal text with a comma, no grouping, no trailing zeros: 12.50 -> "12,5", 3 -> "3".
QString formatPlain(double value);

}  // namespace korban::ui
