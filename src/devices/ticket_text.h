// The text rules of 40-column receipt printouts: centring, the two separators and numbers in
// the printer stream (point decimals, no grouping, right-aligned). Widths and lengths count
// characters of UTF-8 text; the bytes are made by the printer stream.
#pragma once

#include "data/money.h"

#include <string>
#include <string_view>

namespace korban::devices {

inline constexpr int kPaperColumns = 40;
inline constexpr const char* kShortSeparator = "              ------------              ";
inline constexpr const char* kFullSeparator = "----------------------------------------";

// Half of `room` rounded to the nearest integer, halves to the even one (5 -> 2, 3 -> 2,
// 1 -> 0), never below 0: the blanks that centre a text.
int HalfRoom(int room);
// The trimmed text prefixed with HalfRoom(40 - its length) blanks.
std::string Centred(std::string_view text);
// The value right-aligned in `width` with `decimals` decimals and a point ("   12.50");
// a wider value keeps all its digits.
std::string StreamNumber(data::Money value, int width, int decimals);
// A quantity as the streams print it: width 6, two decimals or none.
std::string StreamQuantity(data::Money quantity, bool withDecimals);
// `text` cut or padded with blanks to exactly `width` characters.
std::string FitText(std::string_view text, int width);

}  // namespace korban::devices
