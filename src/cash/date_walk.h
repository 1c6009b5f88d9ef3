// Walks over the records of a day or a period by a table's date tag: seek the first date,
// step while the date is in range, stop past the last. Every cash function that sums a day,
// a month or a year (the till refresh, the Z, the cash summaries) reads its tables this way
// instead of filtering whole files. The walk leaves the handle as it found it.
#pragma once

#include "store/types.h"

#include <functional>
#include <string>

namespace korban::store {
class TTzDbf;
}

namespace korban::cash {

// Where a table keeps the date a walk goes by: the tag ordered by it and the field itself.
struct DateIndex {
    const char* tag;
    const char* field;
};

// The date tags the cash functions walk.
inline constexpr DateIndex kSalesByDate{"DATOS_2", "FECHA"};          // TB_CDTO_CAB
inline constexpr DateIndex kPaymentsByDate{"DATOS_1", "FECHA"};       // TB_PAGOS
inline constexpr DateIndex kPendingByDate{"DATOS_3", "FECHA"};        // TB_IMPAGADOS
inline constexpr DateIndex kCollectedByDate{"DATOS_0", "FECHA_C"};    // TB_PAGADOS: the day it was collected
inline constexpr DateIndex kTillsByDate{"DATOS_1", "FECHA"};          // TB_CAJA

// Calls `each` with the handle on every record dated from `from` to `to` (both included), in
// the tag's order. The handle is opened (deleted records hidden) when it is closed and closed
// again afterwards; otherwise its tag, filter and record are put back. Records marked
// deleted are skipped even on a handle that shows them. The handle must not be scoped
// (SetWhileTo): a scope cannot be put back, so that is a programming error (std::logic_error).
// Its bound controls hear nothing until the walk is over.
void WalkDates(store::TTzDbf& table, DateIndex index, store::Date from, store::Date to,
               const std::function<void(store::TTzDbf&)>& each);

// Calls `each` on every record of a small table (payment methods, the control records) in
// its current order, with the same care for the handle as WalkDates.
void WalkAll(store::TTzDbf& table, const std::function<void(store::TTzDbf&)>& each);

inline void WalkDay(store::TTzDbf& table, DateIndex index, store::Date day,
                    const std::function<void(store::TTzDbf&)>& each) {
    WalkDates(table, index, day, day, each);
}

}  // namespace korban::cash
