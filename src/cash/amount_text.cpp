#include "amount_text.h"

#include <cstdint>

namespace korban::cash {
namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string grouped(std::uint64_t whole) {
    std::string digits = std::to_string(whole);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += '.';
        out += digits[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace

std::string FormatN(Money value, int width) {
    const std::int64_t cents = value.rounded(2).units() / 100;
    const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string out = grouped(magnitude / 100) + ',' + std::to_string(magnitude % 100 + 100).substr(1);
    if (cents < 0) out.insert(out.begin(), '-');
    if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

std::string FormatTrimmed(Money value) { return FormatN(value, 0); }

std::string FormatEuros(Money value) { return FormatN(value) + " €"; }

std::string FormatShortest(Money value) {
    std::string text = value.text(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    for (char& c : text)
        if (c == '.') c = ',';
    return text == "-0" ? "0" : text;
}

TypedAmount ReadAmount(std::string_view typed) {
    const std::string text = trimmed(typed);
    TypedAmount result;
    if (text.empty()) {
        result.value = Money();
        return result;
    }
    std::size_t i = text[0] == '-' ? 1 : 0;
    int whole = 0, decimals = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (separator ? decimals : whole)++;
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    if (i != text.size() || whole + decimals == 0 || decimals > 2 || whole > 9) {
        result.error = "'" + text + "' no es un importe válido.";
        return result;
    }
    const Money value = Money::parse(text);
    if (value > kTillFieldMax) {
        result.error = "El importe " + FormatTrimmed(value) + " supera el máximo de " + FormatTrimmed(kTillFieldMax) + ".";
        return result;
    }
    if (value < kTillFieldMin) {
        result.error = "El importe " + FormatTrimmed(value) + " es menor que el mínimo de " + FormatTrimmed(kTillFieldMin) + ".";
        return result;
    }
    result.value = value;
    return result;
}

std::optional<long long> ReadPieces(std::string_view typed) {
    const std::string text = trimmed(typed);
    if (text.empty()) return 0;
    if (text.size() > 12) return std::nullopt;
    long long pieces = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        pieces = pieces * 10 + (c - '0');
    }
    return pieces;
}

}  // namespace korban::cash
