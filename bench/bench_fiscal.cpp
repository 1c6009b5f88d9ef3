// The fiscal chain: issuing one ticket's record (chain lock, the ticket's records looked up,
// the head checked, hash, append, flush to disk) beside the same durable append done by SQLite
// (one row per transaction, synchronous FULL); and verifying a busy year's chain (146,000
// records by default, KORBAN_BENCH_RECORDS to change it) beside hashing the same texts alone.
#include "bench_sqlite.h"
#include "bench_util.h"

#include "fiscal/verifactu.h"

#include <benchmark/benchmark.h>

#include <fstream>

using namespace korban;
using namespace korban::fiscal;

namespace {

void writeSettings(const std::string& folder) {
    std::ofstream out(folder + "/verifactu.ini");
    out << "[VeriFactu]\nActivo=S\nNIF=B12345678\nNombre=BAR PEPE S.L.\nSerie=T\n"
           "[Productor]\nNombre=PRODUCTOR S.L.\nNIF=A00000000\n";
}

TicketDocument ticket(std::int64_t number) {
    TicketDocument t;
    t.year = 2026;
    t.number = number;
    t.date = store::Date::fromYmd(2026, 3, 14);
    t.taxes = {{10, data::Money::parse("12.30"), data::Money::parse("1.23")}};
    t.total = data::Money::parse("13.53");
    return t;
}

void BM_IssueTicketRecord(benchmark::State& state) {
    bench::TempFolder folder;
    writeSettings(folder.path().string());
    Verifactu vf(folder.path().string(), 2026);
    std::int64_t number = 0;
    for (auto _ : state) vf.issueTicket(ticket(++number));
}

// The same without the flushes to disk: what the lock, the look-up, the hash and the append cost.
void BM_IssueTicketRecord_NoFlush(benchmark::State& state) {
    FiscalChain::flushToDisk = false;
    BM_IssueTicketRecord(state);
    FiscalChain::flushToDisk = true;
}

void BM_IssueTicketRecord_SqliteDurableInsert(benchmark::State& state) {
    bench::TempFolder folder;
    sqlite3* db = nullptr;
    bench::check(sqlite3_open(folder.file("chain.db").c_str(), &db), db, "open");
    bench::check(sqlite3_exec(db, "PRAGMA synchronous=FULL; CREATE TABLE chain(numserie TEXT UNIQUE, hash TEXT, prev TEXT, xml TEXT)",
                              nullptr, nullptr, nullptr), db, "create");
    std::string previous;
    std::int64_t number = 0;
    {
        bench::Statement insert(db, "INSERT INTO chain VALUES(?,?,?,?)");
        const std::string xml(1800, 'x');
        for (auto _ : state) {
            const std::string serie = "T2026-" + std::to_string(++number);
            const std::string hash = Sha256Hex(serie + previous);
            sqlite3_bind_text(insert.get(), 1, serie.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.get(), 2, hash.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.get(), 3, previous.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.get(), 4, xml.c_str(), -1, SQLITE_TRANSIENT);
            insert.run();
            previous = hash;
        }
    }
    sqlite3_close(db);
}

// One busy year's chain, made once for the verification benchmarks.
const std::string& yearChain() {
    static bench::TempFolder folder;
    static bool made = false;
    if (!made) {
        const auto records = static_cast<std::int64_t>(bench::envNumber("KORBAN_BENCH_RECORDS", 146000));
        writeSettings(folder.path().string());
        Verifactu vf(folder.path().string(), 2026);
        FiscalChain::flushToDisk = false;   // a year's chain is made once; its making is not measured
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t n = 1; n <= records; ++n) vf.issueTicket(ticket(n));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        FiscalChain::flushToDisk = true;
        std::fprintf(stderr, "chain of %lld records made in %.1f s\n", static_cast<long long>(records), seconds);
        made = true;
    }
    static const std::string path = folder.path().string();
    return path;
}

void BM_VerifyYearChain(benchmark::State& state) {
    const std::string& folder = yearChain();
    for (auto _ : state) {
        FiscalChain chain(folder);
        const ChainVerdict v = VerifyChain(chain);
        if (!v.sound()) state.SkipWithError("broken chain");
        state.counters["records"] = v.records;
    }
}

void BM_VerifyYearChain_HashesOnly(benchmark::State& state) {
    const std::string& folder = yearChain();
    std::vector<FiscalRecord> records;
    FiscalChain(folder).forEach([&](const ChainEntry& e) {
        records.push_back(e.record);
        return true;
    }, 1, false);
    for (auto _ : state) {
        std::size_t good = 0;
        for (const FiscalRecord& r : records) good += ComputeHash(r) == r.hash;
        benchmark::DoNotOptimize(good);
    }
}

}  // namespace

BENCHMARK(BM_IssueTicketRecord)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_IssueTicketRecord_NoFlush)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_IssueTicketRecord_SqliteDurableInsert)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_VerifyYearChain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerifyYearChain_HashesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
