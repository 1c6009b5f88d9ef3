// The two till printouts as data: a title, a subtitle and pairs of a label and a value, built
// once and then written either as a receipt-printer stream or as the two-column roll report
// (till_output.h), so both outputs always say the same. "ARQUEO CAJA" is the waiter's
// printout, "RESUMEN CAJA" the manager's with the sales by payment method and by waiter.
#pragma once

#include "till_count.h"
#include "till_figures.h"
#include "till_record.h"

#include <string>
#include <vector>

namespace korban::cash {

struct PrintPair {
    std::string label;
    std::string value;
    friend bool operator==(const PrintPair&, const PrintPair&) = default;
};

struct TillPrintout {
    std::string title;      // "ARQUEO CAJA", "RESUMEN CAJA"
    std::string subtitle;   // "14/03/2026M a las [23:59:10]"
    std::vector<PrintPair> pairs;
};

// The waiter's printout of `till` (its totals as stored after the refresh), with the count
// section when a count box was touched: the counted cash against the expected cash.
TillPrintout WaiterPrintout(const Till& till, const TillCount& count, const std::string& timeOfDay);
// The manager's: the totals, every payment method and waiter with sales, and the count
// section when a count box was touched, where the vouchers are listed and the cash alone is
// set against the expected cash.
TillPrintout ManagerPrintout(const Till& till, const TillFigures& figures, const TillCount& count,
                             const std::string& timeOfDay);

}  // namespace korban::cash
