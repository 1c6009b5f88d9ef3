// Variety for the cash summaries in the seeded history (korban-seed): after a day's sales are
// written and before its tills are refreshed, some of the day's closed tickets are moved to
// the other payment methods, to zones C and D, to waiters 4 to 10 and, on Sundays, to a
// morning and a night shift. Chosen by record number, never by the random sequence, so the
// rest of the seeded data is the same with or without it.
#pragma once

#include "store/types.h"

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

// The sale headers of `day` in the data module's open sale table; the others are untouched.
void SpreadSeededSales(data::TDM_TABLAS& dm, store::Date day);

}  // namespace korban::cash
