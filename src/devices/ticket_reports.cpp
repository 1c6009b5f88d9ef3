/*
 * Builds the two page tickets of a USB ticket port as banded reports and prints them.
 * TicketRollReport lays out a 70 mm roll: a header band, one detail row per ticket row and a
 * summary, plus a client band when the sale has a client. The roll's page length is computed so
 * that the page ends with the ticket. TicketA5Report lays out an A5 page with a header repeated on
 * every page and, when the sale has a QR, a title band placed first. Both feed their detail band
 * through a NeedDataSource that calls nextRow, which fills the named cells from the next row and
 * returns false once rows run out. EngineTicketReports builds either report from the workstation
 * state and sends it to a PDF file or a system printer.
 */
#include "ticket_reports.h"

#include "app/drawer_report.h"
#include "app/text_helpers.h"
#include "reports/display_mask.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"

#include <QDir>
#include <QFileInfo>

namespace korban::devices {

namespace {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;

// Used for every price, amount and tax figure on both tickets.
const QString kAmountMask = QStringLiteral("###,###,##0.00");

// Every database text is trimmed here, so the isEmpty checks below test the trimmed text.
QString q(const std::string& text) { return QString::fromStdString(app::Trim(text)); }
QString amount(Money value) { return reports::FormatMask(kAmountMask, value.toDouble()); }
// The reprint's A5 ticket masks quantities with one optional digit fewer.
QString quantity(Money value, bool decimals, bool reprint = false) {
    // With decimals, the A5 reprint uses "##0.00" and every other call "###0.00". Without
    // decimals, both use the whole-unit mask.
    const QString withDecimals = reprint ? QStringLiteral("##0.00") : QStringLiteral("###0.00");
    return reports::FormatMask(decimals ? withDecimals : QStringLiteral("####0"), value.toDouble());
}

// Sizes in pixels. The A5 ticket uses a5Font, which sizes in points instead.
FontSpec font(double pixels, bool bold = false, const char* family = "Arial") {
    FontSpec f;
    f.family = QString::fromLatin1(family);
    f.pixels = pixels;
    f.bold = bold;
    return f;
}

// Lays text lines one under the other on a band, growing the band as it goes.
class Stack {
public:
    // y_ starts at 0 and only grows. Each element goes at the current y_, and the band height
    // follows it, so a band created with height 0 ends exactly as tall as its content.
    Stack(Band& band, double width) : band_(band), width_(width) {}

    // The line spans the whole body width from x 0.
    void line(const QString& name, const QString& text, HAlign align = HAlign::Left, FontSpec f = font(11),
              double height = 4.2) {
        band_.elements.push_back(reports::label(name, text, 0, y_, width_, height, align, f));
        advance(height);
    }
    // A caption and its value on one line.
    void pair(const QString& name, const QString& caption, const QString& value, double captionWidth,
              HAlign valueAlign = HAlign::Left, FontSpec f = font(11), double height = 4.2,
              HAlign captionAlign = HAlign::Left) {
        // The caption takes captionWidth mm from the left and the value takes the rest. On the 66
        // mm roll body with a caption of 20, the value cell starts at 20 mm and is 46 mm wide.
        band_.elements.push_back(reports::label(name + QStringLiteral("_t"), caption, 0, y_, captionWidth, height,
                                                captionAlign, f));
        band_.elements.push_back(
            reports::label(name, value, captionWidth, y_, width_ - captionWidth, height, valueAlign, f));
        advance(height);
    }
    // A 0.2 mm line centred in the gap. With the default 1.5, it sits 0.75 mm below y_ and the
    // stack moves down 1.5 mm.
    void rule(double gap = 1.5) {
        Element e;
        // Named after the element count, so several rules on one band get distinct names.
        e.name = QStringLiteral("linea%1").arg(band_.elements.size());
        e.kind = reports::ElementKind::Line;
        e.mm = QRectF(0, y_ + gap / 2, width_, 0.2);
        band_.elements.push_back(e);
        advance(gap);
    }
    // Also used for blank space. The band height always equals the final y_.
    void advance(double mm) {
        y_ += mm;
        band_.heightMm = y_;
    }
    // The fiscal QR code, 35 mm wide with its quiet zone inside, centred, with its captions.
    void fiscalQr(const std::string& url, const std::string& number) {
        // A URL that cannot be encoded adds nothing, neither the code nor its captions.
        const std::optional<QrSymbol> symbol = EncodeQr(url);
        if (!symbol) return;
        line(QStringLiteral("qr_titulo"), QStringLiteral("QR tributario:"), HAlign::Center, font(12, true), 5);
        constexpr double side = 35;
        Element e;
        e.name = QStringLiteral("qr");
        e.kind = reports::ElementKind::Picture;
        // On the 66 mm roll body, the 35 mm square starts at 15.5 mm. On the 124 mm A5 body, it
        // starts at 44.5 mm.
        e.mm = QRectF((width_ - side) / 2, y_, side, side);
        e.picture = QrImage(*symbol, 8, 4);
        band_.elements.push_back(e);
        advance(side);
        line(QStringLiteral("qr_leyenda"), QStringLiteral("VERI*FACTU"), HAlign::Center, font(12, true), 5);
        // The number line appears only when the sale came with a fiscal number.
        if (!number.empty())
            line(QStringLiteral("qr_numero"), QString::fromStdString(FiscalNumberLine(number)), HAlign::Center, font(11));
        advance(2);
    }

private:
    Band& band_;
    double width_;
    double y_ = 0;
};

// A detail band of cells whose texts the row callback fills before each line.
struct Column {
    // nextRow fills the cell through element() by this name, so the two must match.
    const char* name;
    double left, width;
    HAlign align;
};

// Every cell starts empty, 0.4 mm below the row's top and 0.4 mm shorter than the row. A 4 mm roll
// row gives 3.6 mm cells.
Band detailBand(const std::vector<Column>& columns, double height, FontSpec f) {
    Band band(QStringLiteral("Detalle"), BandKind::Detail, height);
    for (const Column& c : columns)
        band.elements.push_back(reports::label(QString::fromLatin1(c.name), {}, c.left, 0.4, c.width, height - 0.4, c.align, f));
    return band;
}

// The detail band is left out because it repeats once per row. The roll constructor adds that part
// itself.
double bandsHeight(const reports::ReportLayout& layout) {
    double total = 0;
    for (const Band& band : layout.bands)
        if (band.kind != BandKind::Detail) total += band.heightMm;
    return total;
}

// ---- Roll ticket -------------------------------------------------------------------------

constexpr double kRollWidth = 70;
constexpr double kRollSide = 2;
// 70 mm less 2 mm on each side leaves 66 mm for the content.
constexpr double kRollBody = kRollWidth - 2 * kRollSide;
constexpr double kRollRow = 4.0;
// The column heading in a fixed-pitch font sized so its 63 characters fill the line; the
// detail cells stand under its words.
const char* const kRollHeading = "   Uds.    Artículo                              PVP     Total ";
// 66 / 63 ≈ 1.048 mm per heading character.
constexpr double kRollChar = kRollBody / 63;
// Positions are measured in heading characters. Quantity covers characters 0–7, description starts
// at character 11 (≈11.5 mm) and runs 32 mm, and the amount covers characters 52–62. Price runs
// from 44 mm to character 52 (≈54.5 mm). The invitation mark spans 40 mm to character 62 (≈65 mm),
// over price and amount, which stay empty for invitations.
const std::vector<Column> kRollColumns = {{"cantidad", 0, 7 * kRollChar, HAlign::Right},
                                          {"descripcion", 11 * kRollChar, 32, HAlign::Left},
                                          {"precio", 44, 52 * kRollChar - 44, HAlign::Right},
                                          {"importe", 52 * kRollChar, 10 * kRollChar, HAlign::Right},
                                          {"invitacion", 40, 62 * kRollChar - 40, HAlign::Right}};

QString tableText(const SaleTicket& sale) {
    // Table 0 is a direct sale. A reprint shows only the number. Otherwise a sale at table 4 of
    // zone "B" with no zone name prints "B/4".
    if (sale.header.MESA == 0) return QStringLiteral("Venta Directa");
    if (sale.reprint) return QString::number(sale.header.MESA);
    // A zone without a caption is named by its letter.
    const QString zone = q(sale.zoneName).isEmpty() ? q(sale.header.ZONA) : q(sale.zoneName);
    return zone + QStringLiteral("/") + QString::number(sale.header.MESA);
}

QString waiterOf(const SaleTicket& sale) {
    // Operators 1 to 10 map to EMP from index 0, so operator 3 reads EMP[2]. Any other number
    // prints no name.
    const int k = sale.header.OPERADOR;
    return k >= 1 && k <= 10 ? q(sale.company.EMP[static_cast<std::size_t>(k - 1)]) : QString();
}

Band rollHeader(const SaleTicket& sale, const PageTicketSetup& setup) {
    const TicketCompany& c = sale.company;
    Band band(QStringLiteral("Cabecera"), BandKind::Title, 0);
    Stack s(band, kRollBody);
    // When the sale has a QR, it comes first, above the company block.
    if (!sale.fiscalQr.empty()) s.fiscalQr(sale.fiscalQr, sale.fiscalNumber);
    // A line whose text is empty is left out, so missing company data leaves no gap.
    const auto centred = [&](const char* name, const QString& text, FontSpec f = font(11)) {
        if (!text.isEmpty()) s.line(QString::fromLatin1(name), text, HAlign::Center, f);
    };
    centred("EMPRESA", q(c.EMPRESA), font(13, true));
    centred("DOMICILIO", q(c.DOMICILIO));
    centred("POBLACION", q(c.POBLACION));
    // The postal code prefixes the province only when it is nonzero. Code 12345 with province "P"
    // gives "12345 P".
    centred("PROVINCIA", (c.COD_POSTAL ? QString::number(c.COD_POSTAL) + QStringLiteral(" ") : QString()) + q(c.PROVINCIA));
    QString phones;
    if (c.TELEFONO) phones += QStringLiteral("Tlf.: ") + QString::number(c.TELEFONO);
    // The three-space separator appears only when a phone came first. With neither phone nor fax,
    // the whole line is skipped.
    if (c.FAX) phones += (phones.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("Fax: ") + QString::number(c.FAX);
    centred("TELEFONO", phones);
    centred("CIF", q(c.CIF).isEmpty() ? QString() : QStringLiteral("CIF: ") + q(c.CIF));
    centred("CABECERA1", q(c.CABECERA1));
    centred("CABECERA2", q(c.CABECERA2));
    s.rule();
    s.pair(QStringLiteral("C_ALBARAN"), QStringLiteral("Fact. Simp. :"), q(sale.header.C_ALBARAN), 20);
    s.pair(QStringLiteral("MESA"), QStringLiteral("Mesa  :"), tableText(sale), 20);
    s.pair(QStringLiteral("OPERADOR"), QStringLiteral("Oper.  :"),
           QString::number(sale.header.OPERADOR) + QStringLiteral("  ") + waiterOf(sale), 20);
    s.pair(QStringLiteral("FECHA"), QStringLiteral("Fecha :"),
           QString::fromStdString(sale.header.FECHA.dmy() + "  " + setup.printTime), 20);
    s.rule();
    FontSpec mono;
    mono.family = QStringLiteral("Liberation Mono");
    mono.bold = true;
    // The character width divided by 0.6 gives the em in mm, ×72/25.4 turns it into points, and
    // ×0.95 leaves slack. 1.048 / 0.6 ≈ 1.746 mm ≈ 4.95 pt, and ×0.95 gives ≈ 4.7 pt.
    mono.points = kRollChar / 0.6 * 72 / 25.4 * 0.95;   // a fixed-pitch letter is 0.6 em wide
    s.line(QStringLiteral("columnas"), QString::fromUtf8(kRollHeading), HAlign::Left, mono, 3.2);
    s.rule();
    return band;
}

Band rollSummary(const SaleTicket& sale) {
    const TicketHeader& h = sale.header;
    Band band(QStringLiteral("Resumen"), BandKind::Summary, 0);
    Stack s(band, kRollBody);
    s.rule();
    s.pair(QStringLiteral("TOTAL_EU"), QStringLiteral("Total Factura :"), amount(h.TOTAL_EU), 40, HAlign::Right,
           font(12, true), 5);
    // Printed only when an advance or a loan is set. A total of 50.00 with a 10.00 advance and no
    // loan gives 40.00.
    if (!h.ANTICIPO.isZero() || !h.PRESTAMO.isZero())
        s.pair(QStringLiteral("a_abonar"), QStringLiteral("Importe a Abonar :"), amount(h.TOTAL_EU - h.ANTICIPO + h.PRESTAMO),
               40, HAlign::Right, font(12, true), 5);
    // No tendered amount or change: a ticket printed from a stored sale does not know them.
    s.advance(2);
    // Up to three closing lines. Empty ones are skipped without leaving space.
    for (int i = 0; i < 3; ++i)
        if (!q(sale.company.FINAL[static_cast<std::size_t>(i)]).isEmpty())
            s.line(QStringLiteral("FINAL%1").arg(i + 1), q(sale.company.FINAL[static_cast<std::size_t>(i)]), HAlign::Center);
    s.advance(2);
    return band;
}

Band rollClient(const TicketClient& client) {
    Band band(QStringLiteral("Cliente"), BandKind::Child, 0);
    // Tied to the summary by its band name, so the client block prints after it.
    band.parent = QStringLiteral("Resumen");
    Stack s(band, kRollBody);
    s.rule();
    // The name line always prints, even when empty. The remaining lines print only when they have
    // content, and a zero phone is skipped.
    s.pair(QStringLiteral("NOMBRE"), QStringLiteral("Cliente :"), q(client.NOMBRE), 15);
    const auto line = [&](const char* name, const QString& text) {
        if (!text.isEmpty()) s.line(QString::fromLatin1(name), text);
    };
    line("NIF", q(client.NIF));
    line("LOCALIDAD", q(client.LOCALIDAD));
    line("CODPOSTAL", client.CODPOSTAL ? QString::number(client.CODPOSTAL) : QString());
    line("PROVINCIA", q(client.PROVINCIA));
    if (client.TELEFONO) s.pair(QStringLiteral("TELEFONO"), QStringLiteral("Tlf. :"), QString::number(client.TELEFONO), 15);
    s.advance(2);
    return band;
}

// ---- A5 ticket ---------------------------------------------------------------------------

constexpr double kA5Side = 12;
// 148 mm less 12 mm on each side leaves 124 mm.
constexpr double kA5Body = 148 - 2 * kA5Side;
// The columns span 0–18, 24–82, 84–102 and 104–124 mm. The last one ends at the body's right edge.
const std::vector<Column> kA5Columns = {{"CANTIDAD", 0, 18, HAlign::Right},
                                        {"DESCRIPCIO", 24, 58, HAlign::Left},
                                        {"PVP_EU", 84, 18, HAlign::Right},
                                        {"IMPORTE_EU", 104, 20, HAlign::Right}};

// Sized in points; the family is left at FontSpec's default.
FontSpec a5Font(bool bold = false) {
    FontSpec f;
    f.points = 9;
    f.bold = bold;
    return f;
}

// The ticket's header and the column headings, on every page.
Band a5Header(const SaleTicket& sale, const PageTicketSetup& setup) {
    Band band(QStringLiteral("Cabecera"), BandKind::ColumnHeader, 44);
    // The logo is added only when a file was found and loads. An image that fails to load adds no
    // element.
    if (!setup.logoFile.isEmpty()) {
        Element logo;
        logo.name = QStringLiteral("logo");
        logo.kind = reports::ElementKind::Picture;
        logo.mm = QRectF(0, 0, 55, 26);
        logo.picture = QImage(setup.logoFile);
        if (!logo.picture.isNull()) band.elements.push_back(logo);
    }
    // Captions are right-aligned in 16 mm at x 56, and values start at x 73. Rows sit at y 2, 8
    // and 14.
    const struct {
        const char* name;
        const char* caption;
        QString value;
    } rows[] = {{"FECHA", "Fecha :", A5Date(sale.header.FECHA)},
                {"C_ALBARAN", "Ticket :", q(sale.header.C_ALBARAN)},
                {"MESA", "Mesa :", tableText(sale)}};
    double y = 2;
    for (const auto& r : rows) {
        band.elements.push_back(reports::label(QString::fromLatin1(r.name) + QStringLiteral("_t"), QString::fromUtf8(r.caption),
                                               56, y, 16, 5, HAlign::Right, a5Font(true)));
        band.elements.push_back(reports::label(QString::fromLatin1(r.name), r.value, 73, y, 51, 5, HAlign::Left, a5Font()));
        y += 6;
    }
    // Indexed together with kA5Columns, so both must list the same four columns in the same order.
    const char* const headings[] = {"Unidades", "Producto", "Precio", "Total"};
    for (std::size_t i = 0; i < kA5Columns.size(); ++i) {
        const Column& c = kA5Columns[i];
        band.elements.push_back(reports::label(QStringLiteral("titulo_") + QString::fromLatin1(c.name),
                                               QString::fromUtf8(headings[i]), c.left, 36, c.width, 5, c.align, a5Font(true)));
    }
    Element rule;
    rule.name = QStringLiteral("linea_titulos");
    rule.kind = reports::ElementKind::Line;
    // The rule sits under the headings (y 36–41) and inside the band's fixed 44 mm.
    rule.mm = QRectF(0, 42, kA5Body, 0.3);
    band.elements.push_back(rule);
    return band;
}

// The fiscal QR code, once per ticket and before anything else: a title band prints at the top
// of the first page only, ahead of the header every page repeats.
Band a5FiscalQr(const SaleTicket& sale) {
    Band band(QStringLiteral("QR"), BandKind::Title, 0);
    // If the URL cannot be encoded, the band stays empty with height 0.
    Stack(band, kA5Body).fiscalQr(sale.fiscalQr, sale.fiscalNumber);
    return band;
}

Band a5Summary(const SaleTicket& sale, const PageTicketSetup& setup) {
    const TicketHeader& h = sale.header;
    Band band(QStringLiteral("Resumen"), BandKind::Summary, 0);
    Stack s(band, kA5Body);
    s.rule(3);
    Money taxes;
    // Every tax amount counts toward the base, including one whose rate is 0 and is therefore not
    // printed. The sum is taken before the skip for that reason.
    for (int t = 0; t < 4; ++t) {
        taxes += h.IVA_EU[static_cast<std::size_t>(t)];
        if (h.IVA[static_cast<std::size_t>(t)] == 0) continue;
        s.pair(QStringLiteral("IVA%1_EU").arg(t + 1), TaxCaption(setup.taxRegime, h.IVA[static_cast<std::size_t>(t)]),
               amount(h.IVA_EU[static_cast<std::size_t>(t)]), 100, HAlign::Right, a5Font(), 5, HAlign::Right);
    }
    // The base is the total less all four tax amounts. 121.00 with 21.00 of tax gives 100.00.
    s.pair(QStringLiteral("base"), QStringLiteral("Base :"), amount(h.TOTAL_EU - taxes), 100, HAlign::Right, a5Font(), 5,
           HAlign::Right);
    s.pair(QStringLiteral("TOTAL_EU"), QStringLiteral("Total Operación :"), amount(h.TOTAL_EU), 100, HAlign::Right,
           a5Font(true), 6, HAlign::Right);
    return band;
}

// Looks for korban.jpg in the program folder and returns the first match. An empty result leaves
// the A5 header without a logo.
QString findLogo(const std::string& folder) {
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList({QStringLiteral("korban.jpg")}, QDir::Files))
        return dir.filePath(name);
    return {};
}

}  // namespace

// Takes a snapshot of the settings and print time for one report. The logo is searched for on
// every call.
PageTicketSetup PageTicketSetup::of(const app::WorkstationState& state, const std::string& printTime) {
    PageTicketSetup setup;
    setup.quantityDecimals = state.quantity_decimals;
    setup.priceMode = state.price_mode;
    setup.taxRegime = state.tax_regime;
    setup.printTime = printTime;
    setup.logoFile = findLogo(state.program_folder);
    return setup;
}

QString TaxCaption(const std::string& taxRegime, int rate) {
    // "C" gives IPSI, "I" gives IGIC, and anything else gives Iva. Regime "I" with rate 7 prints
    // "IGIC 7%".
    const char* name = taxRegime == "C" ? "IPSI " : taxRegime == "I" ? "IGIC " : "Iva ";
    return QString::fromLatin1(name) + QString::number(rate) + QStringLiteral("%");
}

QString A5Date(store::Date date) {
    // A blank date prints nothing.
    if (date.isBlank()) return {};
    // "jueves, 5 de marzo de 2026" with the year set apart: " jueves, 5 de marzo   de  2026".
    QString text = QString::fromStdString(app::LongDate(date));
    // The last " de " is the one before the year, and only that one is widened.
    const qsizetype last = text.lastIndexOf(QStringLiteral(" de "));
    text.replace(last, 4, QStringLiteral("   de  "));
    return QStringLiteral(" ") + text;
}

TicketRollReport::TicketRollReport(const SaleTicket& sale, std::vector<TicketLine> rows, const PageTicketSetup& setup)
    : BandedReport(reports::ReportLayout{}), rows_(std::move(rows)), setup_(setup) {
    reports::ReportLayout& l = layout();
    l.title = QStringLiteral("Ticket ") + q(sale.header.C_ALBARAN);
    l.page.paperName = QStringLiteral("Rollo 70 mm");
    // Margins are 2 mm at the sides, 3 mm at the top and 8 mm at the bottom.
    l.page.marginsMm = QMarginsF(kRollSide, 3, kRollSide, 8);
    l.bands = {rollHeader(sale, setup), detailBand(kRollColumns, kRollRow, font(10)), rollSummary(sale)};
    if (sale.client) l.bands.push_back(rollClient(*sale.client));
    // One roll page as long as the ticket, so the printer cuts right after it.
    const double length = l.page.marginsMm.top() + l.page.marginsMm.bottom() + bandsHeight(l) +
                          kRollRow * static_cast<double>(rows_.size());
    l.page.paperMm = QSizeF(kRollWidth, std::max(80.0, length + 1));
    // The source asks for one row at a time. next_ counts the rows already handed out.
    setSource(std::make_unique<reports::NeedDataSource>([this] { return nextRow(); }));
}

bool TicketRollReport::nextRow() {
    if (next_ >= rows_.size()) return false;
    const TicketLine& row = rows_[next_++];
    const bool invitation = row.invitation();
    // Every cell is set on every row, so no text carries over from the previous row.
    element(QStringLiteral("cantidad")).text = quantity(row.CANTIDAD, setup_.quantityDecimals);
    element(QStringLiteral("descripcion")).text = q(row.DESCRIPCIO);
    // Price mode "I" prints PVP_EU and any other mode prints PVPN_EU. Invitations leave price and
    // amount empty and show the mark in their own cell.
    element(QStringLiteral("precio")).text = invitation ? QString() : amount(setup_.priceMode == "I" ? row.PVP_EU : row.PVPN_EU);
    element(QStringLiteral("importe")).text = invitation ? QString() : amount(row.IMPORTE_EU);
    element(QStringLiteral("invitacion")).text = invitation ? QStringLiteral("-               -") : QString();
    return true;
}

TicketA5Report::TicketA5Report(const SaleTicket& sale, std::vector<TicketLine> rows, const PageTicketSetup& setup)
    : BandedReport(reports::ReportLayout{}), setup_(setup), reprint_(sale.reprint) {
    // Invitation rows are dropped before layout, so the A5 ticket never lists them.
    for (TicketLine& row : rows)
        if (!row.invitation()) rows_.push_back(std::move(row));
    reports::ReportLayout& l = layout();
    l.title = QStringLiteral("Ticket ") + q(sale.header.C_ALBARAN);
    l.page.paperName = QStringLiteral("A5");
    l.page.paperMm = QSizeF(148, 210);
    l.page.marginsMm = QMarginsF(kA5Side, 10, kA5Side, 10);
    l.bands = {a5Header(sale, setup), detailBand(kA5Columns, 5, a5Font()), a5Summary(sale, setup)};
    // Inserted in front, so the QR title band precedes the header.
    if (!sale.fiscalQr.empty()) l.bands.insert(l.bands.begin(), a5FiscalQr(sale));
    setSource(std::make_unique<reports::NeedDataSource>([this] { return nextRow(); }));
}

bool TicketA5Report::nextRow() {
    if (next_ >= rows_.size()) return false;
    const TicketLine& row = rows_[next_++];
    // The reprint flag selects the shorter quantity mask.
    element(QStringLiteral("CANTIDAD")).text = quantity(row.CANTIDAD, setup_.quantityDecimals, reprint_);
    element(QStringLiteral("DESCRIPCIO")).text = q(row.DESCRIPCIO);
    element(QStringLiteral("PVP_EU")).text = amount(setup_.priceMode == "I" ? row.PVP_EU : row.PVPN_EU);
    element(QStringLiteral("IMPORTE_EU")).text = amount(row.IMPORTE_EU);
    return true;
}

bool EngineTicketReports::printRoll(const SaleTicket& sale, const std::vector<TicketLine>& rows,
                                    const app::WorkstationState& state, const std::string& printTime) {
    TicketRollReport report(sale, rows, PageTicketSetup::of(state, printTime));
    // The roll goes to the ticket printer.
    return output(report, state.ticket_printer, state.ticket_printer_index);
}

bool EngineTicketReports::printA5(const SaleTicket& sale, const std::vector<TicketLine>& rows,
                                  const app::WorkstationState& state, const std::string& printTime) {
    TicketA5Report report(sale, rows, PageTicketSetup::of(state, printTime));
    // The A5 page goes to the invoice printer, not the ticket printer.
    return output(report, state.invoice_printer, state.invoice_printer_index);
}

bool EngineTicketReports::output(reports::BandedReport& report, const std::string& printerName,
                                 const std::string& printerIndex) {
    // A set pdfFile takes precedence: the report is written there and no printer is used.
    if (!pdfFile.isEmpty()) return reports::WriteReportPdf(report, pdfFile);
    // A printer chosen by name prints there; without a name, on the default printer.
    if (!printers_) printers_ = app::SystemPrinterNames();
    // The printer name only decides whether its index is passed. The index picks the printer.
    reports::SelectTicketPrinter(report, app::Trim(printerName).empty() ? std::string() : printerIndex, *printers_);
    return reports::PrintReport(report);
}

}  // namespace korban::devices
