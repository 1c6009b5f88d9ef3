#include "text_helpers.h"

#include "store/codepage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace korban::app {

namespace {

// Splits UTF-8 text into its characters (each one a complete sequence).
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + len > text.size()) len = text.size() - i;
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

std::string join(const std::vector<std::string_view>& chars, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < chars.size() && i < from + count; ++i) out += chars[i];
    return out;
}

std::string padCharacter(std::string_view pad) {
    if (pad.empty() || pad.front() == '\0') return " ";
    return std::string(characters(pad).front());
}

std::string padded(std::string_view text, int width, std::string_view pad, bool left) {
    const std::size_t w = width <= 0 ? 80 : static_cast<std::size_t>(width);
    const auto chars = characters(text);
    if (chars.size() >= w) return join(chars, 0, w);
    const std::string fill = Repeat(padCharacter(pad), static_cast<int>(w - chars.size()));
    return left ? fill + std::string(text) : std::string(text) + fill;
}

}  // namespace

int CharCount(std::string_view text) { return static_cast<int>(characters(text).size()); }

std::string Trim(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string Upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::string_view ch : characters(text)) {
        if (ch.size() == 1) {
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch[0]))));
            continue;
        }
        // Latin-1 supplement small letters (U+00E0..U+00FE except ÷) are capitals + 0x20.
        if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xC3) {
            const auto second = static_cast<unsigned char>(ch[1]);
            if (second >= 0xA0 && second <= 0xBE && second != 0xB7) {
                out.push_back(ch[0]);
                out.push_back(static_cast<char>(second - 0x20));
                continue;
            }
        }
        out += ch;
    }
    return out;
}

int ContainsText(std::string_view text, std::string_view part) {
    if (part.empty()) return 0;
    const std::string haystack = Upper(text);
    const std::size_t at = haystack.find(Upper(part));
    if (at == std::string::npos) return 0;
    return CharCount(std::string_view(haystack).substr(0, at)) + 1;
}

bool IsDigitText(std::string_view text) { return !text.empty() && text.front() >= '0' && text.front() <= '9'; }

bool IsIntegerText(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-') return false;
    return true;
}

std::string PadLeft(std::string_view text, int width, std::string_view pad) { return padded(text, width, pad, true); }
std::string PadRight(std::string_view text, int width, std::string_view pad) { return padded(text, width, pad, false); }

std::string Repeat(std::string_view character, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += character;
    return out;
}

std::string Substring(std::string_view text, int from, int count) {
    const auto chars = characters(text);
    const std::size_t start = from < 1 ? 0 : static_cast<std::size_t>(from - 1);
    if (start >= chars.size()) return {};
    return join(chars, start, count < 1 ? chars.size() : static_cast<std::size_t>(count));
}

int MonthOf(store::Date date) { return date.isBlank() ? 0 : date.month(); }

std::string FormatFixed(int width, int decimals, double number) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(number)) number = 0;
    // 15 significant digits first, then decimal rounding: binary noise (2.675 stored as
    // 2.67499999...) must not round money the wrong way.
    char sig[64];
    std::snprintf(sig, sizeof sig, "%.14e", std::fabs(number));
    std::string digits;
    for (const char* p = sig; *p && *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    const int exponent = std::atoi(std::strchr(sig, 'e') + 1);
    // digits hold d.ddd... x 10^exponent; keep (exponent + 1 + decimals) of them.
    const int keep = exponent + 1 + decimals;
    std::string whole;
    if (keep <= 0) {
        whole = (keep == 0 && digits[0] >= '5') ? "1" : "0";
    } else {
        whole = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
        while (static_cast<int>(whole.size()) < keep) whole.push_back('0');
        if (keep < static_cast<int>(digits.size()) && digits[keep] >= '5') {
            int i = static_cast<int>(whole.size()) - 1;
            while (i >= 0 && whole[i] == '9') whole[i--] = '0';
            if (i < 0) whole.insert(whole.begin(), '1');
            else ++whole[i];
        }
    }
    while (static_cast<int>(whole.size()) <= decimals) whole.insert(whole.begin(), '0');
    std::string text = whole.substr(0, whole.size() - decimals);
    if (decimals > 0) text += "," + whole.substr(whole.size() - decimals);
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    if (number < 0 && !zero) text.insert(text.begin(), '-');
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string LongDate(store::Date date) {
    static const char* const kDays[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    static const char* const kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                          "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    if (date.isBlank()) return {};
    return std::string(kDays[date.dayOfWeek() - 1]) + ", " + std::to_string(date.day()) + " de " +
           kMonths[date.month() - 1] + " de " + std::to_string(date.year());
}

std::string ToOemText(std::string_view text) { return store::toFileText(text, store::TableLanguage::tlOem); }

bool LptStatusReady(int status) {
    return (status & LP_PBUSY) && (status & LP_PSELECD) && !(status & LP_POUTPA) && (status & LP_PERRORP);
}

bool LptReady(std::string_view port, const std::string& devicePath) {
    const std::string p = Upper(Trim(port));
    if (p.size() != 4 || p.compare(0, 3, "LPT") != 0 || p[3] < '1' || p[3] > '4') return true;
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    int status = 0;
    const bool read = ::ioctl(fd, LPGETSTATUS, &status) == 0;
    ::close(fd);
    return !read || LptStatusReady(status);
}

}  // namespace korban::app
