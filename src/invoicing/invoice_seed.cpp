/*
 * Fills a freshly seeded data folder with sample invoices by driving InvoiceBook the same way the
 * form does: it reserves each ticket, issues a draft, and releases the tickets if the issue is
 * refused. It opens its own tables for the folder, with the work date on the last day of the year
 * and a fiscal recorder that records nothing. Charged tickets are grouped by week of the year,
 * each week gives at most one invoice, and clients with a NIF take the weeks in turn.
 */
#include "invoice_seed.h"

#include "invoice_book.h"

#include <map>

namespace korban::invoicing {

namespace {

// Records are off in a seeded folder; nothing to record.
class NoFiscal : public InvoiceFiscal {
public:
    // Both hooks return an empty stamp without recording anything.
    FiscalStamp record(FiscalEvent, const FiscalInvoice&) override { return {}; }
    FiscalStamp stamp(const FiscalInvoice&) override { return {}; }
};

}  // namespace

InvoiceSeedSummary SeedInvoices(const std::filesystem::path& dataFolder, int year, int ticketsEach) {
    data::PlainWorkstationState state;
    state.app_folder = dataFolder.parent_path();
    state.data_folder = dataFolder;
    state.setWorkDate(store::Date::fromYmd(year, 12, 31));
    data::TDM_TABLAS dm(state);
    NoFiscal fiscal;
    InvoiceBook book(dm, fiscal, year);
    book.open();

    std::vector<std::int64_t> clients;
    store::TTzDbf& c = dm.TB_CLIENTES;
    c.SetOrderToTag("DATOS_C1");
    // Clients whose NIF is empty or a single space are skipped. If none is left, the result is an
    // empty summary and no invoices are made.
    for (c.First(); !c.Eof(); c.Next())
        if (!c.FieldByName("NIF").AsString().empty() && c.FieldByName("NIF").AsString() != " ")
            clients.push_back(c.FieldByName("CODIGO").AsInteger());
    if (clients.empty()) return {};

    // The first charged tickets of each week, in number order.
    std::map<int, std::vector<std::pair<std::int64_t, store::Date>>> weeks;
    store::TTzDbf& t = dm.TB_CDTO_CAB;
    t.SetOrderToTag("DATOS_1");
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string s = t.FieldByName("SITUACION").AsString();
        // Only tickets with SITUACION "C" and a non-zero total are taken.
        if (s != "C" || Money::parse(t.FieldByName("TOTAL_EU").AsString()).isZero()) continue;
        const store::Date date = t.FieldByName("FECHA").AsDate();
        if (date.year() != year) continue;
        // Weeks count whole days from 1 January: 9 January is day 8, and 8 / 7 puts it in week 1.
        auto& week = weeks[(date.julian() - store::Date::fromYmd(year, 1, 1).julian()) / 7];
        // Each week keeps at most ticketsEach tickets, the first ones met in DATOS_1 order.
        if (static_cast<int>(week.size()) < ticketsEach) week.push_back({t.FieldByName("N_ALBARAN").AsInteger(), date});
    }
    InvoiceSeedSummary summary;
    std::size_t who = 0;
    for (const auto& [week, tickets] : weeks) {
        InvoiceDraft draft;
        // Clients are used round-robin: with 3 clients, successive weeks go to clients 0, 1, 2, 0
        // and so on.
        draft.client = clients[who++ % clients.size()];
        // Weeks 0, 3, 6 and so on are left unpaid.
        draft.paid = week % 3 != 0;
        for (const auto& [number, date] : tickets)
            if (book.reserve(number) == InvoiceBook::Reserve::Done) {
                draft.tickets.push_back(number);
                if (draft.date < date) draft.date = date;
            }
        if (draft.tickets.empty()) continue;
        try {
            book.issue(draft);
            ++summary.invoices;
            summary.tickets += static_cast<int>(draft.tickets.size());
        } catch (const InvoiceRefused&) {
            book.release(draft.tickets);   // another rate in a class: this week goes without
        }
    }
    return summary;
}

}  // namespace korban::invoicing
