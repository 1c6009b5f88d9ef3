// The two day lists of the operations query: the internal consumption and the invitations of
// one day, with the waiter of each line's ticket and the list totals, read through the period
// walk (so deleted lines never count and the totals equal the Z's), and the day summary that
// prints them: the three-column roll list TPRN_TICKET_VARIOS2 on a "USB" port, the same rows
// as 40-column text on a stream port. Quantities and waiters only, no amounts.
#pragma once

#include "line_class.h"
#include "ticket_port_output.h"

#include "data/money.h"
#include "store/types.h"

#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::reports {
class TicketListReport;
}

namespace korban::cash {

using data::Money;

// One line of a day list: the grid's columns and the marks that colour it.
struct DayLine {
    store::Date FECHA;
    Money CANTIDAD;
    int operador = 0;           // the waiter of the line's ticket (0: ticket not found)
    std::string DESCRIPCIO;
    Money PVP_EU, IMPORTE_EU;   // always the amounts with tax
    std::string CON_PROPIO, INVITACION, PRESTAMO;
};

// One list with the row the navigation buttons have reached.
class DayList {
public:
    void assign(std::vector<DayLine> rows);
    const std::vector<DayLine>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    int current() const { return current_; }   // -1 when empty
    void prior();
    void next();
    // The sum of IMPORTE_EU, exact.
    Money total() const { return total_; }

private:
    std::vector<DayLine> rows_;
    int current_ = -1;
    Money total_;
};

struct DayLists {
    store::Date day;
    DayList consumption;   // class internal consumption
    DayList invitations;   // class invitation
};

// The lines of `day` in both lists, in date-tag order, each with its ticket's waiter.
DayLists ReadDayLists(data::TDM_TABLAS& dm, store::Date day);

// " Total Consumo Interno : " and " Total Invitaciónes : ", each with the total "%8.2n" and " €".
std::string ConsumptionTotalText(const DayLists& lists);
std::string InvitationsTotalText(const DayLists& lists);

// The day summary in both forms; prints nothing when both lists are empty. Its write error on
// a stream port is the sale ticket's, naming `port`.
CashPrintout MakeDaySummaryPrintout(const DayLists& lists, const std::string& port);

// The summary's rows: a block per list that has lines (heading, rule, one row per line:
// quantity "%8.2n", waiter "%2.0d", description; an empty row, a row of blanks).
struct SummaryRow {
    std::string quantity, waiter, description;
};
std::vector<SummaryRow> DaySummaryRows(const DayLists& lists);

}  // namespace korban::cash
