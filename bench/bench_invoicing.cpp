// Benchmarks of invoicing on a seeded year with 2,000 invoices: adding a ticket to an invoice
// being edited (its reservation), moving a ticket from one invoice to another (two changes),
// and issuing an invoice of 30 tickets, timed from taking the numbering lock to letting it go
// (what another workstation waits for). Beside each, in the same run, the raw store work it
// comes down to with bare handles: the same ticket records sought, locked, read again and
// posted, and the invoice record appended or posted.
//
// Settings (environment): KORBAN_BENCH_INVOICING, a data folder seeded once and kept (the
// benchmark adds invoices to it); KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a day).
#include "bench_seed.h"

#include "invoicing/invoice_book.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace korban;
using invoicing::InvoiceBook;
using store::TTzDbf;

namespace {

class NoFiscal : public invoicing::InvoiceFiscal {
public:
    invoicing::FiscalStamp record(invoicing::FiscalEvent, const invoicing::FiscalInvoice&) override { return {}; }
    invoicing::FiscalStamp stamp(const invoicing::FiscalInvoice&) override { return {}; }
};

// The seeded year, its free charged tickets, a book on it and 2,000 invoices of two tickets.
struct Setup {
    Setup() : seeded([] {
                  bench::SeedPlan plan;
                  plan.keptFolder = "KORBAN_BENCH_INVOICING";
                  return plan;
              }()),
              dm(seeded.state), book(dm, fiscal, bench::SeededYear::kYear) {
        book.open();
        client = firstClientWithNif();
        TTzDbf& t = dm.TB_CDTO_CAB;
        t.SetOrderToTag("DATOS_1");
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName("SITUACION").AsString() == "C" && t.FieldByName("FACTURA").AsString().empty())
                free.push_back(t.FieldByName("N_ALBARAN").AsInteger());
        dm.TB_FAC_CDTO.SetOrderToTag("DATOS_1");
        dm.TB_FAC_CDTO.Last();
        const std::int64_t stored = dm.TB_FAC_CDTO.IsEmpty() ? 0 : dm.TB_FAC_CDTO.FieldByName("FACTURA").AsInteger();
        for (std::int64_t i = stored; i < 2000; ++i) issue(2);
    }
    std::int64_t firstClientWithNif() {
        TTzDbf& c = dm.TB_CLIENTES;
        c.SetOrderToTag("DATOS_C1");
        for (c.First(); !c.Eof(); c.Next())
            if (!c.FieldByName("NIF").AsString().empty()) return c.FieldByName("CODIGO").AsInteger();
        return 0;
    }
    std::vector<std::int64_t> take(int n) {
        std::vector<std::int64_t> out;
        while (static_cast<int>(out.size()) < n && !free.empty()) {
            out.push_back(free.back());
            free.pop_back();
        }
        return out;
    }
    invoicing::InvoiceDraft draft(std::vector<std::int64_t> tickets) {
        invoicing::InvoiceDraft d;
        d.client = client;
        d.date = seeded.state.work_date;
        d.tickets = std::move(tickets);
        return d;
    }
    std::int64_t issue(int n) {
        auto d = draft(take(n));
        for (std::int64_t t : d.tickets) book.reserve(t);
        return book.issue(d);
    }

    bench::SeededYear seeded;
    data::TDM_TABLAS dm;
    NoFiscal fiscal;
    InvoiceBook book;
    std::int64_t client = 0;
    std::vector<std::int64_t> free;
};

Setup& setup() {
    static Setup s;
    return s;
}

// The raw work of writing one ticket's FACTURA: sought, locked, read again, posted, unlocked.
void rawMark(TTzDbf& t, std::int64_t number, const std::string& mark) {
    t.SetOrderToTag("DATOS_1");
    t.FindExact(std::to_string(number));
    t.RLock();
    t.Edit();
    t.FieldByName("FACTURA").SetAsString(mark);
    t.Post();
    t.UnLock(t.RecNo());
}

std::unique_ptr<TTzDbf> rawHeaders() {
    return bench::openedBareHandle("TB_CDTO_CAB", setup().seeded.years() / "datos_dc.dbf");
}

void BM_AddTicket(benchmark::State& state) {
    Setup& s = setup();
    const std::int64_t ticket = s.take(1).front();
    for (auto _ : state) {
        s.book.reserve(ticket);
        s.book.release({ticket});
    }
    state.SetLabel("reserve and release");
}

void BM_AddTicketRaw(benchmark::State& state) {
    Setup& s = setup();
    auto t = rawHeaders();
    const std::int64_t ticket = s.take(1).front();
    for (auto _ : state) {
        rawMark(*t, ticket, "R1");
        rawMark(*t, ticket, "");
    }
}

void BM_MoveBetweenInvoices(benchmark::State& state) {
    Setup& s = setup();
    std::int64_t a = s.issue(2), b = s.issue(2);
    std::vector<std::int64_t> onA;
    for (const auto& t : s.book.ticketsOf(a)) onA.push_back(t.number);
    std::vector<std::int64_t> onB;
    for (const auto& t : s.book.ticketsOf(b)) onB.push_back(t.number);
    for (auto _ : state) {
        const std::int64_t moving = onA.back();
        onA.pop_back();
        s.book.change(a, s.draft(onA));
        s.book.reserve(moving);
        onB.push_back(moving);
        s.book.change(b, s.draft(onB));
        std::swap(onA, onB);
        std::swap(a, b);
    }
}

void BM_MoveBetweenInvoicesRaw(benchmark::State& state) {
    Setup& s = setup();
    auto t = rawHeaders();
    auto f = bench::openedBareHandle("TB_FAC_CDTO", s.seeded.years() / "datos_fd.dbf");
    const std::int64_t ticket = s.take(1).front();
    for (auto _ : state) {
        // The writes of two changes: the ticket marked twice per change, each invoice posted.
        for (const char* mark : {"B1", "", "R1", "A2", "2"}) rawMark(*t, ticket, mark);
        for (int i = 0; i < 2; ++i) {
            f->SetOrderToTag("DATOS_1");
            f->Last();
            f->RLock();
            f->Edit();
            f->FieldByName("PAGADA").SetAsBoolean(i == 0);
            f->Post();
            f->UnLock(f->RecNo());
        }
    }
}

// The time the numbering lock is held: reserving the 30 tickets happens before, while the
// invoice is edited, and is not timed.
void BM_Issue30Tickets(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        auto d = s.draft(s.take(30));
        if (d.tickets.size() < 30) {
            state.SkipWithError("no free tickets left");
            break;
        }
        for (std::int64_t t : d.tickets) s.book.reserve(t);
        const auto start = std::chrono::steady_clock::now();
        s.book.issue(d);
        state.SetIterationTime(bench::secondsSince(start));
    }
}

void BM_Issue30TicketsRaw(benchmark::State& state) {
    Setup& s = setup();
    auto t = rawHeaders();
    auto f = bench::openedBareHandle("TB_FAC_CDTO", s.seeded.years() / "datos_fd.dbf");
    const std::vector<std::int64_t> tickets = s.take(30);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t n : tickets) rawMark(*t, n, "A9");
        f->Append();
        f->FieldByName("FACTURA").SetAsInteger(999999);
        f->FieldByName("SITUACION").SetAsString("E");
        f->Post();
        for (std::int64_t n : tickets) rawMark(*t, n, "");
        f->RLock();
        f->Edit();
        f->FieldByName("SITUACION").SetAsString("");
        f->Post();
        f->UnLock(f->RecNo());
        state.SetIterationTime(bench::secondsSince(start));
        state.PauseTiming();
        f->Delete();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_AddTicket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddTicketRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBetweenInvoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBetweenInvoicesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Issue30Tickets)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Issue30TicketsRaw)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
