// Tprn_r_Cajas: the list of tills between two dates ("Resumenes de Cajas"), a landscape page
// listing with one line per till (every shift), its date, shift, totals and closed mark, and
// the sums of the money columns (the float is not summed). Fed from the tills as read, so the
// listing never moves the till table's handle.
#pragma once

#include "till_record.h"

#include "reports/banded_report.h"

#include <vector>

namespace korban::cash {

class Tprn_r_Cajas : public reports::BandedReport {
public:
    // `from` and `to` are shown under the title.
    Tprn_r_Cajas(std::vector<Till> tills, store::Date from, store::Date to);

private:
    std::vector<Till> tills_;
};

}  // namespace korban::cash
