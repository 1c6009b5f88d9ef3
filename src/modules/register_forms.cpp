/*
 * Wires each module's form factories into the main menu launcher and attaches the modules'
 * services to the shell. Most modules register through their own functions. The two sales
 * terminals and invoicing from a ticket are registered here as lambdas that build their form only
 * when it is chosen.
 */
#include "register_forms.h"

#include "app/form_launcher.h"
#include "cash/query_forms.h"
#include "catalogue/catalogue_forms.h"
#include "cash/cash_forms.h"
#include "cash/till_payments_register.h"
#include "devices/shell_devices.h"
#include "fiscal/fiscal_services.h"
#include "invoicing/budget_form.h"
#include "invoicing/listing_forms.h"
#include "invoicing/invoice_form.h"
#include "maintenance/register_maintenance.h"
#include "reports/report_forms.h"
#include "sales/tf_vtdo_t.h"

namespace korban::modules {

void registerAllForms(app::ShellFormLauncher& launcher) {
    // Each module adds its registration call here.
    reports::RegisterReportForms(launcher);
    maintenance::RegisterMaintenanceForms(launcher);
    catalogue::RegisterCatalogueForms(launcher);
    cash::RegisterQueryForms(launcher);
    // The lambdas keep a reference to launcher, so it must outlive them; with no tables open, the
    // choice does nothing.
    launcher.registerForm(app::FormId::TerminalSmall, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (!launcher.tables()) return;
        sales::Tf_vtdo_t terminal(*launcher.tables(), workstation, launcher.messages(), nullptr, parent);
        // The dialog runs only if the terminal finished its own set-up, and it is destroyed when
        // the lambda returns.
        if (terminal.created()) terminal.exec();
    });
    launcher.registerForm(app::FormId::TerminalLarge, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (!launcher.tables()) return;
        // hooks is declared before terminal, so it outlives the terminal that points to it; the
        // small terminal gets nullptr instead.
        cash::TerminalCashHooks hooks;   // "Pagos" and "Cobros"
        sales::Tf_vtdo_t_1024 terminal(*launcher.tables(), workstation, launcher.messages(), &hooks, parent);
        if (terminal.created()) terminal.exec();
    });
    cash::RegisterCashForms(launcher);
    cash::RegisterTillPaymentForms(launcher);
    invoicing::RegisterListingForms(launcher);
    invoicing::RegisterBudgetForm(launcher);
    launcher.registerForm(app::FormId::FacturarTicket, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (launcher.tables()) invoicing::RunFacturarTicket(*launcher.tables(), workstation, launcher.messages(), parent);
    });
}

void registerServices(app::ShellModel& shell, ui::MessageService& messages) {
    devices::AttachToShell(shell, messages);
    maintenance::AttachToShell(shell);
    fiscal::AttachFiscalServices(shell, messages);
}

}  // namespace korban::modules
