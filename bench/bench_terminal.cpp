// Benchmarks of the sales terminal's two moments a waiter waits for, driven through the
// terminal model on a seeded busy year, each next to the raw store work it involves done with
// bare store handles in the same run:
//  - touching an article until the line and the new total are shown (the line stored with its
//    stock, the sale's totals, the lines grid read again);
//  - touching a free table until its order screen is ready (the table taken in its state
//    record, a numbered sale opened, the lines view scoped, an empty line waiting).
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded here
// when it has no control record yet); KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a
// day) size the seeded year.
#include "app/data_bridge.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "sales/terminal_model.h"
#include "sales/touch_grids.h"
#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/record_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace korban;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kYear = 2026;
const std::int64_t kArticles[] = {21, 27, 35, 44, 58};

int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

class Workstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

struct SeededYear {
    SeededYear() {
        store::setErrorMode(store::ErrorMode::Catch);
        std::string pattern = (fs::temp_directory_path() / "korban-bench-terminal-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(2);
        scratch = pattern;
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        data = kept && *kept ? fs::path(kept) : scratch / "Datos";
        if (!fs::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = envNumber("KORBAN_BENCH_DAYS", 365);
            options.ticketsPerDay = envNumber("KORBAN_BENCH_TICKETS", 400);
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         data.c_str());
            data::seedDataFolder(options);
        }
        app::WorkstationState& s = workstation.state_;
        s.app_folder = scratch.string() + "/";
        s.data_folder = data.string();
        s.setWorkDate(store::Date::fromYmd(kYear, 12, 31));
        s.shift_code = "U";
        s.operator_number = 1;
        s.operator_fixed = "S";
        s.fixed_prices = "S";
        s.ticket_port = s.kitchen_port = s.bar_port = s.display_port = "Nada";
        s.zone_tables = {"20", "15", "0", "0"};
        s.zone_names = {"SALON", "TERRAZA", "", ""};
        s.zone_increase = {"0", "0", "0", "0"};
        s.vat_rates = {10, 21, 4, 0};
        s.price_mode = "I";
        s.workstation_tag = "BENCH";
        view.attach(&workstation);
    }
    ~SeededYear() {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    fs::path scratch, data;
    Workstation workstation;
    app::DataStateView view;
};

SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

struct Terminal {
    Terminal() : tables(year().view) {
        services.messages = &messages;
        services.timeOfDay = [] { return std::string("13:00:00"); };
        model = std::make_unique<sales::TerminalModel>(tables, year().workstation, services, false);
        if (!model->create()) std::exit(3);
        model->activate();
        grid.setDataSet(&tables.TB_CDTO_DET);
        grid.setColumns({{"CANTIDAD", "Uds.", 50, Qt::AlignRight, {}},
                         {"DESCRIPCIO", "Artículo", 0, Qt::AlignLeft, {}},
                         {"PVP_EU", "PVP", 60, Qt::AlignRight, {}},
                         {"IMPORTE_EU", "Total", 70, Qt::AlignRight, {}}});
        grid.resize(420, 240);
    }
    ~Terminal() { model->close(); }
    void endService() {
        model->setFocus(sales::Field::Quantity);
        model->key(sales::Key::Final);
    }
    ui::RecordingMessageService messages;
    sales::TerminalServices services;
    data::TDM_TABLAS tables;
    std::unique_ptr<sales::TerminalModel> model;
    ui::RecordGrid grid;
};

std::unique_ptr<TTzDbf> bare(const std::string& handle, const fs::path& file) {
    const data::TableDef& def = data::tableDef(handle);
    auto t = std::make_unique<TTzDbf>(handle);
    t->DbfFileName = file.string();
    t->DbfFields = def.fields;
    t->IndexList = def.tags;
    t->HideDeletedRecs = true;
    t->Open();
    return t;
}

// ------------------------------------------------------------------ touching an article

// A sale of up to 30 lines on one table; then the service ends and the table is freed as a
// charge frees it (outside the timing), and the next table opens.
void BM_TouchArticle_Terminal(benchmark::State& st) {
    Terminal t;
    int table = 1, lines = 0;
    t.model->touchTable(1, table);
    std::size_t i = 0;
    for (auto _ : st) {
        t.model->touchArticle(kArticles[i++ % 5]);
        benchmark::DoNotOptimize(t.model->totalText());
        benchmark::DoNotOptimize(t.grid.cellText(0, 1));
        if (++lines == 30) {
            st.PauseTiming();
            t.endService();
            t.model->states().free(1, table);
            table = table % 20 + 1;
            t.model->touchTable(1, table);
            lines = 0;
            st.ResumeTiming();
        }
    }
    t.endService();
    t.model->states().free(1, table);
    st.SetItemsProcessed(st.iterations());
}

// The same file work with bare handles: the article sought, the line appended, the stock
// moved under the article's lock, the sale's lines walked for the totals, the header stored,
// and the first rows of the lines read for the grid.
void BM_TouchArticle_BareStore(benchmark::State& st) {
    const fs::path data = year().data, years = data / std::to_string(kYear);
    auto articles = bare("TB_ARTICULOS", data / "datos_a.dbf");
    auto headers = bare("TB_CDTO_CAB", years / "datos_dc.dbf");
    auto lines = bare("TB_CDTO_DET", years / "datos_dl.dbf");
    auto reader = bare("TB_CDTO_DET", years / "datos_dl.dbf");
    headers->Last();
    int count = 0;
    std::size_t i = 0;
    for (auto _ : st) {
        if (count++ % 30 == 0) {
            headers->Append();
            headers->FieldByName("N_ALBARAN").SetAsInteger(900000 + count);
            headers->FieldByName("C_ALBARAN").SetAsString(std::to_string(900000 + count));
            headers->Post();
        }
        const std::string key = headers->KeyText("C_ALBARAN");
        articles->FindExact(std::to_string(kArticles[i++ % 5]));
        lines->Append();
        lines->FieldByName("N_ALBARAN").SetAsString(headers->FieldByName("C_ALBARAN").AsString());
        lines->FieldByName("CODIGO").SetAsInteger(articles->FieldByName("CODIGO").AsInteger());
        lines->FieldByName("REFERENCIA").SetAsString(articles->FieldByName("REFERENCIA").AsString());
        lines->FieldByName("DESCRIPCIO").SetAsString(articles->FieldByName("DESCRIPCIO").AsString());
        lines->FieldByName("CANTIDAD").SetAsInteger(1);
        lines->FieldByName("PVP_EU").SetAsString(articles->FieldByName("PVP0_EU").AsString());
        lines->FieldByName("IMPORTE_EU").SetAsString(articles->FieldByName("PVP0_EU").AsString());
        lines->Post();
        articles->RLock();
        articles->Edit();
        // As the rules do, the stock stops at the field's limit instead of failing: a long run
            // sells far more than the seeded stock.
            articles->FieldByName("EXISTENCIA").SetAsFloat(std::max(-9999.0, articles->FieldByName("EXISTENCIA").AsFloat() - 1));
        articles->Post();
        articles->UnLock();
        lines->SetWhileTo("");
        lines->Find(key);
        lines->SetWhileTo("N_albaran==\"" + key + "\"");
        double total = 0;
        for (lines->First(); !lines->Eof(); lines->Next()) total += lines->FieldByName("IMPORTE_EU").AsFloat();
        headers->Edit();
        headers->FieldByName("TOTAL_EU").SetAsFloat(total);
        headers->Post();
        reader->SetWhileTo("");
        reader->Find(key);
        for (int r = 0; r < 8 && !reader->Eof(); ++r, reader->Next()) benchmark::DoNotOptimize(reader->FieldByName("DESCRIPCIO").AsString());
    }
    st.SetItemsProcessed(st.iterations());
}

// ------------------------------------------------------------------ touching a table

// A free table touched until its order screen is ready; the empty service then ends (the table
// freed, the empty sale removed) outside the timing.
void BM_TouchTable_Terminal(benchmark::State& st) {
    Terminal t;
    int table = 0;
    for (auto _ : st) {
        table = table % 20 + 1;
        t.model->touchTable(1, table);
        benchmark::DoNotOptimize(t.model->linesOpen());
        st.PauseTiming();
        t.endService();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations());
}

// The same file work with bare handles: the state record locked, read and marked, the
// ticket counter raised under the control record's lock, the new sale stored, its lines view
// scoped.
void BM_TouchTable_BareStore(benchmark::State& st) {
    const fs::path data = year().data, years = data / std::to_string(kYear);
    auto control = bare("TB_CONTROL", data / "control.dbf");
    auto states = bare("TB_MESAS1", years / "DATOS_M1.dbf");
    auto headers = bare("TB_CDTO_CAB", years / "datos_dc.dbf");
    auto lines = bare("TB_CDTO_DET", years / "datos_dl.dbf");
    const std::string key = store::Date::fromYmd(kYear, 12, 31).dmy() + "U";
    if (!states->FindExact(key)) {
        states->Append();
        states->FieldByName("FECHA").SetAsString(key);
        states->Post();
    }
    int table = 0;
    for (auto _ : st) {
        table = table % 20 + 1;
        states->FindExact(key);
        states->RLock();
        states->Edit();
        states->FieldByName("MS_" + std::to_string(table)).SetAsString("I");
        states->Post();
        states->UnLock();
        control->FindExact(std::to_string(kYear));
        control->RLock();
        control->Edit();
        const std::int64_t number = control->FieldByName("N_CREDITO").AsInteger() + 1;
        control->FieldByName("N_CREDITO").SetAsInteger(number);
        control->Post();
        control->UnLock();
        headers->Append();
        headers->FieldByName("N_ALBARAN").SetAsInteger(number);
        headers->FieldByName("C_ALBARAN").SetAsString(std::to_string(number));
        headers->FieldByName("MESA").SetAsInteger(table);
        headers->FieldByName("SITUACION").SetAsString("P");
        headers->Post();
        const std::string ticket = headers->KeyText("C_ALBARAN");
        lines->SetWhileTo("");
        lines->Find(ticket);
        lines->SetWhileTo("N_albaran==\"" + ticket + "\"");
        lines->First();
        st.PauseTiming();
        states->FindExact(key);
        states->Edit();
        states->FieldByName("MS_" + std::to_string(table)).SetAsString("N");
        states->Post();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations());
}

BENCHMARK(BM_TouchArticle_Terminal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchArticle_BareStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchTable_Terminal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchTable_BareStore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    year();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
