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

int RecoverUnrecordedSales(const data::TDM_TABLAS& tables, int year, Verifactu& verifactu, int quietStreak) {
    if (!verifactu.enabled()) return 0;
    std::unique_ptr<store::TTzDbf> headers = tables.YearReader("TB_CDTO_CAB", year);
    if (!headers) return 0;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // Sales charged before the records were turned on were printed without a QR and must never
    // get one now: the owner turning the records on in July would otherwise send the whole
    // half year to the agency as if it were issued today.
    const std::string since = verifactu.settings().activeSince;
    const std::string sinceDay = since.substr(0, 10);
    int issued = 0, streak = 0;
    try {
        headers->Open();
        headers->SetOrderToTag("DATOS_1");
        for (headers->Last(); !headers->Bof() && !headers->IsEmpty() && streak < quietStreak; headers->Prior()) {
            const std::string situation = headers->FieldByName("SITUACION").AsString();
            if (situation != "C" && situation != "I") continue;
            const TicketDocument ticket = TicketFromSaleHeader(*headers);
            if (ticket.total.isZero()) continue;
            if (!since.empty() && !ticket.date.isBlank()) {
                const std::string day = IsoDate(ticket.date);
                if (day < sinceDay) break;   // the walk is past the day the records began
                std::string hour = headers->FieldByName("HORA").AsString();
                while (!hour.empty() && hour.back() == ' ') hour.pop_back();
                if (day + " " + hour < since) continue;
            }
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
