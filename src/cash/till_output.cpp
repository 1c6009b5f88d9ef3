/*
 * Sends a till printout to the ticket printer, chosen by the port kind that channel_ resolves from
 * the workstation's ticket port. An undefined or empty port gives an error. USB fills the
 * two-column roll report and prints it. Any other kind gets a byte stream laid out by
 * WriteTillStream, checked for readiness first when the target supports it. Both the roll path and
 * the stream path report a failed write through writeError, which names the port.
 */
#include "till_output.h"

#include "app/drawer_report.h"
#include "app/text_helpers.h"
#include "devices/device_texts.h"
#include "devices/escpos.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"
#include "ui/message_service.h"

namespace korban::cash {
namespace {

// The empty lines fed before the cut command.
constexpr int kFeedBeforeCut = 8;

}  // namespace

void WriteTillStream(devices::PrinterStream& out, const TillPrintout& printout) {
    out.code(devices::escpos::kInitialise);
    out.line("");
    out.line("     " + printout.title);
    out.line(printout.subtitle);
    for (const PrintPair& pair : printout.pairs) out.line(pair.label + " " + pair.value);
    out.feed(kFeedBeforeCut);
    out.code(devices::escpos::kCut);
}

void FillTillReport(reports::TPRN_TICKET_VARIOS1& report, const TillPrintout& printout) {
    report.setTitles(QString::fromStdString(printout.title), QString::fromStdString(printout.subtitle));
    report.rowCounter = 0;
    for (const PrintPair& pair : printout.pairs)
        report.addRow(QString::fromStdString(pair.label), QString::fromStdString(pair.value));
}

// The PrintOutcome tells the caller which of the cases happened. The error message has already
// been shown for every outcome except Printed.
PrintOutcome TillPrinter::print(const TillPrintout& printout, const app::WorkstationState& state) {
    const devices::PortTarget target = channel_.target(state.ticket_port);
    switch (target.kind) {
        case devices::PortKind::Undefined:
        case devices::PortKind::Nothing:
            messages_.error(devices::texts::kPrinterErrorTitle,
                            QString::fromUtf8(devices::texts::PortNotDefined("Ticket")));
            return PrintOutcome::PortNotDefined;
        case devices::PortKind::Usb:
            return roll(printout, state);
        default:
            return stream(printout, state, target);
    }
}

// The named printer is chosen only when a ticket printer is configured. Otherwise the report keeps
// its own printer. The printerNames and printReport hooks replace the system printer list and the
// report engine when set.
PrintOutcome TillPrinter::roll(const TillPrintout& printout, const app::WorkstationState& state) {
    reports::TPRN_TICKET_VARIOS1 report;
    FillTillReport(report, printout);
    if (!app::Trim(state.ticket_printer).empty()) {
        const std::vector<std::string> printers = printerNames ? printerNames() : app::SystemPrinterNames();
        reports::SelectTicketPrinter(report, state.ticket_printer_index, printers);
    }
    const bool printed = printReport ? printReport(report) : reports::PrintReport(report);
    if (printed) return PrintOutcome::Printed;
    writeError(state.ticket_port);
    return PrintOutcome::WriteFailed;
}

// Nothing is sent when the target has a ready check and fails it.
PrintOutcome TillPrinter::stream(const TillPrintout& printout, const app::WorkstationState& state,
                                 const devices::PortTarget& target) {
    if (target.hasReadyCheck() && !channel_.ready(target)) {
        messages_.error(devices::texts::kCommunicationTitle, devices::texts::kPrinterNotConnected);
        return PrintOutcome::NotReady;
    }
    devices::PrinterStream out = channel_.begin(target);
    WriteTillStream(out, printout);
    if (channel_.send(target, out).ok) return PrintOutcome::Printed;
    writeError(state.ticket_port);
    return PrintOutcome::WriteFailed;
}

// The ticket port is added to the end of the write-error text.
void TillPrinter::writeError(const std::string& port) {
    messages_.error(devices::texts::kTicketErrorTitle,
                    QString::fromUtf8(devices::texts::kTicketWriteError) + QString::fromStdString(port));
}

}  // namespace korban::cash
