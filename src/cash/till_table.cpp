/*
 * Reads and writes TB_CAJA, the tills table. open and close keep track of whether this object
 * opened the table, and the lookups read records into Till values. refresh, closeTill, reopen and
 * setFloat all go through change(), which goes to the record, waits for its lock, edits it,
 * applies a callback, posts and returns the record as read afterwards. openTill instead takes the
 * append lock, so each key gets only one till. The writes run in the store's Catch mode and turn
 * exceptions into a TillWrite failure. After a key lookup, the order is set back to the by-date
 * tag.
 */
#include "till_table.h"

#include "amount_text.h"
#include "date_walk.h"
#include "till_texts.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <chrono>
#include <thread>

namespace korban::cash {
namespace {

// The index tag in key order, used by find and openTill.
constexpr const char* kKeyTag = "DATOS_2";

void setMoney(store::TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.text(2)); }
// N 4 counts: a day beyond 9999 operations keeps the field's largest value.
void setCount(store::TTzDbf& t, const char* field, int value) { t.FieldByName(field).SetAsInteger(std::min(value, 9999)); }

// Releases one record's lock whatever happens after it was taken.
class RecordLock {
public:
    RecordLock(store::TTzDbf& t, std::uint32_t recno) : t_(t), recno_(recno) {}
    ~RecordLock() {
        try {
            // A record left in edit state is cancelled before unlocking, so an early return inside
            // change() does not leave the table mid-edit. Errors are swallowed because this runs
            // in a destructor.
            if (t_.State() != store::DataSetState::Browse && t_.Active()) t_.Cancel();
            t_.UnLock(recno_);
        } catch (...) {
        }
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    store::TTzDbf& t_;
    std::uint32_t recno_;
};

}  // namespace

TillTable::TillTable(data::TDM_TABLAS& dm, std::function<std::string()> timeOfDay)
    : dm_(dm), timeOfDay_(std::move(timeOfDay)) {}

TillTable::~TillTable() { close(); }

bool TillTable::open() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        store::TTzDbf& t = dm_.TB_CAJA;
        if (!t.Active()) {
            t.HideDeletedRecs = true;
            t.Open();
            // Set only when this object did the opening, so close() leaves open a table that was
            // already active before.
            opened_ = true;
        }
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

void TillTable::close() {
    if (!opened_) return;
    // Cleared before Close, so even a close that fails is not tried again from the destructor.
    opened_ = false;
    try {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        dm_.TB_CAJA.Close();
    } catch (...) {
    }
}

bool TillTable::isOpen() const { return dm_.TB_CAJA.Active(); }

std::optional<Till> TillTable::find(store::Date date, const std::string& shift) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_CAJA;
    t.SetOrderToTag(kKeyTag);
    const bool found = t.FindExact(TillKey(date, shift));
    std::optional<Till> till;
    if (found && !t.Deleted()) till = Till::read(t);
    // Back to the by-date order whether the key was found or not.
    t.SetOrderToTag(kTillsByDate.tag);
    return till;
}

std::optional<Till> TillTable::reread(std::uint32_t recno) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_CAJA;
    // 0 means a till that was never stored.
    if (recno == 0 || !t.Go(recno) || t.Deleted()) return std::nullopt;
    return Till::read(t);
}

std::vector<Till> TillTable::all() {
    std::vector<Till> tills;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_CAJA;
    t.SetOrderToTag(kTillsByDate.tag);
    for (t.First(); !t.Eof(); t.Next())
        if (!t.Deleted()) tills.push_back(Till::read(t));
    return tills;
}

std::vector<Till> TillTable::between(store::Date from, store::Date to) {
    std::vector<Till> tills;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    WalkDates(dm_.TB_CAJA, kTillsByDate, from, to, [&](store::TTzDbf& t) { tills.push_back(Till::read(t)); });
    return tills;
}

bool TillTable::waitFor(const std::function<bool()>& lock) {
    // The lock is tried at least once, even with a zero wait, and then again every 50 ms until the
    // deadline; a 1000 ms wait gives about 20 tries.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
    while (!lock()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TillTable::Opening TillTable::openTill(store::Date date, const std::string& shift, Money changeFund) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_CAJA;
    Opening result;
    try {
        if (!waitFor([&] { return t.ALock(); })) {
            result.write = TillWrite::failure(texts::kTillsLocked);
            return result;
        }
        // Under the append lock nobody else can add the key between the seek and the append.
        const std::string key = TillKey(date, shift);
        t.SetOrderToTag(kKeyTag);
        // The existing till is returned with created left false, and its float is not changed.
        if (t.FindExact(key) && !t.Deleted()) {
            result.write.till = Till::read(t);
            // No guard holds the append lock, so each path releases it by hand.
            t.UnLock();
            t.SetOrderToTag(kTillsByDate.tag);
            return result;
        }
        t.Append();
        t.FieldByName("CLAVE").SetAsString(key);
        t.FieldByName("FECHA").SetAsDate(date);
        t.FieldByName("TURNO").SetAsString(shift);
        t.FieldByName("HORA").SetAsString(timeOfDay_());
        t.FieldByName("CERRADA").SetAsString("N");
        // Zero totals, so the fields hold defined values until the first refresh.
        writeTotals(t, TillTotals{});
        setMoney(t, "CAMBIO_EU", changeFund);
        setMoney(t, "RECUENTO", Money());
        const bool posted = t.Post();   // releases the append lock
        t.UnLock();
        // A post that fails is reported as the tills being locked.
        if (!posted) {
            result.write = TillWrite::failure(texts::kTillsLocked);
        } else {
            result.created = true;
            result.write.till = Till::read(t);
        }
        t.SetOrderToTag(kTillsByDate.tag);
    } catch (const std::exception& e) {
        try {
            // A half-appended record is cancelled before the lock is released.
            if (t.State() == store::DataSetState::Insert) t.Cancel();
            t.UnLock();
        } catch (...) {
        }
        result.write = TillWrite::failure(e.what());
    }
    return result;
}

void TillTable::writeTotals(store::TTzDbf& t, const TillTotals& s) {
    setMoney(t, "CREDITO_EU", s.CREDITO_EU);
    setMoney(t, "P_COBRO_EU", s.P_COBRO_EU);
    setMoney(t, "COBRADO_EU", s.COBRADO_EU);
    setMoney(t, "PAGOS_EU", s.PAGOS_EU);
    setMoney(t, "TARJETA_EU", s.TARJETA_EU);
    setMoney(t, "ANTICIPO", s.ANTICIPO);
    setMoney(t, "PRESTAMO", s.PRESTAMO);
    // N_OP is the sum of the three counts, each capped on its own: 5000, 4000 and 2000 store N_OP
    // as 9999 while each part is stored whole.
    setCount(t, "N_OP", s.N_OP());
    setCount(t, "N_OP_C", s.N_OP_C);
    setCount(t, "N_OP_P", s.N_OP_P);
    setCount(t, "N_OP_I", s.N_OP_I);
}

TillWrite TillTable::change(std::uint32_t recno, const std::function<bool(store::TTzDbf&)>& change) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_CAJA;
    try {
        // Checked before locking, to avoid waiting on a record that is not there.
        if (recno == 0 || !t.Go(recno) || t.Deleted()) return TillWrite::failure(texts::kTillGone);
        if (!waitFor([&] { return t.RLock(recno); })) return TillWrite::failure(texts::kTillLocked);
        RecordLock lock(t, recno);
        t.Edit();   // the record as it is on disk now
        // Checked again after Edit, because the record may have been deleted while this object
        // waited for its lock.
        if (t.Deleted()) return TillWrite::failure(texts::kTillGone);
        // A callback that returns false cancels the edit, and the record is still read and
        // returned as success; refresh relies on this for closed tills.
        if (change(t)) {
            if (!t.Post()) return TillWrite::failure(texts::kTillLocked);
        } else {
            t.Cancel();
        }
        TillWrite done;
        // Read while the lock is still held; RecordLock releases it when the method returns.
        done.till = Till::read(t);
        return done;
    } catch (const std::exception& e) {
        return TillWrite::failure(e.what());
    }
}

TillWrite TillTable::refresh(std::uint32_t recno, const std::function<TillTotals()>& compute) {
    return change(recno, [&](store::TTzDbf& t) {
        // A closed till keeps its totals and its HORA.
        if (Till::read(t).closed()) return false;
        writeTotals(t, compute());
        t.FieldByName("HORA").SetAsString(timeOfDay_());
        return true;
    });
}

TillWrite TillTable::closeTill(std::uint32_t recno, const std::function<TillTotals()>& compute,
                               std::optional<Money> count) {
    return change(recno, [&](store::TTzDbf& t) {
        // Closing a till that is already closed keeps its totals but still writes the count, HORA
        // and CERRADA.
        if (!Till::read(t).closed()) writeTotals(t, compute());
        if (count) setMoney(t, "RECUENTO", *count);
        t.FieldByName("HORA").SetAsString(timeOfDay_());
        t.FieldByName("CERRADA").SetAsString("S");
        return true;
    });
}

TillWrite TillTable::reopen(std::uint32_t recno) {
    return change(recno, [&](store::TTzDbf& t) {
        // Only the flag changes; the totals stay as they are until the next refresh.
        t.FieldByName("CERRADA").SetAsString("N");
        return true;
    });
}

TillWrite TillTable::setFloat(std::uint32_t recno, Money changeFund) {
    return change(recno, [&](store::TTzDbf& t) {
        // Only CAMBIO_EU is written, and change() does not look at CERRADA, so the float can be
        // set on a closed till too.
        setMoney(t, "CAMBIO_EU", changeFund);
        return true;
    });
}

}  // namespace korban::cash
