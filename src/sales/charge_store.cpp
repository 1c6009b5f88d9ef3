#include "charge_store.h"

#include "table_moves.h"
#include "table_states.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;

bool isChargeMark(const std::string& letter) {
    return letter == kChargingFull || letter == kChargingShort || letter == kSplitting;
}

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Money moneyOf(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
void setMoney(TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.rounded(2).text(2)); }

bool editing(const TTzDbf& t) { return t.State() == DataSetState::Edit || t.State() == DataSetState::Insert; }

// The record of a pending item or a collection belongs to the sale: kind "A", its ticket, its date.
bool ofSale(TTzDbf& t, const std::string& ticket, store::Date date) {
    return trim(t.FieldByName("TIPO").AsString()) == "A" && trim(t.FieldByName("N_ALBARAN").AsString()) == ticket &&
           t.FieldByName("FECHA").AsDate() == date;
}

}  // namespace

// ---------------------------------------------------------------- pending items

TTzDbf& PendingBook::open(TTzDbf& t) {
    if (!t.Active()) {
        t.HideDeletedRecs = true;
        t.Open();
        openedImpagados_ = true;
    }
    t.SetFilterTo("");
    return t;
}

bool PendingBook::findOwn(std::int64_t ticket, store::Date saleDate) {
    TTzDbf& t = open(tables_.TB_IMPAGADOS);
    t.SetOrderToTag("DATOS_3");
    const std::string number = std::to_string(ticket);
    const std::string year = std::to_string(saleDate.year());
    if (!t.Find(saleDate.dtos())) return false;
    for (; !t.Eof() && t.FieldByName("FECHA").AsDate() == saleDate; t.Next())
        if (ofSale(t, number, saleDate) && trim(t.FieldByName("ANO").AsString()) == year) return true;
    return false;
}

Money PendingBook::paid(std::int64_t ticket, store::Date saleDate) {
    if (!findOwn(ticket, saleDate)) return {};
    TTzDbf& t = tables_.TB_IMPAGADOS;
    return moneyOf(t, "TOTAL_EU") - moneyOf(t, "PTE_EU");
}

bool PendingBook::lockOwn(std::int64_t ticket, store::Date saleDate, int waitMs, Money& paid) {
    paid = Money();
    if (!findOwn(ticket, saleDate)) return true;
    TTzDbf& t = tables_.TB_IMPAGADOS;
    const std::uint32_t recno = t.RecNo();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!t.RLock(recno)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    locked_ = recno;
    // The item as it is on disk now, while no collection can change it.
    t.Edit();
    paid = moneyOf(t, "TOTAL_EU") - moneyOf(t, "PTE_EU");
    t.Cancel();
    return true;
}

void PendingBook::write(std::int64_t ticket, store::Date saleDate, const std::string& shift, const std::string& client,
                        Money due, Money owed) {
    TTzDbf& t = tables_.TB_IMPAGADOS;
    if (findOwn(ticket, saleDate)) t.Edit();
    else t.Append();
    t.FieldByName("TIPO").SetAsString("A");
    t.FieldByName("N_ALBARAN").SetAsString(std::to_string(ticket));
    t.FieldByName("ANO").SetAsString(std::to_string(saleDate.year()));
    t.FieldByName("FECHA").SetAsDate(saleDate);
    t.FieldByName("TURNO").SetAsString(shift);
    t.FieldByName("CLIENTE").SetAsString(client);
    setMoney(t, "TOTAL_EU", due);
    setMoney(t, "PTE_EU", owed);
    if (!t.Post() && editing(t)) t.Cancel();
}

void PendingBook::remove(std::int64_t ticket, store::Date saleDate) {
    if (findOwn(ticket, saleDate)) tables_.TB_IMPAGADOS.Delete();
}

void PendingBook::close() {
    TTzDbf& t = tables_.TB_IMPAGADOS;
    if (locked_ != 0 && t.Active()) t.UnLock(locked_);
    locked_ = 0;
    if (openedImpagados_ && t.Active()) t.Close();
    openedImpagados_ = false;
}

// ---------------------------------------------------------------- the charge

ChargeStore::ChargeStore(data::TDM_TABLAS& tables, TableStates& states)
    : tables_(tables), states_(states), pending_(tables) {}

void ChargeStore::step(int n) {
    if (beforeWrite) beforeWrite(n);
}

bool ChargeStore::findHeader(std::int64_t ticket) {
    TTzDbf& h = tables_.TB_CDTO_CAB;
    if (!h.Active() || ticket == 0) return false;
    if (editing(h)) h.Cancel();
    h.SetOrderToTag("Datos_1");
    return h.FindExact(std::to_string(ticket));
}

void ChargeStore::setSituation(const char* situation) {
    TTzDbf& h = tables_.TB_CDTO_CAB;
    if (h.FieldByName("SITUACION").AsString() == situation) return;
    h.Edit();
    h.FieldByName("SITUACION").SetAsString(situation);
    if (!h.Post() && editing(h)) h.Cancel();
}

void ChargeStore::issue() {
    if (!issuer) return;
    TTzDbf& h = tables_.TB_CDTO_CAB;
    issuer->issue(tables_, {h.FieldByName("N_ALBARAN").AsInteger(), h.FieldByName("FECHA").AsDate(),
                            h.FieldByName("SITUACION").AsString()});
}

void ChargeStore::clearNote(int zone, int table) {
    TTzDbf& list = states_.tableList(zone);
    if (!list.Active()) return;
    const std::string tag = list.ActiveTag();
    list.SetOrderToTag("DATOS_1");
    if (list.FindExact(std::to_string(table))) {
        const bool noted = !trim(list.FieldByName("NT_MESA").AsString()).empty();
        const bool reserved = list.FieldByName("RS_MESA").AsString() != "N";
        if (noted || reserved) {
            list.Edit();
            list.FieldByName("NT_MESA").SetAsString("");
            list.FieldByName("RS_MESA").SetAsString("N");
            if (!list.Post() && editing(list)) list.Cancel();
        }
    }
    if (!tag.empty()) list.SetOrderToTag(tag);
}

ChargeResult ChargeStore::charge(const ChargeRequest& r) {
    TTzDbf& h = tables_.TB_CDTO_CAB;
    // 1. The payment method, on the header as it is on disk now: lines another workstation
    // added while this one waited for the money are never overwritten with older totals.
    const std::int64_t client = editing(h) ? h.FieldByName("CLIENTE").AsInteger() : -1;
    if (!findHeader(r.ticket)) return ChargeResult::NoSale;
    step(1);
    h.Edit();
    h.FieldByName("FPAGO").SetAsInteger(r.paymentMethod);
    h.FieldByName("FCOBRO").SetAsInteger(r.paymentMethod);
    if (client >= 0) h.FieldByName("CLIENTE").SetAsInteger(client);
    if (!h.Post() && editing(h)) h.Cancel();
    const store::Date date = h.FieldByName("FECHA").AsDate();

    // From the mark to the freed table the state record stays locked: another workstation's
    // repair waits for this charge instead of undoing it half way.
    std::optional<StateHold> hold;
    if (r.table != 0) hold.emplace(states_, r.zone);
    if (r.table != 0 && r.splitOf == 0) {
        step(2);
        switch (states_.markCharge(r.zone, r.table, r.ticket, r.shortPaid ? kChargingShort : kChargingFull)) {
            case TableStates::Mark::Marked: break;
            case TableStates::Mark::Busy: return ChargeResult::Busy;
            case TableStates::Mark::Other: return ChargeResult::NotOpen;
            case TableStates::Mark::NoRecord: break;   // no state record today: nothing to guard
        }
    }
    // What the sale's pending item says was paid, read under its lock: a collection another
    // workstation takes from here on waits for this charge, and one taken since the amount due
    // was shown stops it (the table is open again and nothing more is written).
    Money paid;
    const bool locked = pending_.lockOwn(r.ticket, date, itemLockWaitMs, paid);
    if (!locked || paid != r.paidSeen) {
        pending_.close();
        if (r.table != 0 && r.splitOf == 0) states_.reopenCharge(r.zone, r.table, r.ticket);
        paidNow = paid;
        return locked ? ChargeResult::PaidChanged : ChargeResult::ItemBusy;
    }
    if (r.shortPaid) {
        step(3);
        pending_.write(r.ticket, date, r.shift, r.client, r.due, r.owed);
        step(4);
        setSituation("I");
    } else {
        step(3);
        setSituation("C");
        step(4);
        pending_.remove(r.ticket, date);
    }
    pending_.close();
    step(5);
    issue();
    if (r.splitOf != 0) {
        TableMoves moves(tables_, states_);
        moves.beforeWrite = [this](int write) { step(5 + write); };
        moves.finishSplit({r.zone, r.table}, r.splitOf, r.ticket);
        findHeader(r.ticket);
    } else if (r.table != 0) {
        finish(r.zone, r.table, r.ticket, r.shortPaid);
    }
    return ChargeResult::Charged;
}

// Steps 6 and 7.
void ChargeStore::finish(int zone, int n, std::int64_t ticket, bool) {
    step(6);
    clearNote(zone, n);
    step(7);
    states_.endCharge(zone, n, ticket);
}

void ChargeStore::freeTable(int zone, int table) {
    if (table == 0) return;
    clearNote(zone, table);
    states_.free(zone, table);
}

bool ChargeStore::repair(int zone, int n) {
    if (!isChargeMark(states_.letter(zone, n))) return false;
    // Waits while a live charge holds the record; then reads the mark again.
    StateHold hold(states_, zone);
    const std::string letter = states_.letter(zone, n);
    if (!isChargeMark(letter)) return false;
    const std::int64_t ticket = states_.ticket(zone, n);
    if (letter == kSplitting) return repairSplit(zone, n, ticket);
    const bool shortPaid = letter == kChargingShort;
    if (!findHeader(ticket)) {
        // The sale is gone: nothing can be shown on the table.
        states_.endCharge(zone, n, ticket);
        return true;
    }
    const store::Date date = tables_.TB_CDTO_CAB.FieldByName("FECHA").AsDate();
    if (shortPaid) {
        if (!pending_.findOwn(ticket, date)) {
            // Cut off before the pending item: the table is open again, to be charged again.
            pending_.close();
            states_.reopenCharge(zone, n, ticket);
            return true;
        }
        setSituation("I");
    } else {
        setSituation("C");
        pending_.remove(ticket, date);
    }
    pending_.close();
    issue();
    finish(zone, n, ticket, shortPaid);
    return true;
}

// Under the state record's hold (repair's). The split ticket's state says how far it got: a
// charge stored "C" or "I" (or left "P" with its pending item written, a short charge cut off
// before its header) is finished; anything less is given up.
bool ChargeStore::repairSplit(int zone, int n, std::int64_t ticket) {
    TableMoves moves(tables_, states_);
    const TableRef table{zone, n};
    const std::int64_t split = moves.splitSaleOf(table, ticket);
    if (split == 0 || !findHeader(split)) {
        states_.reopenCharge(zone, n, ticket);
        return true;
    }
    TTzDbf& h = tables_.TB_CDTO_CAB;
    if (!h.RLock(h.RecNo())) return false;   // the workstation splitting it is still at it
    const store::Date date = h.FieldByName("FECHA").AsDate();
    std::string situation = h.FieldByName("SITUACION").AsString();
    if (situation == "P" && pending_.findOwn(split, date)) {
        setSituation("I");
        situation = "I";
    }
    pending_.close();
    if (situation != "C" && situation != "I") {
        const bool undone = moves.undoSplit(table, ticket, split);
        moves.releaseSplit(split);
        return undone;
    }
    findHeader(split);
    try {
        issue();
    } catch (...) {
        moves.releaseSplit(split);
        throw;
    }
    moves.finishSplit(table, ticket, split);
    moves.releaseSplit(split);
    return true;
}

int ChargeStore::repairAll(const std::function<bool(int zone)>& zoneShown) {
    int repaired = 0;
    for (int z = 1; z <= 4; ++z) {
        if (!zoneShown(z) || !states_.hasRecord(z)) continue;
        const int slots = states_.ticketSlots(z);
        const std::vector<std::string> letters = states_.letters(z, slots);
        for (int n = 1; n <= static_cast<int>(letters.size()); ++n)
            if (isChargeMark(letters[n - 1]) && repair(z, n)) ++repaired;
    }
    return repaired;
}

}  // namespace korban::sales
