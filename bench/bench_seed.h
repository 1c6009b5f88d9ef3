// What the benchmarks over a seeded data folder share: the folder (seeded once through the data
// module's rules and kept with KORBAN_BENCH_DATA, or private and removed at the end), the
// workstation state that goes with it, and bare store handles on its tables (same files,
// fields and tags, none of the rules).
#pragma once

#include "data/sample_data.h"
#include "data/table_defs.h"
#include "data/workstation_state.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace korban::bench {

inline int envCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// How a benchmark wants its year seeded. KORBAN_BENCH_DAYS and KORBAN_BENCH_TICKETS override
// the size; `keptFolder` names the environment variable of a folder seeded once and kept (a
// benchmark whose year holds more than the sales has a variable of its own, so that it never
// takes a folder seeded without its records); `afterDay` adds those records day by day.
struct SeedPlan {
    int days = 365;
    int ticketsPerDay = 400;
    const char* keptFolder = "KORBAN_BENCH_DATA";
    std::function<void(data::TDM_TABLAS&, store::Date)> afterDay;
};

// The seeded year: the kept folder when its variable is set; otherwise a private folder under
// the system's temporary folder, seeded and removed at the end. Seeding goes through the data
// module's rules, as the seeding tool does.
class SeededYear {
public:
    static constexpr int kYear = 2026;

    // The last day a plan of `days` seeds (KORBAN_BENCH_DAYS applied), known before seeding.
    static store::Date lastSeededDay(int days) {
        return store::Date::fromYmd(kYear, 1, 1).addDays(envCount("KORBAN_BENCH_DAYS", days) - 1);
    }

    SeededYear(int days, int ticketsPerDay) : SeededYear(planOf(days, ticketsPerDay)) {}
    explicit SeededYear(const SeedPlan& plan) {
        store::setErrorMode(store::ErrorMode::Catch);
        std::string pattern = (std::filesystem::temp_directory_path() / "korban-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(2);
        scratch_ = pattern;
        const char* kept = std::getenv(plan.keptFolder);
        data = kept && *kept ? std::filesystem::path(kept) : scratch_ / "Datos";
        if (!std::filesystem::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = envCount("KORBAN_BENCH_DAYS", plan.days);
            options.ticketsPerDay = envCount("KORBAN_BENCH_TICKETS", plan.ticketsPerDay);
            options.afterDay = plan.afterDay;
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         data.c_str());
            const auto s = data::seedDataFolder(options);
            std::fprintf(stderr, "seeded %d tickets, %d lines\n", s.tickets, s.lines);
        }
        state.app_folder = scratch_;
        state.data_folder = data;
        state.setWorkDate(store::Date::fromYmd(kYear, 12, 31));
        state.vat_rates = {10, 21, 4, 0};
        state.workstation_tag = "BENCH";
    }
    ~SeededYear() {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
    SeededYear(const SeededYear&) = delete;
    SeededYear& operator=(const SeededYear&) = delete;

    std::filesystem::path years() const { return data / std::to_string(kYear); }
    // The private folder (removed at the end): the application folder, and room for output.
    const std::filesystem::path& scratch() const { return scratch_; }

    std::filesystem::path data;
    data::PlainWorkstationState state;

private:
    static SeedPlan planOf(int days, int ticketsPerDay) {
        SeedPlan plan;
        plan.days = days;
        plan.ticketsPerDay = ticketsPerDay;
        return plan;
    }

    std::filesystem::path scratch_;
};

// A bare store handle on a table of the set.
inline std::unique_ptr<store::TTzDbf> bareHandle(const std::string& handle, const std::filesystem::path& file) {
    const data::TableDef& def = data::tableDef(handle);
    auto t = std::make_unique<store::TTzDbf>(handle);
    t->DbfFileName = file.string();
    t->DbfFields = def.fields;
    t->IndexList = def.tags;
    t->HideDeletedRecs = true;
    return t;
}

// The same, opened.
inline std::unique_ptr<store::TTzDbf> openedBareHandle(const std::string& handle, const std::filesystem::path& file) {
    auto t = bareHandle(handle, file);
    t->Open();
    return t;
}

// Seconds since `start`, for benchmarks that time only part of each iteration (UseManualTime).
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace korban::bench
