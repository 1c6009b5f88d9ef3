// The runs over the whole article file, on 10,000 articles: the sale price change (every
// price checked, then a copy of the file with the new pairs renamed over it) and the stock
// reset (each article locked, read again, posted). Beside each, in the same run, bare store
// handles doing the same writes the plain way: an exclusive handle walking the file and
// posting each article's new pair in place (what the run replaced, which a crash could leave
// half done), and a shared handle walking and posting each article's zero stock.
//
// The goods receipt on a year of purchases (KORBAN_BENCH_NOTES notes of 8 lines, 1,000): storing
// one typed line through the form's model (checks, the article looked up, the post with its
// stock move, the note counted again and a new line begun) beside a bare lines handle
// appending the line and a bare article handle locking, re-reading and posting its stock; and
// moving to the next note (the lines restricted to it and counted) beside bare handles doing
// the same seek and walk.
//
// Settings (environment): KORBAN_BENCH_ARTICLES (10,000), KORBAN_BENCH_NOTES (1,000).
#include "catalogue/price_run.h"
#include "catalogue/purchase_notes.h"
#include "ui/message_service.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace korban;
namespace fs = std::filesystem;

namespace {

int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ArticleFile {
    ArticleFile() {
        store::setErrorMode(store::ErrorMode::Catch);
        std::string pattern = (fs::temp_directory_path() / "korban-bench-stock-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(2);
        scratch = pattern;
        fs::create_directories(scratch / "Datos" / "2026");
        state.app_folder = scratch;
        state.data_folder = scratch / "Datos";
        state.setWorkDate(store::Date::fromYmd(2026, 12, 31));
        state.vat_rates = {10, 21, 4, 0};
        state.price_mode = "I";
        state.workstation_tag = "BENCH";
        tables = std::make_unique<data::TDM_TABLAS>(state);
        store::TTzDbf& a = tables->TB_ARTICULOS;
        a.Open();
        count = envNumber("KORBAN_BENCH_ARTICLES", 10000);
        for (int i = 0; i < count; ++i) {
            a.Append();
            // No control record here: the codes are given, not counted.
            a.FieldByName("CODIGO").SetAsInteger(i + 1);
            a.FieldByName("REFERENCIA").SetAsString(std::to_string(i + 1));
            a.FieldByName("DESCRIPCIO").SetAsString("TAPA " + std::to_string(i));
            a.FieldByName("FAMILIA").SetAsInteger(1 + i % 12);
            a.FieldByName("IVA").SetAsInteger(1 + i % 3);
            a.FieldByName("PVP0_EU").SetAsString("2.20");
            a.FieldByName("PVP_EU").SetAsString("2.00");
            a.FieldByName("EXISTENCIA").SetAsString("24");
            a.Post();
        }
        a.Close();
        settings.vatRates = state.vat_rates;
        settings.priceMode = state.price_mode;
        path = (state.data_folder / "datos_a.dbf").string();
    }
    ~ArticleFile() {
        tables.reset();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    fs::path scratch;
    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> tables;
    catalogue::CatalogueSettings settings;
    std::string path;
    int count = 0;
};

ArticleFile& file() {
    static ArticleFile f;
    return f;
}

// Alternating +1 % and -1 % keeps the prices near where they started.
void BM_PriceRun(benchmark::State& st) {
    ArticleFile& f = file();
    catalogue::PriceRun run(*f.tables, f.settings);
    bool up = true;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = run.run(catalogue::PriceChange{false, up, 1});
        st.SetIterationTime(secondsSince(start));
        if (outcome != catalogue::PriceRun::Outcome::Done) st.SkipWithError(run.reason().toStdString().c_str());
        up = !up;
    }
    st.counters["articles"] = f.count;
}

void BM_PriceRunBareHandle(benchmark::State& st) {
    ArticleFile& f = file();
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        store::TTzDbf a("BARE");
        a.DbfFileName = f.path;
        a.SetExclusive(true);
        a.HideDeletedRecs = true;
        a.Open();
        store::TTzField& gross = a.FieldByName("PVP0_EU");
        store::TTzField& net = a.FieldByName("PVP_EU");
        for (a.First(); !a.Eof(); a.Next()) {
            a.Edit();
            gross.SetAsFloat(gross.AsFloat());
            net.SetAsFloat(net.AsFloat());
            a.Post();
        }
        a.Close();
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["articles"] = f.count;
}

void BM_ResetStock(benchmark::State& st) {
    ArticleFile& f = file();
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        f.tables->ResetStock(false);
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["articles"] = f.count;
}

void BM_ResetStockBareHandle(benchmark::State& st) {
    ArticleFile& f = file();
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        store::TTzDbf a("BARE");
        a.DbfFileName = f.path;
        a.HideDeletedRecs = true;
        a.Open();
        store::TTzField& stock = a.FieldByName("EXISTENCIA");
        for (a.First(); !a.Eof(); a.Next()) {
            a.Edit();
            stock.SetAsInteger(0);
            a.Post();
        }
        a.Close();
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["articles"] = f.count;
}

// A year of notes, filled once through bare handles (the rules' stock moves are not what is
// measured here), then a note opened in the form's model with its lines typed.
struct PurchaseYear {
    PurchaseYear() : f(file()) {
        data::TDM_TABLAS& t = *f.tables;
        t.TB_COMPRAS_CAB.Open();
        t.TB_COMPRAS_DET.Open();
        headersPath = t.FileOf(t.TB_COMPRAS_CAB).string();
        linesPath = t.FileOf(t.TB_COMPRAS_DET).string();
        t.TB_COMPRAS_CAB.Close();
        t.TB_COMPRAS_DET.Close();
        store::TTzDbf h("BARE_CAB"), l("BARE_DET");
        h.DbfFileName = headersPath;
        l.DbfFileName = linesPath;
        h.Open();
        l.Open();
        notes = envNumber("KORBAN_BENCH_NOTES", 1000);
        for (int n = 0; n < notes; ++n) {
            h.Append();
            h.FieldByName("N_ALBARAN").SetAsString("B-" + std::to_string(n));
            h.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 1 + n * 12 / notes, 1 + n % 28));
            h.FieldByName("C_PROVEEDO").SetAsString("0");
            h.Post();
            for (int i = 1; i <= 8; ++i) {
                l.Append();
                l.FieldByName("N_ALBARAN").SetAsString("B-" + std::to_string(n));
                l.FieldByName("LINEA").SetAsInteger(i);
                l.FieldByName("CODIGO").SetAsInteger(1 + (n * 8 + i) % f.count);
                l.FieldByName("REFERENCIA").SetAsString(std::to_string(1 + (n * 8 + i) % f.count));
                l.FieldByName("CANTIDAD").SetAsString("6");
                l.FieldByName("COSTOI_EU").SetAsString("1.10");
                l.Post();
            }
        }
        h.Close();
        l.Close();
        f.settings.workDate = QDate(2026, 12, 31);
        model = std::make_unique<catalogue::PurchaseNotes>(t, f.settings, quiet);
        if (!model->open()) std::exit(3);
    }
    ArticleFile& f;
    std::string headersPath, linesPath;
    int notes = 0;
    ui::RecordingMessageService quiet;
    std::unique_ptr<catalogue::PurchaseNotes> model;
};

PurchaseYear& year() {
    static PurchaseYear y;
    return y;
}

void BM_StorePurchaseLine(benchmark::State& st) {
    PurchaseYear& y = year();
    catalogue::PurchaseNotes& notes = *y.model;
    notes.newNote();
    notes.leaveNumber(QStringLiteral("BENCH-%1").arg(st.iterations()));
    notes.leaveProvider(QStringLiteral("0"));
    catalogue::LineEntry& lines = notes.lines();
    int code = 1;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        lines.setQuantity(QStringLiteral("6"));
        lines.enterReference();
        lines.chooseArticle(code);
        lines.setAmount("COSTOI_EU", QStringLiteral("Costo Uds."), QStringLiteral("1,10"));
        lines.setAmount("VENTAFI_EU", QStringLiteral("PVP"), QStringLiteral("2,20"));
        if (!notes.completeLine()) st.SkipWithError("line refused");
        st.SetIterationTime(secondsSince(start));
        code = code % y.f.count + 7;
    }
    notes.finishNote();
}

void BM_StorePurchaseLineBareHandles(benchmark::State& st) {
    PurchaseYear& y = year();
    store::TTzDbf l("BARE_DET"), a("BARE_A");
    l.DbfFileName = y.linesPath;
    a.DbfFileName = y.f.path;
    l.Open();
    a.Open();
    a.SetOrderToTag("DATOS_A1");
    int code = 1, line = 1;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        l.Append();
        l.FieldByName("N_ALBARAN").SetAsString("BARE");
        l.FieldByName("LINEA").SetAsInteger(line++);
        l.FieldByName("CODIGO").SetAsInteger(code);
        l.FieldByName("REFERENCIA").SetAsString(std::to_string(code));
        l.FieldByName("CANTIDAD").SetAsString("6");
        l.FieldByName("COSTOI_EU").SetAsString("1.10");
        l.FieldByName("VENTAFI_EU").SetAsString("2.20");
        l.Post();
        a.FindExact(std::to_string(code));
        a.RLock();
        a.Edit();
        a.FieldByName("EXISTENCIA").SetAsFloat(a.FieldByName("EXISTENCIA").AsFloat() + 6);
        a.Post();
        a.UnLock();
        st.SetIterationTime(secondsSince(start));
        code = code % y.f.count + 7;
    }
}

void BM_MoveToNextNote(benchmark::State& st) {
    PurchaseYear& y = year();
    catalogue::PurchaseNotes& notes = *y.model;
    notes.headers().First();
    int step = 1;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        notes.moveNote(step);
        st.SetIterationTime(secondsSince(start));
        if (notes.headers().Eof() || notes.headers().Bof()) step = -step;
    }
}

void BM_MoveToNextNoteBareHandles(benchmark::State& st) {
    PurchaseYear& y = year();
    store::TTzDbf h("BARE_CAB"), l("BARE_DET");
    h.DbfFileName = y.headersPath;
    l.DbfFileName = y.linesPath;
    h.Open();
    l.Open();
    h.SetOrderToTag("DATOS_3");
    l.SetOrderToTag("DATOS_1");
    h.First();
    int step = 1;
    double cents = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        h.MoveBy(step);
        const std::string key = h.KeyText("N_ALBARAN");
        l.SetWhileTo("");
        l.Find(key);
        l.SetWhileTo("N_ALBARAN==\"" + key + "\"");
        cents = 0;
        for (l.First(); !l.Eof(); l.Next()) cents += l.FieldByName("CANTIDAD").AsFloat() * l.FieldByName("COSTOI_EU").AsFloat();
        st.SetIterationTime(secondsSince(start));
        if (h.Eof() || h.Bof()) step = -step;
    }
    benchmark::DoNotOptimize(cents);
}

}  // namespace

// A note of 30 lines: each store counts the note again, as the form shows its total.
BENCHMARK(BM_StorePurchaseLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StorePurchaseLineBareHandles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MoveToNextNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_MoveToNextNoteBareHandles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_PriceRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PriceRunBareHandle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ResetStock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ResetStockBareHandle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
