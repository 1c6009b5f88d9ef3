/*
 * Routes a cash printout by the kind of target the printer channel reports for the workstation's
 * ticket port. An undefined or empty port gives the not-defined message, a USB port prints the
 * printout's roll report through the report engine, and every other kind streams the printout's
 * bytes through the channel. Each failing path shows its own message through the message service
 * before returning, so the caller only has to read the outcome. The printReport and printerNames
 * hooks, when set, take the place of the report engine and the system printer list.
 */
#include "ticket_port_output.h"

#include "app/drawer_report.h"
#include "app/text_helpers.h"
#include "devices/device_texts.h"
#include "reports/banded_report.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"
#include "ui/message_service.h"

namespace korban::cash {

// The printout is taken by value and returned with both error strings filled in, so a caller can
// wrap a printout built elsewhere. The text is the ticket write-error text followed by the port
// name exactly as given.
CashPrintout WithTicketWriteError(CashPrintout printout, const std::string& port) {
    printout.errorTitle = QString::fromUtf8(devices::texts::kTicketErrorTitle);
    printout.errorText = QString::fromUtf8(devices::texts::kTicketWriteError) + QString::fromStdString(port);
    return printout;
}

PrintOutcome TicketPortPrinter::print(const CashPrintout& printout, const app::WorkstationState& state) {
    const devices::PortTarget target = channel_.target(state.ticket_port);
    switch (target.kind) {
        case devices::PortKind::Undefined:
        case devices::PortKind::Nothing:
            messages_.error(QString::fromUtf8(devices::texts::kPrinterErrorTitle),
                            QString::fromUtf8(devices::texts::PortNotDefined("Ticket")));
            return PrintOutcome::PortNotDefined;
        case devices::PortKind::Usb:
            // A "USB" port with a raw device named for it still prints the roll report: the
            // cash printouts on a CUPS printer are reports.
            return roll(printout, state);
        // Every remaining kind is treated as a stream port.
        default:
            return stream(printout, target);
    }
}

PrintOutcome TicketPortPrinter::roll(const CashPrintout& printout, const app::WorkstationState& state) {
    // A printout with no roll form, or whose factory gives back no report, is Nothing and shows no
    // message.
    if (!printout.roll) return PrintOutcome::Nothing;
    std::unique_ptr<reports::BandedReport> report = printout.roll();
    if (!report) return PrintOutcome::Nothing;
    // The printer list is fetched only on this path, so stream ports never ask the system for
    // printers. The index kept in the state counts positions in this list.
    const std::vector<std::string> printers = printerNames ? printerNames() : app::SystemPrinterNames();
    reports::SelectTicketPrinter(*report, state.ticket_printer_index, printers);
    const bool printed = printReport ? printReport(*report) : reports::PrintReport(*report);
    if (printed) return PrintOutcome::Printed;
    writeError(printout);
    return PrintOutcome::WriteFailed;
}

PrintOutcome TicketPortPrinter::stream(const CashPrintout& printout, const devices::PortTarget& target) {
    if (!printout.stream) return PrintOutcome::Nothing;
    // Only targets that have a ready check are probed. A target that is not ready stops before
    // anything is written, and it shows the communication message, not the write error.
    if (target.hasReadyCheck() && !channel_.ready(target)) {
        messages_.error(QString::fromUtf8(devices::texts::kCommunicationTitle),
                        QString::fromUtf8(devices::texts::kPrinterNotConnected));
        return PrintOutcome::NotReady;
    }
    devices::PrinterStream out = channel_.begin(target);
    printout.stream(out);
    // A stream form that wrote nothing counts as Nothing: nothing is sent and no message is shown.
    if (out.empty()) return PrintOutcome::Nothing;
    if (channel_.send(target, out).ok) return PrintOutcome::Printed;
    writeError(printout);
    return PrintOutcome::WriteFailed;
}

// Uses the printout's strings as they are, which are empty unless WithTicketWriteError or the
// caller filled them.
void TicketPortPrinter::writeError(const CashPrintout& printout) {
    messages_.error(printout.errorTitle, printout.errorText);
}

}  // namespace korban::cash
