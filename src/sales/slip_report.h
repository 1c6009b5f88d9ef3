// The slip of a "USB" kitchen or bar port: a banded report 70 mm wide and as long as the order
// (one roll page, so the printer cuts right after it), printed at once on the role's printer.
// It is read at arm's length on a busy pass: the role and the table in large bold type, the
// waiter, the time and the kitchen's table note under them, then each item with its quantity
// standing apart in bold; a description too long for the line goes on under itself instead of
// being cut.
#pragma once

#include "slips.h"

#include "reports/banded_report.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace korban::sales {

class SlipReport : public reports::BandedReport {
public:
    explicit SlipReport(const SlipReportData& data);

    // The printed rows: the quantity on an item's first row, empty on the rows it goes on.
    struct Row {
        QString quantity, text;
    };
    const std::vector<Row>& rows() const { return rows_; }

private:
    bool nextRow();
    std::vector<Row> rows_;
    std::size_t next_ = 0;
};

// The quantity as the slip prints it: "2", or "2,50" when quantities take decimals.
QString SlipQuantity(const data::Money& quantity, bool decimals);

}  // namespace korban::sales
