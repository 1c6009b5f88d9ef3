#include "field_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korban::store {

std::string_view trimRight(std::string_view raw) {
    if (raw.empty() || (raw.back() != ' ' && raw.back() != '\0')) return raw;
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
    return raw;
}

namespace {
std::string_view trimBoth(std::string_view raw) {
    raw = trimRight(raw);
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    return raw;
}
}  // namespace

double decodeNumeric(std::string_view raw, bool* valid) {
    std::string_view t = trimBoth(raw);
    if (valid) *valid = true;
    if (t.empty()) return 0;
    // Some writers use a comma as decimal separator; dBase never does, but be lenient.
    char buf[64];
    if (t.size() >= sizeof buf) {
        if (valid) *valid = false;
        return 0;
    }
    size_t n = 0;
    for (char c : t) buf[n++] = c == ',' ? '.' : c;
    buf[n] = '\0';
    double value = 0;
    auto [ptr, ec] = std::from_chars(buf, buf + n, value);
    if (ec != std::errc() || ptr != buf + n) {
        // "+12" or ".5" are numbers too; from_chars rejects a leading '+'.
        char* end = nullptr;
        value = std::strtod(buf, &end);
        if (end != buf + n) {
            if (valid) *valid = false;
            return 0;
        }
    }
    return value;
}

std::int64_t decodeInteger(std::string_view raw) {
    std::string_view t = trimBoth(raw);
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc() && ptr == t.data() + t.size()) return value;
    return static_cast<std::int64_t>(std::llround(decodeNumeric(raw)));
}

std::optional<std::string> encodeNumeric(double value, int width, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return std::nullopt;
    char digits[128];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    const int n = static_cast<int>(end - digits);
    if (ec != std::errc() || n > width) return std::nullopt;
    std::string out(width - n, ' ');
    out.append(digits, n);
    // "-0.00" is written as "0.00".
    bool allZero = true;
    for (char c : out)
        if (c >= '1' && c <= '9') allZero = false;
    if (allZero) {
        auto minus = out.find('-');
        if (minus != std::string::npos) out[minus] = ' ';
    }
    return out;
}

Date decodeDate(std::string_view raw) { return Date::fromDtos(raw); }

std::string encodeDate(Date date) { return date.dtos(); }

std::optional<bool> decodeLogical(char raw) {
    switch (raw) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return std::nullopt;
    }
}

char encodeLogical(std::optional<bool> value) {
    if (!value) return ' ';
    return *value ? 'T' : 'F';
}

std::uint32_t decodeMemoBlock(std::string_view raw) {
    std::string_view t = trimBoth(raw);
    std::uint32_t block = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), block);
    if (ec != std::errc() || ptr != t.data() + t.size()) return 0;
    return block;
}

std::string encodeMemoBlock(std::uint32_t block, int width) {
    if (block == 0) return std::string(width, ' ');
    std::string digits = std::to_string(block);
    if (static_cast<int>(digits.size()) >= width) return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), ' ') + digits;
}

std::string padCharacter(std::string_view value, int width) {
    std::string out(value.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace korban::store
