#include "types.h"

#include <cstdio>

namespace korban::store {
namespace {

// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
std::int32_t toJulian(int y, int m, int d) {
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void julianToYmd(std::int32_t jd, int& y, int& m, int& d) {
    int a = jd + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int dd = (4 * c + 3) / 1461;
    int e = c - 1461 * dd / 4;
    int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool parseDigits(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

}  // namespace

Date Date::fromYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return Date();
    return fromJulian(toJulian(year, month, day));
}

Date Date::fromDtos(std::string_view text) {
    text = trim(text);
    int y, m, d;
    if (text.size() != 8 || !parseDigits(text.substr(0, 4), y) ||
        !parseDigits(text.substr(4, 2), m) || !parseDigits(text.substr(6, 2), d))
        return Date();
    return fromYmd(y, m, d);
}

Date Date::fromDmy(std::string_view text) {
    text = trim(text);
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        size_t slash = i < 2 ? text.find('/') : text.size();
        if (slash == std::string_view::npos || !parseDigits(trim(text.substr(0, slash)), parts[i]))
            return Date();
        text = i < 2 ? text.substr(slash + 1) : std::string_view();
    }
    int year = parts[2];
    // Two-digit years read as in the program's date boxes: 00-49 this century, 50-99 the last.
    if (year < 100) year += year < 50 ? 2000 : 1900;
    return fromYmd(year, parts[1], parts[0]);
}

int Date::year() const {
    int y, m, d;
    julianToYmd(julian_, y, m, d);
    return isBlank() ? 0 : y;
}

int Date::month() const {
    int y, m, d;
    julianToYmd(julian_, y, m, d);
    return isBlank() ? 0 : m;
}

int Date::day() const {
    int y, m, d;
    julianToYmd(julian_, y, m, d);
    return isBlank() ? 0 : d;
}

int Date::dayOfWeek() const {
    if (isBlank()) return 0;
    // Julian day 0 was a Monday; xBase counts Sunday as 1.
    return static_cast<int>((julian_ + 1) % 7) + 1;
}

std::string Date::dtos() const {
    if (isBlank()) return std::string(8, ' ');
    int y, m, d;
    julianToYmd(julian_, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::string Date::dmy() const {
    if (isBlank()) return "  /  /    ";
    int y, m, d;
    julianToYmd(julian_, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

}  // namespace korban::store
