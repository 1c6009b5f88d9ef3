// Money as the cash windows and printouts show and read it: "%8.2n" (thousands points, decimal
// comma, right-aligned in at least 8 characters), the shortest form of the count label
// ("125,5"), and the amounts and piece counts typed into the till's boxes, refused with a
// Spanish reason when they are not an amount or do not fit a till field (N 9.2). Exact: no
// binary floats between the text and the Money.
#pragma once

#include "data/money.h"

#include <optional>
#include <string>
#include <string_view>

namespace korban::cash {

using data::Money;

// The largest amount a till field holds (N 9.2) and the lowest (a sign takes one digit).
inline constexpr Money kTillFieldMax = Money::fromUnits(999'999'9900);
inline constexpr Money kTillFieldMin = Money::fromUnits(-99'999'9900);

// "%8.2n": rounded to two decimals, thousands grouped with ".", decimal ",", right-aligned in
// `width` characters (never cut): 1234.5 -> "1.234,50", -3 -> "   -3,00".
std::string FormatN(Money value, int width = 8);
// FormatN without its leading blanks.
std::string FormatTrimmed(Money value);
// FormatN followed by " €", the form of every amount on the till printouts.
std::string FormatEuros(Money value);
// The shortest decimal form with a comma and no grouping: 125.5 -> "125,5", 63 -> "63".
std::string FormatShortest(Money value);

// What reading a typed text gave: the value, or why it was refused (a Spanish sentence).
struct TypedAmount {
    std::optional<Money> value;
    std::string error;
    bool ok() const { return value.has_value(); }
};

// An amount typed with a decimal comma (a point is taken too): an optional minus, digits, at
// most two decimals, within a till field. Blank text reads as 0.
TypedAmount ReadAmount(std::string_view text);
// A whole number of pieces (digits only); blank reads as 0.
std::optional<long long> ReadPieces(std::string_view text);

}  // namespace korban::cash
