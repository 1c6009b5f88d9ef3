// Devices: everything a workstation prints through, put together from its state: the printer
// channel over the real ports, the ticket printer, the drawer and the customer display. A form
// that prints makes one when it opens and drops it when it closes; tests build the parts
// themselves with their own PortWriter and SerialLine.
#pragma once

#include "cash_drawer.h"
#include "customer_display.h"
#include "printer_channel.h"
#include "ticket_printer.h"

#include "app/workstation_state.h"

#include <memory>

namespace korban::ui {
class MessageService;
}

namespace korban::devices {

class Devices {
public:
    // `writer`: where printouts go (the system's ports when null). `reports`: the page tickets
    // of a "USB" ticket port (the report engine's, when null).
    Devices(const app::WorkstationState& state, ui::MessageService& messages,
            std::unique_ptr<PortWriter> writer = nullptr, TicketReports* reports = nullptr);
    ~Devices();

    PrinterChannel& channel() { return channel_; }
    TicketPrinter& tickets() { return tickets_; }
    CashDrawer& drawer() { return drawer_; }
    // The display of `display_port` on the system's serial port.
    std::unique_ptr<CustomerDisplay> makeDisplay() const;

private:
    const app::WorkstationState& state_;
    std::unique_ptr<PortWriter> writer_;
    std::unique_ptr<TicketReports> ownReports_;
    PrinterChannel channel_;
    TicketPrinter tickets_;
    CashDrawer drawer_;
};

}  // namespace korban::devices
