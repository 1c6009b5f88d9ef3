/*
 * Keeps each row's chosen amount as a non-negative size between zero and the magnitude of the
 * line's quantity, and gives back the line's sign only in picks, so a negative line is chosen
 * exactly like a positive one.
 */
#include "line_picker.h"

#include <algorithm>

namespace korban::sales {

using data::Money;

namespace {
// The magnitude of the line's quantity: -3 gives 3.
Money size(const LinePicker::Row& r) { return r.quantity.units() < 0 ? -r.quantity : r.quantity; }
}  // namespace

LinePicker::Row* LinePicker::at(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    Row* r = &rows_[static_cast<std::size_t>(row)];
    return r->pickable ? r : nullptr;
}

bool LinePicker::any() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return !r.picked.isZero(); });
}

bool LinePicker::pick(int row, int delta) {
    Row* r = at(row);
    if (!r) return false;
    Money next = r->picked + Money::whole(delta);
    // Clamped to 0..size. With 2.5 units and 2 chosen, +1 gives 3, which is capped to 2.5, so the
    // leftover half goes in whole.
    if (next.units() < 0) next = Money();
    if (next > size(*r)) next = size(*r);
    const bool changed = next != r->picked;
    r->picked = next;
    return changed;
}

bool LinePicker::pickAll(int row) {
    Row* r = at(row);
    if (!r) return false;
    // A toggle: a row already fully chosen goes back to none, and any other row becomes fully
    // chosen.
    r->picked = r->picked == size(*r) ? Money() : size(*r);
    return true;
}

std::vector<LinePick> LinePicker::picks() const {
    std::vector<LinePick> out;
    for (const Row& r : rows_)
        if (!r.picked.isZero()) out.push_back({r.line, r.quantity.units() < 0 ? -r.picked : r.picked});
    return out;
}

}  // namespace korban::sales
