#include "display_mask.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace korban::reports {
namespace {

constexpr QChar kThousands('.');
constexpr QChar kDecimal(',');

// One section of a mask, split into what stands before and after the decimal point. Literal
// text keeps its place by counting digit placeholders from the decimal point outwards.
struct Section {
    QString integerPart;    // placeholders and literals before the point
    QString fractionPart;   // after it
    bool grouping = false;
    bool hasPoint = false;
    int integerDigits = 0;  // placeholders before the point
    int forcedInteger = 0;  // digits always shown: from the first '0' to the point
    int fractionDigits = 0;
    int forcedFraction = 0; // up to the last '0' after the point
};

// Splits on ';' outside quotes.
QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

Section parseSection(const QString& text) {
    Section s;
    QChar quote;
    bool seenZero = false;
    for (const QChar c : text) {
        QString& part = s.hasPoint ? s.fractionPart : s.integerPart;
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else { part += QChar(0xE000); part += c; }  // a literal, never a placeholder
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            if (!s.hasPoint) s.grouping = true;
        } else if (c == '.') {
            if (!s.hasPoint) s.hasPoint = true;
        } else if (c == '0' || c == '#') {
            part += c;
            if (s.hasPoint) {
                ++s.fractionDigits;
                if (c == '0') s.forcedFraction = s.fractionDigits;
            } else {
                ++s.integerDigits;
                if (c == '0') seenZero = true;
                if (seenZero) ++s.forcedInteger;
            }
        } else {
            { part += QChar(0xE000); part += c; }
        }
    }
    return s;
}

// Digits of the rounded absolute value: whole part and fraction of the given length.
void digitsOf(double value, int decimals, QString& whole, QString& fraction) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const int point = text.indexOf('.');
    whole = point < 0 ? text : text.left(point);
    fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole == "0") whole.clear();
}

// Rounds half away from zero at the given decimals, also for binary noise (2.675 -> 2.68).
double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
}

QString group(const QString& digits) {
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += kThousands;
        out += digits[i];
    }
    return out;
}

QString renderSection(const Section& s, double value) {
    QString whole, fraction;
    digitsOf(roundTo(value, s.fractionDigits), s.fractionDigits, whole, fraction);
    while (whole.size() < s.forcedInteger) whole.prepend('0');
    // Optional decimals: drop trailing zeros beyond the forced ones.
    int keep = static_cast<int>(fraction.size());
    while (keep > s.forcedFraction && fraction[keep - 1] == '0') --keep;
    fraction.truncate(keep);

    // Integer part: walk the mask from the right, placing digits into placeholders; the
    // leftmost placeholder takes every digit that is left.
    QString integerOut;
    int remaining = static_cast<int>(whole.size());
    int placeholdersLeft = s.integerDigits;
    for (int i = static_cast<int>(s.integerPart.size()) - 1; i >= 0; --i) {
        const QChar c = s.integerPart[i];
        if (i > 0 && s.integerPart[i - 1] == QChar(0xE000)) {
            // A literal among the digits shows only when digits stand to its left; one in
            // front of every placeholder always shows.
            bool prefix = true;
            for (int j = i - 2; j >= 0 && prefix; --j)
                prefix = !((s.integerPart[j] == '0' || s.integerPart[j] == '#') && (j == 0 || s.integerPart[j - 1] != QChar(0xE000)));
            if (remaining > 0 || prefix) integerOut.prepend(c);
            --i;
            continue;
        }
        if (c == QChar(0xE000)) continue;
        --placeholdersLeft;
        if (placeholdersLeft == 0) {
            integerOut.prepend(whole.left(remaining));
            remaining = 0;
        } else if (remaining > 0) {
            integerOut.prepend(whole[remaining - 1]);
            --remaining;
        }
    }
    if (s.integerDigits == 0) integerOut.prepend(whole);
    if (s.grouping) {
        // Regroup the digits; literals inside a grouped number are rare and kept in front.
        QString digitsOnly, prefix;
        for (const QChar c : integerOut) (c.isDigit() ? digitsOnly : prefix) += c;
        integerOut = prefix + group(digitsOnly);
    }

    QString fractionOut;
    int used = 0;
    for (int i = 0; i < s.fractionPart.size(); ++i) {
        const QChar c = s.fractionPart[i];
        if (c == QChar(0xE000)) {
            if (i + 1 < s.fractionPart.size()) fractionOut += s.fractionPart[++i];
            continue;
        }
        if (used < fraction.size()) fractionOut += fraction[used];
        ++used;
    }
    if (fraction.isEmpty()) {
        // no decimals to show: keep only literals after the point
        QString literals;
        for (int i = 0; i < s.fractionPart.size(); ++i)
            if (s.fractionPart[i] == QChar(0xE000) && i + 1 < s.fractionPart.size()) literals += s.fractionPart[++i];
        return integerOut + literals;
    }
    return integerOut + kDecimal + fractionOut;
}

QString plain(double value) {
    QString text = QString::number(value, 'f', 10);
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    if (text == "-0") text = "0";
    return text.replace('.', kDecimal);
}

// A mask parsed once: a report formats the same few masks hundreds of thousands of times.
struct ParsedMask {
    Section positive;
    std::optional<Section> negative;
    std::optional<Section> zero;
};

const ParsedMask& parsed(const QString& mask) {
    thread_local std::unordered_map<QString, ParsedMask> cache;
    auto it = cache.find(mask);
    if (it != cache.end()) return it->second;
    if (cache.size() > 256) cache.clear();
    const QStringList sections = splitSections(mask);
    ParsedMask p;
    p.positive = parseSection(sections[0]);
    if (sections.size() > 1 && !sections[1].isEmpty()) p.negative = parseSection(sections[1]);
    if (sections.size() > 2 && !sections[2].isEmpty()) p.zero = parseSection(sections[2]);
    return cache.emplace(mask, std::move(p)).first->second;
}

}  // namespace

QString FormatMask(const QString& mask, double value) {
    if (mask.isEmpty()) return plain(value);
    const ParsedMask& p = parsed(mask);
    const bool isZero = roundTo(value, p.positive.fractionDigits) == 0.0;
    if (isZero && p.zero) return renderSection(*p.zero, 0);
    if (value < 0 && !isZero) {
        if (p.negative) return renderSection(*p.negative, -value);
        const QString body = renderSection(p.positive, -value);
        return body.isEmpty() ? body : QStringLiteral("-") + body;
    }
    return renderSection(p.positive, value);
}

}  // namespace korban::reports
