// TicketPrinter: the customer ticket of a sale, printed in the form the workstation is set up
// for: the byte stream on a stream port, or for "USB" the roll or A5 ticket through the report
// engine. The sales terminal calls it from its "Ticket" button and after a charge. It shows
// the messages of the ticket printer (port not defined, printer not ready, write error) and
// returns what happened; the terminal then refreshes its own labels.
#pragma once

#include "printer_channel.h"
#include "sale_ticket.h"

#include "app/workstation_state.h"

#include <functional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MessageService;
}

namespace korban::devices {

// The two page tickets of a "USB" ticket port, printed at once (no preview) on a CUPS printer.
// `rows` are the sale's lines, or the grouped rows when articles are grouped. False when
// nothing could be printed (no printer at all).
class TicketReports {
public:
    virtual ~TicketReports() = default;
    // 70 mm roll on `ticket_printer` (emulation "Normal").
    virtual bool printRoll(const SaleTicket& sale, const std::vector<TicketLine>& rows,
                           const app::WorkstationState& state, const std::string& printTime) = 0;
    // A5 page on `invoice_printer` (emulation "A5").
    virtual bool printA5(const SaleTicket& sale, const std::vector<TicketLine>& rows,
                         const app::WorkstationState& state, const std::string& printTime) = 0;
};

enum class TicketOutcome {
    Streamed,        // the stream went to the printer
    Report,          // a page ticket was printed
    Nothing,         // "Nada", or a sale without lines
    PortNotDefined,  // message shown
    NotReady,        // communication error shown
    WriteFailed,     // write error shown
};

class TicketPrinter {
public:
    TicketPrinter(PrinterChannel& channel, ui::MessageService& messages, TicketReports* reports = nullptr)
        : channel_(channel), messages_(messages), reports_(reports) {}

    // The time of printing, "hh:mm"; the system clock unless a test fixes it.
    std::function<std::string()> timeOfPrinting;

    // Btn_Imprimir_tClick: the sale current in TB_CDTO_CAB.
    TicketOutcome printCurrentSale(data::TDM_TABLAS& dm, const app::WorkstationState& state);
    // A sale already read. With `dm` the grouped rows go through the scratch table `temp`.
    TicketOutcome print(const SaleTicket& sale, const app::WorkstationState& state, data::TDM_TABLAS* dm = nullptr);

    // The layout of this workstation at this moment.
    TicketLayout layoutOf(const app::WorkstationState& state) const;

private:
    TicketOutcome report(const SaleTicket& sale, const app::WorkstationState& state, data::TDM_TABLAS* dm,
                         bool a5);
    std::string printTime() const;
    TicketOutcome stream(const SaleTicket& sale, const app::WorkstationState& state, const PortTarget& target);
    void writeError(const std::string& port, bool reprint);

    PrinterChannel& channel_;
    ui::MessageService& messages_;
    TicketReports* reports_;
};

// Fills a sale's fiscalQr and fiscalNumber from the fiscal record it has (leaves them empty when
// it has none). The fiscal module installs it when the program is put together, so every
// printout of a ticket (after the charge, and reprints) carries the QR of its record.
using FiscalQrLookup = std::function<void(SaleTicket& sale, const app::WorkstationState& state)>;
void SetFiscalQrLookup(FiscalQrLookup lookup);

// The time of day as "hh:mm".
std::string CurrentTimeHHMM();

}  // namespace korban::devices
