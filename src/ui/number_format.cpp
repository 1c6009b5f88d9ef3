#include "number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace korban::ui {

QString formatAmount(double value, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Half away from zero on the decimal value the fields hold (1.005 stored is 1.005 exactly
    // as text; the small nudge keeps binary noise from rounding it down).
    const double scaled = std::fabs(value) * static_cast<double>(scale);
    const std::int64_t units = static_cast<std::int64_t>(std::floor(scaled + 0.5 + 1e-7));
    const bool negative = value < 0 && units != 0;
    QString integer = QString::number(units / scale);
    for (int at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, QLatin1Char('.'));
    QString text = negative ? QStringLiteral("-") + integer : integer;
    if (decimals > 0)
        text += QLatin1Char(',') + QString::number(units % scale).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

QString formatN(double value, int decimals, int width) { return formatAmount(value, decimals).rightJustified(width); }

QString formatPlain(double value) {
    QString text = formatAmount(value, 4).remove(QLatin1Char('.'));
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace korban::ui
