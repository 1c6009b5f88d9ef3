// The sample data of the cash functions, added day by day to a seeded history (korban-seed):
// payments out to the providers, the odd cash-in, pending sales collected on later days, and
// the till of each date and shift, opened with its float, refreshed, counted and closed - most
// to the cent, some short or over - through the same till table and refresh the windows use.
// The last day's tills stay open. The same options always give the same data.
#pragma once

#include "till_payments_rules.h"

#include "store/types.h"

#include <cstdint>
#include <memory>
#include <random>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::store {
class TTzDbf;
}

namespace korban::cash {

struct CashSeedSummary {
    int tills = 0;
    int closed = 0;
    int shortOrOver = 0;
    int paymentsOut = 0;
    int cashIns = 0;
    int collections = 0;
};

class CashSeeder {
public:
    // `lastDay`: the day whose tills are left open.
    CashSeeder(store::Date lastDay, std::uint32_t randomSeed = 2026);

    // After the sales of `day` are written (the data seeder's afterDay).
    void day(data::TDM_TABLAS& dm, store::Date day);
    const CashSeedSummary& summary() const { return summary_; }

private:
    void payments(data::TDM_TABLAS& dm, store::Date day, const std::string& shift);
    void movement(store::TTzDbf& p, store::Date day, const std::string& shift, int provider, const char* text,
                  MovementMode mode, const std::string& typed);
    void collections(data::TDM_TABLAS& dm, store::Date day, const std::string& shift);
    void till(data::TDM_TABLAS& dm, store::Date day, const std::string& shift);
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    store::Date lastDay_;
    std::mt19937 random_;
    CashSeedSummary summary_;
};

}  // namespace korban::cash
