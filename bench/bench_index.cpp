// The production index against SQLite's indexes on a year of sale lines: appends that keep
// the table's three tags, exact seeks, the scoped walk of one ticket's lines (what the header
// and detail views do on every scroll), a full reindex and a pack of a tenth of the lines.
// Both engines run in one process on the same generated lines. It is never part of the tests.
//
// Settings from the environment: KORBAN_BENCH_ROWS (lines, 500000), KORBAN_BENCH_LOOKUPS
// (exact seeks per pass, 100000), KORBAN_BENCH_TICKETS (scoped walks per pass, 10000),
// KORBAN_BENCH_PASSES (timed passes of the seeks and walks, 3), KORBAN_BENCH_DIR (where the
// temporary folder goes), KORBAN_BENCH_SQLITE_CACHE_MB (SQLite's page cache; unset: default).
#include "bench_report.h"
#include "bench_sqlite.h"
#include "bench_util.h"

#include "store/errors.h"
#include "store/tzdbf.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korban::bench::Checksum;
using korban::bench::Engine;
using korban::bench::Measure;
using korban::bench::Report;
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
    std::uint64_t tickets = korban::bench::envNumber("KORBAN_BENCH_TICKETS", 10000);
    std::uint64_t passes = korban::bench::envNumber("KORBAN_BENCH_PASSES", 3);
    std::uint64_t sqliteCacheMb = korban::bench::envNumber("KORBAN_BENCH_SQLITE_CACHE_MB", 0);
};

const Settings& settings() {
    static const Settings s;
    return s;
}

// ---------------------------------------------------------------- shared data

// The generated lines, the random picks both engines use and the folder they write into.
class Workload {
public:
    static Workload& get() {
        static Workload w;
        return w;
    }
    const std::vector<SaleLine>& lines() const { return lines_; }
    // Indexes into lines(): the lines whose whole key is sought.
    const std::vector<std::uint32_t>& seekLines() const { return seekLines_; }
    // Ticket numbers as the header shows them (the key text of N_ALBARAN).
    const std::vector<std::string>& tickets() const { return tickets_; }
    // Record numbers (1-based) deleted before the pack: about one in ten.
    const std::vector<std::uint32_t>& doomed() const { return doomed_; }
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    Workload() : generator_(settings().rows) {
        const std::uint64_t rows = settings().rows;
        lines_.reserve(rows);
        for (std::uint64_t i = 0; i < rows; ++i) lines_.push_back(generator_.next(i));
        SaleLineGenerator picks(rows, 11);
        for (std::uint64_t i = 0; i < settings().lookups; ++i)
            seekLines_.push_back(static_cast<std::uint32_t>(picks.next() % rows));
        for (std::uint64_t i = 0; i < settings().tickets; ++i) tickets_.push_back(lines_[picks.next() % rows].ticket);
        for (std::uint32_t r = 1; r <= rows; ++r)
            if (picks.next() % 10 == 0) doomed_.push_back(r);
    }
    korban::bench::TempFolder folder_;
    SaleLineGenerator generator_;  // owns the texts the lines point into
    std::vector<SaleLine> lines_;
    std::vector<std::uint32_t> seekLines_;
    std::vector<std::string> tickets_;
    std::vector<std::uint32_t> doomed_;
};

// The whole key of DATOS_1 for a line: n_albaran+str(n_linea), STR's default width of 10.
std::string lineKey(const SaleLine& s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%10d", s.ticket, s.line);
    return buf;
}

// ---------------------------------------------------------------- KORBAN side

class KorbanTable {
public:
    static KorbanTable& get() {
        static KorbanTable t;
        return t;
    }

    // Creates the table with its three tags and appends every line through a shared handle,
    // so that each Post takes the append lock as a workstation does.
    double build() {
        handle_.reset();
        double seconds = 0;
        handle_ = korban::bench::appendSaleLines(Workload::get().file("datos_dl.dbf"), true, Workload::get().lines(), seconds);
        return seconds;
    }

    TTzDbf& table() {
        if (!handle_) build();
        return *handle_;
    }

    Checksum seekLines() {
        TTzDbf& t = table();
        t.SetWhileTo("");
        t.SetOrderToTag("DATOS_1");
        TTzField& code = t.FieldByName("CODIGO");
        Checksum sum;
        for (std::uint32_t i : Workload::get().seekLines()) {
            if (!t.FindExact(lineKey(Workload::get().lines()[i]))) throw std::runtime_error("FindExact missed a key");
            sum.add(code.AsInteger());
        }
        return sum;
    }

    // As the detail view follows its header: clear the scope, find the ticket on the lines'
    // tag, scope the handle to it and walk its lines.
    Checksum walkTickets() {
        TTzDbf& t = table();
        t.SetOrderToTag("DATOS_1");
        TTzField& code = t.FieldByName("CODIGO");
        TTzField& amount = t.FieldByName("IMPORTE_EU");
        TTzField& text = t.FieldByName("DESCRIPCIO");
        Checksum sum;
        for (const std::string& key : Workload::get().tickets()) {
            t.SetWhileTo("");
            if (!t.Find(key)) continue;  // a ticket whose lines were all packed away
            t.SetWhileTo("N_albaran==\"" + key + "\"");
            for (; !t.Eof(); t.Next()) sum.add(code.AsInteger(), amount.AsFloat(), text.AsString().size());
        }
        t.SetWhileTo("");
        return sum;
    }

    void exclusive() { table().SetExclusive(true); }

    double reindex() {
        exclusive();
        const auto start = Clock::now();
        table().Reindex();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double markDeleted() {
        exclusive();
        TTzDbf& t = table();
        const auto start = Clock::now();
        for (std::uint32_t r : Workload::get().doomed()) {
            if (!t.Go(r)) throw std::runtime_error("Go failed");
            t.Delete();
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double pack() {
        exclusive();
        const auto start = Clock::now();
        table().Pack();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const std::uint64_t left = settings().rows - Workload::get().doomed().size();
        if (table().RecordCount() != left) throw std::runtime_error("KORBAN kept the wrong number of records");
        return seconds;
    }

private:
    std::unique_ptr<TTzDbf> handle_;
};

// ---------------------------------------------------------------- SQLite side

constexpr const char* kSeekSql = "SELECT CODIGO FROM lineas WHERE N_ALBARAN = ? AND N_LINEA = ? LIMIT 1";
constexpr const char* kTicketSql =
    "SELECT CODIGO, IMPORTE_EU, DESCRIPCIO FROM lineas WHERE N_ALBARAN = ? ORDER BY N_ALBARAN DESC, N_LINEA DESC";

class SqliteTable {
public:
    static SqliteTable& get() {
        static SqliteTable t;
        return t;
    }
    ~SqliteTable() {
        if (db_) sqlite3_close(db_);
    }

    double build() {
        db_ = korban::bench::createSaleLinesDatabase(Workload::get().file("lineas.sqlite"), settings().sqliteCacheMb, true);
        const double seconds = korban::bench::insertSaleLines(db_, Workload::get().lines());
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        printPlan(kSeekSql);
        printPlan(kTicketSql);
        return seconds;
    }

    sqlite3* db() {
        if (!db_) build();
        return db_;
    }

    Checksum seekLines() {
        Statement select(db(), kSeekSql);
        sqlite3_stmt* s = select.get();
        Checksum sum;
        for (std::uint32_t i : Workload::get().seekLines()) {
            const SaleLine& line = Workload::get().lines()[i];
            sqlite3_bind_text(s, 1, line.ticket, -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 2, line.line);
            if (!select.step()) throw std::runtime_error("SELECT missed a key");
            sum.add(sqlite3_column_int64(s, 0));
            select.reset();
        }
        return sum;
    }

    Checksum walkTickets() {
        Statement select(db(), kTicketSql);
        sqlite3_stmt* s = select.get();
        Checksum sum;
        for (const std::string& key : Workload::get().tickets()) {
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            while (select.step()) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                const std::string description(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
                sum.add(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1), description.size());
            }
            select.reset();
        }
        return sum;
    }

    double reindex() { return timedExec("REINDEX lineas"); }

    // Deletes the doomed rows in one transaction (the rowid is the record number).
    double deleteRows() {
        Statement del(db(), "DELETE FROM lineas WHERE rowid = ?");
        sqlite3_stmt* s = del.get();
        const auto start = Clock::now();
        exec("BEGIN");
        for (std::uint32_t r : Workload::get().doomed()) {
            sqlite3_bind_int64(s, 1, r);
            del.run();
            if (sqlite3_changes(db_) != 1) throw std::runtime_error("DELETE missed a row");
        }
        exec("COMMIT");
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double vacuum() {
        const double seconds = timedExec("VACUUM");
        Statement count(db(), "SELECT count(*) FROM lineas");
        count.step();
        const std::uint64_t left = settings().rows - Workload::get().doomed().size();
        if (static_cast<std::uint64_t>(sqlite3_column_int64(count.get(), 0)) != left)
            throw std::runtime_error("SQLite kept the wrong number of rows");
        return seconds;
    }

private:
    SqliteTable() = default;

    void exec(const char* sql) { korban::bench::exec(db_, sql); }
    double timedExec(const char* sql) {
        db();
        const auto start = Clock::now();
        exec(sql);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        exec("PRAGMA wal_checkpoint(TRUNCATE)");  // outside the time: the next step starts settled
        return seconds;
    }
    // Shows that the reading statements go through the index.
    void printPlan(const char* sql) {
        Statement plan(db_, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
        while (plan.step())
            std::printf("SQLite plan for \"%s\": %s\n", sql, reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3)));
        std::fflush(stdout);
    }

    sqlite3* db_ = nullptr;
};

// ---------------------------------------------------------------- benchmarks

struct OpInfo {
    const char* name;
    const char* unit;
};

// Checks once, untimed, that both engines' scoped walks still agree after a step that
// rebuilt the indexes.
void verifyWalks(const char* after) {
    const Checksum k = KorbanTable::get().walkTickets();
    const Checksum s = SqliteTable::get().walkTickets();
    std::printf("Scoped walks after %s: %s (%llu rows)\n", after, k == s ? "both engines agree" : "WARNING: engines disagree",
                static_cast<unsigned long long>(k.rows));
    std::fflush(stdout);
}

void registerBenchmarks() {
    const Settings& cfg = settings();
    const auto ms = benchmark::kMillisecond;
    const auto rows = static_cast<double>(cfg.rows);
    const auto doomed = static_cast<double>(Workload::get().doomed().size());
    const auto lookups = static_cast<double>(cfg.lookups);
    const auto tickets = static_cast<double>(cfg.tickets);
    const auto timedPasses = static_cast<benchmark::IterationCount>(cfg.passes);

    const OpInfo append{"Append with 3 tags / 3 indexes (1 transaction each)", "record"};
    benchmark::RegisterBenchmark("append/korban", [=](benchmark::State& s) {
        timeOnce(s, append.name, append.unit, Engine::Korban, rows, [] { return KorbanTable::get().build(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("append/sqlite", [=](benchmark::State& s) {
        timeOnce(s, append.name, append.unit, Engine::Sqlite, rows, [] { return SqliteTable::get().build(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);

    const OpInfo seek{"FindExact, whole DATOS_1 key, 1 field read", "seek"};
    benchmark::RegisterBenchmark("find_exact/korban", [=](benchmark::State& s) {
        timePasses(s, seek.name, seek.unit, Engine::Korban, lookups, [] { return KorbanTable::get().seekLines(); });
    })->Iterations(timedPasses)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("find_exact/sqlite", [=](benchmark::State& s) {
        timePasses(s, seek.name, seek.unit, Engine::Sqlite, lookups, [] { return SqliteTable::get().seekLines(); });
    })->Iterations(timedPasses)->UseManualTime()->Unit(ms);

    const OpInfo walk{"Scoped walk of one ticket's lines, 3 fields", "ticket"};
    benchmark::RegisterBenchmark("ticket_walk/korban", [=](benchmark::State& s) {
        timePasses(s, walk.name, walk.unit, Engine::Korban, tickets, [] { return KorbanTable::get().walkTickets(); });
    })->Iterations(timedPasses)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("ticket_walk/sqlite", [=](benchmark::State& s) {
        timePasses(s, walk.name, walk.unit, Engine::Sqlite, tickets, [] { return SqliteTable::get().walkTickets(); });
    })->Iterations(timedPasses)->UseManualTime()->Unit(ms);

    const OpInfo reindex{"Reindex the whole table (SQLite: REINDEX)", "table"};
    benchmark::RegisterBenchmark("reindex/korban", [=](benchmark::State& s) {
        timeOnce(s, reindex.name, reindex.unit, Engine::Korban, 1, [] { return KorbanTable::get().reindex(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("reindex/sqlite", [=](benchmark::State& s) {
        timeOnce(s, reindex.name, reindex.unit, Engine::Sqlite, 1, [] { return SqliteTable::get().reindex(); });
        verifyWalks("the reindex");
    })->Iterations(1)->UseManualTime()->Unit(ms);

    const OpInfo remove{"Delete 10% (KORBAN: Go+Delete each; SQLite: DELETE by rowid, 1 transaction)", "row"};
    benchmark::RegisterBenchmark("delete/korban", [=](benchmark::State& s) {
        timeOnce(s, remove.name, remove.unit, Engine::Korban, doomed, [] { return KorbanTable::get().markDeleted(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("delete/sqlite", [=](benchmark::State& s) {
        timeOnce(s, remove.name, remove.unit, Engine::Sqlite, doomed, [] { return SqliteTable::get().deleteRows(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);

    const OpInfo pack{"Pack (SQLite: VACUUM)", "table"};
    benchmark::RegisterBenchmark("pack/korban", [=](benchmark::State& s) {
        timeOnce(s, pack.name, pack.unit, Engine::Korban, 1, [] { return KorbanTable::get().pack(); });
    })->Iterations(1)->UseManualTime()->Unit(ms);
    benchmark::RegisterBenchmark("pack/sqlite", [=](benchmark::State& s) {
        timeOnce(s, pack.name, pack.unit, Engine::Sqlite, 1, [] { return SqliteTable::get().vacuum(); });
        verifyWalks("the pack");
    })->Iterations(1)->UseManualTime()->Unit(ms);
}

// Deleting and packing together: the deletes as each engine does them, then the pack or VACUUM.
void addDeleteAndPack() {
    Report& report = Report::get();
    const auto& d = report.figure("Delete 10% (KORBAN: Go+Delete each; SQLite: DELETE by rowid, 1 transaction)");
    const auto& p = report.figure("Pack (SQLite: VACUUM)");
    if (!d.complete() || !p.complete()) return;
    const double doomed = static_cast<double>(Workload::get().doomed().size());
    for (int e = 0; e < 2; ++e) {
        const Measure& dm = d.measure[e];
        const Measure& pm = p.measure[e];
        report.record("Delete 10% + Pack (SQLite: DELETE + VACUUM)", "table", static_cast<Engine>(e),
                      {dm.ns * doomed + pm.ns, dm.cpuNs * doomed + pm.cpuNs, -1});
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setErrorMode(ErrorMode::Catch);
    const char* reads = korban::bench::chooseStoreReads();
    std::printf("KORBAN production index vs SQLite %s: %llu sale lines, %llu seeks, %llu tickets, %llu passes\n",
                sqlite3_libversion(), static_cast<unsigned long long>(settings().rows),
                static_cast<unsigned long long>(settings().lookups), static_cast<unsigned long long>(settings().tickets),
                static_cast<unsigned long long>(settings().passes));
    std::printf("Store reads: %s\n", reads);
    std::fflush(stdout);
    Workload::get();  // first, so that it outlives both engines' open files
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    addDeleteAndPack();
    Report::get().print(settings().rows, false);
    return 0;
}
