/*
 * Turns typed dates into checked periods and reads a dated table's records within one. CheckDay
 * and CheckPeriod parse the text and return either a Period or a refusal carrying a message and
 * the box to focus. WalkPeriod reads a data-folder table through its shared handle, or opens a
 * reader per year the period touches, calling onFile before each file's first record.
 */
#include "period_walk.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

#include <memory>

namespace korban::cash {

using store::Date;

Period DayPeriod(Date day) { return {day, day}; }

Period MonthPeriod(int year, int month) {
    const Date first = Date::fromYmd(year, month, 1);
    // The day before the next month's first is this month's last day, e.g. 2024-02 gives 1 March
    // minus one, 29 February; December rolls over to January of the next year.
    const Date next = month == 12 ? Date::fromYmd(year + 1, 1, 1) : Date::fromYmd(year, month + 1, 1);
    return {first, next.addDays(-1)};
}

Period YearPeriod(int year) { return {Date::fromYmd(year, 1, 1), Date::fromYmd(year, 12, 31)}; }

std::string NoSuchDateText(std::string_view typed) {
    std::string shown(typed);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    while (!shown.empty() && shown.front() == ' ') shown.erase(shown.begin());
    return "La fecha «" + shown + "» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa.";
}

namespace {

PeriodCheck refused(std::string text, int box) {
    PeriodCheck c;
    c.title = kDateErrorTitle;
    c.text = std::move(text);
    c.badBox = box;
    return c;
}

}  // namespace

PeriodCheck CheckDay(std::string_view text) {
    const Date day = Date::fromDmy(text);
    // A blank parsed date means the text names no real date, so the first box gets the focus.
    if (day.isBlank()) return refused(NoSuchDateText(text), 1);
    PeriodCheck c;
    c.period = DayPeriod(day);
    return c;
}

PeriodCheck CheckPeriod(std::string_view firstText, std::string_view lastText) {
    const Date first = Date::fromDmy(firstText);
    if (first.isBlank()) return refused(NoSuchDateText(firstText), 1);
    const Date last = Date::fromDmy(lastText);
    if (last.isBlank()) return refused(NoSuchDateText(lastText), 2);
    // A reversed period is charged to the first box, not the second.
    if (last < first) return refused(kReversedPeriodText, 1);
    PeriodCheck c;
    c.period = Period{first, last};
    return c;
}

std::vector<int> YearsOf(const Period& period) {
    std::vector<int> years;
    // A blank or reversed period yields no years, so WalkPeriod reads nothing from year folders.
    if (period.first.isBlank() || period.last.isBlank() || period.last < period.first) return years;
    for (int y = period.first.year(); y <= period.last.year(); ++y) years.push_back(y);
    return years;
}

void WalkPeriod(data::TDM_TABLAS& dm, DatedTable table, const Period& period,
                const std::function<void(store::TTzDbf&)>& each,
                const std::function<void(store::TTzDbf&)>& onFile) {
    // The first record of each file announces the file to `onFile`.
    auto walkFile = [&](store::TTzDbf& handle) {
        // Reset on each walkFile call, so onFile fires once for each year's file.
        bool first = true;
        WalkDates(handle, table.index, period.first, period.last, [&](store::TTzDbf& t) {
            if (first && onFile) onFile(t);
            first = false;
            each(t);
        });
    };
    if (data::tableDef(table.handle).folder != data::TableFolder::Year) {
        walkFile(dm.Handle(table.handle));
        return;
    }
    for (int year : YearsOf(period)) {
        std::unique_ptr<store::TTzDbf> reader = dm.YearReader(table.handle, year);
        // A year without a reader is skipped silently.
        if (reader) walkFile(*reader);
    }
}

}  // namespace korban::cash
