// What the fiscal module lends the rest of the program when it is put together: the QR code
// every printout of a ticket carries (the record the ticket has, looked up by its number), the
// status bar's count of unsent records, the producer's declaration under "Información", the
// settings window in the parameters editor, and the sender that runs every minute.
#pragma once

namespace korban::app {
class Workstation;
}
namespace korban::ui {
class MessageService;
}

namespace korban::fiscal {

void AttachFiscalServices(app::Workstation& workstation, ui::MessageService& messages);
// Only the QR lookup of the ticket printouts (AttachFiscalServices installs it too).
void InstallTicketQrLookup();

}  // namespace korban::fiscal
