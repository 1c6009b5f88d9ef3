// Benchmarks of the sales and invoice listings on a busy year (365 days x 400 tickets) with
// 2,000 invoices of three tickets each: opening the window of sales not invoiced and going to
// its end, the first page of a month's sales listing, and the first page of a year's invoices by
// date (read, sorted in memory). Each beside the same file work on bare store handles: open the
// file, range it, read the records a page shows.
//
// The invoices are written once into the seeded year (through the data module's handles, as
// the invoicing form leaves them), so the year is kept with its own variable,
// KORBAN_BENCH_LISTINGS, never in a folder seeded without them.
#include "bench_seed.h"

#include "invoicing/listing_pending.h"
#include "reports/banded_report.h"

#include "data/money.h"
#include "data/tdm_tablas.h"
#include "ui/message_service.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace korban;
using store::TTzDbf;

namespace {

constexpr int kInvoices = 2000;

bench::SeedPlan plan() {
    bench::SeedPlan p;
    p.keptFolder = "KORBAN_BENCH_LISTINGS";
    return p;
}

// Invoices 1..2000 through the year, each over three tickets of its day.
void addInvoices(data::TDM_TABLAS& dm) {
    dm.TB_CONTROL.Open();
    dm.TB_CLIENTES.Open();
    dm.TB_CDTO_CAB.Open();
    dm.TB_FAC_CDTO.Open();
    TTzDbf& h = dm.TB_CDTO_CAB;
    TTzDbf& f = dm.TB_FAC_CDTO;
    h.SetOrderToTag("DATOS_1");
    const std::int64_t tickets = h.RecordCount();
    std::fprintf(stderr, "writing %d invoices ...\n", kInvoices);
    for (int n = 0; n < kInvoices; ++n) {
        f.Append();
        f.FieldByName("CLIENTE").SetAsInteger(1 + n % 12);
        f.Post();
        const std::string number = f.FieldByName("C_FACTURA").AsString();
        data::Money total, tax1, tax2;
        store::Date date;
        for (int t = 0; t < 3; ++t) {
            if (!h.FindExact(std::to_string(1 + (n * 3 + t) * tickets / (kInvoices * 3)))) continue;
            h.Edit();
            h.FieldByName("FACTURA").SetAsString(number);
            h.FieldByName("FACTURADO").SetAsString("S");
            h.Post();
            date = h.FieldByName("FECHA").AsDate();
            total += data::Money::parse(h.FieldByName("TOTAL_EU").AsString());
            tax1 += data::Money::parse(h.FieldByName("IVA1_EU").AsString());
            tax2 += data::Money::parse(h.FieldByName("IVA2_EU").AsString());
        }
        f.Edit();
        f.FieldByName("FECHA").SetAsDate(date);
        f.FieldByName("IVA1_EU").SetAsString(tax1.text());
        f.FieldByName("IVA2_EU").SetAsString(tax2.text());
        f.FieldByName("TOTAL_EU").SetAsString(total.text());
        f.Post();
    }
    for (TTzDbf* t : {&dm.TB_FAC_CDTO, &dm.TB_CDTO_CAB, &dm.TB_CLIENTES, &dm.TB_CONTROL}) t->Close();
}

struct ListingYear {
    ListingYear() : year(plan()), dm(year.state) {
        auto invoices = bench::openedBareHandle("TB_FAC_CDTO", year.years() / "datos_fd.dbf");
        const bool missing = invoices->RecordCount() < kInvoices;
        invoices->Close();
        if (missing) addInvoices(dm);
        settings.workDate = year.state.workDate();
        settings.workYear = bench::SeededYear::kYear;
        settings.taxRegime = "P";
        settings.rates = {10, 21, 4, 0};
    }
    bench::SeededYear year;
    data::TDM_TABLAS dm;
    invoicing::ListingSettings settings;
};

ListingYear& listingYear() {
    static ListingYear y;
    return y;
}

// The rows a first page shows, read field by field as the report reads them.
constexpr int kPageRows = 33;
const char* const kSaleFields[] = {"N_ALBARAN", "FECHA",   "MESA",    "IVA1_EU",   "IVA2_EU",  "IVA3_EU",   "IVA4_EU",
                                   "TOTAL_EU",  "FPAGO",   "OPERADOR", "SITUACION", "FACTURADO", "PRESTAMO", "ANTICIPO"};

void readRows(TTzDbf& t, int rows) {
    for (int r = 0; r < rows && !t.Eof(); ++r, t.Next())
        for (const char* field : kSaleFields) benchmark::DoNotOptimize(t.FieldByName(field).AsString());
}

void BM_PendingOpenAndEnd(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        ui::RecordingMessageService quiet;
        invoicing::PendingInvoiceModel pending(y.dm, y.settings, quiet);
        if (!pending.open()) st.SkipWithError("not opened");
        pending.last();
        readRows(pending.headers(), 1);
        pending.close();
    }
}

void BM_PendingOpenAndEnd_BareStore(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        auto h = bench::openedBareHandle("TB_CDTO_CAB", y.year.years() / "datos_dc.dbf");
        h->SetOrderToTag("DATOS_1");
        h->SetFilterTo("Facturado<>\"S\" ");
        h->First();
        h->Last();
        readRows(*h, 1);
        h->Close();
    }
}

void BM_SalesMonthFirstPage(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        ui::RecordingMessageService quiet;
        invoicing::ListingDialogModel sales(invoicing::ListingDialogModel::Kind::Sales, y.dm, y.settings, quiet);
        sales.open();
        sales.chooseMode(invoicing::ListingBy::Date);
        sales.from = QStringLiteral("01/06/2026");
        sales.to = QStringLiteral("30/06/2026");
        auto report = sales.preparePreview();
        reports::ReportRun run(*report);
        run.buildPages(1);
        benchmark::DoNotOptimize(run.pageCount());
        report.reset();
        sales.close();
    }
}

void BM_SalesMonthFirstPage_BareStore(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        auto h = bench::openedBareHandle("TB_CDTO_CAB", y.year.years() / "datos_dc.dbf");
        h->SetOrderToTag("DATOS_2");
        h->FindNear("20260601");
        readRows(*h, kPageRows);
        h->Close();
    }
}

void BM_InvoicesYearByDateFirstPage(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        ui::RecordingMessageService quiet;
        invoicing::ListingDialogModel invoices(invoicing::ListingDialogModel::Kind::Invoices, y.dm, y.settings, quiet);
        invoices.open();
        invoices.chooseMode(invoicing::ListingBy::Date);
        invoices.from = QStringLiteral("01/01/2026");
        invoices.to = QStringLiteral("31/12/2026");
        auto report = invoices.preparePreview();
        reports::ReportRun run(*report);
        run.buildPages(1);
        benchmark::DoNotOptimize(run.pageCount());
        report.reset();
        invoices.close();
    }
}

void BM_InvoicesYearByDateFirstPage_BareStore(benchmark::State& st) {
    ListingYear& y = listingYear();
    for (auto _ : st) {
        auto f = bench::openedBareHandle("TB_FAC_CDTO", y.year.years() / "datos_fd.dbf");
        for (f->First(); !f->Eof(); f->Next())
            for (const char* field : {"FACTURA", "CLIENTE", "FECHA", "IVA1_EU", "IVA2_EU", "TOTAL_EU", "SITUACION"})
                benchmark::DoNotOptimize(f->FieldByName(field).AsString());
        f->Close();
    }
}

}  // namespace

BENCHMARK(BM_PendingOpenAndEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingOpenAndEnd_BareStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesMonthFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesMonthFirstPage_BareStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoicesYearByDateFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoicesYearByDateFirstPage_BareStore)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The report pages measure their texts with the application's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
