// The cash summaries as data. One walk of a period's sale headers, payments out, pending
// items and collections (each through its date tag, period_walk.h) fills every grouping the
// summary windows show: totals, payment methods, shifts, zones, waiters, tables and tax
// rates. Another walk of the sale lines gives the sales by family. Every header counts in the
// total and in exactly one slot of each grouping (a value outside the usual slots has a slot
// of its own), so the groupings always add up to the total. Amounts stay exact (data::Money);
// nothing is written.
#pragma once

#include "period_walk.h"

#include "data/money.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

using data::Money;

inline constexpr int kSummaryWaiters = 10;
inline constexpr int kSummaryTables = 120;   // tables listed one by one; 0 is the counter
inline constexpr std::array<const char*, 4> kSummaryShifts = {"U", "M", "T", "N"};
inline constexpr std::array<const char*, 4> kSummaryZones = {"A", "B", "C", "D"};

struct CashSummary {
    Period period;
    Money sales;         // TOTAL_EU of every sale header
    Money pending;       // PTE_EU of the pending items dated in the period
    Money collected;     // TOTAL_EU of the collections made in the period (FECHA_C)
    Money paymentsOut;   // IMPORTE_EU of the payments out (cash brought in is negative)
    bool collectionsRead = false;

    // The header's payment method (FPAGO): every code met.
    std::map<int, Money> methods;
    // U, M, T, N, then any other shift mark (blank included).
    std::array<Money, 5> shifts{};
    // A..D, then any other zone mark.
    std::array<Money, 5> zones{};
    // Waiters 1..10, then any other number.
    std::array<Money, kSummaryWaiters + 1> waiters{};
    // Every table number met (0: sales at the counter).
    std::map<int, Money> tables;
    // NETO1_EU..NETO4_EU and IVA1_EU..IVA4_EU.
    std::array<Money, 4> net{};
    std::array<Money, 4> tax{};
    int headers = 0;

    Money otherShift() const { return shifts[4]; }
    Money otherZone() const { return zones[4]; }
    Money otherWaiter() const { return waiters[kSummaryWaiters]; }
    Money table(int number) const;
};

// One walk of each table over the period. Collections are read only when asked (the day
// summary); the period windows leave them out.
CashSummary ComputeCashSummary(data::TDM_TABLAS& dm, const Period& period, bool withCollections);

// ---------------------------------------------------------------- by family

struct FamilyRow {
    int FAMILIA = 0;
    std::string D_FAMILIA;   // blank when the family does not exist
    Money COSTO_EU, VENTAS_EU, INVITACION, CON_PROPIO;
    Money BENEFIC_EU() const { return VENTAS_EU - COSTO_EU; }
};

struct FamilySummary {
    Period period;
    std::vector<FamilyRow> rows;   // by family code
    Money cost, sales, consumption, invitations;
    Money profit() const { return sales - cost; }
    bool empty() const { return rows.empty(); }
};

// The sale lines of the period by family. Each line of a class (sale, internal consumption,
// invitation; line_class.h) adds its amount to its class and its cost, CANTIDAD x COSTO_EU
// rounded to cents once, to the family and the cost total. Lines of no class (advances,
// loans) make no row and change nothing.
FamilySummary ComputeFamilySummary(data::TDM_TABLAS& dm, const Period& period);

// The payment method names of TB_FPAGOS by code, trimmed.
std::map<int, std::string> ReadMethodNames(data::TDM_TABLAS& dm);

}  // namespace korban::cash
