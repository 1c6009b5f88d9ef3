#include "budget_totals.h"

#include "store/tzdbf.h"

#include <algorithm>
#include <string>

namespace korban::invoicing {

using data::Money;

// The total the header's own rule stores when it is posted: the base less the discount exact
// to the ten-thousandth, rounded once to the cent. The class amounts are fitted to it.
Money BudgetTotal(Money base, int percent) { return (base - base.scaled(percent, 100)).rounded(2); }

Money BudgetAmounts::classesSum() const {
    Money sum;
    for (const Money& m : classes) sum += m;
    return sum;
}

Money BudgetAmounts::taxesSum() const {
    Money sum;
    for (const Money& m : taxes) sum += m;
    return sum;
}

BudgetAmounts BudgetAmountsOf(const std::array<std::int64_t, 4>& cents, const std::array<int, 4>& rates, int percent) {
    BudgetAmounts a;
    for (std::size_t c = 0; c < 4; ++c) {
        const Money gross = Money::fromUnits(cents[c] * 100);
        a.base += gross;
        a.classes[c] = gross - gross.scaled(percent, 100).rounded(2);
    }
    a.total = BudgetTotal(a.base, percent);
    // The cent or two the per-class rounding leaves goes to the largest class, where it
    // changes the least.
    const Money rest = a.total - a.classesSum();
    if (!rest.isZero()) {
        auto largest = std::max_element(a.classes.begin(), a.classes.end(),
                                        [](Money x, Money y) { return (x < Money() ? -x : x) < (y < Money() ? -y : y); });
        *largest += rest;
    }
    for (std::size_t c = 0; c < 4; ++c) a.taxes[c] = data::taxInGross(a.classes[c], rates[c]).rounded(2);
    return a;
}

void WriteBudgetAmounts(store::TTzDbf& header, const BudgetAmounts& amounts, const std::array<int, 4>& rates,
                        int percent) {
    for (std::size_t c = 0; c < 4; ++c) {
        const std::string n = std::to_string(c + 1);
        header.FieldByName("IVA" + n).SetAsInteger(rates[c]);
        header.FieldByName("NETO" + n + "_EU").SetAsString(amounts.classes[c].text(2));
        header.FieldByName("IVA" + n + "_EU").SetAsString(amounts.taxes[c].text(2));
    }
    header.FieldByName("TTBASE_EU").SetAsString(amounts.base.text(2));
    header.FieldByName("DTO").SetAsInteger(percent);
    header.FieldByName("TOTAL_EU").SetAsString(amounts.total.text(2));
}

}  // namespace korban::invoicing
