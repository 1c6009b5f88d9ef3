#include "fiscal/sale_recovery.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <cstdio>

namespace korban::fiscal {

namespace {

std::string IsoDate(store::Date d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return text;
}

}  // namespace

bool NeedsRecord(const FiscalSettings& settings, store::TTzDbf& header) {
    const std::string situation = header.FieldByName("SITUACION").AsString();
    if (situation != "C" && situation != "I") return false;
    const TicketDocument ticket = TicketFromSaleHeader(header);
    if (ticket.total.isZero()) return false;
    const std::string& since = settings.activeSince;
    if (since.empty() || ticket.date.isBlank()) return true;
    const std::string day = IsoDate(ticket.date);
    std::string hour = header.FieldByName("HORA").AsString();
    while (!hour.empty() && hour.back() == ' ') hour.pop_back();
    return day + " " + hour >= since;
}

int RecoverUnrecordedSales(const data::TDM_TABLAS& tables, int year, Verifactu& verifactu, int quietStreak) {
    if (!verifactu.enabled()) return 0;
    std::unique_ptr<store::TTzDbf> headers = tables.YearReader("TB_CDTO_CAB", year);
    if (!headers) return 0;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // Sales charged before the records were turned on were printed without a QR and must never
    // get one now: the owner turning the records on in July would otherwise send the whole
    // half year to the agency as if it were issued today.
    const std::string sinceDay = verifactu.settings().activeSince.substr(0, 10);
    int issued = 0, streak = 0;
    try {
        headers->Open();
        headers->SetOrderToTag("DATOS_1");
        for (headers->Last(); !headers->Bof() && !headers->IsEmpty() && streak < quietStreak; headers->Prior()) {
            const std::string situation = headers->FieldByName("SITUACION").AsString();
            if (situation != "C" && situation != "I") continue;
            const TicketDocument ticket = TicketFromSaleHeader(*headers);
            if (ticket.total.isZero()) continue;
            // The walk is past the day the records began.
            if (!sinceDay.empty() && !ticket.date.isBlank() && IsoDate(ticket.date) < sinceDay) break;
            if (!NeedsRecord(verifactu.settings(), *headers)) continue;
            if (verifactu.ticketRecord(ticket).record) {
                ++streak;
                continue;
            }
            streak = 0;
            if (verifactu.issueTicket(ticket).outcome == IssueOutcome::Issued) ++issued;
        }
    } catch (const store::DbfError& e) {
        throw ChainError(std::string("No se pueden leer las ventas del año: ") + e.what());
    }
    return issued;
}

}  // namespace korban::fiscal
