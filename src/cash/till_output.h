// TillPrinter: a till printout on the workstation's ticket printer. By the ticket port: "USB"
// prints the two-column roll report TPRN_TICKET_VARIOS1 at once on the ticket printer; every
// stream port (LPT, COM, TCP, a device path) gets the receipt-printer bytes through the
// printer channel, with its ready check, its timeouts and its errors; blank or "Nada" says
// that the port is not defined. Messages go through the message service.
#pragma once

#include "ticket_port_output.h"   // PrintOutcome, one definition for every cash printout
#include "till_printout.h"

#include "app/workstation_state.h"
#include "devices/printer_channel.h"

#include <functional>
#include <string>
#include <vector>

namespace korban::reports {
class BandedReport;
class TPRN_TICKET_VARIOS1;
}
namespace korban::ui {
class MessageService;
}

namespace korban::cash {

// The receipt-printer bytes of a printout: initialisation as a line, the title after five
// blanks, the subtitle, each pair as label, a blank and value, then eight empty lines and the
// cut, so the last line leaves the printer.
void WriteTillStream(devices::PrinterStream& out, const TillPrintout& printout);
// The roll report's title, subtitle and rows.
void FillTillReport(reports::TPRN_TICKET_VARIOS1& report, const TillPrintout& printout);

class TillPrinter {
public:
    TillPrinter(devices::PrinterChannel& channel, ui::MessageService& messages) : channel_(channel), messages_(messages) {}

    PrintOutcome print(const TillPrintout& printout, const app::WorkstationState& state);

    // How the roll report reaches paper: the report engine on its printer by default; tests
    // write a PDF instead. False when there is no printer.
    std::function<bool(reports::BandedReport&)> printReport;
    // The system's printers that `ticket_printer_index` counts in; asked when first needed.
    std::function<std::vector<std::string>()> printerNames;

private:
    PrintOutcome roll(const TillPrintout& printout, const app::WorkstationState& state);
    PrintOutcome stream(const TillPrintout& printout, const app::WorkstationState& state,
                        const devices::PortTarget& target);
    void writeError(const std::string& port);

    devices::PrinterChannel& channel_;
    ui::MessageService& messages_;
};

}  // namespace korban::cash
