// How a cash printout of the queries (the Z, the operations query's day summary and its
// reprinted ticket) reaches the workstation's ticket printer. By the ticket port: blank or
// "Nada" says the port is not defined; "USB" prints the printout's roll report at once on the
// ticket printer (its position in the system's list, else the default printer); every stream
// port (LPT, COM, TCP, a device path) gets the printout's 40-column bytes through the printer
// channel, after the ready check of a parallel port, with the channel's timeouts. Messages go
// through the message service; the printout chooses its own write-error message.
#pragma once

#include "app/workstation_state.h"
#include "devices/printer_channel.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korban::reports {
class BandedReport;
}
namespace korban::ui {
class MessageService;
}

namespace korban::cash {

enum class PrintOutcome {
    Printed,
    Nothing,          // the printout has nothing to print on this port
    PortNotDefined,   // message shown
    NotReady,         // communication error shown
    WriteFailed,      // write-error message shown (also: "USB" with no printer at all)
};

// One printout in both forms. A missing form prints nothing on the ports that need it.
struct CashPrintout {
    std::function<void(devices::PrinterStream&)> stream;
    std::function<std::unique_ptr<reports::BandedReport>()> roll;
    // The write-error box; by default that of the sale ticket, naming the port.
    QString errorTitle;
    QString errorText;
};

// The sale ticket's write-error box for `port` ("Error de Impresora TICKET").
CashPrintout WithTicketWriteError(CashPrintout printout, const std::string& port);

class TicketPortPrinter {
public:
    TicketPortPrinter(devices::PrinterChannel& channel, ui::MessageService& messages)
        : channel_(channel), messages_(messages) {}

    PrintOutcome print(const CashPrintout& printout, const app::WorkstationState& state);

    // How a roll report reaches paper: the report engine on its printer by default; tests
    // write a PDF instead. False when there is no printer.
    std::function<bool(reports::BandedReport&)> printReport;
    // The system's printers that `ticket_printer_index` counts in; asked when first needed.
    std::function<std::vector<std::string>()> printerNames;

private:
    PrintOutcome roll(const CashPrintout& printout, const app::WorkstationState& state);
    PrintOutcome stream(const CashPrintout& printout, const devices::PortTarget& target);
    void writeError(const CashPrintout& printout);

    devices::PrinterChannel& channel_;
    ui::MessageService& messages_;
};

}  // namespace korban::cash
