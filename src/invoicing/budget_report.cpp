/*
 * Builds the printed budget from the budget header on which TB_PRE_CAB stands. MakeBudgetReport
 * collects the number, date, company, client and stored amounts into a BudgetDocument, and the
 * band builders turn that document into a fixed layout of page header, title, column header,
 * detail and summary bands. The detail rows come from the line entry's table through
 * TypedOrderSource, which walks that table from its last record back to its first. If the control
 * record or the client is not found, its block is left with empty texts, and the report is still
 * made.
 */
#include "budget_report.h"

#include "budget_model.h"
#include "document_number.h"
#include "listing_layouts.h"

#include "app/text_helpers.h"
#include "catalogue/line_entry.h"
#include "data/tdm_tablas.h"
#include "devices/ticket_reports.h"
#include "reports/display_mask.h"
#include "reports/listing_layout.h"
#include "store/tzdbf.h"

namespace korban::invoicing {
namespace {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;
using reports::label;

// The one mask for prices, line amounts and every amount in the summary, so all money prints the
// same way.
const QString kAmountMask = QStringLiteral("##,###,##0.00");
constexpr double kWidth = 190;   // A4 portrait less 10 mm each side

FontSpec font(double points, bool bold = false) {
    FontSpec f;
    f.points = points;
    f.bold = bold;
    return f;
}

QString amountText(data::Money value) { return reports::FormatMask(kAmountMask, value.toDouble()); }

// A rule is a text-less label 0.2 high, turned into a line element across the full page width at
// height y.
Element rule(const QString& name, double y) {
    Element e = label(name, {}, 0, y, kWidth, 0.2);
    e.kind = reports::ElementKind::Line;
    return e;
}

// The band is 9 high. Its texts span y 0..6, so the rule at 7.5 sits under them on every page.
Band pageHeader(const BudgetDocument& d) {
    Band band(QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, 9);
    band.elements.push_back(label(QStringLiteral("lb_presupuesto"), QStringLiteral("Presupuesto"), 0, 0, 60, 6,
                                  HAlign::Left, font(12, true)));
    band.elements.push_back(label(QStringLiteral("lb_numero"), QStringLiteral("Presupuesto Nº : ") + d.number, 60, 1, 60,
                                  5, HAlign::Left, font(10, true)));
    band.elements.push_back(label(QStringLiteral("lb_fecha"),
                                  QStringLiteral("Fecha : ") + QString::fromStdString(d.date.dmy()), 120, 1, 40, 5,
                                  HAlign::Left, font(10)));
    // The kind is switched to PageNumber so the report fills in the page itself. The label's text
    // is kept as its caption.
    Element page = label(QStringLiteral("lb_pagina"), QStringLiteral("Pagina "), 160, 1, 30, 5, HAlign::Right, font(10));
    page.kind = reports::ElementKind::PageNumber;
    band.elements.push_back(page);
    band.elements.push_back(rule(QStringLiteral("QRShape1"), 7.5));
    return band;
}

// The first page: the company on the left, the date line, the client in a frame on the right.
Band titleBand(const BudgetDocument& d) {
    Band band(QStringLiteral("TitleBand1"), BandKind::Title, 62);
    const char* const companyNames[] = {"lb_empresa", "lb_domicilio",  "lb_poblacion", "lb_cod_postal",
                                        "lb_provincia", "lb_telefono", "lb_cif"};
    // Both d.company and companyNames have seven entries, walked by the same index. Lines are 5.5
    // apart from y 3, so the seventh (CIF) sits at 3 + 6*5.5 = 36, above the date line at 46. Only
    // the company name is bold.
    for (std::size_t i = 0; i < d.company.size(); ++i)
        band.elements.push_back(label(QString::fromLatin1(companyNames[i]), d.company[i], 0, 3 + i * 5.5, 95, 5,
                                      HAlign::Left, i == 0 ? font(12, true) : font(9)));
    band.elements.push_back(label(QStringLiteral("lb_fecha_linea"), d.town + DocumentDateLine(d.date), 0, 46, kWidth, 5,
                                  HAlign::Left, font(10)));
    // The frame spans x 100..190 and y 3..39. The client lines below start at x 104 and y 6, 6
    // apart, so the fifth ends at 30 + 5 = 35, inside the frame.
    Element frame = label(QStringLiteral("QRShape2"), {}, 100, 3, 90, 36);
    frame.kind = reports::ElementKind::Frame;
    band.elements.push_back(frame);
    const char* const clientNames[] = {"lb_cliente", "lb_nif", "lb_domicilio_cli", "lb_localidad", "lb_provincia_cli"};
    for (std::size_t i = 0; i < d.client.size(); ++i)
        band.elements.push_back(label(QString::fromLatin1(clientNames[i]), d.client[i], 104, 6 + i * 6, 84, 5,
                                      HAlign::Left, i == 0 ? font(11, true) : font(10)));
    return band;
}

Band columnHeader() {
    Band band(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader, 8);
    const FontSpec heading = reports::ListingHeadingFont();
    band.elements = {label(QStringLiteral("lb_uds"), QStringLiteral("Uds."), 0, 1, 20, 5, HAlign::Right, heading),
                     label(QStringLiteral("lb_articulo"), QStringLiteral("Artículo"), 25, 1, 100, 5, HAlign::Left, heading),
                     label(QStringLiteral("lb_pvp"), QStringLiteral("Precio Venta"), 125, 1, 30, 5, HAlign::Right, heading),
                     label(QStringLiteral("lb_total"), QStringLiteral("Total"), 160, 1, 30, 5, HAlign::Right, heading),
                     rule(QStringLiteral("QRShape3"), 7)};
    return band;
}

// Only the quantity mask depends on the settings: with decimals two places are shown, otherwise
// none. The field names are read from the table the report's source walks.
Band detailBand(bool decimals) {
    Band band(QStringLiteral("DetailBand1"), BandKind::Detail, 5);
    const FontSpec data = font(9);
    const QString quantityMask = decimals ? QStringLiteral("###,##0.00") : QStringLiteral("###,##0");
    band.elements = {reports::dataField(QStringLiteral("db_cantidad"), QStringLiteral("CANTIDAD"), 0, 0.5, 20, 4.5,
                                        HAlign::Right, quantityMask, data),
                     reports::dataField(QStringLiteral("db_descripcio"), QStringLiteral("DESCRIPCIO"), 25, 0.5, 100, 4.5,
                                        HAlign::Left, {}, data),
                     reports::dataField(QStringLiteral("db_pvp"), QStringLiteral("PVP_EU"), 125, 0.5, 30, 4.5,
                                        HAlign::Right, kAmountMask, data),
                     reports::dataField(QStringLiteral("db_importe"), QStringLiteral("IMPORTE_EU"), 160, 0.5, 30, 4.5,
                                        HAlign::Right, kAmountMask, data)};
    return band;
}

// The classes after the discount on the left, the four totals on the right.
Band summaryBand(const BudgetDocument& d) {
    Band band(QStringLiteral("SummaryBand1"), BandKind::Summary, 40);
    band.elements.push_back(rule(QStringLiteral("QRShape4"), 1));
    const BudgetAmounts& a = d.amounts;
    double y = 4;
    // y only advances for a class that is shown, so shown classes stack from y 4 without gaps. A
    // class with a rate other than 0 always shows, even when its amount is zero.
    for (std::size_t c = 0; c < 4; ++c) {
        // A class at 0 % shows only when it holds something (an IGIC budget has a 0 % class).
        if (d.rates[c] == 0 && a.classes[c].isZero()) continue;
        const QString n = QString::number(c + 1);
        band.elements.push_back(label(QStringLiteral("lb_neto") + n, QStringLiteral("Neto %1%").arg(d.rates[c]), 0, y, 25,
                                      5, HAlign::Left, font(9)));
        band.elements.push_back(label(QStringLiteral("lb_neto%1_v").arg(n), amountText(a.classes[c]), 25, y, 25, 5,
                                      HAlign::Right, font(9)));
        // The tax caption follows the regime through devices::TaxCaption, with the class's own
        // rate.
        band.elements.push_back(label(QStringLiteral("lb_iva") + n, devices::TaxCaption(d.taxRegime, d.rates[c]), 58, y,
                                      25, 5, HAlign::Left, font(9)));
        band.elements.push_back(label(QStringLiteral("lb_iva%1_v").arg(n), amountText(a.taxes[c]), 83, y, 22, 5,
                                      HAlign::Right, font(9)));
        y += 6;
    }
    // Each row pairs an element name, its caption and an amount. The name also picks the row's
    // styling below.
    const struct {
        const char* name;
        const char* caption;
        data::Money value;
    } totals[] = {{"lb_importe_neto", "Importe Neto", a.base},
                  {"lb_importe_base", "Importe Base", a.classesSum() - a.taxesSum()},
                  {"lb_dto", "Imp. Dto.", a.base - a.total},
                  {"lb_total", "TOTAL ", a.total}};
    double ty = 4;
    for (const auto& t : totals) {
        // The TOTAL row is found by its name: it is bold at 11 points and takes a step of 7
        // instead of 6.5.
        const bool last = QString::fromLatin1(t.name) == QLatin1String("lb_total");
        const FontSpec f = last ? font(11, true) : font(10);
        band.elements.push_back(label(QString::fromLatin1(t.name) + QStringLiteral("_t"), QString::fromLatin1(t.caption),
                                      120, ty, 35, 6, HAlign::Left, f));
        band.elements.push_back(
            label(QString::fromLatin1(t.name) + QStringLiteral("_v"), amountText(t.value), 155, ty, 35, 6, HAlign::Right, f));
        ty += last ? 7 : 6.5;
    }
    return band;
}

// The bands are built once from the document. Only the detail band reads data while printing;
// every other text is fixed at this point.
reports::ReportLayout budgetLayout(const BudgetDocument& d) {
    reports::ReportLayout layout;
    layout.title = QStringLiteral("Presupuestos");
    layout.page = A4Page(false);
    layout.bands = {pageHeader(d), titleBand(d), columnHeader(), detailBand(d.quantityDecimals), summaryBand(d)};
    return layout;
}

// Leading and trailing spaces are dropped, so a blank field tests empty in the isEmpty checks
// below.
QString fieldText(store::TTzDbf& t, const char* field) {
    return QString::fromStdString(t.FieldByName(field).AsString()).trimmed();
}

data::Money fieldMoney(store::TTzDbf& t, const std::string& field) {
    return data::Money::parse(t.FieldByName(field).AsString());
}

// A number the control record or the client keeps as N (a phone, a postcode): empty for 0.
QString numberText(store::TTzDbf& t, const char* field) {
    const QString text = fieldText(t, field);
    return text == QLatin1String("0") ? QString() : text;
}

// The lines from the first typed: their tag runs from the newest line down.
class TypedOrderSource : public reports::TableSource {
public:
    using TableSource::TableSource;
    // A closed table yields no rows. Otherwise the walk starts on the last record, and an empty
    // table yields none.
    bool first() override {
        store::TTzDbf& t = table();
        if (!t.Active()) return false;
        t.Last();
        return !t.IsEmpty();
    }
    // Each step moves one record back. The walk ends once Prior reports the start of the table.
    bool next() override {
        table().Prior();
        return !table().Bof();
    }
};

}  // namespace

// The layout is built from the document here, so later changes to the document do not reach the
// report.
Tprn_presupuesto::Tprn_presupuesto(const BudgetDocument& document) : BandedReport(budgetLayout(document)) {}

// Example: "jueves, 5 de marzo de 2026" becomes " a jueves, 5 de marzo  de 2026". Only the last "
// de " gets the extra space. When none is found (-1), or it sits at position 0, the text is left
// as it is.
QString DocumentDateLine(store::Date date) {
    QString text = QString::fromStdString(app::LongDate(date));
    // The documents leave two spaces before the year's "de".
    const int lastDe = text.lastIndexOf(QStringLiteral(" de "));
    if (lastDe > 0) text.insert(lastDe, QLatin1Char(' '));
    return QStringLiteral(" a ") + text;
}

std::unique_ptr<reports::BandedReport> MakeBudgetReport(data::TDM_TABLAS& tables, const BudgetSettings& settings,
                                                        catalogue::LineEntry& lines) {
    store::TTzDbf& header = tables.TB_PRE_CAB;
    BudgetDocument d;
    // The working year is the series. For example, year 2026 with N_ALBARAN 15 gives "2026/15".
    d.number = documentNumber(settings.workYear, static_cast<long>(header.FieldByName("N_ALBARAN").AsInteger()));
    d.date = header.FieldByName("FECHA").AsDate();
    store::TTzDbf& control = tables.TB_CONTROL;
    // The control record is looked up by the working year. If the table is closed or the year is
    // missing, the company texts and the town stay empty, and the date line then begins with " a
    // ".
    if (control.Active() && control.FindExact(std::to_string(settings.workYear))) {
        const QString phone = numberText(control, "TELEFONO");
        const QString fax = numberText(control, "FAX");
        QString phones = phone.isEmpty() ? QString() : QStringLiteral("Tlf.: ") + phone;
        // Only a phone gives "Tlf.: X". Both give "Tlf.: X   Fax: Y". Only a fax gives "Fax: Y".
        // Neither gives an empty line.
        if (!fax.isEmpty()) phones += (phones.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("Fax: ") + fax;
        const QString cif = fieldText(control, "CIF");
        d.company = {fieldText(control, "EMPRESA"),    fieldText(control, "DOMICILIO"),
                     fieldText(control, "POBLACION"),  numberText(control, "COD_POSTAL"),
                     fieldText(control, "PROVINCIA"),  phones,
                     cif.isEmpty() ? QString() : QStringLiteral("CIF: ") + cif};
        d.town = fieldText(control, "POBLACION");
    }
    store::TTzDbf& clients = tables.TB_CLIENTES;
    const long long client = header.FieldByName("CLIENTE").AsInteger();
    // Client 0 means none, so the frame is printed empty. An unknown code also leaves it empty.
    if (client != 0 && clients.Active() && clients.FindExact(std::to_string(client))) {
        const QString nif = fieldText(clients, "NIF");
        d.client = {fieldText(clients, "NOMBRE"), nif.isEmpty() ? QString() : QStringLiteral("NIF: ") + nif,
                    fieldText(clients, "DOMICILIO"),
                    (numberText(clients, "CODPOSTAL") + QLatin1Char(' ') + fieldText(clients, "LOCALIDAD")).trimmed(),
                    fieldText(clients, "PROVINCIA")};
    }
    // The amounts as the header stores them: the one set the budget is.
    for (std::size_t c = 0; c < 4; ++c) {
        const std::string n = std::to_string(c + 1);
        d.amounts.classes[c] = fieldMoney(header, "NETO" + n + "_EU");
        d.amounts.taxes[c] = fieldMoney(header, "IVA" + n + "_EU");
        // The rates are read from the header's IVA1..IVA4 too, so the summary captions match the
        // amounts stored with them.
        d.rates[c] = static_cast<int>(header.FieldByName("IVA" + n).AsInteger());
    }
    d.amounts.base = fieldMoney(header, "TTBASE_EU");
    d.amounts.total = fieldMoney(header, "TOTAL_EU");
    // The regime chooses the tax word in the summary. The quantity decimals choose the detail
    // band's quantity mask.
    d.taxRegime = settings.taxRegime;
    d.quantityDecimals = settings.catalogue.quantityDecimals;
    auto report = std::make_unique<Tprn_presupuesto>(d);
    // The report takes ownership of the source. The source walks the line entry's own table, so
    // that table must already hold this budget's lines.
    report->setSource(std::make_unique<TypedOrderSource>(lines.lines()));
    return report;
}

}  // namespace korban::invoicing
