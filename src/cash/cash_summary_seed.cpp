/*
 * Varies a day's closed sale tickets by record number: it gathers the record numbers of the day's
 * closed headers, then edits each one and finally returns the table to its earlier record.
 */
#include "cash_summary_seed.h"

#include "date_walk.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

#include <string>
#include <vector>

namespace korban::cash {

void SpreadSeededSales(data::TDM_TABLAS& dm, store::Date day) {
    store::TTzDbf& headers = dm.TB_CDTO_CAB;
    if (!headers.Active()) return;
    // Pending tickets keep their shift and method: their pending items name them.
    std::vector<std::uint32_t> closed;
    WalkDay(headers, kSalesByDate, day, [&](store::TTzDbf& h) {
        if (h.FieldByName("SITUACION").AsString() == "C") closed.push_back(h.RecNo());
    });
    const bool sunday = day.dayOfWeek() == 1;
    const std::uint32_t back = headers.RecNo();
    for (std::uint32_t recno : closed) {
        headers.Go(recno);
        headers.Edit();
        // Every 11th record gets waiter 4 + (recno / 11) % 7, a value from 4 to 10: recno 22 gives
        // 4 + 2 = 6.
        if (recno % 11 == 0) headers.FieldByName("OPERADOR").SetAsInteger(4 + static_cast<int>(recno / 11 % 7));
        if (headers.FieldByName("MESA").AsInteger() > 0) {
            if (recno % 5 == 0) headers.FieldByName("ZONA").SetAsString("C");
            else if (recno % 7 == 0) headers.FieldByName("ZONA").SetAsString("D");
        }
        if (headers.FieldByName("FPAGO").AsInteger() == 1) {
            // Only method 1 is moved: recno 26 gets 3 and 34 gets 4, while a number divisible by
            // both 13 and 17 gets 3.
            const int method = recno % 13 == 0 ? 3 : recno % 17 == 0 ? 4 : 1;
            headers.FieldByName("FPAGO").SetAsInteger(method);
            headers.FieldByName("FCOBRO").SetAsInteger(method);
        }
        if (sunday) headers.FieldByName("TURNO").SetAsString(headers.FieldByName("HORA").AsString() < "20:00" ? "M" : "N");
        headers.Post();
    }
    // The earlier position is restored only when it is a valid record number.
    if (back >= 1 && back <= headers.RecordCount()) headers.Go(back);
}

}  // namespace korban::cash
