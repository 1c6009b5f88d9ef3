/*
 * Lays out the Z summary of a day or a date range in code and feeds it the rows of a ZResult. The
 * layout has three bands: a page header with picture, issue date, page number, a title naming the
 * period and the column headings; a detail line per row with reference, description, units and
 * amount; and a summary with the sums of units and amounts. ZRowsSource walks z.rows with first
 * and next, resolve maps a field name to its position in kFields, and value returns that field of
 * the current row.
 */
#include "tprn_z.h"

#include <array>

namespace korban::cash {
namespace {

using namespace korban::reports;

constexpr const char* kMask = "###,##0.00";
// The positions here are the references value switches on: 0 to 2 are text fields, 3 to 8 numbers;
// the detail band prints only four of them.
constexpr std::array<const char*, 9> kFields = {"REFERENCIA", "DESCRIPCIO", "R_CODIGO",   "UDS_CDTO", "TT_CDTO_EU",
                                                 "UDS_CON",    "CON_PROPIO", "UDS_INVI", "INVITACION"};

// Letter, 10 mm margins: 195.9 mm of body.
constexpr double kWidth = 195.9;

FontSpec bold(double points) { return FontSpec{QStringLiteral("Arial"), points, 0, true}; }

Band header(const ZResult& z, bool range) {
    Band band(QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, 30);
    Element picture = label(QStringLiteral("QRImage1"), {}, 0, 0, 28, 18);
    picture.kind = ElementKind::Picture;
    // Right-aligned boxes 60 wide at kWidth - 60 span 135.9 to 195.9, ending on the body's right
    // edge.
    Element date = label(QStringLiteral("lb_fecha"), QStringLiteral("Fecha Emision :"), kWidth - 60, 0, 60, 4, HAlign::Right);
    date.kind = ElementKind::SystemDate;
    Element page = label(QStringLiteral("lb_pagina"), QStringLiteral("Pagina "), kWidth - 60, 4.5, 60, 4, HAlign::Right);
    page.kind = ElementKind::PageNumber;
    // A range names its first and last dates; a single day only the first.
    const QString title = range ? QStringLiteral("Resumen entre fechas(Z) : %1 y %2")
                                      .arg(QString::fromStdString(z.period.first.dmy()),
                                           QString::fromStdString(z.period.last.dmy()))
                                : QStringLiteral("Resumen de dia (Z) : %1").arg(QString::fromStdString(z.period.first.dmy()));
    // The rule at 28.8 falls just under the headings (23 + 5 = 28) and inside the band's 30.
    Element rule = label(QStringLiteral("QRShape1"), {}, 0, 28.8, kWidth, 0.2);
    rule.kind = ElementKind::Line;
    band.elements = {picture,
                     date,
                     page,
                     label(QStringLiteral("lb_titulo"), title, 30, 9, kWidth - 60, 7, HAlign::Center, bold(14)),
                     label(QStringLiteral("lb_referencia"), range ? QStringLiteral("Código") : QStringLiteral("Referencia"),
                           0, 23, 32, 5, HAlign::Left, bold(10)),
                     label(QStringLiteral("lb_articulo"), QStringLiteral("Artículo"), 34, 23, 100, 5, HAlign::Left, bold(10)),
                     label(QStringLiteral("lb_unidades"), QStringLiteral("Unidades"), 136, 23, 28, 5, HAlign::Right, bold(10)),
                     label(QStringLiteral("lb_importes"), QStringLiteral("Importes"), 166, 23, 29.9, 5, HAlign::Right, bold(10)),
                     rule};
    return band;
}

Band detail() {
    Band band(QStringLiteral("DetailBand1"), BandKind::Detail, 4.5);
    band.elements = {dataField(QStringLiteral("db_referencia"), QStringLiteral("REFERENCIA"), 0, 0.3, 32, 4),
                     dataField(QStringLiteral("db_descripcio"), QStringLiteral("DESCRIPCIO"), 34, 0.3, 100, 4),
                     dataField(QStringLiteral("db_unidades"), QStringLiteral("UDS_CDTO"), 136, 0.3, 28, 4, HAlign::Right,
                               QString::fromLatin1(kMask)),
                     dataField(QStringLiteral("db_importe"), QStringLiteral("TT_CDTO_EU"), 166, 0.3, 29.9, 4, HAlign::Right,
                               QString::fromLatin1(kMask))};
    return band;
}

Band summary() {
    Band band(QStringLiteral("SummaryBand1"), BandKind::Summary, 8);
    // The rule spans 136 to 195.9, over the units and amounts columns the sums sit under.
    Element rule = label(QStringLiteral("QRShape2"), {}, 136, 0.8, 59.9, 0.2);
    rule.kind = ElementKind::Line;
    band.elements = {rule,
                     sumOf(QStringLiteral("QRExpr1"), QStringLiteral("UDS_CDTO"), 136, 1.6, 28, 4,
                           QString::fromLatin1(kMask), false, bold(8)),
                     sumOf(QStringLiteral("QRExpr2"), QStringLiteral("TT_CDTO_EU"), 166, 1.6, 29.9, 4,
                           QString::fromLatin1(kMask), false, bold(8))};
    return band;
}

ReportLayout zLayout(const ZResult& z, bool range) {
    ReportLayout layout;
    layout.title = QStringLiteral("Resumen del Dia (Z");
    // Header, detail, summary: the order the bands are listed in.
    layout.bands = {header(z, range), detail(), summary()};
    return layout;
}

}  // namespace

Tprn_z::Tprn_z(const ZResult& z, bool range) : BandedReport(zLayout(z, range)) {
    setSource(std::make_unique<ZRowsSource>(z));
}

bool ZRowsSource::first() {
    row_ = 0;
    return !z_.rows.empty();
}

bool ZRowsSource::next() { return ++row_ < z_.rows.size(); }

int ZRowsSource::resolve(const QString& field) {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

FieldValue ZRowsSource::value(int reference) {
    FieldValue v;
    // Past the last row, value returns an empty FieldValue instead of reading outside z.rows.
    if (row_ >= z_.rows.size()) return v;
    const ZRow& r = z_.rows[row_];
    // Numeric fields set only number and leave text empty.
    auto number = [&v](Money m) { v.number = m.toDouble(); };
    switch (reference) {
        case 0: v.text = QString::fromStdString(r.REFERENCIA); break;
        case 1: v.text = QString::fromStdString(r.DESCRIPCIO); break;
        case 2: v.text = QString::fromStdString(r.R_CODIGO); break;
        case 3: number(r.UDS_CDTO); break;
        case 4: number(r.TT_CDTO_EU); break;
        case 5: number(r.UDS_CON); break;
        case 6: number(r.CON_PROPIO); break;
        case 7: number(r.UDS_INVI); break;
        case 8: number(r.INVITACION); break;
        default: break;
    }
    return v;
}

}  // namespace korban::cash
