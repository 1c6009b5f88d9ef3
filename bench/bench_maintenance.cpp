// The maintenance runs on a seeded busy year, each beside the tool a technician would use
// instead, on the same files in the same run:
//  - the security copy (ZipFolder: deflate at the fastest level, PKWARE encryption) against
//    Info-ZIP's `zip -r -1 -P`;
//  - its restore (RestoreArchive: checked in staging, each file flushed, swapped in; with and
//    without saving the data as it was first) against `unzip -o -P` straight over a folder;
//  - sort and pack of the whole data folder (27 tables packed and reindexed), against copying
//    the same files with `cp`, the least any rewrite of them costs.
// Wall time and CPU time (this process and its threads, or the tool's process) per run; the
// summary prints the ratios docs/performance.md quotes.
//
// Settings (environment): KORBAN_BENCH_DATA, a seeded data folder to copy from (it is never
// changed; when unset a year is seeded here: KORBAN_BENCH_DAYS, KORBAN_BENCH_TICKETS);
// KORBAN_BENCH_DIR, where the scratch folders go.
#include "app/daily_copy.h"
#include "app/exclusive_access.h"
#include "app/workstation_state.h"
#include "bench_util.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "maintenance/restore.h"
#include "maintenance/sort_pack.h"
#include "store/errors.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace korban;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "zbt4710";

struct Times {
    double wall = 0;
    double cpu = 0;
};

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Times one run of body: wall clock, and the CPU of this process (threads included) and of the
// tools it waited for.
template <typename Body>
Times measure(Body body) {
    const double selfBefore = cpuSeconds(RUSAGE_SELF), childBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    body();
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = cpuSeconds(RUSAGE_SELF) - selfBefore + cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    return t;
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(2);
    }
}

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::uint64_t bytesUnder(const fs::path& root) {
    std::uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

struct Bench {
    Bench() {
        store::setErrorMode(store::ErrorMode::Catch);
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        source = kept && *kept ? fs::path(kept) : scratch.path() / "seeded";
        if (!fs::exists(source / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = source;
            options.year = 2026;
            options.days = static_cast<int>(bench::envNumber("KORBAN_BENCH_DAYS", 365));
            options.ticketsPerDay = static_cast<int>(bench::envNumber("KORBAN_BENCH_TICKETS", 400));
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         source.c_str());
            data::seedDataFolder(options);
        }
        data = scratch.path() / "Datos";
        fresh();
        bytes = bytesUnder(data);
        std::fprintf(stderr, "data folder: %.1f MB in %zu files\n", bytes / 1e6, files());
    }
    // The data folder as seeded, again.
    void fresh() {
        std::error_code ec;
        fs::remove_all(data, ec);
        shell("cp -r " + quote(source) + " " + quote(data));
    }
    std::size_t files() const {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(data)) n += e.is_regular_file();
        return n;
    }

    bench::TempFolder scratch;
    fs::path source;
    fs::path data;
    std::uint64_t bytes = 0;
    std::map<std::string, std::vector<Times>> runs;
};

Bench& theBench() {
    static Bench b;
    return b;
}

void record(benchmark::State& st, const std::string& name, const Times& t) {
    st.SetIterationTime(t.wall);
    st.counters["cpu_s"] = t.cpu;
    st.counters["MB/s"] = theBench().bytes / 1e6 / t.wall;
    theBench().runs[name].push_back(t);
}

// ------------------------------------------------------------------ security copy

void BM_Copy_ZipFolder(benchmark::State& st) {
    Bench& b = theBench();
    const fs::path archive = b.scratch.path() / "COPIA.ZIP";
    for (auto _ : st) {
        const Times t = measure([&] {
            if (!app::ZipFolder(b.data.string(), archive.string(), kPassword)) std::exit(3);
        });
        record(st, "copy korban", t);
    }
}

void BM_Copy_ZipTool(benchmark::State& st) {
    Bench& b = theBench();
    const fs::path archive = b.scratch.path() / "zip-tool.zip";
    for (auto _ : st) {
        fs::remove(archive);
        const Times t = measure(
            [&] { shell("cd " + quote(b.data) + " && zip -q -r -1 -P " + kPassword + " " + quote(archive) + " ."); });
        record(st, "copy zip", t);
    }
}

// ------------------------------------------------------------------ restore

void restoreWith(benchmark::State& st, const std::string& name, bool saveFirst) {
    Bench& b = theBench();
    const fs::path archive = b.scratch.path() / "COPIA.ZIP";
    if (!fs::exists(archive) && !app::ZipFolder(b.data.string(), archive.string(), kPassword)) std::exit(3);
    const fs::path undo = b.scratch.path() / "diaria";
    for (auto _ : st) {
        fs::remove_all(undo);
        maintenance::RestoreRequest r;
        r.archive = archive.string();
        r.dataFolder = b.data.string();
        r.password = kPassword;
        r.undoFolder = saveFirst ? undo.string() : std::string();
        maintenance::RestoreResult result;
        const Times t = measure([&] { result = maintenance::RestoreArchive(r); });
        if (result.outcome != maintenance::RestoreOutcome::Restored) {
            std::fprintf(stderr, "restore failed: %s\n", result.reason.c_str());
            std::exit(3);
        }
        record(st, name, t);
    }
}

void BM_Restore_Korban(benchmark::State& st) { restoreWith(st, "restore korban", true); }
void BM_Restore_KorbanWithoutSaving(benchmark::State& st) { restoreWith(st, "restore korban, no saving", false); }

void BM_Restore_UnzipTool(benchmark::State& st) {
    Bench& b = theBench();
    const fs::path archive = b.scratch.path() / "COPIA.ZIP";
    if (!fs::exists(archive) && !app::ZipFolder(b.data.string(), archive.string(), kPassword)) std::exit(3);
    const fs::path out = b.scratch.path() / "unzipped";
    for (auto _ : st) {
        fs::remove_all(out);
        fs::create_directories(out);
        const Times t = measure([&] { shell("unzip -q -o -P " + std::string(kPassword) + " " + quote(archive) + " -d " + quote(out)); });
        record(st, "restore unzip", t);
    }
}

// ------------------------------------------------------------------ sort and pack

void BM_SortAndPack(benchmark::State& st) {
    Bench& b = theBench();
    data::PlainWorkstationState dataState;
    dataState.app_folder = b.scratch.path();
    dataState.data_folder = b.data;
    dataState.setWorkDate(store::Date::fromYmd(2026, 12, 31));
    dataState.workstation_tag = "BENCH";
    app::WorkstationState state;
    state.app_folder = b.scratch.path().string() + "/";
    state.data_folder = b.data.string();
    state.setWorkDate(store::Date::fromYmd(2026, 12, 31));
    data::TDM_TABLAS tables(dataState);
    app::DbfExclusiveAccessProbe probe;
    for (auto _ : st) {
        maintenance::SortAndPack run(tables, state, probe);
        maintenance::SortResult result;
        const Times t = measure([&] { result = run.run(false); });
        if (result.outcome != maintenance::SortOutcome::Done) {
            std::fprintf(stderr, "sort failed at %s: %s\n", result.file.c_str(), result.reason.c_str());
            std::exit(3);
        }
        record(st, "sort and pack", t);
    }
}

void BM_CopyFilesWithCp(benchmark::State& st) {
    Bench& b = theBench();
    const fs::path out = b.scratch.path() / "cp";
    for (auto _ : st) {
        fs::remove_all(out);
        const Times t = measure([&] { shell("cp -r " + quote(b.data) + " " + quote(out) + " && sync -f " + quote(out)); });
        record(st, "cp", t);
    }
}

BENCHMARK(BM_Copy_ZipFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Copy_ZipTool)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Restore_Korban)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Restore_KorbanWithoutSaving)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Restore_UnzipTool)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SortAndPack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CopyFilesWithCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The best of the runs: on a shared machine the slower ones measure the neighbours.
Times best(const std::string& name) {
    Times t{1e30, 1e30};
    for (const Times& r : theBench().runs[name]) {
        t.wall = std::min(t.wall, r.wall);
        t.cpu = std::min(t.cpu, r.cpu);
    }
    return t;
}

void summary() {
    const auto line = [](const char* what, const std::string& ours, const std::string& theirs) {
        if (!theBench().runs.count(ours) || !theBench().runs.count(theirs)) return;
        const Times a = best(ours), b = best(theirs);
        std::printf("| %-34s | %7.2f s | %7.2f s | %5.2f | %7.2f s | %7.2f s | %5.2f |\n", what, a.wall, b.wall,
                    a.wall / b.wall, a.cpu, b.cpu, a.cpu / b.cpu);
    };
    std::printf("\nData folder: %.1f MB in %zu files. Best of 3 runs.\n\n", theBench().bytes / 1e6, theBench().files());
    std::printf("| %-34s | %9s | %9s | %5s | %9s | %9s | %5s |\n", "Operation (KORBAN vs baseline)", "wall", "base",
                "ratio", "CPU", "base", "ratio");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(7, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(7, '-').c_str());
    line("security copy vs zip -r -1 -P", "copy korban", "copy zip");
    line("restore vs unzip -o -P", "restore korban", "restore unzip");
    line("restore without saving vs unzip", "restore korban, no saving", "restore unzip");
    line("sort and pack vs cp of the files", "sort and pack", "cp");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    theBench();
    benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    return 0;
}
