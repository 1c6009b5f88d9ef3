/*
 * Writes a sale's customer ticket as one ESC/POS stream: initialisation, optional fiscal QR,
 * company heading, client, sale details, item lines, totals, footers, waiter, feed and cut. Most
 * blocks are switched by the one-based positions of TicketLayout::flags, where "S" means on.
 * Fields holding only blanks are skipped, and many number fields at zero are too. Item amounts
 * follow the layout's price mode.
 */
#include "sale_ticket.h"

#include "escpos.h"
#include "ticket_text.h"

#include "app/text_helpers.h"

namespace korban::devices {

namespace {

// A line taken from a record field: written only when the field holds something.
void fieldLine(PrinterStream& out, const std::string& text) {
    // Only the blank test trims; the line prints the field as stored.
    if (!app::Trim(text).empty()) out.line(text);
}

void centredLine(PrinterStream& out, const std::string& text) {
    if (!app::Trim(text).empty()) out.line(Centred(text));
}

// Zero prints as nothing, so a client with a town but no postal code gets a line of a space and
// the town.
std::string numberText(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

void companyBlock(PrinterStream& out, const TicketCompany& c, const TicketLayout& layout) {
    if (layout.on(1)) centredLine(out, c.EMPRESA);
    if (layout.on(2)) centredLine(out, c.DOMICILIO);
    if (layout.on(3)) centredLine(out, c.POBLACION);
    const std::string province = app::Trim(c.PROVINCIA);
    // Either part is enough, so a province alone still shows code 0 padded to 5; the indent is
    // HalfRoom of what 35 columns leave after the province.
    if (layout.on(4) && (c.COD_POSTAL != 0 || !province.empty())) {
        const std::string blanks(static_cast<std::size_t>(HalfRoom(35 - app::CharCount(province))), ' ');
        out.line(blanks + app::PadLeft(std::to_string(c.COD_POSTAL), 5) + " " + province);
    }
    if (layout.on(5) && c.TELEFONO != 0) out.line("             Tlf:  " + std::to_string(c.TELEFONO));
    if (layout.on(6) && !app::Trim(c.CIF).empty()) out.line("             CIF:  " + app::Trim(c.CIF));
    if (!app::Trim(c.CABECERA1).empty()) {
        // A line holding one space sets the first extra heading apart from the block above.
        out.line(" ");
        out.line(Centred(c.CABECERA1));
    }
    centredLine(out, c.CABECERA2);
}

void clientBlock(PrinterStream& out, const TicketClient& client) {
    out.line(kShortSeparator);
    out.line("Cliente: ");
    fieldLine(out, client.NOMBRE);
    fieldLine(out, client.NIF);
    fieldLine(out, client.DOMICILIO);
    if (client.CODPOSTAL != 0 || !app::Trim(client.LOCALIDAD).empty())
        out.line(numberText(client.CODPOSTAL) + " " + client.LOCALIDAD);
    fieldLine(out, client.PROVINCIA);
    if (client.TELEFONO != 0) out.line("Tlf.: " + std::to_string(client.TELEFONO));
    out.line(kShortSeparator);
}

void saleBlock(PrinterStream& out, const TicketHeader& h, const TicketLayout& layout, bool reprint) {
    // Position 19 wraps the number, operator, table, date and time in the second colour.
    if (layout.on(19)) out.code(escpos::kSecondColourOn);
    if (layout.on(8)) out.line((reprint ? "Ticket  : " : "Fact.Simp.: ") + std::to_string(h.N_ALBARAN));
    if (layout.on(9)) out.line("Operador: " + std::to_string(h.OPERADOR));
    if (layout.on(10)) out.line(kShortSeparator);
    // Always printed: table 0 reads as a direct sale, otherwise zone and table, such as "Mesa :
    // B/12".
    out.line(h.MESA == 0 ? std::string("Mesa : Venta Directa") : "Mesa : " + h.ZONA + "/" + std::to_string(h.MESA));
    if (layout.on(11) && !h.FECHA.isBlank()) out.line(app::LongDate(h.FECHA));
    if (layout.on(12)) out.line(layout.printTime);
    if (layout.on(19)) out.code(escpos::kSecondColourOff);
    if (layout.on(13)) out.line(kFullSeparator);
}

void itemLine(PrinterStream& out, const TicketLine& line, const TicketLayout& layout) {
    const std::string d = FitText(line.DESCRIPCIO, 24);
    const std::string q = StreamQuantity(line.CANTIDAD, layout.quantityDecimals);
    // With quantity decimals, a quantity of exactly 1 takes one line showing IMPORTE_EU whatever
    // the price mode; other quantities take two lines, the second with unit price and amount by
    // price mode.
    if (layout.quantityDecimals && line.CANTIDAD == Money::whole(1)) {
        out.line(q + " " + d + StreamNumber(line.IMPORTE_EU, 9, 2));
        return;
    }
    out.line(q + (layout.quantityDecimals ? "     " : " ") + d);
    out.line("      " + q + " x " + StreamNumber(LineUnitPrice(line, layout.priceMode), 9, 2) + " ......" +
             StreamNumber(LineAmount(line, layout.priceMode), 9, 2));
}

void totals(PrinterStream& out, const TicketHeader& h, const TicketLayout& layout, bool reprint) {
    out.line("      Importe Total (Euros).." + StreamNumber(h.TOTAL_EU, 11, 2));
    // A reprint stops after the total, with only the optional rule of position 15.
    if (reprint) {
        if (layout.on(15)) out.line(kFullSeparator);
        return;
    }
    if (!h.ANTICIPO.isZero()) out.line("      Pago Anticip. (Euros).." + StreamNumber(h.ANTICIPO, 11, 2));
    if (!h.PRESTAMO.isZero()) out.line("      Prestamo Caja (Euros).." + StreamNumber(h.PRESTAMO, 11, 2));
}

}  // namespace

bool TicketLayout::on(int position) const {
    // One-based; 0, negatives and positions past the string's end read as off.
    return position >= 1 && position <= static_cast<int>(flags.size()) && flags[position - 1] == 'S';
}

std::optional<int> TicketLayout::feedLines() const {
    // Index 20 holds position 21; the default flags end in "5", five empty lines before the cut.
    if (flags.size() < 21 || flags[20] < '0' || flags[20] > '9') return std::nullopt;
    return flags[20] - '0';
}

Money LineUnitPrice(const TicketLine& line, const std::string& priceMode) {
    // Mode "I" with PVP_EU 2.50 and DTO_EU 0.50 gives 2.00; any other mode uses the net fields.
    return priceMode == "I" ? line.PVP_EU - line.DTO_EU : line.PVPN_EU - line.DTON_EU;
}

Money LineAmount(const TicketLine& line, const std::string& priceMode) {
    return priceMode == "I" ? line.IMPORTE_EU : line.IMPORTEN_E;
}

std::string FiscalNumberLine(const std::string& number) { return "Factura simplificada " + number; }

void WriteFiscalQr(PrinterStream& out, const std::string& url, QrMode mode, const std::string& number) {
    const std::optional<QrSymbol> symbol = EncodeQr(url);
    // A text that does not fit leaves the stream untouched, caption included.
    if (!symbol) return;
    centredLine(out, "QR tributario:");
    out.code(escpos::kAlignCentre);
    const int dots = QrModuleDots(*symbol);
    // Raster sends the encoded grid, native sends the URL for the printer to encode, both at the
    // same module size.
    out.code(mode == QrMode::Raster ? EscPosQrRaster(*symbol, dots) : EscPosQrNative(url, dots));
    out.code(escpos::kLineEnd);
    // Back to left alignment so the lines after the code are not centred by the printer as well.
    out.code(escpos::kAlignLeft);
    centredLine(out, "VERI*FACTU");
    if (!number.empty()) centredLine(out, FiscalNumberLine(number));
    out.feed(1);
}

TicketEnd WriteSaleTicket(PrinterStream& out, const SaleTicket& sale, const TicketLayout& layout) {
    const TicketHeader& h = sale.header;
    out.code(escpos::kInitialise);
    // The fiscal QR code goes first, before anything else the ticket prints.
    if (!sale.fiscalQr.empty()) WriteFiscalQr(out, sale.fiscalQr, layout.qr, sale.fiscalNumber);
    // Emphasized printing follows position 21, which the parameters editor always fills with a digit.
    if (layout.on(21)) {
        out.code(escpos::kEmphasized);
        out.code(escpos::kLineEnd);
    }
    companyBlock(out, sale.company, layout);
    if (sale.client) clientBlock(out, *sale.client);
    if (layout.on(7)) out.line(kShortSeparator);
    saleBlock(out, h, layout, sale.reprint);
    out.code(escpos::kBeforeLines);
    for (const TicketLine& line : sale.lines)
        if (!line.invitation()) itemLine(out, line, layout);
    if (layout.on(14)) out.line(kFullSeparator);
    totals(out, h, layout, sale.reprint);
    for (const std::string& footer : sale.company.FINAL) centredLine(out, footer);
    // Waiter names exist for operators 1 to 10 only; other operators, or an empty name, print no
    // line.
    if (layout.on(18) && h.OPERADOR >= 1 && h.OPERADOR <= 10) {
        const std::string waiter = app::Trim(sale.company.EMP[static_cast<std::size_t>(h.OPERADOR - 1)]);
        if (!waiter.empty()) out.line(" LE ATENDIO " + waiter);
    }
    const std::optional<int> feed = layout.feedLines();
    // An invalid position 21 ends the stream here, with no feed and no cut.
    if (!feed) return TicketEnd::FeedInvalid;
    out.feed(*feed);
    out.code(escpos::kCut);
    return TicketEnd::Cut;
}

}  // namespace korban::devices
