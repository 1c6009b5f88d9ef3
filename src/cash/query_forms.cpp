/*
 * Connects the sales query windows to the shell's form launcher. The operations form opens
 * TF_Consope. The summary form builds a map from form name to a function that runs one summary
 * window, then runs the TF_G_Esta chooser in the mode read from the workstation. Each window run
 * makes its own devices::Devices and hands that run's channel to the window. Both forms do nothing
 * while the launcher has no tables.
 */
#include "query_forms.h"

#include "cash_summary_window.h"
#include "tf_consope.h"
#include "tf_g_esta.h"
#include "z_windows.h"

#include "app/form_launcher.h"
#include "devices/device_set.h"
#include "devices/ticket_reports.h"

namespace korban::cash {
namespace {

// The returned function holds tables, workstation and messages by reference, so they must outlive
// it. Each call builds the devices and a modal Window and blocks until the window closes.
template <typename Window>
std::function<void(QWidget*)> zWindow(data::TDM_TABLAS& tables, app::Workstation& workstation,
                                      ui::MessageService& messages) {
    return [&tables, &workstation, &messages](QWidget* parent) {
        devices::Devices devices(workstation.state(), messages);
        Window window(tables, workstation.state(), messages, devices.channel(), parent);
        window.exec();
    };
}

// The summary kind the menu's entry set (1 day .. 4 dates), kept by the main window.
int summaryKindOf(app::Workstation& workstation) {
    // Any workstation that is not an app::ShellModel gives 1, the day mode.
    const auto* shell = dynamic_cast<const app::ShellModel*>(&workstation);
    return shell ? shell->summaryKind() : 1;
}

}  // namespace

SummaryWindows QueryWindows(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages) {
    SummaryWindows windows = {{"Tf_cajaz", zWindow<Tf_cajaz>(tables, workstation, messages)},
                              {"Tf_cajafz", zWindow<Tf_cajafz>(tables, workstation, messages)}};
    // Entries are set by assignment under formName, so a cash summary kind named like a Z window
    // replaces that entry.
    for (const CashSummaryKind& kind : CashSummaryKinds())
        windows[kind.formName] = [&tables, &workstation, &messages, &kind](QWidget* parent) {
            devices::Devices devices(workstation.state(), messages);
            CashSummaryWindow window(kind, tables, workstation.state(), messages, devices.channel(), parent);
            window.exec();
        };
    return windows;
}

void OpenConsope(QWidget* parent, app::Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages,
                 const std::string& ticket, int year) {
    devices::Devices devices(workstation.state(), messages);
    devices::EngineTicketReports pageTickets;
    TF_Consope window(ConsopeServices{tables, workstation, messages, devices.channel(), &pageTickets}, parent);
    // When the model could not be created, the window is dropped without being shown.
    if (!window.created()) return;
    if (!ticket.empty()) window.model().setTicketToShow(ticket, year);
    window.exec();
}

void RegisterQueryForms(app::ShellFormLauncher& launcher) {
    launcher.registerForm(app::FormId::ConsultaOperacion, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (launcher.tables()) OpenConsope(parent, workstation, *launcher.tables(), launcher.messages());
    });
    launcher.registerForm(app::FormId::Resumen, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (!launcher.tables()) return;
        const SummaryWindows windows = QueryWindows(*launcher.tables(), workstation, launcher.messages());
        TF_G_Esta chooser(SummaryModeOf(summaryKindOf(workstation)), windows, launcher.messages(), parent);
        chooser.exec();
    });
}

}  // namespace korban::cash
