// Benchmarks of the pending collections on the pending file of a busy year: what the window
// needs before it shows (both lists read, sorted and totalled) and a client payment over 200
// items, each beside the same file work on bare store handles (read every record; append the
// collections and delete the items, no locks, no checks).
//
// The window reads only the pending and collection files of the data folder, so the benchmark
// writes those as a busy year leaves them (365 days x 400 tickets, 3 % charged short: 4,380
// pending items, a third of them collected) instead of seeding the sales themselves.
#include "cash/pending_ledger.h"

#include "app/workstation_state.h"
#include "data/table_defs.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace korban;
using cash::Money;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

// The year is a calendar year: it names the data subfolder, fills each record's ANO and fixes the
// work date on 31 December.
constexpr int kYear = 2026;
// 4380 items over 365 days gives 12 items a day in the seeding loop.
constexpr int kItems = 4380;
constexpr int kClientItems = 200;
// No seeded client is named like this, since those are "CLIENTE 0" to "CLIENTE 149", so only the
// items added by addClientItems carry it.
const char* const kClient = "CLIENTE HABITUAL";

// Opens one data file under a table handle, taking its field layout and index tags from the shared
// table definition, so the store can read and write it without the ledger or the data module.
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

// Appends one pending item whose PTE_EU and TOTAL_EU are both the same owed amount, so every
// seeded item is still wholly owed.
void writeItem(TTzDbf& t, int ticket, const std::string& client, store::Date date, const char* owed) {
    t.Append();
    t.FieldByName("TIPO").SetAsString("A");
    t.FieldByName("N_ALBARAN").SetAsString(std::to_string(ticket));
    t.FieldByName("ANO").SetAsString(std::to_string(kYear));
    t.FieldByName("FECHA").SetAsDate(date);
    t.FieldByName("TURNO").SetAsString("T");
    t.FieldByName("CLIENTE").SetAsString(client);
    t.FieldByName("PTE_EU").SetAsString(owed);
    t.FieldByName("TOTAL_EU").SetAsString(owed);
    t.Post();
}

struct PendingYear {
    PendingYear() {
        store::setErrorMode(store::ErrorMode::Catch);
        std::string pattern = (fs::temp_directory_path() / "korban-bench-pending-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, so pattern then holds the created
        // folder's name; if it fails, the process ends with code 2.
        if (!mkdtemp(pattern.data())) std::exit(2);
        folder = pattern;
        data = folder / "Datos";
        fs::create_directories(data / std::to_string(kYear));
        // station is the settings the ledger takes and state the ones the data module takes. Both
        // are given the same folder and work date so that they name the same files.
        station.app_folder = folder.string() + "/";
        station.data_folder = data.string();
        station.setWorkDate(store::Date::fromYmd(kYear, 12, 31));
        station.shift_code = "T";
        state.setAppFolder(station.app_folder);
        state.setWorkDate(station.work_date);
        state.workstation_tag = "BENCH";
        // The seeding loop appends to these two handles only, so the files are built once per
        // process.
        auto items = bare("TB_IMPAGADOS", data / "datos_i.dbf");
        auto paid = bare("TB_PAGADOS", data / "datos_ip.dbf");
        const store::Date first = store::Date::fromYmd(kYear, 1, 1);
        for (int i = 0; i < kItems; ++i) {
            // The days are spread evenly: i = 11 gives 11*365/4380 = 0, which is 1 January, and i
            // = 12 gives day 1. The last item, i = 4379, lands on day 364, which is 31 December.
            const store::Date day = first.addDays(i * 365 / kItems);
            const std::string client = "CLIENTE " + std::to_string(i % 150);
            // Every third index goes to the collected file instead, which gives 1460 collected and
            // 2920 pending. Each is dated three days after its sale.
            if (i % 3 == 0) {   // collected on a later day
                paid->Append();
                paid->FieldByName("TIPO").SetAsString("A");
                paid->FieldByName("N_ALBARAN").SetAsString(std::to_string(i + 1));
                paid->FieldByName("CLIENTE").SetAsString(client);
                paid->FieldByName("FECHA").SetAsDate(day);
                paid->FieldByName("FECHA_C").SetAsDate(day.addDays(3));
                paid->FieldByName("ANO").SetAsString(std::to_string(kYear));
                paid->FieldByName("TOTAL_EU").SetAsString("18.40");
                paid->Post();
            } else {
                writeItem(*items, i + 1, client, day, "18.40");
            }
        }
    }
    // Errors are ignored, so removing the scratch folder at exit cannot throw.
    ~PendingYear() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // The client's 200 items, added again before each payment.
    void addClientItems() {
        // Each call appends another 200 items with tickets 900000 to 900199, dated 1 June to 17
        // December.
        auto items = bare("TB_IMPAGADOS", data / "datos_i.dbf");
        for (int i = 0; i < kClientItems; ++i)
            writeItem(*items, 900000 + i, kClient, store::Date::fromYmd(kYear, 6, 1).addDays(i), "12.35");
    }
    fs::path folder, data;
    app::WorkstationState station;
    data::PlainWorkstationState state;
};

// The year is built on the first call and shared by all four benchmarks.
PendingYear& year() {
    static PendingYear y;
    return y;
}

void BM_PendingWindowReady(benchmark::State& st) {
    // Calling year() here, outside the loop, keeps the seeding out of the timed iterations of this
    // benchmark.
    data::TDM_TABLAS dm(year().state);
    for (auto _ : st) {
        cash::PendingLedger ledger(dm, year().station);
        ledger.open();
        // The four totals are summed into one value so that DoNotOptimize keeps every call.
        const Money total = ledger.listTotal(cash::PendingTab::Pending) + ledger.ticketsTotal(cash::PendingTab::Pending) +
                            ledger.listTotal(cash::PendingTab::Collected) + ledger.clientTotal(cash::PendingTab::Pending);
        benchmark::DoNotOptimize(total);
        ledger.close();
    }
}

void BM_PendingWindowReady_BareStore(benchmark::State& st) {
    for (auto _ : st) {
        Money sum;
        // Both files are read the same way, including PTE_EU from the collected file.
        for (auto [handle, file] : {std::pair{"TB_IMPAGADOS", "datos_i.dbf"}, {"TB_PAGADOS", "datos_ip.dbf"}}) {
            auto t = bare(handle, year().data / file);
            t->SetOrderToTag("DATOS_3");
            for (t->First(); !t->Eof(); t->Next()) {
                benchmark::DoNotOptimize(t->FieldByName("CLIENTE").AsString());
                benchmark::DoNotOptimize(t->FieldByName("FECHA").AsDate());
                sum += Money::parse(t->FieldByName("PTE_EU").AsString());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ClientPayment200(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    for (auto _ : st) {
        // Everything but pay() is paused: re-adding the items, opening the ledger, picking the
        // client's row and building the offer.
        st.PauseTiming();
        year().addClientItems();
        cash::PendingLedger ledger(dm, year().station);
        ledger.open();
        // The first pending row of the client becomes the current record before offer() is called.
        for (const cash::PendingRow& r : ledger.rows(cash::PendingTab::Pending))
            if (r.CLIENTE == kClient) {
                ledger.goToRecord(cash::PendingTab::Pending, r.recno);
                break;
            }
        const auto offer = ledger.offer(cash::PaymentKind::Client);
        st.ResumeTiming();
        // The whole owed amount is paid. If the payment is refused, the benchmark is marked
        // skipped with an error.
        if (!ledger.pay(*offer, offer->owed).ok) st.SkipWithError("payment refused");
        st.PauseTiming();
        ledger.close();
        st.ResumeTiming();
    }
}

// The same 200 collections appended and 200 items deleted, found by a walk of the file.
void BM_ClientPayment200_BareStore(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        year().addClientItems();
        st.ResumeTiming();
        // Unlike the ledger version, opening the two files here falls inside the timing.
        auto items = bare("TB_IMPAGADOS", year().data / "datos_i.dbf");
        auto paid = bare("TB_PAGADOS", year().data / "datos_ip.dbf");
        std::vector<std::uint32_t> mine;
        for (items->First(); !items->Eof(); items->Next())
            if (items->FieldByName("CLIENTE").AsString().rfind(kClient, 0) == 0) mine.push_back(items->RecNo());
        for (std::uint32_t recno : mine) {
            items->Go(recno);
            paid->Append();
            for (const char* f : {"TIPO", "N_ALBARAN", "CLIENTE"}) paid->FieldByName(f).SetAsString(items->FieldByName(f).AsString());
            paid->FieldByName("FECHA").SetAsDate(items->FieldByName("FECHA").AsDate());
            // The collection date is the station's work date, 31 December.
            paid->FieldByName("FECHA_C").SetAsDate(year().station.work_date);
            paid->FieldByName("TOTAL_EU").SetAsString(items->FieldByName("PTE_EU").AsString());
            paid->Post();
            items->Delete();
        }
    }
}

}  // namespace

// These benchmarks use automatic timing, so the library picks the iteration counts.
BENCHMARK(BM_PendingWindowReady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingWindowReady_BareStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientPayment200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientPayment200_BareStore)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
