/*
 * Generates the cash data for one seeded day. day() finds the shifts the day's sales used and, for
 * each in turn, adds payments out and sometimes a cash-in, collects some earlier pending sales,
 * then opens and refreshes that shift's till and closes it unless it is the last day. All
 * randomness comes from one mt19937 seeded in the constructor and drawn in a fixed call order.
 * Adding, removing or reordering a pick call therefore changes every value drawn after it.
 */
#include "till_seed.h"

#include "date_walk.h"
#include "pending_ledger.h"
#include "till_figures.h"
#include "till_payments_rules.h"
#include "till_table.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace korban::cash {
namespace {

// Opens a table only when it is not already active, with deleted records hidden, and leaves it
// open afterwards.
store::TTzDbf& opened(store::TTzDbf& t) {
    if (!t.Active()) {
        t.HideDeletedRecs = true;
        t.Open();
    }
    return t;
}

const char* const kConcepts[] = {"PAN Y BOLLERIA", "HIELO", "REPARTO BEBIDAS", "PESCADERIA", "LIMPIEZA", "FRUTERIA"};
const Money kFloat = Money::whole(150);

}  // namespace

CashSeeder::CashSeeder(store::Date lastDay, std::uint32_t randomSeed) : lastDay_(lastDay), random_(randomSeed) {}

void CashSeeder::day(data::TDM_TABLAS& dm, store::Date day) {
    std::set<std::string> shifts;
    WalkDay(dm.TB_CDTO_CAB, kSalesByDate, day, [&](store::TTzDbf& h) {
        std::string shift = h.FieldByName("TURNO").AsString();
        // A blank TURNO counts as "U", and a longer one is cut to its first letter.
        shifts.insert(shift.empty() ? "U" : shift.substr(0, 1));
    });
    // A day without sales still gets a till, under "U".
    if (shifts.empty()) shifts.insert("U");
    // std::set keeps the shifts sorted, so "M" is seeded before "T" and "T" before "U".
    for (const std::string& shift : shifts) {
        payments(dm, day, shift);
        collections(dm, day, shift);
        till(dm, day, shift);
    }
}

// A movement as TF_Pcaja stores it: the amount as typed in the window's mode.
void CashSeeder::movement(store::TTzDbf& p, store::Date day, const std::string& shift, int provider,
                          const char* text, MovementMode mode, const std::string& typed) {
    // The typed text goes through the same conversion the window uses; if it fails, seeding stops
    // with an exception.
    const TypedAmount amount = StoredMovementAmount(mode, typed, true, Money());
    if (!amount.ok()) throw std::runtime_error("korban-seed: " + amount.error);
    p.Append();
    p.FieldByName("FECHA").SetAsDate(day);
    p.FieldByName("TURNO").SetAsString(shift);
    // A provider of 0, as the cash-in passes, leaves PROVEEDOR unset.
    if (provider) p.FieldByName("PROVEEDOR").SetAsInteger(provider);
    p.FieldByName("CONCEPTO").SetAsString(text);
    p.FieldByName("IMPORTE_EU").SetAsString(amount.value->text(2));
    p.Post();
}

void CashSeeder::payments(data::TDM_TABLAS& dm, store::Date day, const std::string& shift) {
    store::TTzDbf& p = opened(dm.TB_PAGOS);
    // Between 0 and 2 payments per shift, each to a provider from 1 to 5, with one of the six
    // concepts.
    const int count = pick(0, 2);
    for (int i = 0; i < count; ++i) {
        const int provider = pick(1, 5);
        const char* text = kConcepts[pick(0, 5)];
        movement(p, day, shift, provider, text, MovementMode::PaymentOut, Money::fromUnits(pick(500, 8000) * 100).text(2));
        ++summary_.paymentsOut;
    }
    // Now and then change is brought from the bank: a cash in, stored negative, it raises the till.
    if (pick(1, 10) == 1) {
        // One shift in ten gets a cash-in, typed as "50" or "100".
        movement(p, day, shift, 0, "INGRESO CAMBIO BANCO", MovementMode::CashIn, pick(0, 1) ? "50" : "100");
        ++summary_.cashIns;
    }
}

// Pending sales of earlier days collected today, through the pending ledger the window uses:
// whole, or a part of the first one.
void CashSeeder::collections(data::TDM_TABLAS& dm, store::Date day, const std::string& shift) {
    store::TTzDbf& pending = opened(dm.TB_IMPAGADOS);
    opened(dm.TB_PAGADOS);
    std::vector<std::uint32_t> due;
    WalkDates(pending, kPendingByDate, day.addDays(-60), day.addDays(-1), [&](store::TTzDbf& t) {
        // Each pending record dated in the previous 60 days has a 1 in 20 chance. Record numbers
        // are gathered first and visited afterwards with Go, and a record that can no longer be
        // reached is skipped.
        if (pick(1, 20) == 1) due.push_back(t.RecNo());
    });
    // The ledger gets a workstation state that carries this day and shift.
    app::WorkstationState station;
    station.setWorkDate(day);
    station.shift_code = shift;
    PendingLedger ledger(dm, station);
    if (!ledger.open(false)) throw std::runtime_error("korban-seed: the pending files cannot be opened");
    bool partial = pick(1, 4) == 1;
    for (std::uint32_t recno : due) {
        if (!pending.Go(recno)) continue;
        const PendingRow item = ReadPendingRow(pending);
        // Only the first record collected can be partial, with half of what is pending: 25,30
        // pending gives 12,65. A skipped record does not use up the chance.
        const Money taken = partial ? item.PTE_EU.scaled(1, 2).rounded(2) : item.PTE_EU;
        const LedgerOutcome out = ledger.collect(item, taken);
        if (!out.ok) throw std::runtime_error("korban-seed: " + out.error);
        partial = false;
        ++summary_.collections;
    }
}

void CashSeeder::till(data::TDM_TABLAS& dm, store::Date day, const std::string& shift) {
    // A fixed closing time, written into HORA: 16:58:00 for the "M" shift and 23:58:00 for every
    // other shift.
    const std::string closing = shift == "M" ? "16:58:00" : "23:58:00";
    TillTable table(dm, [&] { return closing; });
    if (!table.open()) throw std::runtime_error("korban-seed: " + table.lastError());
    // If a till with this key already exists, openTill returns it as it is instead of creating
    // another.
    const TillTable::Opening opening = table.openTill(day, shift, kFloat);
    if (!opening.write.ok()) throw std::runtime_error("korban-seed: " + opening.write.error);
    ++summary_.tills;
    const std::uint32_t recno = opening.write.till->recno;
    // The totals are computed through a callback, so the table runs the computation while it holds
    // the record's lock.
    const auto compute = [&] { return ComputeTillFigures(dm, day, shift, day.year()).totals; };
    const TillWrite refreshed = table.refresh(recno, compute);
    if (!refreshed.ok()) throw std::runtime_error("korban-seed: " + refreshed.error);
    if (day == lastDay_) return;   // today's till is still being worked
    // Most drawers count to the cent; some are a little short or over.
    Money difference;
    const int draw = pick(1, 100);
    // A draw of 1 to 12 makes the drawer short and 13 to 20 makes it over; 21 to 100 leaves it
    // exact.
    if (draw <= 12) difference = -Money::fromUnits(pick(5, 500) * 100);
    else if (draw <= 20) difference = Money::fromUnits(pick(5, 300) * 100);
    if (!difference.isZero()) ++summary_.shortOrOver;
    const std::optional<Money> count =
        pick(1, 50) == 1 ? std::nullopt : std::optional<Money>(refreshed.till->EFECTIVO_EU() + difference);
    const TillWrite closed = table.closeTill(recno, compute, count);
    if (!closed.ok()) throw std::runtime_error("korban-seed: " + closed.error);
    ++summary_.closed;
}

}  // namespace korban::cash
