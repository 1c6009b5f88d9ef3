// The amounts of a budget header from its lines and its discount: what the four tax classes
// hold after the discount, the tax each contains, the amount before the discount and the total.
//
// Budget prices include their tax. Each class is reduced by the discount's percentage of
// itself, rounded to the cent; the total is the one the header's own rule stores (the base
// less the exact discount, rounded once). The two can differ by a cent or two, so the
// difference goes to the largest class: the class amounts printed on the budget always add up
// to its total, and the tax of each class is taken from its reduced amount.
#pragma once

#include "data/money.h"

#include <array>
#include <cstdint>

namespace korban::store {
class TTzDbf;
}

namespace korban::invoicing {

struct BudgetAmounts {
    std::array<data::Money, 4> classes;   // NETO1_EU..NETO4_EU: with tax, after the discount
    std::array<data::Money, 4> taxes;     // IVA1_EU..IVA4_EU: the tax each class contains
    data::Money base;                     // TTBASE_EU: the lines' sum before the discount
    data::Money total;                    // TOTAL_EU

    data::Money classesSum() const;
    data::Money taxesSum() const;
};

// The total a budget header stores: `base` less `percent` per cent of itself.
data::Money BudgetTotal(data::Money base, int percent);

// `cents` per tax class 1..4 (each line's amount rounded to the cent before it is added),
// `rates` of the four classes, `percent` the discount.
BudgetAmounts BudgetAmountsOf(const std::array<std::int64_t, 4>& cents, const std::array<int, 4>& rates, int percent);

// Writes the amounts, the rates and the discount into the header being edited. Its own rule
// sets TOTAL_EU again, to the same value, when it is posted.
void WriteBudgetAmounts(store::TTzDbf& header, const BudgetAmounts& amounts, const std::array<int, 4>& rates,
                        int percent);

}  // namespace korban::invoicing
