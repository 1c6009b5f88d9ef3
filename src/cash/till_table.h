// TillTable: the till records (TB_CAJA) as the till windows read and change them, through the
// data module's handle, which it opens (deleted records hidden) and closes.
//
// Rules every change keeps, because several workstations work on one till at once:
//  1. Opening seeks the day's key again under the table's append lock and appends only when
//     it is absent, so two workstations opening one date and shift make one record.
//  2. Every other change goes to one record by its number, under that record's lock, on the
//     record as it is on disk at that moment (Edit reads it again), and sets only the fields
//     it is about: a refresh the totals, a float edit the float, a close the closing fields.
//  3. A closed till keeps its totals: a refresh does not write them, and a close refreshes
//     only a till that was still open, in the same locked write.
// A change that cannot be made (the record is gone, its lock stays taken, the store fails)
// says why in a Spanish sentence and leaves the record as it was.
#pragma once

#include "till_figures.h"
#include "till_record.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

struct TillWrite {
    std::optional<Till> till;   // the record as stored after the change
    std::string error;          // why nothing was stored
    bool ok() const { return till.has_value(); }
    static TillWrite failure(std::string why) { return {std::nullopt, std::move(why)}; }
};

class TillTable {
public:
    // `timeOfDay` gives the HORA of openings, refreshes and closings ("HH:MM:SS").
    TillTable(data::TDM_TABLAS& dm, std::function<std::string()> timeOfDay);
    ~TillTable();
    TillTable(const TillTable&) = delete;
    TillTable& operator=(const TillTable&) = delete;

    // Opens TB_CAJA; false with the reason in lastError() when it cannot.
    bool open();
    void close();
    bool isOpen() const;
    const std::string& lastError() const { return lastError_; }

    std::optional<Till> find(store::Date date, const std::string& shift);
    // The record by number as it is now; nullopt when it is gone.
    std::optional<Till> reread(std::uint32_t recno);
    // Every till in date order (a day's shifts in the order they were opened); between two
    // dates when given.
    std::vector<Till> all();
    std::vector<Till> between(store::Date from, store::Date to);

    struct Opening {
        TillWrite write;
        bool created = false;   // false: another workstation had opened it (write.till is that one)
    };
    // A new open till of the date and shift with its float and zero totals (rule 1).
    Opening openTill(store::Date date, const std::string& shift, Money changeFund);
    // A refresh: the totals from `compute` while the till is open; a closed till is left as it
    // is and returned as stored (rule 3).
    TillWrite refresh(std::uint32_t recno, const std::function<TillTotals()>& compute);
    // Closing: CERRADA "S", HORA; the totals from `compute` when the till was still open; the
    // count when one is given (nullopt keeps RECUENTO).
    TillWrite closeTill(std::uint32_t recno, const std::function<TillTotals()>& compute, std::optional<Money> count);
    // The manager's "N": the till open again, its totals and count as they were.
    TillWrite reopen(std::uint32_t recno);
    TillWrite setFloat(std::uint32_t recno, Money changeFund);

    // How long a change waits for a record or the append lock another workstation holds.
    int lockWaitMs = 5000;

private:
    // Rule 2: `change` edits the locked, freshly read record; it returns false to leave the
    // record unwritten (the stored record is returned all the same).
    TillWrite change(std::uint32_t recno, const std::function<bool(store::TTzDbf&)>& change);
    bool waitFor(const std::function<bool()>& lock);
    void writeTotals(store::TTzDbf& t, const TillTotals& totals);

    data::TDM_TABLAS& dm_;
    std::function<std::string()> timeOfDay_;
    bool opened_ = false;
    std::string lastError_;
};

}  // namespace korban::cash
