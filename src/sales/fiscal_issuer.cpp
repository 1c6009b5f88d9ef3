/*
 * Issues fiscal ticket records for charges. Each method builds a fresh Verifactu object from the
 * workstation's data folder and work year with the injected clock, and does nothing when it is not
 * enabled. Every method reads the sale from the current TB_CDTO_CAB record. Chain errors come back
 * as TicketNotIssued from issue, as a reason from beforePrint and as an error message from
 * recover; alarms from issuing are shown as warnings.
 */
#include "sales/fiscal_issuer.h"

#include "sales/terminal_texts.h"

#include "app/workstation_state.h"
#include "data/tdm_tablas.h"
#include "fiscal/sale_recovery.h"
#include "fiscal/verifactu.h"
#include "ui/message_service.h"

namespace korban::sales {

FiscalIssuer::FiscalIssuer(app::Workstation& workstation, ui::MessageService& messages, fiscal::TimeSource clock)
    : workstation_(workstation), messages_(messages), clock_(std::move(clock)) {}

// Readiness is checked before the header, so an unready setup refuses even with no sale open; a
// closed or empty header is accepted.
std::string FiscalIssuer::refusal(data::TDM_TABLAS& tables) {
    const app::WorkstationState& state = workstation_.state();
    fiscal::Verifactu vf(state.data_folder, state.work_year, clock_);
    if (!vf.enabled()) return {};
    if (std::string why = vf.readiness(); !why.empty()) return why;
    if (!tables.TB_CDTO_CAB.Active() || tables.TB_CDTO_CAB.IsEmpty()) return {};
    return vf.ticketRefusal(fiscal::TicketFromSaleHeader(tables.TB_CDTO_CAB));
}

// The IssuedSale argument is ignored: the ticket is built from the current header record, so the
// caller must leave it positioned on the sale.
void FiscalIssuer::issue(data::TDM_TABLAS& tables, const IssuedSale&) {
    const app::WorkstationState& state = workstation_.state();
    fiscal::IssueResult result;
    try {
        fiscal::Verifactu vf(state.data_folder, state.work_year, clock_);
        if (!vf.enabled()) return;
        result = vf.issueTicket(fiscal::TicketFromSaleHeader(tables.TB_CDTO_CAB));
    } catch (const fiscal::ChainError& e) {
        throw TicketNotIssued(e.what());
    }
    if (!result.alarm.empty()) messages_.warning(texts::kFiscalTitle, QString::fromStdString(result.alarm));
}

std::string FiscalIssuer::beforePrint(data::TDM_TABLAS& tables) {
    store::TTzDbf& header = tables.TB_CDTO_CAB;
    if (!header.Active() || header.IsEmpty()) return {};
    const app::WorkstationState& state = workstation_.state();
    fiscal::IssueResult result;
    try {
        fiscal::Verifactu vf(state.data_folder, state.work_year, clock_);
        if (!vf.enabled() || !fiscal::NeedsRecord(vf.settings(), header)) return {};
        const fiscal::TicketDocument ticket = fiscal::TicketFromSaleHeader(header);
        // A ticket that already has its record issues nothing, so printing it again never makes a
        // second record.
        if (vf.ticketRecord(ticket).record) return {};
        result = vf.issueTicket(ticket);
    } catch (const fiscal::ChainError& e) {
        return e.what();
    }
    if (!result.alarm.empty()) messages_.warning(texts::kFiscalTitle, QString::fromStdString(result.alarm));
    return {};
}

void FiscalIssuer::recover(data::TDM_TABLAS& tables) {
    const app::WorkstationState& state = workstation_.state();
    try {
        fiscal::Verifactu vf(state.data_folder, state.work_year, clock_);
        if (!vf.enabled()) return;
        // A message is shown only when at least one sale was given its record.
        if (const int issued = fiscal::RecoverUnrecordedSales(tables, state.work_year, vf); issued > 0)
            messages_.information(texts::kFiscalTitle, texts::fiscalRecovered(issued));
    } catch (const fiscal::ChainError& e) {
        messages_.error(texts::kFiscalTitle, texts::fiscalRecoveryFailed(QString::fromUtf8(e.what())));
    }
}

}  // namespace korban::sales
