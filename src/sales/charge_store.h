// ChargeStore: what a charge writes, in an order that survives a power cut at any point, and
// the repair that finishes or undoes a charge that was cut off. Pure data work over the data
// module's handles and the zones' state records; the terminal's charge model calls it, tests
// drive it directly and cut it off between any two writes (`beforeWrite`).
//
// A table charge, step by step (each step one post):
//  1. The header's payment method (FPAGO, FCOBRO), with its state unchanged.
//  2. The table's letter becomes the charge mark, "C" (charged in full) or "D" (charged short),
//     under the state record's lock and only while the table is still open ("S") with this
//     ticket, so no other workstation serves or charges it meanwhile.
//  3. Short: the sale's pending item (TB_IMPAGADOS) is written. Full: the header becomes "C".
//  4. Short: the header becomes "I". Full: a pending item of the sale (left by an earlier
//     charge of a re-opened table) is deleted: the sale is paid.
// Between 2 and 4 the sale's own pending item (if it has one) is locked and read again: what
// it says was paid must still be what the amount due on screen took as paid, or nothing more
// is written and the table is open again (a collection was taken meanwhile elsewhere).
//  5. The ticket is issued (TicketIssuer: the one point where the fiscal record is made).
//  6. The table's note and reservation are cleared.
//  7. The table is free ("N", ticket 0).
// A split ticket (request.splitOf) is charged like a counter sale (1, 3, 4, 5) while its table
// bears the split mark; then TableMoves::finishSplit leaves the rest open on the table.
// A mark found on a table ("C" or "D" with a ticket) means a charge was cut off; `repair`
// finishes it when the mark's promise can be kept (full: always, the money was taken; short:
// when the pending item exists) and otherwise gives the table back open ("S") to be charged
// again. So the terminal never shows a charged sale on an open table, nor a free table whose
// sale is neither paid nor pending.
//
// A counter sale has no table: steps 1, 3, 4 and 5 only.
#pragma once

#include "data/money.h"
#include "data/tdm_tablas.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace korban::sales {

class TableStates;

// The table letters of a charge in progress (the state tables' MS_n).
inline constexpr const char* kChargingFull = "C";
inline constexpr const char* kChargingShort = "D";
// A split bill: part of the table's sale (MS_n "V", TK_n still the table's sale) is on a new
// sale being charged as a ticket of its own (TableMoves::splitOff). Held like a charge's mark.
inline constexpr const char* kSplitting = "V";
// A charge's mark or the split mark: the table is the charge's until it is done or repaired.
bool isChargeMark(const std::string& letter);

// The sale a ticket was issued for: the header is the current record of TB_CDTO_CAB.
struct IssuedSale {
    std::int64_t ticket = 0;
    store::Date date;
    std::string situation;   // "C" or "I"
};

// Thrown by TicketIssuer::issue when the ticket's record cannot be made. The charge stops there:
// the sale is stored as charged, the table keeps its charge mark and nothing prints; the repair
// (a touch on the table, the terminal's next start) issues it again.
class TicketNotIssued : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the fiscal record of a ticket is made. Called once the sale is stored as charged (and
// its pending item exists), before the table is freed and before anything prints; called again
// by the repair of a cut-off charge, so it must do nothing for a ticket it already issued.
class TicketIssuer {
public:
    virtual ~TicketIssuer() = default;
    // Empty when the sale current in TB_CDTO_CAB may be charged now; otherwise why not (shown
    // to the waiter, and the charge stores nothing). Asked before the charge's first write.
    virtual std::string refusal(data::TDM_TABLAS& tables) {
        (void)tables;
        return {};
    }
    virtual void issue(data::TDM_TABLAS& tables, const IssuedSale& sale) = 0;
    // The sale current in TB_CDTO_CAB is about to print ("Ticket", or after its charge): a
    // charged sale that should have a record and has none is given it now, the way the repair
    // does. Empty when it may print; otherwise why not (nothing prints: a ticket never prints
    // without the QR of the record it should carry).
    virtual std::string beforePrint(data::TDM_TABLAS& tables) {
        (void)tables;
        return {};
    }
    // At the terminal's start, after the cut-off charges are repaired: sales left charged
    // without their record (a counter sale cut off by a power cut) are given it.
    virtual void recover(data::TDM_TABLAS& tables) { (void)tables; }
};

// What a charge asks for.
struct ChargeRequest {
    int zone = 1;                 // the sale's zone 1..4
    int table = 0;                // 0: counter sale
    std::int64_t ticket = 0;
    std::int64_t paymentMethod = 0;
    bool shortPaid = false;
    // Short payment: the client named on the pending item, the amount due and what is still owed.
    std::string client;
    data::Money due, owed;
    std::string shift;
    // What the amount due on screen took as paid already (PendingBook::paid).
    data::Money paidSeen;
    // A split ticket: `ticket` is the split sale and `splitOf` the sale that stays on the table,
    // which bears the split mark. The table is not marked again; once the split ticket is
    // charged the table's sale gives up the split lines and the table is open again.
    std::int64_t splitOf = 0;
};

enum class ChargeResult {
    Charged,
    Busy,        // another workstation holds the table ("I" or "A"): nothing written
    NotOpen,     // the table no longer holds this sale: nothing written
    NoSale,      // the sale's header is gone
    PaidChanged, // the sale's pending item was paid (or changed) meanwhile: nothing written
    ItemBusy,    // another workstation holds the sale's pending item: nothing written
};

// A sale's pending item (TB_IMPAGADOS): what a short charge booked to a client (TOTAL_EU, the
// sale's amount due then) and what is still owed (PTE_EU). Every payment made on the sale since
// its first charge lowers what is owed, so booked less owed is what the sale has been paid: the
// cash of the earlier charge and every collection, whether it was taken on a later day (which
// also leaves a TB_PAGADOS record) or on the sale's own day (which leaves none).
class PendingBook {
public:
    explicit PendingBook(data::TDM_TABLAS& tables) : tables_(tables) {}
    // Positions TB_IMPAGADOS (opened when needed) on the sale's own pending item: TIPO "A", the
    // ticket and the sale's year, found through the date tag. The file spans years and its
    // ticket tag is unique, so that tag cannot tell this year's ticket 12 from last year's.
    bool findOwn(std::int64_t ticket, store::Date saleDate);
    // What the sale has been paid so far (zero without a pending item), as read now.
    data::Money paid(std::int64_t ticket, store::Date saleDate);
    // Locks the sale's own pending item against other workstations (waiting up to `waitMs` for
    // one that holds it) and reads what it says was paid from disk under the lock. Nothing to
    // lock: true with zero paid. False when the lock could not be had.
    bool lockOwn(std::int64_t ticket, store::Date saleDate, int waitMs, data::Money& paid);
    // Writes the sale's pending item: overwritten when it exists, inserted otherwise.
    void write(std::int64_t ticket, store::Date saleDate, const std::string& shift, const std::string& client,
               data::Money due, data::Money owed);
    // Deletes the sale's own pending item, if it has one.
    void remove(std::int64_t ticket, store::Date saleDate);
    // Releases the lock of lockOwn and closes what was opened.
    void close();

private:
    store::TTzDbf& open(store::TTzDbf& t);
    data::TDM_TABLAS& tables_;
    bool openedImpagados_ = false;
    std::uint32_t locked_ = 0;
};

class ChargeStore {
public:
    ChargeStore(data::TDM_TABLAS& tables, TableStates& states);

    // Steps 1 to 7 for the sale current in TB_CDTO_CAB (which may be in edit: its changes are
    // stored with step 1). The header is left positioned on the sale, browsing.
    ChargeResult charge(const ChargeRequest& request);
    // Escape in ENTREGA: the table is freed (note and reservation cleared) and the sale keeps
    // its state.
    void freeTable(int zone, int table);
    // Finishes or undoes a charge cut off on table n of the zone; nothing when it bears no mark.
    // True when something was repaired.
    // A table bearing the split mark is left alone while the workstation splitting it is alive
    // (it holds the split sale's record); otherwise a split ticket that was charged is finished
    // and one that was not is given up (its lines back on the table).
    bool repair(int zone, int n);
    // Every marked table of the zones with tables (at the terminal's start).
    int repairAll(const std::function<bool(int zone)>& zoneShown);

    TicketIssuer* issuer = nullptr;
    // How long a charge waits for a sale's pending item that another workstation holds.
    int itemLockWaitMs = 3000;
    // After PaidChanged: what the sale's pending item says was paid now.
    data::Money paidNow;
    // Called before every write with its step number (1..7); a test throws from it to cut the
    // charge off there.
    std::function<void(int step)> beforeWrite;

private:
    void step(int n);
    bool findHeader(std::int64_t ticket);
    void setSituation(const char* situation);
    void issue();
    void clearNote(int zone, int table);
    void finish(int zone, int n, std::int64_t ticket, bool shortPaid);
    bool repairSplit(int zone, int n, std::int64_t ticket);

    data::TDM_TABLAS& tables_;
    TableStates& states_;
    PendingBook pending_;
};

}  // namespace korban::sales
