// Benchmarks of the till on a seeded busy year (the sales of korban-seed --days 365
// --tickets-per-day 400 with its tills, payments out and collections), each refresh next to
// the same file work on bare store handles (seek each date tag and walk that day, no rules),
// and next to the walk that filters whole tables by date; then the year's list of tills as a
// report: its first page (what the preview shows first) and the whole PDF.
//
// Settings (environment): KORBAN_BENCH_CASH_DATA, a data folder seeded once and kept (seeded
// here when it has no control record yet; otherwise a private folder is seeded and removed);
// KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a day) size the year.
#include "cash/date_walk.h"
#include "cash/till_figures.h"
#include "cash/till_seed.h"
#include "cash/till_table.h"
#include "cash/tprn_r_cajas.h"

#include "bench_seed.h"

#include "data/tdm_tablas.h"
#include "reports/report_output.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace korban;
using cash::Money;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kYear = bench::SeededYear::kYear;

// The seeded year with its tills, payments out and collections, seeded day by day after the
// sales. Its kept folder has a variable of its own: a folder seeded with the sales alone has
// no tills to refresh.
struct SeededYear {
    SeededYear() : lastDay(bench::SeededYear::lastSeededDay(365)), tills(lastDay), seeded(plan()) {
        seeded.state.setWorkDate(lastDay);
        if (tills.summary().tills > 0) std::fprintf(stderr, "with %d tills\n", tills.summary().tills);
    }
    bench::SeedPlan plan() {
        bench::SeedPlan p;
        p.keptFolder = "KORBAN_BENCH_CASH_DATA";
        p.afterDay = [this](data::TDM_TABLAS& dm, store::Date day) { tills.day(dm, day); };
        return p;
    }
    data::PlainWorkstationState& state() { return seeded.state; }

    store::Date lastDay;
    cash::CashSeeder tills;
    bench::SeededYear seeded;
};

SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// The till refreshed: the last day's, still open, so every refresh writes it.
struct OpenTill {
    std::string shift;
    std::uint32_t recno = 0;
};

OpenTill lastTill(data::TDM_TABLAS& dm) {
    cash::TillTable table(dm, [] { return std::string("23:59:00"); });
    table.open();
    for (const cash::Till& t : table.between(year().lastDay, year().lastDay))
        if (!t.closed()) return {t.TURNO, t.recno};
    std::fprintf(stderr, "no open till on the last day\n");
    std::exit(3);
}

// The tables a till window keeps open while it is shown.
void openSources(data::TDM_TABLAS& dm) {
    for (TTzDbf* t : {&dm.TB_CAJA, &dm.TB_FPAGOS, &dm.TB_CONTROL, &dm.TB_PAGOS, &dm.TB_IMPAGADOS, &dm.TB_PAGADOS,
                      &dm.TB_CDTO_CAB}) {
        t->HideDeletedRecs = true;
        t->Open();
    }
}

using bench::openedBareHandle;

// ------------------------------------------------------------------ the refresh

void BM_TillRefresh(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state());
    openSources(dm);
    const OpenTill till = lastTill(dm);
    cash::TillTable table(dm, [] { return std::string("23:59:00"); });
    table.open();
    Money sales;
    for (auto _ : st) {
        const cash::TillFigures f = cash::ComputeTillFigures(dm, year().lastDay, till.shift, kYear);
        const cash::TillWrite w = table.refresh(till.recno, [&] { return f.totals; });
        sales = w.till->totals.CREDITO_EU;
    }
    st.counters["ventas"] = sales.toDouble();
}

// The same records by the same seeks on handles without rules, the same fields read and the
// till record written once.
struct BareTables {
    BareTables() {
        const fs::path data = year().seeded.data, years = year().seeded.years();
        headers = openedBareHandle("TB_CDTO_CAB", years / "datos_dc.dbf");
        payments = openedBareHandle("TB_PAGOS", years / "datos_cj.dbf");
        pending = openedBareHandle("TB_IMPAGADOS", data / "datos_i.dbf");
        collected = openedBareHandle("TB_PAGADOS", data / "datos_ip.dbf");
        methods = openedBareHandle("TB_FPAGOS", data / "datos_fp.dbf");
        tills = openedBareHandle("TB_CAJA", years / "datos_cd.dbf");
    }
    std::unique_ptr<TTzDbf> headers, payments, pending, collected, methods, tills;
};

// Sums one amount of the day's records of a shift, by seek and walk.
double seekAndWalk(TTzDbf& t, const char* tag, const char* dateField, const char* amount, store::Date day,
                   const std::string& shift) {
    double sum = 0;
    t.SetOrderToTag(tag);
    t.FindNear(day.dtos());
    for (; !t.Eof() && t.FieldByName(dateField).AsDate() == day; t.Next())
        if (t.FieldByName("TURNO").AsString() == shift) sum += t.FieldByName(amount).AsFloat();
    return sum;
}

void BM_TillRefresh_BareStore(benchmark::State& st) {
    BareTables b;
    data::TDM_TABLAS dm(year().state());
    const OpenTill till = lastTill(dm);
    const store::Date day = year().lastDay;
    double sales = 0;
    for (auto _ : st) {
        const double pagos = seekAndWalk(*b.payments, "DATOS_1", "FECHA", "IMPORTE_EU", day, till.shift);
        const double pte = seekAndWalk(*b.pending, "DATOS_3", "FECHA", "PTE_EU", day, till.shift);
        const double cobrado = seekAndWalk(*b.collected, "DATOS_0", "FECHA_C", "TOTAL_EU", day, till.shift);
        sales = 0;
        double advance = 0, loan = 0, byCode[64] = {};
        int counts[3] = {};
        TTzDbf& h = *b.headers;
        h.SetOrderToTag("DATOS_2");
        h.FindNear(day.dtos());
        for (; !h.Eof() && h.FieldByName("FECHA").AsDate() == day; h.Next()) {
            if (h.FieldByName("TURNO").AsString() != till.shift) continue;
            const double total = h.FieldByName("TOTAL_EU").AsFloat();
            sales += total;
            byCode[h.FieldByName("FPAGO").AsInteger() & 63] += total;
            const std::string s = h.FieldByName("SITUACION").AsString();
            ++counts[s == "C" ? 0 : s == "P" ? 1 : 2];
            advance += h.FieldByName("ANTICIPO").AsFloat();
            loan += h.FieldByName("PRESTAMO").AsFloat();
            (void)h.FieldByName("OPERADOR").AsInteger();
        }
        double others = 0;
        for (b.methods->First(); !b.methods->Eof(); b.methods->Next())
            if (b.methods->FieldByName("INCREMENTA").AsString() == "N")
                others += byCode[b.methods->FieldByName("CODIGO").AsInteger() & 63];
        TTzDbf& t = *b.tills;
        t.Go(till.recno);
        t.RLock(till.recno);
        t.Edit();
        t.FieldByName("CREDITO_EU").SetAsFloat(sales);
        t.FieldByName("PAGOS_EU").SetAsFloat(pagos);
        t.FieldByName("P_COBRO_EU").SetAsFloat(pte);
        t.FieldByName("COBRADO_EU").SetAsFloat(cobrado);
        t.FieldByName("TARJETA_EU").SetAsFloat(others);
        t.FieldByName("ANTICIPO").SetAsFloat(advance);
        t.FieldByName("PRESTAMO").SetAsFloat(loan);
        t.FieldByName("N_OP_C").SetAsInteger(counts[0]);
        t.Post();
        t.UnLock(till.recno);
        benchmark::DoNotOptimize(others);
    }
    st.counters["ventas"] = sales;
}

// The walk that filters whole tables by the date (every header of the year read).
double filteredWalk(TTzDbf& t, const char* tag, const std::string& filter, const char* amount, const std::string& shift) {
    double sum = 0;
    t.SetOrderToTag(tag);
    t.SetFilterTo(filter);
    for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName("TURNO").AsString() == shift) sum += t.FieldByName(amount).AsFloat();
    t.SetFilterTo("");
    return sum;
}

void BM_TillRefresh_FilteredWalk(benchmark::State& st) {
    BareTables b;
    data::TDM_TABLAS dm(year().state());
    const OpenTill till = lastTill(dm);
    const std::string d = year().lastDay.dmy();
    const std::string byDate = "FECHA =CTOD('" + d + "')";
    double sales = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(filteredWalk(*b.payments, "DATOS_1", byDate, "IMPORTE_EU", till.shift));
        benchmark::DoNotOptimize(filteredWalk(*b.pending, "DATOS_3", byDate, "PTE_EU", till.shift));
        benchmark::DoNotOptimize(
            filteredWalk(*b.collected, "DATOS_0", "FECHA_C =CTOD('" + d + "')", "TOTAL_EU", till.shift));
        sales = filteredWalk(*b.headers, "DATOS_2", byDate, "TOTAL_EU", till.shift);
    }
    st.counters["ventas"] = sales;
}

// ------------------------------------------------------------------ the year's list of tills

void BM_TillListFirstPage(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state());
    cash::TillTable table(dm, [] { return std::string(); });
    table.open();
    const store::Date from = store::Date::fromYmd(kYear, 1, 1), to = store::Date::fromYmd(kYear, 12, 31);
    for (auto _ : st) {
        cash::Tprn_r_Cajas report(table.between(from, to), from, to);
        reports::ReportRun run(report);
        run.buildPages(1);
        benchmark::DoNotOptimize(run.pageCount());
    }
}

void BM_TillListPdf(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state());
    cash::TillTable table(dm, [] { return std::string(); });
    table.open();
    const store::Date from = store::Date::fromYmd(kYear, 1, 1), to = store::Date::fromYmd(kYear, 12, 31);
    const QString pdf = QString::fromStdString((year().seeded.scratch() / "cajas.pdf").string());
    std::size_t tills = 0;
    for (auto _ : st) {
        std::vector<cash::Till> list = table.between(from, to);
        tills = list.size();
        cash::Tprn_r_Cajas report(std::move(list), from, to);
        if (!reports::WriteReportPdf(report, pdf)) st.SkipWithError("cannot write the PDF");
    }
    st.counters["cajas"] = static_cast<double>(tills);
}

BENCHMARK(BM_TillRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillRefresh_BareStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillRefresh_FilteredWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillListPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The report pages need fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    year();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
