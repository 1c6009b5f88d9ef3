// TableMoves: the writes that take a sale from one table to another (joining two open tables,
// moving an open table to a free one) and put a closed sale back on its table (re-opening).
// Each rewrites the state of tables another workstation may be touching at the same moment,
// so each one holds the state records of the zones involved locked (in zone order, so two
// workstations never wait for each other), reads the tables' letters and tickets again under
// those locks and only then writes. What was seen when the waiter pressed the check button
// counts for nothing by itself: a table another workstation is opening or serving ("I", "A"),
// charging (a charge's mark), or that meanwhile holds another sale is refused at the moment of
// writing, and nothing is written.
//
// The order of the writes keeps every line on a sale and every open sale on a table if the
// workstation stops half way:
//  - join: the lines of the first sale are renumbered onto the second (one post each, no stock
//    moved), both sales re-totalled, the first stored empty and charged ("C"), then the first
//    table freed;
//  - move: the destination table gets the sale, the sale's ZONA/MESA follow, then the origin
//    is freed (a stop in between leaves the sale on both tables, never on none);
//  - re-open: one post of the table's letter and ticket.
#pragma once

#include "table_states.h"

#include "data/money.h"
#include "data/tdm_tablas.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korban::sales {

// A table of a zone.
struct TableRef {
    int zone = 0;      // 1..4
    int number = 0;    // 1..120
    bool operator==(const TableRef&) const = default;
};

// What a table's state record says about it now.
struct TableSeen {
    std::string letter;
    std::int64_t ticket = 0;
    bool open() const { return letter == "S"; }
    bool busy() const;        // "I", "A" or a charge's mark
    bool charging() const;    // a charge's mark
    bool free() const { return letter.empty() || letter == "N"; }
    // The ticket the join and move checks take: TK_n while the table is open, else 0.
    std::int64_t openTicket() const { return open() ? ticket : 0; }
};

// A line of a sale and how much of it moves (its whole quantity, or part: 2 of 4 beers).
struct LinePick {
    int line = 0;           // N_LINEA
    data::Money quantity;   // same sign as the line's, at most its quantity
};

struct SplitPlan;

class TableMoves {
public:
    TableMoves(data::TDM_TABLAS& tables, TableStates& states);

    TableSeen seen(const TableRef& table);

    enum class Refusal {
        None,
        Busy,          // "I", "A": another workstation opens or serves it
        Charging,      // a charge's mark
        NotOpen,       // free, or its state record is missing
        Open,          // move: the destination holds a sale already
        Changed,       // it holds another sale than the one checked
        Same,          // join: both tables hold the same sale
        NoSale,        // the sale's header is not there
        BadPick,       // line moves: a line that is not the sale's, or more than it holds
        Invoiced,      // the sale is on an invoice (or being invoiced): its lines are frozen
        Failed         // a write failed (the store refused it)
    };
    struct Result {
        Refusal refusal = Refusal::None;
        TableRef table;   // the table refused
        bool done() const { return refusal == Refusal::None; }
    };

    // Joins the sale of `first` (checked as `firstTicket`) into that of `second`.
    Result join(const TableRef& first, std::int64_t firstTicket, const TableRef& second, std::int64_t secondTicket);
    // Moves the sale of `from` (checked as `ticket`) to the free table `to`.
    Result move(const TableRef& from, std::int64_t ticket, const TableRef& to);
    // Moves lines (or part of them) of the sale of `from` (checked as `ticket`) to the sale of
    // `to`: its open sale, or a new sale opened on it when it is free (same waiter, date and
    // shift). Both sales are re-totalled; a sale left without lines is stored empty and charged
    // and its table freed. Lines keep prices, invitations, advance/loan and kitchen/bar marks;
    // stock does not move. `target` receives the ticket the lines went to.
    Result moveLines(const TableRef& from, std::int64_t ticket, const std::vector<LinePick>& picks, const TableRef& to,
                     std::int64_t* target = nullptr);
    // Puts `ticket` back on `table`: refused unless the table is free.
    Result reopen(const TableRef& table, std::int64_t ticket);

    // The latest sale of the work date and shift on a table: the headers walked back from the
    // highest ticket while their date is the work date. 0 when there is none.
    std::int64_t latestSale(const TableRef& table, const store::Date& workDate, const std::string& shift);

    // A sale's stored lines in line order, as the line moves show them.
    struct SaleLine {
        int line = 0;
        std::string description;
        data::Money quantity, amount;
        bool marked = false;   // invitation, advance or loan
        data::Money net;       // IMPORTEN_E
        bool paid = false;     // counted in the sale's total (not invited, not an advance or loan)
        bool advanceOrLoan = false;
    };
    std::vector<SaleLine> saleLines(std::int64_t ticket);

    // Re-totals a sale from its stored lines and posts it (TB_CDTO_CAB is left on it).
    bool retotal(std::int64_t ticket);

    // ---- Split bills (split_bill.h plans them; the charge finishes them) ----
    // Takes the planned part of the sale of `table` (checked as `plan.ticket`) to a new sale of
    // the same table, waiter, date and shift, which the terminal then charges as its own ticket.
    // Under the zone's lock: the new header (its record then kept locked by this workstation
    // until the split ends, which tells every other workstation that it is alive), the table's
    // split mark ("V", still with the table's ticket), then one post per planned line: a whole
    // line renumbered onto the new sale with its own line number, a part of a line added there
    // as a copy under that number while the table's line is left whole; the new sale is
    // re-totalled. Refused like a line move, and with Changed when the sale's lines are no
    // longer those planned. `split` receives the new ticket.
    Result splitOff(const TableRef& table, const SplitPlan& plan, std::int64_t* split);
    // After the split ticket is charged: every table line a part was copied from gives it up
    // (one post each, renumbered past both sales' lines, so a second pass knows it is done),
    // the table's sale is re-totalled (stored empty and charged and the table freed when nothing
    // is left) and the table is open again ("S").
    bool finishSplit(const TableRef& table, std::int64_t ticket, std::int64_t split);
    // The split is given up (not charged, or cut off before its charge): copies are deleted,
    // whole lines go back under their own numbers, the split sale is stored empty and charged
    // (its number used), the table's sale re-totalled and the table open again.
    bool undoSplit(const TableRef& table, std::int64_t ticket, std::int64_t split);
    // The split sale of a table bearing the split mark with `ticket`: the newest header of that
    // table numbered above it (made before the mark, and nothing else can be opened on a table
    // that bears it). 0 when there is none.
    std::int64_t splitSaleOf(const TableRef& table, std::int64_t ticket);
    // Lets go of the split sale's header lock (the split ended or was given up).
    void releaseSplit(std::int64_t split);
    // Called before each write of splitOff and finishSplit, numbered from 1; a test throws
    // from it to stop the workstation there.
    std::function<void(int write)> beforeWrite;

private:
    // The refusal for a table expected open with `ticket`, as it is now.
    static Refusal expectOpen(const TableSeen& now, std::int64_t ticket);
    void moveLines(std::int64_t from, std::int64_t to);
    // The sale's lines: N_LINEA -> record, quantity (through the view without rules).
    struct StoredLine {
        std::uint32_t recno = 0;
        data::Money quantity;
    };
    std::map<int, StoredLine> linesOf(const std::string& key);
    store::TTzDbf& linesView();
    int highestLine(const std::string& key);
    std::int64_t openSale(const TableRef& table, std::int64_t like);
    bool storeEmptyCharged(std::int64_t ticket);
    void write(int& count) {
        if (beforeWrite) beforeWrite(++count);
    }

    data::TDM_TABLAS& tables_;
    TableStates& states_;
};

// The zone letter of a sale header's ZONA ("A".."D" for zones 1..4).
std::string zoneLetter(int zone);

// Holds the state records of one or two zones locked, the lower zone first.
class ZoneHolds {
public:
    ZoneHolds(TableStates& states, int a, int b);
    ~ZoneHolds();
    ZoneHolds(const ZoneHolds&) = delete;
    ZoneHolds& operator=(const ZoneHolds&) = delete;
    bool held() const { return ok_; }

private:
    TableStates& states_;
    std::vector<int> zones_;
    bool ok_ = true;
};

}  // namespace korban::sales
