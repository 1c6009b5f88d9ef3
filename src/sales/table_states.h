// The shared state of the tables of the four zones: one record per work date and shift in each
// zone's state table (TB_MESAS1..4), with the letter MS_n and the open ticket TK_n of table n,
// and the zone's table list (TB_CMESAS1..4). Several workstations write the same record (one
// record holds every table of the zone), so every change takes the record's lock, reads the
// record again from disk under it, changes one table and posts: no workstation ever writes back
// a stale copy of another table's letter. Taking a table (check and mark) is one such step, so
// two workstations touching the same free table at the same moment can never both take it.
//
// Letters: "" or "N" free; "I" being opened (no sale yet); "S" open, idle; "A" open, being served;
// "C" / "D" a charge being stored, "V" a split bill being charged (charge_store.h).
// Owned by the terminal model; the handles are the data module's, opened by the terminal.
#pragma once

#include "data/tdm_tablas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korban::sales {

// One table of a zone's list: its number, the note under it and whether it is reserved.
struct TableEntry {
    int number = 0;
    std::string note;
    bool reserved = false;
};

class TableStates {
public:
    // `stateKey` gives the key of the current work date and shift ("14/03/2026U").
    TableStates(data::TDM_TABLAS& tables, std::function<std::string()> stateKey);

    store::TTzDbf& stateTable(int zone);   // zone 1..4
    store::TTzDbf& tableList(int zone);
    std::string key() const { return stateKey_(); }

    // The state record of the zone for the key, made (every table free) when missing.
    void ensureRecord(int zone);
    bool hasRecord(int zone);
    // The letter and ticket of table n, read from disk now; "" and 0 without a record.
    std::string letter(int zone, int n);
    std::int64_t ticket(int zone, int n);
    // Letters of tables 1..count in one read (missing fields read as free).
    std::vector<std::string> letters(int zone, int count);
    // The zone's table list, read again from disk, in table number order.
    std::vector<TableEntry> entries(int zone);
    // How many tables the zone's state file can record (120, or 45 for files of older versions),
    // read from the file once while the terminal is open.
    int ticketSlots(int zone);
    void forgetCapacities() { capacity_ = {}; }
    // The letter of table n, or nothing when the zone has no record for the key (one seek).
    std::optional<std::string> letterIfRecord(int zone, int n);

    enum class Take { Free, Open, Busy, NoRecord };
    // The lock check and the mark as one step: a free table becomes "I" (Free), an open one "A"
    // (Open); a table being opened or served ("I" or "A") is left as it is (Busy).
    Take take(int zone, int n);
    // "A" or "I" -> "S" (the service ends with a pending sale; also the unlock).
    void releasePending(int zone, int n);
    // "I" -> "N" with ticket 0 (the service ends without a sale).
    void releaseEmpty(int zone, int n);
    // "S" with the sale's ticket (the first service of a table stored lines).
    void storeSale(int zone, int n, std::int64_t ticket);
    // "N" with ticket 0 whatever the letter (a charged table).
    void free(int zone, int n);

    // A charge's mark (charge_store.h): "S" with `ticket` becomes `mark` ("C" or "D") in one
    // locked step. Busy: another workstation holds the table ("I", "A" or a mark); Other: the
    // table no longer holds this sale.
    enum class Mark { Marked, Busy, Other, NoRecord };
    Mark markCharge(int zone, int n, std::int64_t ticket, const std::string& mark);
    // The mark of `ticket` becomes "N" with ticket 0 (the charge is complete) ...
    void endCharge(int zone, int n, std::int64_t ticket);
    // ... or "S" again (a charge cut off before it could be kept: the table is open).
    void reopenCharge(int zone, int n, std::int64_t ticket);
    // Holds the zone's state record locked across several changes (a charge, its repair), so
    // another workstation's repair never runs in the middle of a live charge. Nested holds
    // count; the changes made meanwhile keep the lock. False without a record.
    bool hold(int zone);
    void release(int zone);

private:
    // Finds the record, takes its lock, reads it again, lets `edit` change it (false: nothing
    // to write) and posts; the lock is released in every case. False without a record.
    bool change(int zone, const std::function<bool(store::TTzDbf&)>& edit);

    data::TDM_TABLAS& tables_;
    std::function<std::string()> stateKey_;
    std::array<int, 4> held_{};
    std::array<std::uint32_t, 4> heldRecord_{};
    std::array<int, 4> capacity_{};
};

// A hold for as long as it lives.
class StateHold {
public:
    StateHold(TableStates& states, int zone) : states_(states), zone_(zone), held_(states.hold(zone)) {}
    ~StateHold() {
        if (held_) states_.release(zone_);
    }
    StateHold(const StateHold&) = delete;
    StateHold& operator=(const StateHold&) = delete;

private:
    TableStates& states_;
    int zone_;
    bool held_;
};

std::string msField(int n);
std::string tkField(int n);

}  // namespace korban::sales
