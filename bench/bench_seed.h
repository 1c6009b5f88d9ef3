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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace korban::bench {

inline int envCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// The seeded year: KORBAN_BENCH_DATA names a folder seeded once and kept; otherwise a private
// folder under the system's temporary folder is seeded and removed at the end. KORBAN_BENCH_DAYS
// and KORBAN_BENCH_TICKETS size the year.
class SeededYear {
public:
    static constexpr int kYear = 2026;

    SeededYear(int days, int ticketsPerDay) {
        store::setErrorMode(store::ErrorMode::Catch);
        std::string pattern = (std::filesystem::temp_directory_path() / "korban-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(2);
        scratch_ = pattern;
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        data = kept && *kept ? std::filesystem::path(kept) : scratch_ / "Datos";
        if (!std::filesystem::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = envCount("KORBAN_BENCH_DAYS", days);
            options.ticketsPerDay = envCount("KORBAN_BENCH_TICKETS", ticketsPerDay);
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

    std::filesystem::path data;
    data::PlainWorkstationState state;

private:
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

}  // namespace korban::bench
