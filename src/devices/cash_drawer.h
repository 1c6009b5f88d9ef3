// The cash drawer hangs off the ticket printer: a stream port gets the drawer pulse, a "USB"
// (CUPS) printer gets the one-line drawer report, whose printing makes the printer's driver
// open the drawer. Used by the drawer buttons of the main menu and the sales terminal, and at
// the end of a charge. A failure shows the drawer's message; a sale is never affected.
#pragma once

#include "printer_channel.h"

#include "app/workstation_state.h"

#include <functional>
#include <string>
#include <vector>

namespace korban::ui {
class MessageService;
}

namespace korban::devices {

class CashDrawer {
public:
    CashDrawer(PrinterChannel& channel, ui::MessageService& messages);

    // Prints the drawer report (bar printer when named, else the default printer); tests replace it.
    std::function<void(const app::WorkstationState&, const std::vector<std::string>& printers)> printReport;

    // The drawer buttons: the report for "USB", the pulse on the ticket port otherwise.
    void open(const app::WorkstationState& state, const std::vector<std::string>& printers);
    // The end of a charge: the pulse on the ticket port. A "USB" port with a raw device in
    // [Puertos] gets the pulse there; without one the report is the only way to the drawer.
    void openAfterSale(const app::WorkstationState& state, const std::vector<std::string>& printers);
    // The pulse (ESC p 0 60 240, CR LF) through a port; "Nada" and empty send nothing. An LPT
    // printer that is not ready shows the drawer's communication error. True when sent.
    bool pulse(const std::string& port);

private:
    PrinterChannel& channel_;
    ui::MessageService& messages_;
};

}  // namespace korban::devices
