/*
 * Reads and changes each zone's shared state record, found by the work-date-and-shift key, in
 * which table n has the letter MS_n and the ticket TK_n. Every write goes through change: it locks
 * the record, re-reads it with Edit, lets a lambda decide what to write, and posts or cancels.
 * hold and release keep that lock across several changes, with a count per zone, and change
 * neither locks nor unlocks while a hold is counted. Zone numbers are clamped to 1..4, and
 * ticketSlots caches each zone's capacity until forgetCapacities clears it.
 */
#include "table_states.h"

#include "charge_store.h"

#include "data/zone_tables.h"
#include "store/errors.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace korban::sales {

using store::DataSetState;
using store::TTzDbf;

// Example: table 12 uses the fields "MS_12" and "TK_12".
std::string msField(int n) { return "MS_" + std::to_string(n); }
std::string tkField(int n) { return "TK_" + std::to_string(n); }

namespace {

bool isFree(const std::string& letter) { return letter.empty() || letter == "N"; }

// A table with no MS_n field in the file reads as "", which isFree counts as free.
std::string letterOf(TTzDbf& t, int n) {
    store::TTzField* f = t.FindField(msField(n));
    return f ? f->AsString() : std::string();
}

}  // namespace

TableStates::TableStates(data::TDM_TABLAS& tables, std::function<std::string()> stateKey)
    : tables_(tables), stateKey_(std::move(stateKey)) {}

TTzDbf& TableStates::stateTable(int zone) {
    TTzDbf* t[] = {&tables_.TB_MESAS1, &tables_.TB_MESAS2, &tables_.TB_MESAS3, &tables_.TB_MESAS4};
    // Zones out of range go to the nearest zone: 0 uses zone 1 and 7 uses zone 4.
    return *t[std::clamp(zone, 1, 4) - 1];
}

TTzDbf& TableStates::tableList(int zone) {
    TTzDbf* t[] = {&tables_.TB_CMESAS1, &tables_.TB_CMESAS2, &tables_.TB_CMESAS3, &tables_.TB_CMESAS4};
    return *t[std::clamp(zone, 1, 4) - 1];
}

bool TableStates::hasRecord(int zone) {
    TTzDbf& t = stateTable(zone);
    return t.Active() && t.FindExact(key());
}

void TableStates::ensureRecord(int zone) {
    TTzDbf& t = stateTable(zone);
    // The new record has only FECHA set, so every MS_n starts blank, which counts as free.
    if (!t.Active() || t.FindExact(key())) return;
    t.Append();
    t.FieldByName("FECHA").SetAsString(key());
    t.Post();
}

std::string TableStates::letter(int zone, int n) { return hasRecord(zone) ? letterOf(stateTable(zone), n) : std::string(); }

std::int64_t TableStates::ticket(int zone, int n) {
    if (!hasRecord(zone)) return 0;
    store::TTzField* f = stateTable(zone).FindField(tkField(n));
    return f ? f->AsInteger() : 0;
}

std::vector<std::string> TableStates::letters(int zone, int count) {
    // A negative count gives an empty vector; without a record, each entry stays "".
    std::vector<std::string> out(static_cast<std::size_t>(std::max(count, 0)));
    if (!hasRecord(zone)) return out;
    TTzDbf& t = stateTable(zone);
    for (int n = 1; n <= count; ++n) out[n - 1] = letterOf(t, n);
    return out;
}

std::vector<TableEntry> TableStates::entries(int zone) {
    std::vector<TableEntry> out;
    TTzDbf& t = tableList(zone);
    if (!t.Active()) return out;
    t.Refresh();
    for (t.First(); !t.Eof(); t.Next()) {
        TableEntry e;
        // N_MESA text that is not numeric becomes table 0.
        e.number = std::atoi(t.FieldByName("N_MESA").AsString().c_str());
        e.note = t.FieldByName("NT_MESA").AsString();
        e.reserved = t.FieldByName("RS_MESA").AsString() == "S";
        out.push_back(e);
    }
    return out;
}

// A positive cached value is returned without reading. With no file name, kMaxZoneTables is
// returned and nothing is cached. After a DbfError the result is 0, which is not cached, so the
// next call reads the file again.
int TableStates::ticketSlots(int zone) {
    int& known = capacity_[static_cast<std::size_t>(std::clamp(zone, 1, 4) - 1)];
    if (known > 0) return known;
    const TTzDbf& t = stateTable(zone);
    if (t.DbfFileName.empty()) return data::kMaxZoneTables;
    try {
        known = data::StateTableTicketSlots(t.DbfFileName).value_or(data::kMaxZoneTables);
    } catch (const store::DbfError&) {
        known = 0;
    }
    return known;
}

std::optional<std::string> TableStates::letterIfRecord(int zone, int n) {
    if (!hasRecord(zone)) return std::nullopt;
    return letterOf(stateTable(zone), n);
}

bool TableStates::change(int zone, const std::function<bool(TTzDbf&)>& edit) {
    TTzDbf& t = stateTable(zone);
    if (!t.Active() || !t.FindExact(key())) return false;
    const std::uint32_t recno = t.RecNo();
    // Inside a hold, this workstation already has the record locked, so change neither locks nor
    // unlocks it.
    const bool held = held_[std::clamp(zone, 1, 4) - 1] > 0;
    if (!held)
        while (!t.RLock(recno)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
        t.Edit();   // the record as it is on disk now, while no other workstation can change it
        if (edit(t)) {
            // change still returns true when the Post fails; true only means the record was found.
            if (!t.Post() && t.State() != DataSetState::Browse) t.Cancel();
        } else {
            t.Cancel();
        }
    } catch (...) {
        if (t.State() != DataSetState::Browse) t.Cancel();
        if (!held) t.UnLock(recno);
        throw;
    }
    if (!held) t.UnLock(recno);
    return true;
}

TableStates::Take TableStates::take(int zone, int n) {
    Take result = Take::NoRecord;
    change(zone, [&](TTzDbf& t) {
        const std::string now = letterOf(t, n);
        // A charge's mark: a charge is being stored (or was cut off and waits for its repair).
        if (now == "A" || now == "I" || isChargeMark(now)) {
            result = Take::Busy;
            return false;
        }
        // Example: "S" becomes "A" with Open; "", "N" or any other letter not refused above
        // becomes "I" with Free. If change finds no record, the result stays NoRecord.
        result = now == "S" ? Take::Open : Take::Free;
        t.FieldByName(msField(n)).SetAsString(now == "S" ? "A" : "I");
        return true;
    });
    return result;
}

void TableStates::releasePending(int zone, int n) {
    change(zone, [&](TTzDbf& t) {
        const std::string now = letterOf(t, n);
        if (now != "A" && now != "I") return false;
        t.FieldByName(msField(n)).SetAsString("S");
        return true;
    });
}

void TableStates::releaseEmpty(int zone, int n) {
    change(zone, [&](TTzDbf& t) {
        // Only "I" is freed; a table in "A" is left for releasePending.
        if (letterOf(t, n) != "I") return false;
        t.FieldByName(msField(n)).SetAsString("N");
        if (store::TTzField* f = t.FindField(tkField(n))) f->SetAsInteger(0);
        return true;
    });
}

void TableStates::storeSale(int zone, int n, std::int64_t ticket) {
    change(zone, [&](TTzDbf& t) {
        t.FieldByName(msField(n)).SetAsString("S");
        if (store::TTzField* f = t.FindField(tkField(n))) f->SetAsInteger(ticket);
        return true;
    });
}

void TableStates::free(int zone, int n) {
    change(zone, [&](TTzDbf& t) {
        store::TTzField* ticketField = t.FindField(tkField(n));
        // Nothing is written when the table is already free and its ticket is 0 or it has no
        // ticket field.
        if (isFree(letterOf(t, n)) && (!ticketField || ticketField->AsInteger() == 0)) return false;
        t.FieldByName(msField(n)).SetAsString("N");
        if (ticketField) ticketField->SetAsInteger(0);
        return true;
    });
}

bool TableStates::hold(int zone) {
    const int z = std::clamp(zone, 1, 4) - 1;
    // A nested hold only counts. The first one locks the record and remembers its number, so
    // release unlocks that record even if the handle has moved.
    if (held_[z] > 0) {
        ++held_[z];
        return true;
    }
    TTzDbf& t = stateTable(zone);
    // Without a record nothing is counted, and StateHold then skips release.
    if (!t.Active() || !t.FindExact(key())) return false;
    heldRecord_[z] = t.RecNo();
    while (!t.RLock(heldRecord_[z])) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held_[z] = 1;
    return true;
}

void TableStates::release(int zone) {
    const int z = std::clamp(zone, 1, 4) - 1;
    // A release with no hold does nothing. Example: hold, hold, release leaves a count of 1 and
    // the lock kept; the next release reaches 0 and unlocks.
    if (held_[z] == 0 || --held_[z] > 0) return;
    TTzDbf& t = stateTable(zone);
    if (t.Active()) t.UnLock(heldRecord_[z]);
}

TableStates::Mark TableStates::markCharge(int zone, int n, std::int64_t ticket, const std::string& mark) {
    Mark result = Mark::NoRecord;
    change(zone, [&](TTzDbf& t) {
        const std::string now = letterOf(t, n);
        store::TTzField* ticketField = t.FindField(tkField(n));
        const std::int64_t held = ticketField ? ticketField->AsInteger() : 0;
        // "S" with this ticket gives Marked. "S" with another ticket, or a free table, gives
        // Other. "I", "A" or a mark gives Busy.
        if (now != "S") result = isFree(now) ? Mark::Other : Mark::Busy;
        else if (held != ticket) result = Mark::Other;
        else result = Mark::Marked;
        if (result != Mark::Marked) return false;
        t.FieldByName(msField(n)).SetAsString(mark);
        return true;
    });
    return result;
}

namespace {

// The table bears the mark of a charge of `ticket`.
bool chargeOf(TTzDbf& t, int n, std::int64_t ticket) {
    const std::string now = letterOf(t, n);
    if (!isChargeMark(now)) return false;
    store::TTzField* ticketField = t.FindField(tkField(n));
    // A file with no ticket field matches any ticket.
    return !ticketField || ticketField->AsInteger() == ticket;
}

}  // namespace

void TableStates::endCharge(int zone, int n, std::int64_t ticket) {
    change(zone, [&](TTzDbf& t) {
        if (!chargeOf(t, n, ticket)) return false;
        t.FieldByName(msField(n)).SetAsString("N");
        if (store::TTzField* f = t.FindField(tkField(n))) f->SetAsInteger(0);
        return true;
    });
}

void TableStates::reopenCharge(int zone, int n, std::int64_t ticket) {
    change(zone, [&](TTzDbf& t) {
        if (!chargeOf(t, n, ticket)) return false;
        t.FieldByName(msField(n)).SetAsString("S");
        return true;
    });
}

}  // namespace korban::sales
