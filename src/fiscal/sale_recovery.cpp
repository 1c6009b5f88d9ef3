#include "fiscal/sale_recovery.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"

namespace korban::fiscal {

int RecoverUnrecordedSales(const data::TDM_TABLAS& tables, int year, Verifactu& verifactu, int quietStreak) {
    if (!verifactu.enabled()) return 0;
    std::unique_ptr<store::TTzDbf> headers = tables.YearReader("TB_CDTO_CAB", year);
    if (!headers) return 0;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    int issued = 0, streak = 0;
    try {
        headers->Open();
        headers->SetOrderToTag("DATOS_1");
        for (headers->Last(); !headers->Bof() && !headers->IsEmpty() && streak < quietStreak; headers->Prior()) {
            const std::string situation = headers->FieldByName("SITUACION").AsString();
            if (situation != "C" && situation != "I") continue;
            const TicketDocument ticket = TicketFromSaleHeader(*headers);
            if (ticket.total.isZero()) continue;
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
