/*
 * Describes the printed goods receipt as bands and previews it. The constructor fills the
 * inherited layout with a first-page band (optional logo and the provider block), a page header
 * (title, note number, date, page number), column headings, a detail band of data fields read from
 * the lines table, and a summary that sums COSTO_TT_EU. PreviewPurchaseNote reads the head from
 * the current TB_COMPRAS_CAB record, builds the report over TB_COMPRAS_DET, shows the preview, and
 * then returns the lines table to the record it held before.
 */
#include "tprn_alb_compra.h"

#include "table_use.h"

#include "app/text_helpers.h"
#include "data/tdm_tablas.h"
#include "reports/tqr_standard_preview.h"
#include "store/tzdbf.h"

#include <QDir>

namespace korban::catalogue {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;

namespace {

// Printable width of a Letter page: 215.9 mm less the 12 mm left and right margins set below,
// which gives 191.9 mm.
constexpr double kBody = 215.9 - 2 * 12;

FontSpec font(double points, bool bold = false) {
    FontSpec f;
    f.points = points;
    f.bold = bold;
    return f;
}

Element rule(const QString& name, double y) {
    Element e;
    e.name = name;
    e.kind = reports::ElementKind::Line;
    // A 0.3 mm high line across the whole body width, placed at y mm within its band.
    e.mm = QRectF(0, y, kBody, 0.3);
    return e;
}

// One printed column: name builds the element names (lb_ for the heading, db_ for the field),
// field is the lines-table field, and left and width are in mm.
struct Column {
    const char* name;
    const char* heading;
    const char* field;
    double left, width;
    HAlign align;
};

// The cost printed is the one with tax, like the total beside it.
const Column kColumns[] = {{"cantidad", "Uds.", "CANTIDAD", 0, 24, HAlign::Right},
                           {"descripcio", "Artículo", "DESCRIPCIO", 30, 95, HAlign::Left},
                           {"costo", "Costo", "COSTOI_EU", 128, 28, HAlign::Right},
                           {"total", "Total", "COSTO_TT_EU", 159, 32, HAlign::Right}};

}  // namespace

QString PurchaseNoteDate(store::Date date) {
    // A blank date prints as nothing rather than as a date.
    if (date.isBlank()) return {};
    QString text = QString::fromStdString(app::LongDate(date));
    // The last " de " is the one before the year; inserting a space at its index doubles the gap
    // before "de <year>". The two leading spaces are added on top.
    const int year = text.lastIndexOf(QStringLiteral(" de "));
    if (year >= 0) text.insert(year, QChar(' '));
    return QStringLiteral("  ") + text;
}

QString ProgramLogo(const QString& folder) {
    if (folder.isEmpty()) return {};
    const QDir dir(folder);
    // The names are compared without regard to case, so "KORBAN.JPG" or "Korban.jpg" is found even
    // on a case-sensitive file system. The path returned uses the name as it is stored on disk,
    // and the first match wins.
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QStringLiteral("korban.jpg"), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return {};
}

Tprn_alb_compra::Tprn_alb_compra(store::TTzDbf& lines, const PurchaseNoteHead& head, bool quantityDecimals,
                                 const QString& logoFile)
    : BandedReport(reports::ReportLayout{}, &lines) {
    // The layout is edited in place; every setting below is made on the object the base report
    // holds.
    reports::ReportLayout& l = layout();
    l.title = QStringLiteral("Albaran de Compra");
    l.page.marginsMm = QMarginsF(12, 10, 12, 10);

    // First page: logo, title, number, date and the provider.
    Band first(QStringLiteral("TitleBand1"), BandKind::Title, 44);
    // An empty name, or a file that cannot be read, yields a null image; then no picture element
    // is added, while the band keeps its 44 mm height.
    const QImage logo = logoFile.isEmpty() ? QImage() : QImage(logoFile);
    if (!logo.isNull()) {
        Element picture;
        picture.name = QStringLiteral("QRImage1");
        picture.kind = reports::ElementKind::Picture;
        picture.mm = QRectF(0, 0, 60, 30);
        picture.picture = logo;
        first.elements.push_back(picture);
    }
    first.elements.push_back(reports::label(QStringLiteral("lb_proveedor"), QStringLiteral("Proveedor :"), 70, 22, 24, 5,
                                            HAlign::Left, font(10, true)));
    first.elements.push_back(reports::label(QStringLiteral("NOMBRE"), head.providerName, 95, 22, 96, 5, HAlign::Left, font(10)));
    first.elements.push_back(
        reports::label(QStringLiteral("lb_cif"), QStringLiteral("CIF :"), 70, 28, 24, 5, HAlign::Left, font(10, true)));
    first.elements.push_back(reports::label(QStringLiteral("CIF"), head.providerCif, 95, 28, 50, 5, HAlign::Left, font(10)));
    first.elements.push_back(reports::label(QStringLiteral("lb_codigo"), QStringLiteral("Código :"), 146, 28, 18, 5,
                                            HAlign::Left, font(10, true)));
    // A provider code of 0 prints as a blank field instead of "0".
    first.elements.push_back(reports::label(QStringLiteral("PROVEEDOR"), head.provider ? QString::number(head.provider) : QString(),
                                            165, 28, 26, 5, HAlign::Left, font(10)));
    first.elements.push_back(rule(QStringLiteral("QRShape1"), 40));

    // Every page.
    Band page(QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, 18);
    page.elements.push_back(reports::label(QStringLiteral("QRLabel1"), QStringLiteral("Albaran de Compra"), 70, 0, 121, 8,
                                           HAlign::Right, font(16, true)));
    page.elements.push_back(reports::label(QStringLiteral("N_ALBARAN"), QStringLiteral("Albaran nº ") + head.number, 70, 8, 121,
                                           5, HAlign::Right, font(11, true)));
    page.elements.push_back(reports::label(QStringLiteral("fecha"), PurchaseNoteDate(head.date), 0, 13, 120, 5, HAlign::Left,
                                           font(10)));
    Element number;
    number.name = QStringLiteral("QRSysData1");
    number.kind = reports::ElementKind::PageNumber;
    number.text = QStringLiteral("Pagina ");
    number.mm = QRectF(141, 13, 50, 5);
    number.align = HAlign::Right;
    number.font = font(9);
    page.elements.push_back(number);

    Band headings(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader, 8);
    for (const Column& c : kColumns)
        headings.elements.push_back(reports::label(QStringLiteral("lb_") + QString::fromLatin1(c.name), QString::fromUtf8(c.heading),
                                                   c.left, 1, c.width, 5, c.align, font(10, true)));
    headings.elements.push_back(rule(QStringLiteral("QRShape2"), 7));

    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail, 6);
    // Quantities get two decimals only when the settings allow decimal quantities.
    const QString quantityMask = quantityDecimals ? QStringLiteral("###,##0.00") : QStringLiteral("###,##0");
    for (const Column& c : kColumns) {
        // CANTIDAD takes the quantity mask, DESCRIPCIO is plain text with no mask, and the two
        // money columns take the cents mask.
        const QString mask = std::string(c.field) == "CANTIDAD" ? quantityMask
                             : std::string(c.field) == "DESCRIPCIO" ? QString()
                                                                    : QStringLiteral("##,###,##0.00");
        detail.elements.push_back(reports::dataField(QStringLiteral("db_") + QString::fromLatin1(c.name), QString::fromLatin1(c.field),
                                                     c.left, 0.5, c.width, 5, c.align, mask, font(10)));
    }

    Band summary(QStringLiteral("SummaryBand1"), BandKind::Summary, 12);
    summary.elements.push_back(rule(QStringLiteral("QRShape3"), 1));
    summary.elements.push_back(reports::label(QStringLiteral("lb_total_albaran"), QStringLiteral("Total Albarán :"), 100, 4, 55, 6,
                                              HAlign::Right, font(11, true)));
    summary.elements.push_back(reports::sumOf(QStringLiteral("QRExpr1"), QStringLiteral("COSTO_TT_EU"), 156, 4, 35, 6,
                                              QStringLiteral("#,###,###,##0.00"), false, font(11, true)));
    // The band order here is the order in which the layout holds them.
    l.bands = {first, page, headings, detail, summary};
}

void PreviewPurchaseNote(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         QWidget* parent) {
    store::TTzDbf& h = tables.TB_COMPRAS_CAB;
    // With no open header table, or an empty one, there is no note to print and the function
    // returns without a message.
    if (!h.Active() || h.IsEmpty()) return;
    PurchaseNoteHead head;
    head.number = QString::fromStdString(h.FieldByName("N_ALBARAN").AsString()).trimmed();
    head.date = h.FieldByName("FECHA").AsDate();
    head.provider = h.FieldByName("PROVEEDOR").AsInteger();
    head.providerName = QString::fromStdString(h.FieldByName("NOMBRE").AsString()).trimmed();
    head.providerCif = QString::fromStdString(h.FieldByName("CIF").AsString()).trimmed();
    store::TTzDbf& lines = tables.TB_COMPRAS_DET;
    // The report walks the lines from the first, so their position is saved beforehand and
    // restored afterwards.
    const store::Bookmark at = lines.GetBookmark();
    {
        Tprn_alb_compra report(lines, head, settings.quantityDecimals, ProgramLogo(settings.programFolder));
        reports::PreviewReport(report, messages, parent);
    }
    // A bookmark with record number 0 is not restored.
    if (at.recno != 0) lines.GotoBookmark(at);
}

}  // namespace korban::catalogue
