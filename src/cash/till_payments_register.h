// Where the till movements and the pending collections meet the rest of the program: the
// menu's "Pago por Caja" and "Pendientes Cobro", and the 1024 terminal's "Pagos" and "Cobros"
// through the terminal's hooks.
#pragma once

#include "sales/terminal_hooks.h"

namespace korban::app {
class ShellFormLauncher;
}

namespace korban::cash {

void RegisterTillPaymentForms(app::ShellFormLauncher& launcher);

// The terminal's hooks with "Pagos" and "Cobros" opening TF_Pcaja over the terminal.
class TerminalCashHooks : public sales::TerminalHooks {
public:
    void cashMovement(sales::TerminalModel& terminal, bool cashIn) override;
};

}  // namespace korban::cash
