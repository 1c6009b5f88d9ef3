#include "decimal_text.h"

#include <cstdlib>

namespace korban::dbftool {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string stripLeadingZeros(std::string digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

}  // namespace

bool DecimalText::isZero() const {
    return integerDigits.empty() && fractionDigits.find_first_not_of('0') == std::string::npos;
}

std::optional<DecimalText> parseJsonNumber(std::string_view token) {
    DecimalText out;
    std::size_t i = 0;
    if (i < token.size() && token[i] == '-') out.negative = true, ++i;
    std::string digits;
    long pointAt = 0;
    for (; i < token.size() && isDigit(token[i]); ++i) digits += token[i], ++pointAt;
    if (i < token.size() && token[i] == '.')
        for (++i; i < token.size() && isDigit(token[i]); ++i) digits += token[i];
    if (digits.empty()) return std::nullopt;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        const std::string exponent(token.substr(i + 1));
        char* end = nullptr;
        const long e = std::strtol(exponent.c_str(), &end, 10);
        if (exponent.empty() || *end != '\0' || e > 1000 || e < -1000) return std::nullopt;
        pointAt += e;
        i = token.size();
    }
    if (i != token.size()) return std::nullopt;
    if (pointAt < 0) digits.insert(0, static_cast<std::size_t>(-pointAt), '0'), pointAt = 0;
    if (pointAt > static_cast<long>(digits.size())) digits.append(pointAt - digits.size(), '0');
    out.integerDigits = stripLeadingZeros(digits.substr(0, pointAt));
    out.fractionDigits = digits.substr(pointAt);
    while (!out.fractionDigits.empty() && out.fractionDigits.back() == '0') out.fractionDigits.pop_back();
    return out;
}

std::optional<DecimalText> parseFieldNumber(std::string_view raw) {
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\0')) raw.remove_prefix(1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
    DecimalText out;
    std::size_t i = 0;
    if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) out.negative = raw[i] == '-', ++i;
    std::string integer;
    for (; i < raw.size() && isDigit(raw[i]); ++i) integer += raw[i];
    if (i < raw.size() && raw[i] == '.')
        for (++i; i < raw.size() && isDigit(raw[i]); ++i) out.fractionDigits += raw[i];
    if (i != raw.size() || (integer.empty() && out.fractionDigits.empty())) return std::nullopt;
    out.integerDigits = stripLeadingZeros(integer);
    return out;
}

std::string formatDecimal(const DecimalText& number, int minDecimals) {
    std::string fraction = number.fractionDigits;
    if (static_cast<int>(fraction.size()) < minDecimals) fraction.append(minDecimals - fraction.size(), '0');
    std::string out = number.negative && !number.isZero() ? "-" : "";
    out += number.integerDigits.empty() ? "0" : number.integerDigits;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

}  // namespace korban::dbftool
