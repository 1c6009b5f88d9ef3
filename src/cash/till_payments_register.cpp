/*
 * Connects the till forms to the program: the launcher gets two menu entries, and the terminal's
 * cash hook opens the movements form in payment or cash-in mode.
 */
#include "till_payments_register.h"

#include "pending_window.h"
#include "till_payments_form.h"

#include "app/form_launcher.h"
#include "sales/terminal_model.h"

#include <QApplication>

namespace korban::cash {

void RegisterTillPaymentForms(app::ShellFormLauncher& launcher) {
    launcher.registerForm(app::FormId::PagoCaja, [&launcher](QWidget* parent, app::Workstation& workstation) {
        // When the launcher has no tables, the menu entry does nothing and shows no message.
        if (launcher.tables())
            OpenPagosCaja(*launcher.tables(), workstation.state(), launcher.messages(), MovementOpening::Menu, parent);
    });
    launcher.registerForm(app::FormId::PendientesCobro, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (launcher.tables()) OpenPendientes(*launcher.tables(), workstation, launcher.messages(), parent);
    });
}

void TerminalCashHooks::cashMovement(sales::TerminalModel& terminal, bool cashIn) {
    OpenPagosCaja(terminal.tables(), terminal.state(), terminal.messages(),
                  cashIn ? MovementOpening::TerminalIn : MovementOpening::TerminalOut, QApplication::activeWindow());
}

}  // namespace korban::cash
