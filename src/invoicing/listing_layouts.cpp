/*
 * Builds the two landscape A4 banded listings from column tables. Each column gives its element
 * name, caption, record field, x offset and width in millimetres, alignment and print mask.
 * listingLayout stacks a page header, a detail band and a summary band of sums, and the two report
 * constructors pass it their title, heading and column set. SetTaxTitles then relabels the four
 * tax column headers, so it runs on a report already built here.
 */
#include "listing_layouts.h"

#include "devices/ticket_reports.h"
#include "reports/listing_layout.h"

namespace korban::invoicing {
namespace {

using reports::HAlign;
using reports::ListingColumn;

// Two decimals with thousands grouping, shared by every money column and by its sum in the summary
// band.
const char* const kAmountMask = "##,###,##0.00";

// 277 mm between the margins of a landscape A4 page.
const std::vector<ListingColumn> kSaleColumns = {
    {"nfact", "Nº Fact.", "N_ALBARAN", 0, 16, HAlign::Right, "#####0"},
    {"fecha", "Fecha", "FECHA", 19, 18, HAlign::Left, ""},
    {"mesa", "Mesa", "MESA", 37, 10, HAlign::Right, "###"},
    {"base", "Base", "BASE", 48, 22, HAlign::Right, kAmountMask},
    {"iva1", "Iva 1", "IVA1_EU", 72, 22, HAlign::Right, kAmountMask},
    {"iva2", "Iva 2", "IVA2_EU", 96, 22, HAlign::Right, kAmountMask},
    {"iva3", "Iva 3", "IVA3_EU", 120, 22, HAlign::Right, kAmountMask},
    {"iva4", "Iva 4", "IVA4_EU", 144, 22, HAlign::Right, kAmountMask},
    {"total", "Total", "TOTAL_EU", 168, 22, HAlign::Right, kAmountMask},
    {"fpago", "F.Cob.", "FPAGO", 192, 11, HAlign::Right, "##0"},
    {"operador", "Operador", "OPERADOR", 204, 17, HAlign::Right, "#0"},
    {"estado", "Estado", "ESTADO", 223, 12, HAlign::Center, ""},
    {"prestamo", "Prestamo", "PRESTAMO", 236, 20, HAlign::Right, kAmountMask},
    {"anticipo", "Anticipo", "ANTICIPO", 257, 20, HAlign::Right, kAmountMask},
};

// Columns sit side by side with gaps of one or two millimetres. The last column, total, starts at
// 250 and is 27 wide, so it ends at 277, the body width of the page; the sale layout's anticipo
// likewise ends at 257 + 20 = 277.
const std::vector<ListingColumn> kInvoiceColumns = {
    {"nfactura", "Nº Factura", "FACTURA", 0, 24, HAlign::Left, ""},
    {"cliente", "Cliente", "NOMBRE", 26, 70, HAlign::Left, ""},
    {"fecha", "Fecha", "FECHA", 98, 20, HAlign::Left, ""},
    {"base", "Base", "BASE", 120, 25, HAlign::Right, kAmountMask},
    {"iva1", "Iva 1", "IVA1_EU", 146, 25, HAlign::Right, kAmountMask},
    {"iva2", "Iva 2", "IVA2_EU", 172, 25, HAlign::Right, kAmountMask},
    {"iva3", "Iva 3", "IVA3_EU", 198, 25, HAlign::Right, kAmountMask},
    {"iva4", "Iva 4", "IVA4_EU", 224, 25, HAlign::Right, kAmountMask},
    {"total", "Total", "TOTAL_EU", 250, 27, HAlign::Right, kAmountMask},
};

// The sums under the base, tax and total columns, over the whole listing.
reports::Band summaryBand(const std::vector<ListingColumn>& columns, double width) {
    reports::Band band(QStringLiteral("SummaryBand1"), reports::BandKind::Summary, 9);
    // A horizontal rule at y 1 and 0.2 high, spanning the body width. It is built as a label whose
    // kind is then switched to Line.
    reports::Element rule = reports::label(QStringLiteral("QRShape2"), {}, 0, 1, width, 0.2);
    rule.kind = reports::ElementKind::Line;
    band.elements.push_back(rule);
    reports::FontSpec bold;
    bold.bold = true;
    for (const ListingColumn& c : columns) {
        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("base")) {
            // "Totales :" is right-aligned in a 22-wide box that ends 2 mm before the base column.
            // For the invoice layout, base at 120 puts the box from 96 to 118.
            band.elements.push_back(reports::label(QStringLiteral("lb_totales"), QStringLiteral("Totales :"), c.x - 24,
                                                   2.5, 22, 4, HAlign::Right, bold));
        }
        // Only base, total and the iva columns get a sum. In the sale layout, prestamo and
        // anticipo are therefore listed but not totalled.
        if (name != QLatin1String("base") && name != QLatin1String("total") && !name.startsWith(QLatin1String("iva")))
            continue;
        // Each sum is named sum_<column>, reads that column's field, and reuses its x, width and
        // mask so it lines up under the column.
        band.elements.push_back(reports::sumOf(QStringLiteral("sum_") + name, QString::fromLatin1(c.field), c.x, 2.5,
                                               c.width, 4, QString::fromLatin1(c.mask), false, bold));
    }
    return band;
}

// Bands go in the order page header, detail, summary. The summary rule's width comes from the body
// width of the same landscape page.
reports::ReportLayout listingLayout(const QString& title, const QString& heading,
                                    const std::vector<ListingColumn>& columns) {
    reports::ReportLayout layout;
    layout.title = title;
    layout.page = A4Page(true);
    layout.bands.push_back(reports::ListingPageHeader(heading, columns, layout.page));
    layout.bands.push_back(reports::ListingDetailBand(columns));
    layout.bands.push_back(summaryBand(columns, reports::ListingBodyWidth(layout.page)));
    return layout;
}

}  // namespace

// Only the paper name, the portrait size in millimetres and the orientation are set here;
// everything else keeps the PageSetup defaults.
reports::PageSetup A4Page(bool landscape) {
    reports::PageSetup page;
    page.paperName = QStringLiteral("A4");
    page.paperMm = QSizeF(210, 297);
    page.landscape = landscape;
    return page;
}

// The title is fixed, and the caller's heading goes into the page header.
Tprn_r_Cdto::Tprn_r_Cdto(const QString& heading)
    : BandedReport(listingLayout(QStringLiteral("Relación de Tickets de ventas"), heading, kSaleColumns)) {}

Tprn_ft_Cdto::Tprn_ft_Cdto()
    : BandedReport(listingLayout(QStringLiteral("Relación de Facturas de Crédito"),
                                 QStringLiteral("Relación de Facturas Emitidas"), kInvoiceColumns)) {}

// Overwrites the text of lb_iva1 to lb_iva4 with the caption for the regime and rates[0] to
// rates[3], in that order. Both column sets have iva1 to iva4, so every report built above has all
// four labels.
void SetTaxTitles(reports::BandedReport& report, const std::string& taxRegime, const std::array<int, 4>& rates) {
    for (int t = 1; t <= 4; ++t)
        report.element(QStringLiteral("lb_iva%1").arg(t)).text = devices::TaxCaption(taxRegime, rates[t - 1]);
}

}  // namespace korban::invoicing
