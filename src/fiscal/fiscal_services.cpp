/*
 * Plugs the fiscal module into the rest of the program. It sets the ticket printer's QR lookup and
 * three module hooks, each of which builds what it needs from the workstation state at call time.
 * It then starts a sender owned by the Qt application object.
 */
#include "fiscal/fiscal_services.h"

#include "app/module_hooks.h"
#include "devices/ticket_printer.h"
#include "fiscal/declaration.h"
#include "fiscal/send_service.h"
#include "fiscal/sender.h"
#include "fiscal/tf_verifactu.h"
#include "fiscal/verifactu.h"

#include <QCoreApplication>

namespace korban::fiscal {

void InstallTicketQrLookup() {
    devices::SetFiscalQrLookup([](devices::SaleTicket& sale, const app::WorkstationState& state) {
        // A sale without a date or a station without a data folder prints without a QR.
        if (sale.header.FECHA.isBlank() || state.data_folder.empty()) return;
        try {
            // Each printout opens the chain of the sale's year anew.
            Verifactu vf(state.data_folder, sale.header.FECHA.year());
            if (!vf.enabled()) return;
            TicketDocument ticket;
            ticket.year = sale.header.FECHA.year();
            ticket.number = sale.header.N_ALBARAN;
            const IssueResult r = vf.ticketRecord(ticket);
            // A ticket with no record in the chain keeps fiscalQr and fiscalNumber unset.
            if (!r.record) return;
            sale.fiscalQr = r.qrUrl;
            sale.fiscalNumber = r.record->record.numSerie;
        } catch (const ChainError&) {
            // A chain that cannot be read prints no QR rather than a wrong one.
        }
    });
}

void AttachFiscalServices(app::Workstation& workstation, ui::MessageService& messages) {
    InstallTicketQrLookup();
    app::ModuleHooks& hooks = app::moduleHooks();
    hooks.statusNotice = [](const app::WorkstationState& state) { return UnsentNotice(state.data_folder); };
    hooks.declarationText = [](const app::WorkstationState& state) {
        return DeclarationText(SettingsStore(state.data_folder).load(state.work_year));
    };
    // messages is captured by reference, so it must outlive every later call to this hook.
    hooks.fiscalSettings = [&messages](QWidget* parent, app::Workstation& ws) {
        TF_Verifactu form(ws.state().data_folder, ws.state().work_year, messages, parent);
        form.exec();
    };
    // Until the station has finished starting, the sender is handed an empty folder name.
    auto* sender = new SendService([&workstation] {
        const app::WorkstationState& s = workstation.state();
        return s.startup_complete ? s.data_folder : std::string();
    }, QCoreApplication::instance());
    sender->start();
}

}  // namespace korban::fiscal
