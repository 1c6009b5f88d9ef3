// The fiscal record of every charged ticket: the terminal's TicketIssuer when the fiscal
// records (VERI*FACTU) are in use. Before the charge writes anything it asks whether a record
// can be made now (the settings complete, the chain free, the ticket within what a simplified
// invoice may amount to); once the sale is stored as charged it makes the record under the
// chain's lock, so the ticket then prints that record's QR code; at the terminal's start it
// gives their record to sales a power cut left charged without one. With the records off it
// does nothing at all. Settings are read from the data folder at every call, so turning the
// records on or off on one workstation holds for every terminal at its next charge.
#pragma once

#include "sales/charge_store.h"

#include "fiscal/chain.h"

namespace korban::app {
class Workstation;
}
namespace korban::ui {
class MessageService;
}

namespace korban::sales {

class FiscalIssuer : public TicketIssuer {
public:
    FiscalIssuer(app::Workstation& workstation, ui::MessageService& messages,
                 fiscal::TimeSource clock = fiscal::SystemLocalTime);

    std::string refusal(data::TDM_TABLAS& tables) override;
    // Throws TicketNotIssued with the chain's reason; shows the chain's alarm (clock behind,
    // a head that does not match its hash) as a warning without stopping the sale.
    void issue(data::TDM_TABLAS& tables, const IssuedSale& sale) override;
    void recover(data::TDM_TABLAS& tables) override;
    std::string beforePrint(data::TDM_TABLAS& tables) override;

private:
    app::Workstation& workstation_;
    ui::MessageService& messages_;
    fiscal::TimeSource clock_;
};

}  // namespace korban::sales
