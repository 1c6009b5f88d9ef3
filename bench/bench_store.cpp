// The table store against SQLite on a year of sale lines: appends one transaction at a time,
// a sequential walk, filtered walks and random record reads. Both engines run in one process
// on the same generated lines; each builds its table once and the reading benchmarks reuse it.
// Run it through scripts/bench (a Release build); it is never part of the test suite.
//
// Settings from the environment: KORBAN_BENCH_ROWS (lines in the table, 500000),
// KORBAN_BENCH_LOOKUPS (random record reads, 100000), KORBAN_BENCH_PASSES (passes of each
// reading benchmark, 3), KORBAN_BENCH_DIR (where the temporary folder goes),
// KORBAN_BENCH_SQLITE_CACHE_MB (SQLite's page cache; unset: SQLite's default).
#include "bench_report.h"
#include "bench_sqlite.h"
#include "bench_util.h"

#include "store/errors.h"
#include "store/tzdbf.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korban::bench::Checksum;
using korban::bench::Engine;
using korban::bench::check;
using korban::bench::timeOnce;
using korban::bench::timePasses;
using korban::bench::kCreateSql;
using korban::bench::kIndexSql;
using korban::bench::Statement;

using namespace korban::store;
using korban::bench::SaleLine;
using korban::bench::SaleLineGenerator;
using Clock = std::chrono::steady_clock;

struct Settings {
    std::uint64_t rows = korban::bench::envNumber("KORBAN_BENCH_ROWS", 500000);
    std::uint64_t lookups = korban::bench::envNumber("KORBAN_BENCH_LOOKUPS", 100000);
    std::uint64_t passes = korban::bench::envNumber("KORBAN_BENCH_PASSES", 3);
    // 0 keeps SQLite's own page cache size (2 MB), as the comparison in the documentation does.
    std::uint64_t sqliteCacheMb = korban::bench::envNumber("KORBAN_BENCH_SQLITE_CACHE_MB", 0);
};

// The settings are read once, on the first call, and every later call returns the same values, so
// changing the environment after that has no effect. A variable that is unset, unreadable or 0
// falls back to the default given here.
const Settings& settings() {
    static const Settings s;
    return s;
}

// ---------------------------------------------------------------- shared data

// The generated lines and the folder both engines write into; built on first use.
class Workload {
public:
    // A function-local static: main calls this before any table exists, so it is constructed first
    // and destroyed last. The engines' tables are statics constructed later, so they close their
    // files before the folder holding them is removed.
    static Workload& get() {
        static Workload w;
        return w;
    }
    const std::vector<SaleLine>& lines() const { return lines_; }
    const std::vector<std::uint32_t>& lookups() const { return lookups_; }
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    // folder_ is declared first, so the temporary folder exists before any line is generated. Each
    // line is generated with its index, which spreads the ticket dates over the year.
    Workload() : generator_(settings().rows) {
        lines_.reserve(settings().rows);
        for (std::uint64_t i = 0; i < settings().rows; ++i) lines_.push_back(generator_.next(i));
        // A second generator with its own seed, used only for its number stream, so the read order
        // does not depend on how the lines were drawn. 1 + n % rows yields record numbers from 1
        // to rows; with 500000 rows, n = 1000000 gives 1. These serve both as Go numbers and as
        // SQLite rowids.
        SaleLineGenerator picks(settings().rows, 7);
        for (std::uint64_t i = 0; i < settings().lookups; ++i)
            lookups_.push_back(static_cast<std::uint32_t>(1 + picks.next() % settings().rows));
    }
    korban::bench::TempFolder folder_;
    SaleLineGenerator generator_;  // owns the texts the lines point into
    // The lines' string views point into generator_, which is declared before lines_ and so is
    // destroyed after it.
    std::vector<SaleLine> lines_;
    std::vector<std::uint32_t> lookups_;
};

// ---------------------------------------------------------------- KORBAN side

class KorbanTable {
public:
    // The table the reading benchmarks use: no production index, like the SQLite table.
    static KorbanTable& get() {
        static KorbanTable t("datos_dl.dbf", false);
        return t;
    }
    // The sale lines table with its three tags, for the cost of keeping them on every append.
    static KorbanTable& tagged() {
        static KorbanTable t("datos_dl_tags.dbf", true);
        return t;
    }

    // Creates the table afresh and appends every line; returns the seconds the appends took.
    double build() {
        // The old handle is closed first, because appendSaleLines deletes and recreates the .dbf
        // and .mdx under the same name.
        handle_.reset();
        double seconds = 0;
        handle_ = korban::bench::appendSaleLines(Workload::get().file(fileName_), withTags_, Workload::get().lines(), seconds);
        return seconds;
    }

    // Builds on demand, so a reading benchmark run on its own, without its append benchmark, still
    // finds a full table.
    TTzDbf& table() {
        if (!handle_) build();
        return *handle_;
    }

    // The fields are looked up by name once, before the loop. The walk honours any filter already
    // set on the table, which walkFiltered relies on. Each visited row adds its code, its amount
    // and the length of its description to the checksum.
    Checksum walk() {
        TTzDbf& t = table();
        TTzField& code = t.FieldByName("CODIGO");
        TTzField& amount = t.FieldByName("IMPORTE_EU");
        TTzField& text = t.FieldByName("DESCRIPCIO");
        Checksum sum;
        for (t.First(); !t.Eof(); t.Next()) sum.add(code.AsInteger(), amount.AsFloat(), text.AsString().size());
        return sum;
    }

    Checksum walkFiltered(const std::string& filter) {
        table().SetFilterTo(filter);
        Checksum sum = walk();
        // Clears the filter, because the same table serves the unfiltered walk and the random
        // reads.
        table().SetFilterTo("");
        return sum;
    }

    // Reads every field of each looked-up record by its type. Character fields are concatenated,
    // dates become julian numbers, whole numbers are added as they are, and decimals are added as
    // rounded hundredths (12.34 adds 1234). This does the same work as the SQLite side.
    Checksum readRecords() {
        TTzDbf& t = table();
        Checksum sum;
        std::int64_t numbers = 0;
        for (std::uint32_t recno : Workload::get().lookups()) {
            if (!t.Go(recno)) throw std::runtime_error("Go failed");
            std::string texts;
            for (int i = 0; i < t.FieldCount(); ++i) {
                TTzField& f = t.Fields(i);
                switch (f.DataType()) {
                    case FieldType::Character: texts += f.AsString(); break;
                    case FieldType::Date: numbers += f.AsDate().julian(); break;
                    default:
                        if (f.Decimals() == 0) numbers += f.AsInteger();
                        else numbers += std::llround(f.AsFloat() * 100.0);
                }
            }
            // In saleLineFields order, index 3 is CODIGO and index 17 is IMPORTE_EU, the same
            // positions that kAllColumns gives the SQLite side.
            sum.add(t.Fields(3).AsInteger(), t.Fields(17).AsFloat(), texts.size());
        }
        // numbers is not part of the checksum; this keeps the per-field conversions from being
        // removed as dead code.
        benchmark::DoNotOptimize(numbers);
        return sum;
    }

private:
    // Private, so the only instances are the two statics returned by get() and tagged().
    KorbanTable(std::string fileName, bool withTags) : fileName_(std::move(fileName)), withTags_(withTags) {}

    std::string fileName_;
    bool withTags_;
    std::unique_ptr<TTzDbf> handle_;
};

// ---------------------------------------------------------------- SQLite side

constexpr const char* kAllColumns =
    "N_ALBARAN, N_LINEA, FECHA, CODIGO, REFERENCIA, FAMILIA, DESCRIPCIO, CANTIDAD, T_IVA, IVA, DTO, DTO_EU, "
    "DTON_EU, COSTO_EU, COSTON_EU, PVP_EU, PVPN_EU, IMPORTE_EU, IMPORTEN_E, SALIDA, IMPRESO, IMPRESOB, "
    "INVITACION, CON_PROPIO, ABONADA, PRESTAMO";

// Owns a raw sqlite3 connection: copying is deleted so that only one object ever closes it.
class SqliteTable {
public:
    static SqliteTable& get() {
        static SqliteTable t("lineas.sqlite", false);
        return t;
    }
    // With an index for each tag of the sale lines table.
    static SqliteTable& indexed() {
        static SqliteTable t("lineas_indices.sqlite", true);
        return t;
    }
    ~SqliteTable() { close(); }
    SqliteTable(const SqliteTable&) = delete;
    SqliteTable& operator=(const SqliteTable&) = delete;

    // The old connection is closed before the database file is created again under the same name.
    double build() {
        close();
        db_ = korban::bench::createSaleLinesDatabase(Workload::get().file(fileName_), settings().sqliteCacheMb, withIndexes_);
        const double seconds = korban::bench::insertSaleLines(db_, Workload::get().lines());
        // Reads then start from a settled database file, as the .dbf is after its appends.
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return seconds;
    }

    sqlite3* db() {
        if (!db_) build();
        return db_;
    }

    // where is appended directly after the table name, so it must be empty or start with a space,
    // as every SQL string in kFilters does.
    Checksum walk(const std::string& where) {
        const std::string sql = "SELECT CODIGO, IMPORTE_EU, DESCRIPCIO FROM lineas" + where;
        Statement select(db(), sql.c_str());
        Checksum sum;
        sqlite3_stmt* s = select.get();
        while (select.step()) sum.add(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1), text(s, 2).size());
        return sum;
    }

    // One prepared statement serves every lookup. For each record number it is bound, stepped
    // once, read and reset before the next bind.
    Checksum readRecords() {
        const std::string sql = std::string("SELECT ") + kAllColumns + " FROM lineas WHERE rowid = ?";
        Statement select(db(), sql.c_str());
        sqlite3_stmt* s = select.get();
        Checksum sum;
        std::int64_t numbers = 0;
        for (std::uint32_t recno : Workload::get().lookups()) {
            sqlite3_bind_int64(s, 1, recno);
            if (!select.step()) throw std::runtime_error("rowid not found");
            std::string texts;
            const int columns = sqlite3_column_count(s);
            for (int i = 0; i < columns; ++i) {
                // Column 2 is FECHA, which comes back as text. It is parsed into a Date so that
                // its julian number adds the same amount as the Korban side's AsDate().
                if (i == 2) {
                    numbers += Date::fromDtos(text(s, i)).julian();
                    continue;
                }
                // Chooses by the stored type of each value: integers are added as they are, floats
                // as rounded hundredths as on the Korban side, and anything else counts as text.
                switch (sqlite3_column_type(s, i)) {
                    case SQLITE_INTEGER: numbers += sqlite3_column_int64(s, i); break;
                    case SQLITE_FLOAT: numbers += std::llround(sqlite3_column_double(s, i) * 100.0); break;
                    default: texts += trimmedText(s, i); break;
                }
            }
            sum.add(sqlite3_column_int64(s, 3), sqlite3_column_double(s, 17), texts.size());
            select.reset();
        }
        benchmark::DoNotOptimize(numbers);
        return sum;
    }

private:
    SqliteTable(std::string fileName, bool withIndexes) : fileName_(std::move(fileName)), withIndexes_(withIndexes) {}

    // sqlite3_column_bytes is read after sqlite3_column_text, so the length matches the text
    // returned. The explicit length also keeps any embedded NUL in the string.
    static std::string text(sqlite3_stmt* s, int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    }
    // The engine's text fields come back without their trailing blanks; the flags stored
    // here as " " must compare the same.
    static std::string trimmedText(sqlite3_stmt* s, int column) {
        std::string t = text(s, column);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    void exec(const char* sql) { korban::bench::exec(db_, sql); }
    // Setting db_ to null lets both build() and the destructor call this without closing the same
    // connection twice.
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    std::string fileName_;
    bool withIndexes_;
    sqlite3* db_ = nullptr;
};

// ---------------------------------------------------------------- benchmarks

// Builds one engine's table: every line appended in its own transaction. `build` returns the
// seconds the appends took (creating the empty table is not counted).
const char* const kAppendOp = "Append (1 transaction each)";
const char* const kTaggedAppendOp = "Append, with the table's 3 tags / 3 indexes";

// Each build runs once and is reported with the table's row count as its number of items, in
// records.
template <typename Build>
void appendAll(benchmark::State& state, Engine engine, Build build, const char* op = kAppendOp) {
    timeOnce(state, op, "record", engine, static_cast<double>(settings().rows), build);
}

// One condition written twice: once as a table-store filter expression and once as an SQL WHERE
// clause.
struct Filter {
    std::string name;
    std::string korban;
    std::string sql;
};

// Both filters pick about 5% of the lines. The dates rise evenly, so 18 days out of 365 is about
// 24,650 of 500000 lines, and each of the 20 families holds about a twentieth. The order matters:
// registerBenchmarks names entry 0 "date" and the rest "family".
const Filter kFilters[] = {
    {"Walk, date filter (1-18 March)", "FECHA >= CTOD('01/03/2026') .and. FECHA <= CTOD('18/03/2026')",
     " WHERE FECHA >= '20260301' AND FECHA <= '20260318'"},
    {"Walk, numeric filter (FAMILIA = 7)", "FAMILIA = 7", " WHERE FAMILIA = 7"},
};

// The append benchmarks are registered first, so they build the tables that the walks and reads
// then reuse. Each append runs a single iteration, because every build recreates its table. Each
// reading benchmark runs cfg.passes iterations on the manual time it reports.
void registerBenchmarks() {
    const Settings& cfg = settings();
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("append/korban", [=](benchmark::State& state) {
        appendAll(state, Engine::Korban, [] { return KorbanTable::get().build(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("append/sqlite", [=](benchmark::State& state) {
        appendAll(state, Engine::Sqlite, [] { return SqliteTable::get().build(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("append_tagged/korban", [=](benchmark::State& state) {
        appendAll(state, Engine::Korban, [] { return KorbanTable::tagged().build(); }, kTaggedAppendOp);
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("append_tagged/sqlite", [=](benchmark::State& state) {
        appendAll(state, Engine::Sqlite, [] { return SqliteTable::indexed().build(); }, kTaggedAppendOp);
    })->Iterations(1)->UseManualTime()->Unit(ms);

    // Captured by copy in each lambda, so the label lives as long as the registered benchmark.
    const std::string walkOp = "Walk, 3 fields per record";
    benchmark::RegisterBenchmark("walk/korban", [=](benchmark::State& state) {
        timePasses(state, walkOp, "row", Engine::Korban, static_cast<double>(cfg.rows), [] { return KorbanTable::get().walk(); });
    })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("walk/sqlite", [=](benchmark::State& state) {
        timePasses(state, walkOp, "row", Engine::Sqlite, static_cast<double>(cfg.rows), [] { return SqliteTable::get().walk(""); });
    })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);

    for (std::size_t i = 0; i < std::size(kFilters); ++i) {
        const Filter& f = kFilters[i];
        const std::string suffix = i == 0 ? "date" : "family";
        benchmark::RegisterBenchmark(("filter_" + suffix + "/korban").c_str(), [=](benchmark::State& state) {
            // f here is the outer lambda's own copy of the Filter, captured by [=]. The inner [&]
            // lambda refers to that copy, which lives for the whole benchmark run.
            timePasses(state, f.name, "row", Engine::Korban, static_cast<double>(cfg.rows), [&] { return KorbanTable::get().walkFiltered(f.korban); });
        })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("filter_" + suffix + "/sqlite").c_str(), [=](benchmark::State& state) {
            timePasses(state, f.name, "row", Engine::Sqlite, static_cast<double>(cfg.rows), [&] { return SqliteTable::get().walk(f.sql); });
        })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);
    }

    // All 26 columns, matching both the table's field list and kAllColumns; the item count is the
    // number of lookups, not rows.
    const std::string readOp = "Random record, all 26 fields";
    benchmark::RegisterBenchmark("read_random/korban", [=](benchmark::State& state) {
        timePasses(state, readOp, "read", Engine::Korban, static_cast<double>(cfg.lookups), [] { return KorbanTable::get().readRecords(); });
    })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("read_random/sqlite", [=](benchmark::State& state) {
        timePasses(state, readOp, "read", Engine::Sqlite, static_cast<double>(cfg.lookups), [] { return SqliteTable::get().readRecords(); });
    })->Iterations(static_cast<benchmark::IterationCount>(cfg.passes))->UseManualTime()->Unit(ms);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setErrorMode(ErrorMode::Catch);
    // Called before any table is opened, since it switches how the store reads its files for the
    // whole process.
    const char* reads = korban::bench::chooseStoreReads();
    std::printf("KORBAN table store vs SQLite %s: %llu sale lines, %llu random reads, %llu passes\n",
                sqlite3_libversion(), static_cast<unsigned long long>(settings().rows),
                static_cast<unsigned long long>(settings().lookups),
                static_cast<unsigned long long>(settings().passes));
    std::printf("Store reads: %s\n", reads);
    std::fflush(stdout);
    Workload::get();  // first, so that it outlives both engines' open files
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparison report is printed only after every benchmark has run, sized by the row count.
    korban::bench::Report::get().print(settings().rows, true);
    return 0;
}
