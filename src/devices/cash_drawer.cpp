/*
 * Opens the cash drawer in one of two ways. On a "USB" ticket port it calls printReport, whose
 * printout opens the drawer. On any other port it writes the drawer pulse through the printer
 * channel. open decides from the port text alone, while openAfterSale decides from the target the
 * channel resolves. Both fall back to pulse, which resolves the port again and reports any failure
 * through the message service.
 */
#include "cash_drawer.h"

#include "device_texts.h"
#include "escpos.h"

#include "app/drawer_report.h"
#include "ui/message_service.h"

namespace korban::devices {

CashDrawer::CashDrawer(PrinterChannel& channel, ui::MessageService& messages)
    : printReport(app::PrintDrawerReport), channel_(channel), messages_(messages) {}

void CashDrawer::open(const app::WorkstationState& state, const std::vector<std::string>& printers) {
    // The port text alone decides here, so "USB" always gets the report, even when [Puertos] names
    // a raw device for it.
    if (ClassifyPort(state.ticket_port) == PortKind::Usb) {
        if (printReport) printReport(state, printers);
        return;
    }
    pulse(state.ticket_port);
}

void CashDrawer::openAfterSale(const app::WorkstationState& state, const std::vector<std::string>& printers) {
    const PortTarget target = channel_.target(state.ticket_port);
    // Only a USB target with no mapped device uses the report; with a device, pulse writes the
    // bytes straight to it.
    if (target.kind == PortKind::Usb && target.device.empty()) {
        if (printReport) printReport(state, printers);
        return;
    }
    pulse(state.ticket_port);
}

bool CashDrawer::pulse(const std::string& port) {
    const PortTarget target = channel_.target(port);
    // Empty and "Nada" ports return false without showing any message.
    if (target.kind == PortKind::Nothing || target.kind == PortKind::Undefined) return false;
    if (target.hasReadyCheck() && !channel_.ready(target)) {
        messages_.error(texts::kCommunicationTitle, texts::kDrawerNotConnected);
        return false;
    }
    PrinterStream out = channel_.begin(target);
    out.code(escpos::kDrawerPulse);
    out.code(escpos::kLineEnd);
    if (channel_.send(target, out).ok) return true;
    messages_.error(texts::kPrinterErrorTitle, QString::fromUtf8(texts::kDrawerWriteError) + QString::fromStdString(port));
    return false;
}

}  // namespace korban::devices
