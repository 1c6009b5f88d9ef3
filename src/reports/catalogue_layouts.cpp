/*
 * Builds the fixed layouts of the catalogue listings (articles, clients, providers, families,
 * payment forms) on top of the common listing layout. Each report class hands its layout and table
 * handle to BandedReport. Helpers add what the plain listing lacks: a two-line address block for
 * parties, a "*" mark on deleted records, and bold sums of the two value columns. Those sums
 * appear per family group or once for the whole report. InventoryLogo draws the picture of the
 * grouped inventory.
 */
#include "catalogue_layouts.h"

#include "listing_layout.h"
#include "report_source.h"

#include <QPainter>
#include <QPainterPath>

namespace korban::reports {
namespace {

using Column = ListingColumn;

FontSpec dataFont() { return ListingDataFont(); }

ReportLayout listing(const QString& title, const QString& heading, const std::vector<Column>& columns,
                     bool landscape = false) {
    return ListingLayout(title, heading, columns, landscape);
}

// The two numbers after the field are each column's offset and width: "descripcio" spans 0 to 110,
// before "referencia" at 118.
const std::vector<Column> kArticleColumns = {
    {"descripcio", "Articulo", "DESCRIPCIO", 0, 110, HAlign::Left, ""},
    {"referencia", "Referencia", "REFERENCIA", 118, 40, HAlign::Left, ""},
    {"codigo", "Código", "CODIGO", 160, 35, HAlign::Right, "#,###,###"},
};

// The valued inventory: the two value columns and their totals come from the dialog.
const std::vector<Column> kInventoryColumns = {
    {"descripcio", "Articulo", "DESCRIPCIO", 0, 80, HAlign::Left, ""},
    {"codigo", "Código", "CODIGO", 82, 20, HAlign::Right, "###,###"},
    {"existencia", "Existenc.", "EXISTENCIA", 104, 25, HAlign::Right, "###,##0"},
    {"valor1", "Costo TT.", "valor_eu", 131, 31, HAlign::Right, "###,###,##0.00"},
    {"valor2", "Venta TT.", "VALOR_V_EU", 164, 31, HAlign::Right, "###,###,##0.00"},
};

// The rule starts at 131, where valor1 starts, and runs 64 across to 195, where valor2 ends (164 +
// 31). resetAfterPrint restarts the sums after each print, so a group footer shows each family's
// own totals.
Band totalsBand(const QString& name, BandKind kind, bool resetAfterPrint) {
    Band band(name, kind, 7);
    Element rule = label(QStringLiteral("QRShape_%1").arg(name), {}, 131, 0.8, 64, 0.2);
    // An empty label turned into a drawn line.
    rule.kind = ElementKind::Line;
    band.elements.push_back(rule);
    FontSpec bold = dataFont();
    bold.bold = true;
    band.elements.push_back(sumOf(QStringLiteral("sum_valor1"), QStringLiteral("valor_eu"), 131, 1.6, 31, 4,
                                  QStringLiteral("###,###,##0.00"), resetAfterPrint, bold));
    band.elements.push_back(sumOf(QStringLiteral("sum_valor2"), QStringLiteral("valor_v_eu"), 164, 1.6, 31, 4,
                                  QStringLiteral("###,###,##0.00"), resetAfterPrint, bold));
    return band;
}

// The three lines of a client or provider.
ReportLayout partyListing(const QString& title, const QString& heading, const QString& nameHeading) {
    // The name heading is left blank here and filled below through "lb_nombre", the label the
    // listing makes for the "nombre" column.
    const std::vector<Column> headings = {
        {"nombre", "", "NOMBRE", 0, 120, HAlign::Left, ""},
        {"nif", "N.I.F.", "NIF", 150, 40, HAlign::Left, ""},
        {"codigo", "Código", "CODIGO", 219.4, 40, HAlign::Right, "#,###,###"},
    };
    // Landscape makes room for codigo at 219.4, which ends at 259.4, the width of the rule below.
    ReportLayout layout = listing(title, heading, headings, true);
    layout.element(QStringLiteral("lb_nombre"))->text = nameHeading;
    Band& detail = *layout.band(QStringLiteral("DetailBand1"));
    // The band grows to 15 to fit three lines: the listing's columns, then address, phone and fax
    // at 4.8, then postcode, town and province at 9.3, with the rule at 14.2.
    detail.heightMm = 15;
    const FontSpec font = dataFont();
    detail.elements.push_back(dataField("db_domicilio", "DOMICILIO", 0, 4.8, 120, 4, HAlign::Left, {}, font));
    detail.elements.push_back(label("lb_telefono", QStringLiteral("Tlf.1 :"), 150, 4.8, 12, 4, HAlign::Left, font));
    detail.elements.push_back(dataField("db_telefono", "TELEFONO", 162, 4.8, 28, 4, HAlign::Left, "###.###.###", font));
    detail.elements.push_back(label("lb_fax", QStringLiteral("Fax :"), 200, 4.8, 10, 4, HAlign::Left, font));
    detail.elements.push_back(dataField("db_fax", "FAX", 210, 4.8, 28, 4, HAlign::Left, "###.###.###", font));
    detail.elements.push_back(dataField("db_codpostal", "CODPOSTAL", 0, 9.3, 14, 4, HAlign::Left, {}, font));
    detail.elements.push_back(dataField("db_localidad", "LOCALIDAD", 16, 9.3, 100, 4, HAlign::Left, {}, font));
    detail.elements.push_back(dataField("db_provincia", "PROVINCIA", 150, 9.3, 100, 4, HAlign::Left, {}, font));
    Element rule = label(QStringLiteral("QRShape2"), {}, 0, 14.2, 259.4, 0.2);
    rule.kind = ElementKind::Line;
    detail.elements.push_back(rule);
    return layout;
}

// A "*" in front of the records marked deleted.
ReportLayout markedListing(const QString& title, const QString& heading, std::vector<Column> columns) {
    // The mark column takes 0 to 4, which is why the first real column of each marked listing
    // starts at 6.
    columns.insert(columns.begin(), Column{"borrado", "", "", 0, 4, HAlign::Left, ""});
    ReportLayout layout = listing(title, heading, columns);
    Band& detail = *layout.band(QStringLiteral("DetailBand1"));
    // The listing makes "borrado" a data field with no field name; it is turned here into a fixed
    // "*" label.
    Element& mark = *detail.element(QStringLiteral("db_borrado"));
    mark.kind = ElementKind::Label;
    mark.text = QStringLiteral("*");
    // Shows the mark only when the source reports the current record deleted; returning true lets
    // the band print either way.
    detail.beforePrint = [](Band& band, ReportSource* source) {
        band.element(QStringLiteral("db_borrado"))->visible = source && source->deleted();
        return true;
    };
    return layout;
}

}  // namespace

// Same columns and heading as Tprn_Articulos1; only the accent in the title differs.
Tprn_Articulos::Tprn_Articulos(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Relación de Articulos"), QStringLiteral("Relación de Artículos"), kArticleColumns),
                   &table) {}

Tprn_Articulos1::Tprn_Articulos1(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Relación de Artículos"), QStringLiteral("Relación de Artículos"), kArticleColumns),
                   &table) {}

Tprn_Articulos2::Tprn_Articulos2(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Fichero de Articulos : Tarifas PVP"),
                           QStringLiteral("Fichero de Artículos - Tarifas PVP"),
                           {{"descripcio", "Artículo", "DESCRIPCIO", 0, 120, HAlign::Left, ""},
                            {"codigo", "Código", "CODIGO", 125, 30, HAlign::Right, "#,###,###"},
                            {"pvp", "PVP", "PVP_EU", 160, 35, HAlign::Right, "###,###,##0.00"}}),
                   &table) {}

Tprn_Articulos3::Tprn_Articulos3(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Relación de Articulos bajo mínimos"),
                           QStringLiteral("Relación de Artículos bajo Minimos"),
                           {{"descripcio", "Articulo", "DESCRIPCIO", 0, 110, HAlign::Left, ""},
                            {"codigo", "Código", "CODIGO", 112, 22, HAlign::Right, "###,###"},
                            {"existencia", "Existenc.", "EXISTENCIA", 138, 27, HAlign::Right, "###,##0"},
                            {"stock_m", "Stock Min.", "STOCK_M", 168, 27, HAlign::Right, "###,##0"}}),
                   &table) {}

Tprn_Articulos4::Tprn_Articulos4(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Relación de Artículos : Inventario Valorado"),
                           QStringLiteral("Relación de Artículos - Inventario Valorado"), kInventoryColumns),
                   &table) {
    // Appended last with no reset, so the sums run over the whole report and print once at its
    // end.
    layout().bands.push_back(totalsBand(QStringLiteral("SummaryBand1"), BandKind::Summary, false));
}

Tprn_Articulos4a::Tprn_Articulos4a(store::TTzDbf& table)
    : BandedReport(listing(QStringLiteral("Relación de Artículos : Inventario Valorado"),
                           QStringLiteral("Relación de Artículos - Inventario Valorado"), kInventoryColumns),
                   &table) {
    // element throws std::out_of_range if the listing layout has no "QRImage1".
    element(QStringLiteral("QRImage1")).picture = InventoryLogo();
    Band group(QStringLiteral("QRGroup1"), BandKind::GroupHeader, 7);
    // The group follows the article's FAMILIA value as the handle is walked.
    group.groupExpression = QStringLiteral("TB_ARTICULOS.FAMILIA");
    FontSpec bold = dataFont();
    bold.bold = true;
    bold.points = 9;
    group.elements.push_back(dataField("db_familia", "FAMILIA", 0, 2, 12, 4.5, HAlign::Right, "##0", bold));
    group.elements.push_back(dataField("db_d_familia", "D_FAMILIA", 15, 2, 120, 4.5, HAlign::Left, {}, bold));
    Band footer = totalsBand(QStringLiteral("GroupFooterBand1"), BandKind::GroupFooter, true);
    // Tying the footer to the group makes its sums, which reset after each print, close each
    // family.
    footer.parent = group.name;
    auto& bands = layout().bands;
    // The group goes right after the listing's first band, and the footer goes after every other
    // band.
    bands.insert(bands.begin() + 1, std::move(group));
    bands.push_back(std::move(footer));
}

Tprn_clientes::Tprn_clientes(store::TTzDbf& table)
    : BandedReport(partyListing(QStringLiteral("Relación de Clientes"), QStringLiteral("LISTADO DE CLIENTES"),
                                QStringLiteral("Cliente")),
                   &table) {}

Tprn_proveedores::Tprn_proveedores(store::TTzDbf& table)
    : BandedReport(partyListing(QStringLiteral("Relación de Proveedores"), QStringLiteral("LISTADO  DE PROVEEDORES"),
                                QStringLiteral("Proveedor")),
                   &table) {}

Tprn_Familias::Tprn_Familias(store::TTzDbf& table)
    : BandedReport(markedListing(QStringLiteral("Relación de Familias de Artículos"),
                                 QStringLiteral("Relación de Familias (Artículos)"),
                                 {{"familia", "Descripción Larga", "FAMILIA", 6, 110, HAlign::Left, ""},
                                  {"fam_cta", "Descripción Corta", "FAM_CTA", 120, 40, HAlign::Left, ""},
                                  {"codigo_f", "Código", "CODIGO_F", 165, 30, HAlign::Right, "#,###,###"}}),
                   &table) {}

Tprn_Fpagos::Tprn_Fpagos(store::TTzDbf& table)
    : BandedReport(markedListing(QStringLiteral("Relación de Formas de Pago"), QStringLiteral("Relación de Formas de Pago"),
                                 {{"fpago", "Descripción de la Forma de Pago", "FPAGO", 6, 140, HAlign::Left, ""},
                                  {"codigo", "Código", "CODIGO", 160, 35, HAlign::Right, "#,###,###"}}),
                   &table) {}

QImage InventoryLogo() {
    // Stacked crates: the stock the listing values.
    QImage image(280, 180, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor wood(176, 122, 62), edge(110, 70, 30);
    auto crate = [&](QRectF r) {
        p.setPen(QPen(edge, 5));
        p.setBrush(wood);
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    };
    crate(QRectF(20, 95, 110, 75));
    crate(QRectF(140, 95, 110, 75));
    crate(QRectF(80, 15, 110, 75));
    return image;
}

}  // namespace korban::reports
