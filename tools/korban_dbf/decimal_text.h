// Exact decimal numbers held as digit text, so that N field values move between JSON and the
// table without a trip through binary floating point (2.50 stays 2.50). Used by korban-dbf's
// append and dump; plain values, no ownership.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korban::dbftool {

struct DecimalText {
    bool negative = false;
    std::string integerDigits;   // no leading zeros; empty for 0
    std::string fractionDigits;  // as many as the source had (JSON: trailing zeros dropped)

    bool isZero() const;
};

// A JSON number token ("-12.5e1"); nullopt when its exponent is absurd (beyond +-1000).
std::optional<DecimalText> parseJsonNumber(std::string_view token);

// The text of an N or F field as stored: blanks around an optional sign, digits and an
// optional point ("   -2.50", ".5", "+7"). nullopt when it is not such a number.
std::optional<DecimalText> parseFieldNumber(std::string_view raw);

// The number as a JSON number token with at least `minDecimals` decimals ("2.50", "-0.5",
// "12"); zero never carries a sign.
std::string formatDecimal(const DecimalText& number, int minDecimals);

}  // namespace korban::dbftool
