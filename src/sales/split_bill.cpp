/*
 * Works out split-bill plans in whole cents without touching any table. planOf records each line's
 * quantity and amount at planning time and returns a plan with no parts; that empty plan is also
 * what a refused pick gives. PlanPicks turns chosen quantities into parts and PlanEven computes
 * one of N equal shares. proportion rounds each share of a line to the cent.
 */
#include "split_bill.h"

#include <algorithm>
#include <numeric>

namespace korban::sales {

using data::Money;

namespace {

// The number of Money units in one cent. Both cents and fromCents rely on kScale dividing evenly
// by 100.
constexpr std::int64_t kCent = Money::kScale / 100;

// The value is rounded to two decimals before dividing, so the division is exact.
std::int64_t cents(Money m) { return m.rounded(2).units() / kCent; }
Money fromCents(std::int64_t c) { return Money::fromUnits(c * kCent); }

SplitPlan planOf(std::int64_t ticket, const std::vector<TableMoves::SaleLine>& lines) {
    SplitPlan plan;
    plan.ticket = ticket;
    for (const TableMoves::SaleLine& l : lines) plan.planned[l.line] = {l.quantity, l.amount};
    return plan;
}

// `share` of a line worth `whole`, in proportion, to the cent.
Money proportion(Money value, Money share, Money whole) {
    if (whole.isZero()) return Money();
    return fromCents(cents(value.scaled(share.units(), whole.units())));
}

}  // namespace

Money SplitPlan::amount() const {
    Money sum;
    for (const SplitPart& p : parts) sum += p.amount;
    return sum;
}

SplitPlan PlanPicks(std::int64_t ticket, const std::vector<TableMoves::SaleLine>& lines,
                    const std::vector<LinePick>& picks) {
    SplitPlan plan = planOf(ticket, lines);
    std::map<int, Money> chosen;
    for (const LinePick& p : picks)
        if (!p.quantity.isZero()) chosen[p.line] += p.quantity;
    // The map iterates in line-number order, so the parts come out sorted by N_LINEA whatever the
    // order of the picks.
    for (const auto& [number, quantity] : chosen) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.line == number; });
        // Any single bad pick rejects the whole plan, returning the plan with no parts rather than
        // a partial one.
        if (it == lines.end() || it->advanceOrLoan) return planOf(ticket, lines);
        const bool sameSign = (quantity.units() > 0) == (it->quantity.units() > 0);
        const Money size = it->quantity.units() < 0 ? -it->quantity : it->quantity;
        const Money part = quantity.units() < 0 ? -quantity : quantity;
        if (!sameSign || part > size) return planOf(ticket, lines);
        // Taking the whole line copies its amounts exactly, so no rounding is involved.
        if (quantity == it->quantity) {
            plan.parts.push_back({number, quantity, it->amount, it->net});
        } else {
            plan.parts.push_back({number, quantity, proportion(it->amount, quantity, it->quantity),
                                  proportion(it->net, quantity, it->quantity)});
        }
    }
    return plan;
}

SplitPlan PlanEven(std::int64_t ticket, const std::vector<TableMoves::SaleLine>& lines, int parts) {
    SplitPlan plan = planOf(ticket, lines);
    // Fewer than two parts gives the plan with no parts.
    if (parts < 2) return plan;
    struct Share {
        const TableMoves::SaleLine* line;
        std::int64_t cents, remainder;
    };
    std::vector<Share> shares;
    std::int64_t total = 0;
    for (const TableMoves::SaleLine& l : lines) {
        const std::int64_t c = cents(l.amount);
        // Only paid lines with a positive amount are shared out. Everything else stays on the
        // table.
        if (!l.paid || c <= 0) continue;
        shares.push_back({&l, c / parts, c % parts});
        total += c;
    }
    if (total == 0) return plan;
    // This part: the total divided, a cent more while cents are left over for the first parts.
    const std::int64_t part = total / parts + (total % parts != 0 ? 1 : 0);
    std::int64_t left = part - std::accumulate(shares.begin(), shares.end(), std::int64_t{0},
                                               [](std::int64_t s, const Share& x) { return s + x.cents; });
    std::vector<Share*> byRemainder;
    for (Share& s : shares) byRemainder.push_back(&s);
    // The largest remainders get the extra cents first. stable_sort keeps the order of the lines
    // among equal remainders.
    std::stable_sort(byRemainder.begin(), byRemainder.end(),
                     [](const Share* a, const Share* b) { return a->remainder > b->remainder; });
    for (Share* s : byRemainder) {
        // Sorting puts zero remainders last, so the loop stops at the first one.
        if (left == 0 || s->remainder == 0) break;
        ++s->cents;
        --left;
    }
    for (const Share& s : shares) {
        // A line whose share rounds down to nothing, and which got no extra cent, adds no part.
        if (s.cents == 0) continue;
        const TableMoves::SaleLine& l = *s.line;
        const Money amount = fromCents(s.cents);
        Money quantity = l.quantity.scaled(1, parts).rounded(2);
        // A quantity that rounds to zero is shown as 0,01 instead.
        if (quantity.isZero()) quantity = Money::fromUnits(kCent);
        // When the share is the whole amount, the quantity is the whole quantity. For example, a
        // 0,01 line in 2 parts gets 0 plus the extra cent, which is all of it.
        if (amount == l.amount) quantity = l.quantity;
        plan.parts.push_back({l.line, quantity, amount, proportion(l.net, amount, l.amount)});
    }
    return plan;
}

}  // namespace korban::sales
