// The year-end close of stock: every article that is not deleted takes its stock on hand
// (EXISTENCIA), rounded to a whole number with halves to the even neighbour, as its initial
// stock (STOCK_I), posted through the data module so the article rules apply. The articles are
// held exclusively for the whole walk and the families stay shared (the articles' family name
// reads them); the exclusive-access test runs first. Both handles end closed, the articles
// shared again, however the run ends. TF_Cierre shows it; tests drive it without a window.
#pragma once

#include "app/exclusive_access.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::maintenance {

// 12.50 -> 12, 13.50 -> 14, -2.50 -> -2, 12.51 -> 13: a stock in hundredths to whole units.
std::int64_t RoundHalfEven(std::int64_t hundredths);

enum class CloseOutcome { Done, InUse, Failed };

struct CloseResult {
    CloseOutcome outcome = CloseOutcome::Done;
    int posted = 0;
    std::string reason;   // Failed: the engine's words
};

class YearEndClose {
public:
    YearEndClose(data::TDM_TABLAS& tables, const app::WorkstationState& state, app::ExclusiveAccessProbe& probe);
    ~YearEndClose();

    // The number of records to walk, once the articles are open.
    std::function<void(int count)> onStart;
    // After each article posted.
    std::function<void(int posted)> onStep;

    CloseResult run();
    // Both handles closed and the articles shared (also done by run and the destructor).
    void closeAll();

private:
    data::TDM_TABLAS& tables_;
    const app::WorkstationState& state_;
    app::ExclusiveAccessProbe& probe_;
};

}  // namespace korban::maintenance
