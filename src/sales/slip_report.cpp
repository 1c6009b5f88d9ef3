/*
 * Builds a kitchen or bar order slip for a 70 mm roll as a banded report: a title band with role,
 * table, waiter, time and the kitchen note, one detail row per printed line, and a closing band.
 * The constructor first wraps each description to the text column, so a long description becomes
 * several rows with the quantity only on the first. It then sizes the page length to those rows.
 * nextRow feeds the rows one at a time into the detail band's two labels through the report's data
 * source.
 */
#include "slip_report.h"

#include "reports/report_layout.h"
#include "reports/report_source.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace korban::sales {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;

namespace {

constexpr double kWidth = 70;
constexpr double kSide = 2;
// The body is 70 − 2·2 = 66 mm. The text column starts at 14 mm and is 52 mm wide.
constexpr double kBody = kWidth - 2 * kSide;
constexpr double kQuantityWidth = 12;
constexpr double kTextLeft = kQuantityWidth + 2;
constexpr double kTextWidth = kBody - kTextLeft;
constexpr double kRow = 6.6;
// wrap and the detail labels share this size, so the measured width matches the printed one.
constexpr double kItemPixels = 19;

FontSpec font(double pixels, bool bold) {
    FontSpec f;
    f.pixels = pixels;
    f.bold = bold;
    return f;
}

// Converts millimetres at 96 px per inch: 52 mm is about 196.5 px, and after wrap's margin about
// 184.7 px.
double pixelsOf(double mm) { return mm * 96.0 / 25.4; }

// Splits a description into lines that fit the item column at the item font, at spaces when
// it can; a word longer than the line is cut where it must.
QStringList wrap(const QString& text, double widthMm) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(static_cast<int>(kItemPixels));
    f.setBold(true);
    const QFontMetricsF metrics(f);
    // Printers' fonts run a little wider than the screen's: keep a margin.
    const double width = pixelsOf(widthMm) * 0.94;
    QStringList lines;
    QString current;
    // simplified turns runs of spaces and tabs into single spaces, so no empty words appear.
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString tried = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(tried) <= width) {
            current = tried;
            continue;
        }
        if (!current.isEmpty()) lines << current;
        current = word;
        // A word wider than the line is cut at the longest prefix that fits. Each piece keeps at
        // least one character, so the loop always moves on.
        while (metrics.horizontalAdvance(current) > width && current.size() > 1) {
            int fits = 1;
            while (fits < current.size() && metrics.horizontalAdvance(current.left(fits + 1)) <= width) ++fits;
            lines << current.left(fits);
            current = current.mid(fits);
        }
    }
    // An empty description still yields one empty line, so its quantity still prints.
    if (!current.isEmpty() || lines.isEmpty()) lines << current;
    return lines;
}

Band header(const SlipReportData& data) {
    Band band(QStringLiteral("Cabecera"), BandKind::Title, 0);
    double y = 0;
    // Each label is placed under the previous one, and y collects the band's height.
    const auto line = [&](const char* name, const QString& text, double height, FontSpec f,
                          HAlign align = HAlign::Left) {
        band.elements.push_back(reports::label(QString::fromLatin1(name), text, 0, y, kBody, height, align, f));
        y += height;
    };
    line("rol", data.role == SlipRole::Kitchen ? QStringLiteral("COCINA") : QStringLiteral("BARRA"), 6.5,
         font(20, true), HAlign::Center);
    line("mesa", QStringLiteral("Mesa : ") + data.table, 8, font(26, true));
    // The waiter line appears only when a waiter is named. The note line appears only on a kitchen
    // slip that has a note.
    if (!data.waiter.trimmed().isEmpty()) line("camarero", QStringLiteral("Camarero : ") + data.waiter.trimmed(), 5, font(14, false));
    line("hora", data.printed, 5, font(14, false));
    if (data.role == SlipRole::Kitchen && !data.note.trimmed().isEmpty())
        line("nota", QStringLiteral("Nota : ") + data.note.trimmed(), 6.5, font(18, true));
    Element rule;
    rule.name = QStringLiteral("linea");
    rule.kind = reports::ElementKind::Line;
    rule.mm = QRectF(0, y + 1, kBody, 0.3);
    band.elements.push_back(rule);
    // The rule sits 1 mm below the last line, and the band ends 1.5 mm after it.
    band.heightMm = y + 2.5;
    return band;
}

Band detail() {
    Band band(QStringLiteral("Detalle"), BandKind::Detail, kRow);
    band.elements.push_back(
        reports::label(QStringLiteral("cantidad"), {}, 0, 0.6, kQuantityWidth, kRow - 0.6, HAlign::Right, font(kItemPixels, true)));
    band.elements.push_back(
        reports::label(QStringLiteral("descripcion"), {}, kTextLeft, 0.6, kTextWidth, kRow - 0.6, HAlign::Left, font(kItemPixels, true)));
    return band;
}

Band closing() {
    Band band(QStringLiteral("Final"), BandKind::Summary, 9);
    band.elements.push_back(
        reports::label(QStringLiteral("fin"), QStringLiteral("* * * * * "), 0, 2.5, kBody, 5, HAlign::Center, font(14, true)));
    return band;
}

}  // namespace

// With decimals, two places and a comma: 1.5 prints as "1,50". Without, the value is rounded to
// the nearest whole, halves away from zero: 2.5 prints as "3".
QString SlipQuantity(const data::Money& quantity, bool decimals) {
    const double q = quantity.toDouble();
    if (decimals) return QString::number(q, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return QString::number(static_cast<long long>(std::llround(q)));
}

SlipReport::SlipReport(const SlipReportData& data) : BandedReport(reports::ReportLayout{}) {
    for (const SlipLine& l : data.lines) {
        const QStringList lines = wrap(QString::fromStdString(l.description).trimmed(), kTextWidth);
        for (int i = 0; i < lines.size(); ++i)
            rows_.push_back({i == 0 ? SlipQuantity(l.quantity, data.quantityDecimals) : QString(), lines[i]});
    }
    reports::ReportLayout& l = layout();
    l.title = (data.role == SlipRole::Kitchen ? QStringLiteral("Comanda Cocina ") : QStringLiteral("Comanda Barra ")) +
              data.table;
    l.page.paperName = QStringLiteral("Rollo 70 mm");
    l.page.marginsMm = QMarginsF(kSide, 3, kSide, 8);
    l.bands = {header(data), detail(), closing()};
    double fixed = 0;
    for (const Band& band : l.bands)
        if (band.kind != BandKind::Detail) fixed += band.heightMm;
    // Margins, the fixed bands and 6.6 mm per row. A kitchen slip with waiter and note has a 33.5
    // mm header; adding 9 mm for the closing band, 11 mm of margins and 3 rows gives 73.3 mm, and
    // 74.3 mm with the extra 1. A short slip is raised to 60 mm.
    const double length = l.page.marginsMm.top() + l.page.marginsMm.bottom() + fixed + kRow * static_cast<double>(rows_.size());
    l.page.paperMm = QSizeF(kWidth, std::max(60.0, length + 1));
    // The source calls nextRow until it returns false, and next_ starts at 0, so the rows print
    // once and in order.
    setSource(std::make_unique<reports::NeedDataSource>([this] { return nextRow(); }));
}

bool SlipReport::nextRow() {
    if (next_ >= rows_.size()) return false;
    const Row& row = rows_[next_++];
    // These names must match the labels made in detail().
    element(QStringLiteral("cantidad")).text = row.quantity;
    element(QStringLiteral("descripcion")).text = row.text;
    return true;
}

}  // namespace korban::sales
