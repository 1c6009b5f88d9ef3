// The runs over the whole article file, on 10,000 articles: the sale price change (every
// price checked, then a copy of the file with the new pairs renamed over it) and the stock
// reset (each article locked, read again, posted). Beside each, in the same run, bare store
// handles doing the same writes the plain way: an exclusive handle walking the file and
// posting each article's new pair in place (what the run replaced, which a crash could leave
// half done), and a shared handle walking and posting each article's zero stock.
//
// Settings (environment): KORBAN_BENCH_ARTICLES (10,000).
#include "catalogue/price_run.h"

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

}  // namespace

BENCHMARK(BM_PriceRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PriceRunBareHandle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ResetStock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ResetStockBareHandle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
