#include "mdx_keys.h"

#include "errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace korban::store {
namespace {

constexpr int kBcdDigits = 20;
constexpr int kBcdBias = 0x34;

// A numeric key reduced to sign, exponent and digits without leading zeros, so that keys
// written with different digit counts or leading zero digits compare equal by value.
// Value = sign x 0.d1 d2 ... d20 x 10^exponent.
struct Decimal {
    int sign = 0;  // -1, 0 or 1
    int exponent = 0;
    std::array<std::uint8_t, kBcdDigits> digits{};
};

Decimal readBcd(std::string_view key) {
    Decimal d;
    if (key.size() < 2) return d;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(i < key.size() ? key[i] : 0); };
    const int count = std::min((byte(1) >> 2) & 0x1F, kBcdDigits);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t packed = byte(2 + static_cast<std::size_t>(i / 2));
        d.digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 2 == 0 ? packed >> 4 : packed & 0x0F);
    }
    int lead = 0;
    while (lead < kBcdDigits && d.digits[static_cast<std::size_t>(lead)] == 0) ++lead;
    if (lead == kBcdDigits) return d;  // zero, whatever sign bit the writer left
    std::rotate(d.digits.begin(), d.digits.begin() + lead, d.digits.end());
    d.exponent = byte(0) - kBcdBias - lead;
    d.sign = (byte(1) & 0x80) ? -1 : 1;
    return d;
}

int compareDecimal(const Decimal& a, const Decimal& b) {
    if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
    if (a.sign == 0) return 0;
    int magnitude = 0;
    if (a.exponent != b.exponent) {
        magnitude = a.exponent < b.exponent ? -1 : 1;
    } else {
        const int c = std::memcmp(a.digits.data(), b.digits.data(), a.digits.size());
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.sign * magnitude;
}

std::uint64_t dateBits(std::string_view key) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && i < key.size(); ++i)
        bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key[i])) << (8 * i);
    return bits;
}

// IEEE bits mapped so that unsigned integer order is numeric order.
std::uint64_t orderedBits(std::uint64_t bits) {
    return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

int compareCharacter(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string encodeNumericKey(double value, int width) {
    if (!std::isfinite(value))
        throw DbfError(ErrorCode::BadFieldValue, "numeric index key is not a finite number");
    std::string out(kNumericKeyLength, '\0');
    const int declared = std::clamp(width, 0, kBcdDigits);
    if (value == 0.0) {
        out[0] = static_cast<char>(kBcdBias);
        out[1] = static_cast<char>((declared << 2) | 1);
        return out;
    }
    // The shortest text that reads back as the same double gives the digits a person typed
    // into the field (0.1 stays "1" and not 1000000000000000055511...).
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    std::string digits;
    const char* p = text;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    int exponent = 0;
    if (p < result.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int lead = kBcdBias + exponent + 1;
    if (lead < 0 || lead > 255)
        throw DbfError(ErrorCode::BadFieldValue, "numeric index key out of range");
    const int count = std::max(declared, static_cast<int>(digits.size()));
    out[0] = static_cast<char>(lead);
    out[1] = static_cast<char>((count << 2) | 1 | (value < 0 ? 0x80 : 0));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = digits[i] - '0';
        auto& packed = out[2 + i / 2];
        packed = static_cast<char>(static_cast<std::uint8_t>(packed) | (i % 2 == 0 ? digit << 4 : digit));
    }
    return out;
}

double decodeNumericKey(std::string_view key) {
    const Decimal d = readBcd(key);
    if (d.sign == 0) return 0.0;
    std::string text = d.sign < 0 ? "-0." : "0.";
    for (std::uint8_t digit : d.digits) text.push_back(static_cast<char>('0' + digit));
    text += "e" + std::to_string(d.exponent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string encodeDateKey(Date date) {
    const double day = date.isBlank() ? 0.0 : static_cast<double>(date.julian());
    const auto bits = std::bit_cast<std::uint64_t>(day);
    std::string out(kDateKeyLength, '\0');
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}

Date decodeDateKey(std::string_view key) {
    const double day = std::bit_cast<double>(dateBits(key));
    if (!std::isfinite(day) || day < 1.0 || day > 1e8) return Date();
    return Date::fromJulian(static_cast<std::int32_t>(std::llround(day)));
}

int compareKeys(KeyType type, std::string_view a, std::string_view b) {
    switch (type) {
    case KeyType::Character:
        return compareCharacter(a, b);
    case KeyType::Numeric:
        if (a == b) return 0;
        return compareDecimal(readBcd(a), readBcd(b));
    case KeyType::Date: {
        const std::uint64_t x = orderedBits(dateBits(a));
        const std::uint64_t y = orderedBits(dateBits(b));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

std::string sortableKey(KeyType type, std::string_view key) {
    switch (type) {
    case KeyType::Character:
        return std::string(key);
    case KeyType::Numeric: {
        const Decimal d = readBcd(key);
        std::string out;
        out.push_back(static_cast<char>(d.sign + 1));
        if (d.sign == 0) return out;
        const bool negative = d.sign < 0;
        const auto biased = static_cast<std::uint16_t>(d.exponent + 0x8000);
        const std::uint16_t e = negative ? static_cast<std::uint16_t>(0xFFFF - biased) : biased;
        out.push_back(static_cast<char>(e >> 8));
        out.push_back(static_cast<char>(e & 0xFF));
        for (std::uint8_t digit : d.digits) out.push_back(static_cast<char>(negative ? 9 - digit : digit));
        return out;
    }
    case KeyType::Date: {
        const std::uint64_t bits = orderedBits(dateBits(key));
        std::string out(8, '\0');
        for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
        return out;
    }
    }
    return std::string(key);
}

}  // namespace korban::store
