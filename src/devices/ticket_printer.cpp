/*
 * Prints a sale's customer ticket in one of two forms, chosen from the ticket port and its
 * emulation. A USB target with emulation "A5" or "Normal" goes to the page-ticket reports. Any
 * other target goes through the port checks and, when those pass, to a byte stream sent through
 * the PrinterChannel. printCurrentSale reads the current sale from the data module and lets the
 * process-wide FiscalQrLookup fill a missing QR before calling print. Each failure path shows its
 * message through the MessageService before it returns its TicketOutcome.
 */
#include "ticket_printer.h"

#include "device_texts.h"
#include "sale_ticket_reader.h"

#include "app/text_helpers.h"
#include "data/tdm_tablas.h"
#include "ui/message_service.h"

#include <QTime>

namespace korban::devices {

std::string CurrentTimeHHMM() { return QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString(); }

TicketLayout TicketPrinter::layoutOf(const app::WorkstationState& state) const {
    TicketLayout layout;
    layout.flags = state.ticket_config;
    layout.quantityDecimals = state.quantity_decimals;
    layout.priceMode = state.price_mode;
    layout.printTime = printTime();
    return layout;
}

// A set timeOfPrinting replaces the clock, so a test gets a fixed time. The stream layout and both
// page tickets take their time from here.
std::string TicketPrinter::printTime() const { return timeOfPrinting ? timeOfPrinting() : CurrentTimeHHMM(); }

namespace {
// Function-local static: it is created on first use and shared by every TicketPrinter. It stays
// empty until SetFiscalQrLookup installs one, and printCurrentSale skips an empty lookup.
FiscalQrLookup& fiscalQrLookup() {
    static FiscalQrLookup lookup;
    return lookup;
}
}  // namespace

void SetFiscalQrLookup(FiscalQrLookup lookup) { fiscalQrLookup() = std::move(lookup); }

TicketOutcome TicketPrinter::printCurrentSale(data::TDM_TABLAS& dm, const app::WorkstationState& state) {
    SaleTicket sale = ReadSaleTicket(dm, state);
    // A sale that already carries a QR keeps it. Otherwise the installed lookup may fill fiscalQr
    // and fiscalNumber before printing. `dm` is passed on so grouped rows can go through `temp`.
    if (sale.fiscalQr.empty() && fiscalQrLookup()) fiscalQrLookup()(sale, state);
    return print(sale, state, &dm);
}

TicketOutcome TicketPrinter::print(const SaleTicket& sale, const app::WorkstationState& state, data::TDM_TABLAS* dm) {
    // The report path is tested first. A USB target with "A5" or "Normal" never reaches the port
    // checks below, or the empty-sale check. A USB target with any other emulation goes on to
    // those checks and the stream.
    const PortTarget target = channel_.target(state.ticket_port);
    const std::string emulation = app::Trim(state.ticket_emulation);
    if (target.kind == PortKind::Usb && (emulation == "A5" || emulation == "Normal"))
        return report(sale, state, dm, emulation == "A5");
    // An empty sale is tested only after the port checks. An undefined or unready port therefore
    // still shows its message when the sale has no lines.
    if (target.kind == PortKind::Undefined) {
        messages_.error(texts::kPrinterErrorTitle, QString::fromUtf8(texts::PortNotDefined("Ticket")));
        return TicketOutcome::PortNotDefined;
    }
    if (target.kind == PortKind::Nothing) return TicketOutcome::Nothing;
    // Only targets that have a ready check are polled. Others are written to without one.
    if (target.hasReadyCheck() && !channel_.ready(target)) {
        messages_.error(texts::kCommunicationTitle, texts::kPrinterNotConnected);
        return TicketOutcome::NotReady;
    }
    if (sale.lines.empty()) return TicketOutcome::Nothing;
    return stream(sale, state, target);
}

TicketOutcome TicketPrinter::report(const SaleTicket& sale, const app::WorkstationState& state, data::TDM_TABLAS* dm,
                                    bool a5) {
    // Without a report engine the USB ticket is skipped without any message.
    if (!reports_) return TicketOutcome::Nothing;
    std::vector<TicketLine> rows = sale.lines;
    // Only "S" groups rows. With a data module the grouped rows go through the scratch table, and
    // without one they are merged in memory.
    if (state.group_articles == "S")
        rows = dm ? FillGroupedLines(*dm, sale.header.C_ALBARAN, sale.lines) : GroupLines(sale.lines);
    const bool printed = a5 ? reports_->printA5(sale, rows, state, printTime())
                            : reports_->printRoll(sale, rows, state, printTime());
    if (printed) return TicketOutcome::Report;
    writeError(state.ticket_port, sale.reprint);
    return TicketOutcome::WriteFailed;
}

TicketOutcome TicketPrinter::stream(const SaleTicket& sale, const app::WorkstationState& state,
                                    const PortTarget& target) {
    PrinterStream out = channel_.begin(target);
    TicketLayout layout = layoutOf(state);
    layout.qr = target.qr;
    const TicketEnd end = WriteSaleTicket(out, sale, layout);
    // What was written before a bad feed digit still goes out, as a printer would have taken it.
    const WriteResult sent = channel_.send(target, out);
    // Both a failed send and a write that ended before the cut count as WriteFailed. Only a
    // successful send ending in Cut is Streamed.
    if (!sent.ok || end != TicketEnd::Cut) {
        writeError(state.ticket_port, sale.reprint);
        return TicketOutcome::WriteFailed;
    }
    return TicketOutcome::Streamed;
}

void TicketPrinter::writeError(const std::string& port, bool reprint) {
    // A reprint gets its own message without the port. A first printing appends the port name to
    // the write-error text.
    if (reprint) messages_.error(texts::kPrinterErrorTitle, texts::kReprintWriteError);
    else messages_.error(texts::kTicketErrorTitle, QString::fromUtf8(texts::kTicketWriteError) + QString::fromStdString(port));
}

}  // namespace korban::devices
