// Tprn_rcajafms: the families of a day's summary on Letter paper, landscape, fed from the
// result in memory.
#include "cash_summary_print.h"

#include <array>

namespace korban::cash {
namespace {

using namespace korban::reports;

// The display mask for the cost, sale and profit amounts in both the detail and summary bands.
constexpr const char* kMask = "#,###,##0.00";
// Field names in reference order. resolve returns the index into this array and value switches on
// that same index, so moving an entry means moving its case in value. Matching is
// case-insensitive.
constexpr std::array<const char*, 5> kFields = {"FAMILIA", "D_FAMILIA", "COSTO_EU", "VENTAS_EU", "BENEFIC_EU"};

// Letter landscape with 10 mm margins: 259.4 mm of body.
constexpr double kWidth = 259.4;
// Left edges in mm, shared by the captions, detail fields and sums so their columns line up;
// kAmount is each amount column's width. kProfit + kAmount = 222 + 37.4 = 259.4 = kWidth, so the
// profit column ends exactly at the right margin.
constexpr double kCode = 0, kName = 22, kCost = 150, kSale = 186, kProfit = 222, kAmount = 37.4;

// Bold Arial is used for the title (14 pt), column captions (10 pt) and sums (9 pt).
FontSpec bold(double points) { return FontSpec{QStringLiteral("Arial"), points, 0, true}; }

// Serves the summary's rows one at a time: first() resets to row 0, next() advances, and value()
// reads the current row.
class FamilyRowsSource : public ReportSource {
public:
    // Holds a reference, not a copy, so the FamilySummary must outlive this source.
    explicit FamilyRowsSource(const FamilySummary& f) : f_(f) {}
    bool first() override {
        row_ = 0;
        // For an empty summary this returns false, and value() then yields an empty FieldValue
        // because row 0 is not below size 0.
        return !f_.rows.empty();
    }
    // Increments before comparing: with 3 rows, calls starting from row 0 return true for 1 and 2,
    // then false for 3, leaving row_ past the end.
    bool next() override { return ++row_ < f_.rows.size(); }
    int resolve(const QString& field) override {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        // Unknown names give -1, which value() sends to its default case, returning an empty
        // FieldValue.
        return -1;
    }
    FieldValue value(int reference) override {
        FieldValue v;
        // Guards calls made after next() has run past the end.
        if (row_ >= f_.rows.size()) return v;
        const FamilyRow& r = f_.rows[row_];
        switch (reference) {
            case 0: v.text = QString::number(r.FAMILIA); break;
            case 1: v.text = QString::fromStdString(r.D_FAMILIA); break;
            // Amounts go in as numbers so the mask can format them; the code and description go in
            // as text.
            case 2: v.number = r.COSTO_EU.toDouble(); break;
            case 3: v.number = r.VENTAS_EU.toDouble(); break;
            // Profit comes from a BENEFIC_EU() call on the row rather than from a stored member.
            case 4: v.number = r.BENEFIC_EU().toDouble(); break;
            default: break;
        }
        return v;
    }

private:
    const FamilySummary& f_;
    std::size_t row_ = 0;
};

// The column captions sit at y 23 on the same left edges as the detail fields, and the rule lies
// at 28.8 mm, just inside the 30 mm band.
Band header() {
    Band band(QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, 30);
    // label() builds a text element; setting its kind afterwards turns it into a picture, and
    // likewise the date, page and line elements below.
    Element picture = label(QStringLiteral("QRImage1"), {}, 0, 0, 28, 18);
    picture.kind = ElementKind::Picture;
    Element date = label(QStringLiteral("lb_fecha"), QStringLiteral("Fecha Emision : "), kWidth - 70, 0, 70, 4, HAlign::Right);
    date.kind = ElementKind::SystemDate;
    Element page = label(QStringLiteral("lb_pagina"), QStringLiteral("Pagina "), kWidth - 70, 4.5, 70, 4, HAlign::Right);
    page.kind = ElementKind::PageNumber;
    Element rule = label(QStringLiteral("QRShape1"), {}, 0, 28.8, kWidth, 0.2);
    rule.kind = ElementKind::Line;
    band.elements = {picture,
                     date,
                     page,
                     label(QStringLiteral("lb_titulo"), QStringLiteral("RESUMEN DE CAJAS POR FAMILIAS"), 40, 9,
                           kWidth - 80, 7, HAlign::Center, bold(14)),
                     label(QStringLiteral("lb_fam"), QStringLiteral("Fam."), kCode, 23, 18, 5, HAlign::Left, bold(10)),
                     label(QStringLiteral("lb_familia"), QStringLiteral("Descripción Familia"), kName, 23, 120, 5,
                           HAlign::Left, bold(10)),
                     label(QStringLiteral("lb_costo"), QStringLiteral("Costo"), kCost, 23, kAmount, 5, HAlign::Right, bold(10)),
                     label(QStringLiteral("lb_venta"), QStringLiteral("Venta"), kSale, 23, kAmount, 5, HAlign::Right, bold(10)),
                     label(QStringLiteral("lb_benef"), QStringLiteral("Benef."), kProfit, 23, kAmount, 5, HAlign::Right,
                           bold(10)),
                     rule};
    return band;
}

// Each field names one kFields entry, which the source resolves to its index for every row.
Band detail() {
    Band band(QStringLiteral("DetailBand1"), BandKind::Detail, 5);
    const QString mask = QString::fromLatin1(kMask);
    band.elements = {
        dataField(QStringLiteral("db_familia"), QStringLiteral("FAMILIA"), kCode, 0.5, 18, 4),
        dataField(QStringLiteral("db_d_familia"), QStringLiteral("D_FAMILIA"), kName, 0.5, 120, 4),
        dataField(QStringLiteral("db_costo"), QStringLiteral("COSTO_EU"), kCost, 0.5, kAmount, 4, HAlign::Right, mask),
        dataField(QStringLiteral("db_ventas"), QStringLiteral("VENTAS_EU"), kSale, 0.5, kAmount, 4, HAlign::Right, mask),
        dataField(QStringLiteral("db_benef"), QStringLiteral("BENEFIC_EU"), kProfit, 0.5, kAmount, 4, HAlign::Right, mask)};
    return band;
}

Band summary() {
    Band band(QStringLiteral("SummaryBand1"), BandKind::Summary, 8);
    const QString mask = QString::fromLatin1(kMask);
    // The rule spans only the amount columns, from kCost to the right edge: 259.4 − 150 = 109.4
    // mm.
    Element rule = label(QStringLiteral("QRShape2"), {}, kCost, 0.8, kWidth - kCost, 0.2);
    rule.kind = ElementKind::Line;
    band.elements = {rule,
                     sumOf(QStringLiteral("QRExpr1"), QStringLiteral("COSTO_EU"), kCost, 1.6, kAmount, 4, mask, false, bold(9)),
                     sumOf(QStringLiteral("QRExpr2"), QStringLiteral("VENTAS_EU"), kSale, 1.6, kAmount, 4, mask, false, bold(9)),
                     sumOf(QStringLiteral("QRExpr3"), QStringLiteral("BENEFIC_EU"), kProfit, 1.6, kAmount, 4, mask, false,
                           bold(9))};
    return band;
}

ReportLayout familiesLayout() {
    ReportLayout layout;
    layout.title = QStringLiteral("Resumen por Familias");
    layout.page.landscape = true;
    // The bands are listed in header, detail, summary order.
    layout.bands = {header(), detail(), summary()};
    return layout;
}

}  // namespace

// The layout is built before the source is attached. The source keeps a reference to families, so
// the summary must stay alive while the report uses it.
Tprn_rcajafms::Tprn_rcajafms(const FamilySummary& families) : BandedReport(familiesLayout()) {
    setSource(std::make_unique<FamilyRowsSource>(families));
}

}  // namespace korban::cash
