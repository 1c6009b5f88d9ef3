#include "money.h"

#include <cmath>
#include <cstdlib>

namespace korban::data {
namespace {

// a / b rounded to the nearest integer, halves away from zero (b != 0).
std::int64_t divideRounded(__int128 a, __int128 b) {
    if (b < 0) a = -a, b = -b;
    const __int128 magnitude = ((a < 0 ? -a : a) * 2 + b) / (2 * b);
    return static_cast<std::int64_t>(a < 0 ? -magnitude : magnitude);
}

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};

}  // namespace

Money Money::fromDouble(double value) { return fromUnits(std::llround(value * kScale)); }

Money Money::parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    __int128 whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
    __int128 fraction = 0;
    int digits = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (digits < 4) {
                fraction = fraction * 10 + (text[i] - '0');
                ++digits;
            } else if (digits == 4) {
                roundUp = text[i] >= '5';
                ++digits;
            }
        }
    }
    if (i != text.size()) return Money();
    for (int d = digits; d < 4; ++d) fraction *= 10;
    __int128 units = whole * kScale + fraction + (roundUp ? 1 : 0);
    return fromUnits(static_cast<std::int64_t>(negative ? -units : units));
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const std::int64_t step = kPow10[4 - decimals];
    return fromUnits(divideRounded(units_, step) * step);
}

std::string Money::text(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const std::int64_t units = rounded(decimals).units_;
    const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : units;
    std::string out = std::to_string(magnitude / kScale);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % kScale + kScale).substr(1, decimals);
        out += "." + fraction;
    }
    return units < 0 ? "-" + out : out;
}

Money Money::scaled(std::int64_t num, std::int64_t den) const {
    if (den == 0) return Money();
    return fromUnits(divideRounded(static_cast<__int128>(units_) * num, den));
}

std::int64_t Money::ratioRounded(Money other) const {
    if (other.units_ == 0) return 0;
    return divideRounded(units_, other.units_);
}

Money taxOnNet(Money net, int rate) { return net.scaled(rate, 100); }

Money taxInGross(Money gross, int rate) {
    if (rate == -100) return Money();
    return gross - gross.scaled(100, 100 + rate);
}

}  // namespace korban::data
