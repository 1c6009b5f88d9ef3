// The customer ticket of a sale as data (header, lines, the company block of the work year's
// control record, the client) and its byte stream for a receipt printer. The sales terminal
// and the charging code read a SaleTicket with ReadSaleTicket (sale_ticket_reader.h) or build
// one themselves, and print it with TicketPrinter; WriteSaleTicket is the stream alone, a pure
// function of its inputs. Members carry the names of the record fields they come from.
#pragma once

#include "printer_stream.h"
#include "qr_symbol.h"

#include "data/money.h"
#include "store/types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korban::devices {

using data::Money;

// The work year's TB_CONTROL record, as far as tickets print it.
struct TicketCompany {
    std::string EMPRESA, DOMICILIO, POBLACION, PROVINCIA, CIF;
    std::int64_t COD_POSTAL = 0, TELEFONO = 0, FAX = 0;
    std::string CABECERA1, CABECERA2;
    std::array<std::string, 3> FINAL;       // FINAL1..FINAL3
    std::array<std::string, 10> EMP;        // waiters EMP1..EMP10
};

// The sale's client from TB_CLIENTES (only when the header names one that exists).
struct TicketClient {
    std::string NOMBRE, NIF, DOMICILIO, LOCALIDAD, PROVINCIA;
    std::int64_t CODPOSTAL = 0, TELEFONO = 0;
};

// TB_CDTO_CAB.
struct TicketHeader {
    std::int64_t N_ALBARAN = 0;
    std::string C_ALBARAN;
    std::string ZONA;          // "A".."D"
    int MESA = 0;              // 0: counter sale
    std::int64_t CLIENTE = 0;
    int OPERADOR = 0;
    store::Date FECHA;
    Money TOTAL_EU, ANTICIPO, PRESTAMO;
    std::array<int, 4> IVA{};          // the four rates
    std::array<Money, 4> IVA_EU{};     // the four tax amounts
};

// TB_CDTO_DET (and the grouped rows of `temp`, whose CODIGO is text).
struct TicketLine {
    std::int64_t CODIGO = 0;
    std::string key;                    // grouped rows: CODIGO as `temp` keeps it ("12", "*12")
    std::string DESCRIPCIO;
    Money CANTIDAD, PVP_EU, DTO_EU, PVPN_EU, DTON_EU, IMPORTE_EU, IMPORTEN_E;
    std::string INVITACION;             // "S" invitation, "A" advance payment
    std::string PRESTAMO;               // "S" cash loan
    bool invitation() const { return INVITACION == "S"; }
};

struct SaleTicket {
    TicketCompany company;
    TicketHeader header;
    std::vector<TicketLine> lines;      // in the order of the lines view: newest first
    std::optional<TicketClient> client;
    std::string zoneName;               // the caption of the sale's zone (reports)
    // Printed again from the operations query: the stream names the number "Ticket  : " and
    // leaves out the advance and loan lines (position 15 then rules off the total), the page
    // tickets show the table number alone, and a write error does not name the port.
    bool reprint = false;
    // The address of the fiscal record's QR code, printed at the top; empty: no QR. The
    // record's series and number print under it (the number the tax agency knows the ticket by).
    std::string fiscalQr;
    std::string fiscalNumber;
};

// How this workstation prints tickets.
struct TicketLayout {
    std::string flags = "SSSSSSSSSSSSSSSSSSNS5";   // ticket_config
    bool quantityDecimals = false;
    std::string priceMode = "I";                   // "I": prices with tax
    std::string printTime;                         // "hh:mm", the time of printing
    QrMode qr = QrMode::Native;                    // how this printer prints the fiscal QR

    // Position 1..21 is "S".
    bool on(int position) const;
    // The digit in position 21: the empty lines before the cut; nullopt when it is no digit.
    std::optional<int> feedLines() const;
};

enum class TicketEnd {
    Cut,           // the whole ticket, cut
    FeedInvalid,   // position 21 is no digit: the stream stops after the waiter line, uncut
};

// The ticket stream from the initialisation to the cut.
TicketEnd WriteSaleTicket(PrinterStream& out, const SaleTicket& sale, const TicketLayout& layout);
// "QR tributario:", the QR code of `url` centred (about 35 mm), "VERI*FACTU", the invoice's
// series and number when given, and an empty line.
void WriteFiscalQr(PrinterStream& out, const std::string& url, QrMode mode, const std::string& number = {});
// The line that names the fiscal series and number under the QR.
std::string FiscalNumberLine(const std::string& number);

// The unit price after discount and the amount of a line in the workstation's price mode.
Money LineUnitPrice(const TicketLine& line, const std::string& priceMode);
Money LineAmount(const TicketLine& line, const std::string& priceMode);

}  // namespace korban::devices
