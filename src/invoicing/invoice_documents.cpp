/*
 * Turns one stored credit invoice into a printable banded report. ReadInvoiceDocument gathers
 * everything into an InvoiceDocument: the company from the control record of the book's year, the
 * invoice's stored figures and fiscal stamp, the client, and the sale lines of each ticket on the
 * invoice. MakeInvoiceReport lays that document out in one of three geometries as title, page
 * header, column header, ticket group, detail and summary bands, and feeds the lines to the detail
 * and group bands through LinesSource. PreviewInvoice runs the two in turn and hands the report to
 * the preview.
 */
#include "invoice_documents.h"

#include "document_number.h"

#include "devices/qr_symbol.h"
#include "reports/display_mask.h"
#include "reports/report_source.h"
#include "reports/tqr_standard_preview.h"

#include <algorithm>
#include <map>

namespace korban::invoicing {

namespace {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::ElementKind;
using reports::FontSpec;
using reports::HAlign;
using store::TTzDbf;

// Indexed by store::Date::dayOfWeek() minus one, so a dayOfWeek of 1 gives "domingo".
const char* const kDays[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
// Indexed by month minus one: month 1 is "enero", month 12 "diciembre".
const char* const kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                               "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

// Returns an empty string when the table has no such field, so optional fields such as FACT_1 and
// FACT_2 read as blank instead of failing; otherwise the value comes back trimmed of its padding.
QString text(TTzDbf& t, const char* field) {
    if (!t.FindField(field)) return {};
    return QString::fromStdString(t.FieldByName(field).AsString()).trimmed();
}

// Goes through Money::parse so stored amount strings are read the same way as the invoice totals.
// Unlike text(), it does not check that the field exists first.
double number(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()).toDouble(); }

// The town and the date as the documents write it: " a "dddd, d " de "mmmm  " de " yyyy.
QString dateLine(const QString& town, const store::Date& date) {
    // With a blank date only the town is printed. Otherwise the line is "<town> a <weekday>, <day>
    // de <month>   de  <year>", keeping the three and two spaces around the last "de".
    if (date.isBlank()) return town;
    return town + QStringLiteral(" a ") + QString::fromUtf8(kDays[date.dayOfWeek() - 1]) + QStringLiteral(", ") +
           QString::number(date.day()) + QStringLiteral(" de ") + QString::fromUtf8(kMonths[date.month() - 1]) +
           QStringLiteral("   de  ") + QString::number(date.year());
}

// Summary amounts use the same mask as the money columns of the detail band, so the totals line up
// with the lines above them.
QString amount(Money value) { return reports::FormatMask(QStringLiteral("##,###,##0.00"), value.toDouble()); }

// The lines of the document as report rows.
class LinesSource : public reports::ReportSource {
public:
    // Owns its copy of the rows; the report walks them once through first() and next().
    explicit LinesSource(std::vector<InvoiceLine> lines) : lines_(std::move(lines)) {}
    // Rewinds to the first row and reports false when there are no rows, so an invoice without
    // lines prints no detail rows.
    bool first() override {
        at_ = 0;
        return !lines_.empty();
    }
    // Pre-increments, so after the last row at_ equals the size and value() is no longer called.
    bool next() override { return ++at_ < lines_.size(); }
    // Maps a field name, in any case, to its position in this list (0 for TICKET up to 9 for
    // IMPORTEN_E); an unknown name gives -1. The positions must match the cases in value().
    int resolve(const QString& field) override {
        static const QStringList names = {"TICKET", "HEADING", "CANTIDAD", "DESCRIPCIO", "PVP_EU", "PVPN_EU",
                                          "DTO",    "PVF",     "IMPORTE_EU", "IMPORTEN_E"};
        return static_cast<int>(names.indexOf(field.toUpper()));
    }
    // Reads the row at the cursor. TICKET is returned as a number, so the group header changes
    // whenever the ticket number changes; HEADING and DESCRIPCIO are returned as text. Any other
    // reference gives an empty value.
    reports::FieldValue value(int reference) override {
        const InvoiceLine& l = lines_.at(at_);
        switch (reference) {
            case 0: return {{}, static_cast<double>(l.ticket), {}};
            case 1: return {l.heading, std::nullopt, {}};
            case 2: return {{}, l.quantity, {}};
            case 3: return {l.description, std::nullopt, {}};
            case 4: return {{}, l.pvp, {}};
            case 5: return {{}, l.pvpNet, {}};
            case 6: return {{}, l.discountPercent, {}};
            case 7: return {{}, l.pvf, {}};
            case 8: return {{}, l.amount, {}};
            case 9: return {{}, l.amountNet, {}};
        }
        return {};
    }

private:
    std::vector<InvoiceLine> lines_;
    std::size_t at_ = 0;
};

// Geometry of one layout.
struct Geometry {
    // title is the report title and paper the paper name given to the page; paperMm is the paper
    // size in millimetres.
    QString title, paper;
    QSizeF paperMm;
    // margin is used on all four sides; width is the printable width in mm that every x and width
    // below are measured against; font is the base size in points.
    double margin, width, font;
    // Whether the company name and address are printed in the top right corner; the A6 layout has
    // no room for them.
    bool companyBlock;
};

// FullPage, and any value the switch does not list, falls through to the A4 geometry, whose 190 mm
// width is 210 mm of paper minus two 10 mm margins.
Geometry geometryOf(InvoiceLayout layout) {
    switch (layout) {
        case InvoiceLayout::A5: return {"Factura de Crédito", "A5", {148, 210}, 8, 132, 7, true};
        case InvoiceLayout::A6: return {"Factura de Crédito", "A6", {105, 148}, 5, 95, 6, false};
        case InvoiceLayout::FullPage: break;
    }
    return {"Emisión de Factura", "A4", {210, 297}, 10, 190, 9, true};
}

FontSpec font(double points, bool bold = false) {
    FontSpec f;
    f.points = points;
    f.bold = bold;
    return f;
}

// A horizontal rule: a label 0.3 mm high across the given width, turned into a line element.
Element rule(const QString& name, double y, double width) {
    Element e = reports::label(name, {}, 0, y, width, 0.3);
    e.kind = ElementKind::Line;
    return e;
}

}  // namespace

InvoiceLayout LayoutOf(int invoiceLayout) {
    // Only 2 and 3 choose the smaller papers; 0 and any other number give the full page.
    return invoiceLayout == 2 ? InvoiceLayout::A5 : invoiceLayout == 3 ? InvoiceLayout::A6 : InvoiceLayout::FullPage;
}

InvoiceDocument ReadInvoiceDocument(InvoiceBook& book, std::int64_t invoice) {
    data::TDM_TABLAS& dm = book.tables();
    InvoiceDocument d;
    // The printed number is built from the book's year and the invoice number with the same helper
    // the fiscal series uses.
    d.number = documentNumber(book.year(), static_cast<long>(invoice));
    TTzDbf& c = dm.TB_CONTROL;
    // The control file is keyed by year, so the company data come from the record for the book's
    // year; if there is none, the company fields stay blank.
    c.SetOrderToTag("CONTROL_1");
    if (c.FindExact(std::to_string(book.year()))) {
        d.company = text(c, "EMPRESA");
        d.address = text(c, "DOMICILIO");
        d.town = text(c, "POBLACION");
        d.postcode = text(c, "COD_POSTAL");
        d.province = text(c, "PROVINCIA");
        d.phone = text(c, "TELEFONO");
        d.fax = text(c, "FAX");
        d.cif = text(c, "CIF");
        d.fact1 = text(c, "FACT_1");
        d.fact2 = text(c, "FACT_2");
        // Only a non-empty IMPUESTO replaces the document's default regime.
        if (const QString regime = text(c, "IMPUESTO"); !regime.isEmpty()) d.regime = regime;
    }
    // A value of "0" in these fields means nothing was entered, so it is not printed.
    if (d.postcode == QLatin1String("0")) d.postcode.clear();
    if (d.phone == QLatin1String("0")) d.phone.clear();
    if (d.fax == QLatin1String("0")) d.fax.clear();
    const FiscalInvoice described = book.describe(invoice);   // leaves the invoice handle on it
    TTzDbf& f = dm.TB_FAC_CDTO;
    // This field and the ones that follow are read from the current record of the invoice table,
    // so they depend on describe() having just placed that handle on this invoice.
    const store::Date date = f.FieldByName("FECHA").AsDate();
    d.dateLine = dateLine(d.town, date);
    d.annulled = text(f, "SITUACION") == QLatin1String("A");
    // Four tax classes are stored side by side as IVA1..IVA4 (rate), NETO1_EU..NETO4_EU (base),
    // IVA1_EU..IVA4_EU (tax) and REQ1_EU..REQ4_EU (surcharge).
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        d.rates[i] = static_cast<int>(f.FieldByName("IVA" + n).AsInteger());
        d.bases[i] = Money::parse(f.FieldByName("NETO" + n + "_EU").AsString());
        d.taxes[i] = Money::parse(f.FieldByName("IVA" + n + "_EU").AsString());
        d.surcharges[i] = Money::parse(f.FieldByName("REQ" + n + "_EU").AsString());
    }
    d.importe = Money::parse(f.FieldByName("IMPORTE_EU").AsString());
    d.total = Money::parse(f.FieldByName("TOTAL_EU").AsString());
    const std::int64_t client = f.FieldByName("CLIENTE").AsInteger();
    TTzDbf& clients = dm.TB_CLIENTES;
    clients.SetOrderToTag("DATOS_C1");
    // A client code of 0 or less, or one that is not in the clients file, leaves the client block
    // blank.
    if (client > 0 && clients.FindExact(std::to_string(client))) {
        d.clientName = text(clients, "NOMBRE");
        d.clientNif = text(clients, "NIF");
        d.clientAddress = text(clients, "DOMICILIO");
        d.clientTown = text(clients, "LOCALIDAD");
        d.clientPostcode = text(clients, "CODPOSTAL");
        if (d.clientPostcode == QLatin1String("0")) d.clientPostcode.clear();
        d.clientProvince = text(clients, "PROVINCIA");
        d.payment = text(clients, "D_FPAGO");
    }
    // Only looks up the invoice's latest existing record; it adds no record.
    d.fiscal = book.fiscal().stamp(described);

    // The lines of each ticket, in line order, through a reader of the year's lines file.
    std::unique_ptr<TTzDbf> lines = dm.YearReader("TB_CDTO_DET", book.year());
    // Without a reader for the year's lines file the document is returned with its header and
    // totals but no lines.
    if (!lines) return d;
    lines->Open();
    lines->SetOrderToTag("DATOS_1");
    // Tickets are read in the order describe() lists them, so the printed groups follow the
    // invoice's ticket order.
    for (const FiscalInvoice::Ticket& t : described.tickets) {
        // Every line of a ticket carries this same heading, which the group header band prints
        // once per ticket.
        const QString heading = QStringLiteral("Ticket de Venta nº : %1   del %2")
                                    .arg(reports::FormatMask(QStringLiteral("##,###"), static_cast<double>(t.number)),
                                         QString::fromStdString(t.date.dmy()));
        std::map<std::int64_t, InvoiceLine> ordered;
        const std::string key = std::to_string(t.number);
        if (lines->Find(key))
            for (; !lines->Eof(); lines->Next()) {
                // The lines file is ordered by ticket, so the walk stops at the first record of
                // another ticket. The stored number is trimmed before comparing because it may be
                // padded.
                if (QString::fromStdString(lines->FieldByName("N_ALBARAN").AsString()).trimmed().toStdString() != key) break;
                // Lines marked S or A in INVITACION, and lines marked S in PRESTAMO, are skipped,
                // so they appear neither in the rows nor in any group heading.
                const QString invitation = text(*lines, "INVITACION");
                if (invitation == QLatin1String("S") || invitation == QLatin1String("A") ||
                    text(*lines, "PRESTAMO") == QLatin1String("S"))
                    continue;
                InvoiceLine l;
                l.ticket = t.number;
                l.heading = heading;
                l.quantity = number(*lines, "CANTIDAD");
                l.description = text(*lines, "DESCRIPCIO");
                l.pvp = number(*lines, "PVP_EU");
                l.pvpNet = number(*lines, "PVPN_EU");
                l.discountPercent = number(*lines, "DTO");
                // The unit price after discount is the unit price minus the stored discount
                // amount, not a value computed from the percentage.
                l.pvf = l.pvp - number(*lines, "DTO_EU");
                l.amount = number(*lines, "IMPORTE_EU");
                l.amountNet = number(*lines, "IMPORTEN_E");
                // Lines whose CODIGO is 0 are kept here but dropped by the full page layout when
                // it builds its rows.
                l.hasArticle = lines->FieldByName("CODIGO").AsInteger() != 0;
                ordered[lines->FieldByName("N_LINEA").AsInteger() * 100000 + static_cast<std::int64_t>(lines->RecNo())] = l;
            }
        // The map only lives for one ticket, so each ticket's lines are appended after those of
        // the tickets before it.
        for (auto& [order, l] : ordered) d.lines.push_back(l);
    }
    // The reader is closed on the normal path only; the early return above happens before Open().
    lines->Close();
    return d;
}

std::unique_ptr<reports::BandedReport> MakeInvoiceReport(const InvoiceDocument& d, InvoiceLayout layout) {
    const Geometry g = geometryOf(layout);
    const bool full = layout == InvoiceLayout::FullPage;
    // The line height in millimetres is half the font size in points: the full page uses 9 pt, so
    // each text line is 4.5 mm.
    const double w = g.width, pt = g.font, lh = pt * 0.5;   // line height in mm
    reports::ReportLayout r;
    r.title = g.title;
    r.page.paperName = g.paper;
    r.page.paperMm = g.paperMm;
    r.page.marginsMm = {g.margin, g.margin, g.margin, g.margin};
    using reports::label;

    // First page: the fiscal QR and its legend, the company, the invoice and the client.
    Band title{"Title", BandKind::Title, 0};
    double y = 0;
    // The QR square is 30 mm on A4, 26 mm on A5 and 22 mm on A6.
    const double qr = full ? 30 : layout == InvoiceLayout::A5 ? 26 : 22;
    // The QR, its legend and the fiscal series are printed only when the stamp has a QR URL.
    // Otherwise y stays 0 and the invoice block starts at the top.
    if (d.fiscal.printsQr()) {
        title.elements.push_back(label("lb_qr", "QR tributario:", 0, 0, 60, lh, HAlign::Left, font(pt)));
        Element picture = label("img_qr", {}, 0, lh, qr, qr);
        picture.kind = ElementKind::Picture;
        // If the URL cannot be encoded, the picture element is still added, with no image, so the
        // layout keeps its space.
        if (auto symbol = devices::EncodeQr(d.fiscal.qrUrl)) picture.picture = devices::QrImage(*symbol, 8);
        title.elements.push_back(picture);
        title.elements.push_back(label("lb_verifactu", "VERI*FACTU", 0, lh + qr, qr + 20, lh + 1, HAlign::Left, font(pt + 1, true)));
        title.elements.push_back(label("lb_numserie", "Factura " + QString::fromStdString(d.fiscal.numSerie), 0,
                                       2 * lh + qr + 1, 70, lh, HAlign::Left, font(pt)));
        // The next block starts below the four QR rows: on the full page 3 × 4.5 + 30 + 2 = 45.5
        // mm.
        y = 3 * lh + qr + 2;
    }
    if (g.companyBlock) {
        const double x = w * 0.5;
        // There are always five company lines. Postcode and town are joined and trimmed, so an
        // empty postcode leaves no leading space, and the phone and fax prefixes appear only for
        // values that are present.
        const QStringList company = {d.address, (d.postcode + QLatin1Char(' ') + d.town).trimmed(), d.province,
                                     (d.phone.isEmpty() ? QString() : QStringLiteral("Tel.: ") + d.phone) +
                                         (d.fax.isEmpty() ? QString() : QStringLiteral("   Fax: ") + d.fax),
                                     QStringLiteral("CIF: ") + d.cif};
        title.elements.push_back(label("EMPRESA", d.company, x, 0, w - x, lh + 2, HAlign::Right, font(pt + 4, true)));
        for (int i = 0; i < company.size(); ++i)
            title.elements.push_back(label(QStringLiteral("empresa_%1").arg(i + 1), company[i], x, lh + 3 + i * lh,
                                           w - x, lh, HAlign::Right, font(pt)));
        // The invoice block goes below whichever is lower, the QR block or the company block. On
        // A4 the company block ends at 4.5 + 3 + 5 × 4.5 + 2 = 32 mm, so with a QR 45.5 mm is
        // used.
        y = std::max(y, lh + 3 + company.size() * lh + 2);
    }
    title.elements.push_back(label("lb_factura", "Factura", 0, y, w * 0.45, lh + 3, HAlign::Left, font(pt + 6, true)));
    title.elements.push_back(label("C_FACTURA", "Factura nº " + d.number, 0, y + lh + 4, w * 0.45, lh + 1, HAlign::Left,
                                   font(pt + 2, true)));
    title.elements.push_back(label("lb_fecha", d.dateLine, 0, y + 2 * lh + 6, w * 0.5, lh, HAlign::Left, font(pt)));
    if (d.annulled)
        title.elements.push_back(label("lb_anulada", "ANULADA", 0, y + 3 * lh + 7, w * 0.45, lh + 3, HAlign::Left,
                                       font(pt + 6, true)));
    // The client frame takes the right half of the printable width at the same height as the
    // invoice title.
    const double cx = w * 0.5, cw = w - cx;
    Element frame = label("marco_cliente", {}, cx, y, cw, 7 * lh + 3);
    frame.kind = ElementKind::Frame;
    title.elements.push_back(frame);
    const QStringList client = {QStringLiteral("CLIENTE :"), d.clientName, QStringLiteral("CIF: ") + d.clientNif,
                                d.clientAddress, (d.clientPostcode + QLatin1Char(' ') + d.clientTown).trimmed(),
                                d.clientProvince};
    for (int i = 0; i < client.size(); ++i)
        title.elements.push_back(label(QStringLiteral("cliente_%1").arg(i + 1), client[i], cx + 2, y + 1 + i * lh, cw - 4,
                                       lh, HAlign::Left, font(pt, i == 1)));
    // The body starts 2 mm below the 7 × lh + 3 frame.
    y += 7 * lh + 5;
    // The two control file lines are printed only on A5 and A6, and only when at least one of them
    // has text.
    if (!full && (!d.fact1.isEmpty() || !d.fact2.isEmpty())) {
        title.elements.push_back(label("FACT_1", d.fact1, 0, y, w, lh, HAlign::Left, font(pt)));
        title.elements.push_back(label("FACT_2", d.fact2, 0, y + lh, w, lh, HAlign::Left, font(pt)));
        y += 2 * lh + 1;
    }
    // The title band is as tall as what was placed in it, so it grows or shrinks with the QR and
    // the footer lines.
    title.heightMm = y;

    // Every page: the number, the date and the page.
    Band header{"PageHeader", BandKind::PageHeader, lh + 2};
    header.elements = {label("ph_factura", "Factura nº " + d.number, 0, 0, w * 0.3, lh, HAlign::Left, font(pt, true)),
                       label("ph_fecha", d.dateLine, w * 0.3, 0, w * 0.5, lh, HAlign::Left, font(pt))};
    Element page = label("ph_pagina", "Pagina ", w * 0.8, 0, w * 0.2, lh, HAlign::Right, font(pt));
    // As a page number element the engine fills in the page, so it is repeated correctly on every
    // page.
    page.kind = ElementKind::PageNumber;
    header.elements.push_back(page);
    header.elements.push_back(rule("ph_linea", lh + 1, w));

    // Columns: full page net values; A5 with discount; A6 gross.
    struct Column {
        // name becomes both the column title name (with a "t_" prefix) and the data field name.
        // field is a name that LinesSource::resolve() knows, and mask is the number mask, empty
        // for text.
        const char* name;
        const char* title;
        const char* field;
        double x, width;
        HAlign align;
        const char* mask;
    };
    std::vector<Column> columns;
    const QString money = QStringLiteral("##,###,##0.00");
    // The column x and width values are millimetres within the layout's printable width: each
    // table ends at 190, 132 or 95 mm, its Geometry width.
    if (full)
        columns = {{"c_uds", "Uds.", "CANTIDAD", 0, 18, HAlign::Right, "##,###"},
                   {"c_art", "Artículo", "DESCRIPCIO", 22, 110, HAlign::Left, ""},
                   {"c_pvp", "PVP", "PVPN_EU", 134, 26, HAlign::Right, "##,###,##0.00"},
                   {"c_total", "Total", "IMPORTEN_E", 162, 28, HAlign::Right, "##,###,##0.00"}};
    else if (layout == InvoiceLayout::A5)
        columns = {{"c_uds", "Uds.", "CANTIDAD", 0, 10, HAlign::Right, "##,###"},
                   {"c_art", "Artículo", "DESCRIPCIO", 12, 54, HAlign::Left, ""},
                   {"c_pvp", "PVP", "PVP_EU", 66, 16, HAlign::Right, "##,###,##0.00"},
                   {"c_dto", "%Dto.", "DTO", 82, 10, HAlign::Right, "##0"},
                   {"c_pvf", "PVF", "PVF", 92, 18, HAlign::Right, "##,###,##0.00"},
                   {"c_total", "Total", "IMPORTE_EU", 110, 22, HAlign::Right, "##,###,##0.00"}};
    else
        columns = {{"c_uds", "Uds.", "CANTIDAD", 0, 8, HAlign::Right, "##,###"},
                   {"c_art", "Artículo", "DESCRIPCIO", 10, 47, HAlign::Left, ""},
                   {"c_pvp", "PVP", "PVP_EU", 57, 17, HAlign::Right, "##,###,##0.00"},
                   {"c_total", "Total", "IMPORTE_EU", 74, 21, HAlign::Right, "##,###,##0.00"}};
    Band columnHeader{"ColumnHeader", BandKind::ColumnHeader, lh + 2};
    Band detail{"Detail", BandKind::Detail, lh + 0.5};
    // Titles and data fields come from the same list, so each title sits exactly over its column.
    for (const Column& c : columns) {
        columnHeader.elements.push_back(label(QStringLiteral("t_") + c.name, QString::fromUtf8(c.title), c.x, 0, c.width, lh,
                                              c.align, font(pt, true)));
        detail.elements.push_back(reports::dataField(c.name, c.field, c.x, 0, c.width, lh, c.align, c.mask, font(pt)));
    }
    columnHeader.elements.push_back(rule("ch_linea", lh + 1, w));

    Band ticket{"GroupHeader", BandKind::GroupHeader, lh + 2};
    // The group breaks on the TICKET value, so HEADING is printed once before each ticket's lines.
    ticket.groupExpression = QStringLiteral("TICKET");
    ticket.elements = {reports::dataField("g_ticket", "HEADING", 0, 0.8, w, lh, HAlign::Left, {}, font(pt, true))};

    // The summary: per class shown, base and tax; then the totals.
    Band summary{"Summary", BandKind::Summary, 0};
    double sy = 2;
    summary.elements.push_back(rule("s_linea", 0.5, w));
    for (int i = 0; i < 4; ++i) {
        // Classes that ClassShown() rejects for their rate and base are left out entirely, and the
        // rows that follow move up.
        if (!ClassShown(d.rates[i], d.bases[i])) continue;
        const QString n = QString::number(i + 1);
        summary.elements.push_back(label("s_base_t" + n, BaseLabel(d.rates[i]), 0, sy, w * 0.22, lh, HAlign::Left, font(pt)));
        summary.elements.push_back(label("s_base" + n, amount(d.bases[i]), w * 0.22, sy, w * 0.2, lh, HAlign::Right, font(pt)));
        summary.elements.push_back(label("s_iva_t" + n, TaxLabel(d.regime, d.rates[i]), w * 0.48, sy, w * 0.2, lh,
                                         HAlign::Left, font(pt)));
        summary.elements.push_back(label("s_iva" + n, amount(d.taxes[i]), w * 0.68, sy, w * 0.2, lh, HAlign::Right, font(pt)));
        sy += lh + 0.5;
    }
    sy += 1;
    // Adds a caption and value pair on the right and moves sy down. The bold total is one
    // millimetre taller and is followed by one more millimetre of space.
    const auto total = [&](const QString& name, const QString& caption, const QString& value, bool bold) {
        summary.elements.push_back(label(name + "_t", caption, w * 0.4, sy, w * 0.3, lh + (bold ? 1 : 0), HAlign::Right,
                                         font(bold ? pt + 2 : pt, bold)));
        summary.elements.push_back(label(name, value, w * 0.7, sy, w * 0.3, lh + (bold ? 1 : 0), HAlign::Right,
                                         font(bold ? pt + 2 : pt, bold)));
        sy += lh + (bold ? 2 : 1);
    };
    if (full) {
        total("s_importe", QStringLiteral("Importe"), amount(d.importe), false);
        total("s_total", QStringLiteral("TOTAL "), amount(d.total), true);
    } else {
        // The discount is derived as Importe minus Total plus every class's tax and surcharge. For
        // example, an importe of 100, taxes of 10, no surcharges and a total of 99 give 100 − 99 +
        // 10 = 11.
        Money discount = d.importe - d.total;
        for (int i = 0; i < 4; ++i) discount += d.taxes[i] + d.surcharges[i];
        total("s_importe", QStringLiteral("Importe Base :"), amount(d.importe), false);
        total("s_dto", QStringLiteral("Imp. Dto.:"), amount(discount), false);
        total("s_total", QStringLiteral("TOTAL  FACTURA :"), amount(d.total), true);
    }
    // The label is always added; with no payment method it is empty but still takes its line.
    summary.elements.push_back(label("D_FPAGO", d.payment.isEmpty() ? QString() : QStringLiteral("Forma de pago: ") + d.payment,
                                     0, sy, w, lh, HAlign::Left, font(pt)));
    sy += lh;
    summary.heightMm = sy + 1;

    // The band list says which kind each band is; the engine places them by that kind, not by
    // their position in the list.
    r.bands = {header, title, columnHeader, ticket, detail, summary};
    std::vector<InvoiceLine> rows;
    for (const InvoiceLine& l : d.lines)
        if (!full || l.hasArticle) rows.push_back(l);
    auto report = std::make_unique<reports::BandedReport>(std::move(r));
    // The report takes ownership of the source, and the source takes the filtered rows.
    report->setSource(std::make_unique<LinesSource>(std::move(rows)));
    return report;
}

void PreviewInvoice(InvoiceBook& book, std::int64_t number, int invoiceLayout, const QString& invoicePrinter,
                    ui::MessageService& messages, QWidget* parent) {
    const InvoiceLayout layout = LayoutOf(invoiceLayout);
    auto report = MakeInvoiceReport(ReadInvoiceDocument(book, number), layout);
    // Only A5 and A6 are sent to the configured invoice printer; the full page keeps the preview's
    // default printer.
    if (layout != InvoiceLayout::FullPage) report->printerName = invoicePrinter;
    PreviewReport(*report, messages, parent);
    // Reading the document moved the book's table handles and changed their orders, so the book is
    // placed on this invoice again afterwards.
    book.seekInvoice(number);
}

}  // namespace korban::invoicing
