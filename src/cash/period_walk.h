// Periods of dates and the one way the cash summaries read the records of a period. A period
// is a first and a last date, both included. Its records are reached through a date tag of
// their table: the first key on or after the first date is sought and the walk stops past the
// last date (date_walk.h), so a day of a busy year costs the day's records, not the year's.
// Tables kept per work year are read in every year folder the period touches that exists; a
// missing year folder or file is no error and nothing is ever created. Records marked deleted
// are never read. Sums are made by the caller in memory (data::Money), never in a table.
#pragma once

#include "date_walk.h"

#include "store/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

struct Period {
    store::Date first;
    store::Date last;

    bool contains(store::Date d) const { return !(d < first) && !(last < d); }
    friend bool operator==(const Period&, const Period&) = default;
};

Period DayPeriod(store::Date day);
// The month's first to its last day (29 February only in a leap year).
Period MonthPeriod(int year, int month);
Period YearPeriod(int year);

// Two dates typed in date boxes, checked before anything is read.
struct PeriodCheck {
    std::optional<Period> period;   // set when both dates are real and in order
    std::string title;              // otherwise the message to show ("Error de Fecha")
    std::string text;
    int badBox = 0;                 // the box to put the focus on: 1 first date, 2 last date
};
// `firstText` and `lastText` as typed ("dd/mm/yyyy"). A date that does not exist (31/02/2026,
// a blank box) and a last date before the first are refused with their messages.
PeriodCheck CheckPeriod(std::string_view firstText, std::string_view lastText);
// One typed date: a day period, or the message of a date that does not exist.
PeriodCheck CheckDay(std::string_view text);

inline constexpr const char* kDateErrorTitle = "Error de Fecha";
inline constexpr const char* kReversedPeriodText = "La fecha Inicial no puede ser mayor que la final.";
// "La fecha «31/02/2026» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."
std::string NoSuchDateText(std::string_view typed);

// A table read by period: the data module's handle that names its file and fields, and the
// date tag and field the walk goes by.
struct DatedTable {
    const char* handle;
    DateIndex index;
};
inline constexpr DatedTable kSaleLinesByDate{"TB_CDTO_DET", {"DATOS_3", "FECHA"}};
inline constexpr DatedTable kSaleHeadersByDate{"TB_CDTO_CAB", kSalesByDate};
inline constexpr DatedTable kPaymentsOutByDate{"TB_PAGOS", kPaymentsByDate};

// The work years a period touches, in order.
std::vector<int> YearsOf(const Period& period);

// Calls `each` on every record of `table` dated inside the period, in date order, year by
// year. A table of the year folders is read on a private cursor of its own in each existing
// year folder the period touches (the data module's handles are not moved); a table of the
// data folder through its handle, left as it was found. Store errors reach the caller as
// store::DbfError (run it under store::ErrorModeScope(Catch) to report them).
// `onFile`, when given, is called with each handle before the walk reads its first record, so
// a caller may look its fields up once per file rather than by name on every record.
void WalkPeriod(data::TDM_TABLAS& dm, DatedTable table, const Period& period,
                const std::function<void(store::TTzDbf&)>& each,
                const std::function<void(store::TTzDbf&)>& onFile = {});

}  // namespace korban::cash
