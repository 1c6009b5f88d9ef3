// Split bills: which part of a table's sale a customer pays as a ticket of its own. A plan is
// made from the sale's lines as the waiter saw them, either by choosing lines and quantities
// (2 of the 4 beers) or as one of N equal parts; TableMoves::splitOff takes the plan's lines
// to a new sale that the terminal charges through the normal charge, and the rest stays on the
// table. Pure arithmetic here, so the amounts shown are the amounts charged.
#pragma once

#include "table_moves.h"

#include "data/money.h"

#include <cstdint>
#include <map>
#include <vector>

namespace korban::sales {

// What goes to the split ticket from one line of the table's sale.
struct SplitPart {
    int line = 0;            // N_LINEA on the table's sale (the split sale keeps the number)
    data::Money quantity;    // CANTIDAD of the split sale's line
    data::Money amount;      // IMPORTE_EU
    data::Money net;         // IMPORTEN_E
};

struct SplitPlan {
    std::int64_t ticket = 0;   // the table's sale
    std::vector<SplitPart> parts;
    // Every line of the sale when the plan was made (quantity, amount): the split is refused
    // when another workstation changed any of them meanwhile.
    std::map<int, std::pair<data::Money, data::Money>> planned;
    // The lines counted in the sale's total, and the part of it the split ticket takes.
    data::Money amount() const;
    bool empty() const { return parts.empty(); }
};

// The chosen lines and quantities (LinePick, as the line moves take them). A part of a line
// takes its share of the line's amounts, rounded to the cent; the table keeps the rest, so the
// two always add up to the line. Advance and loan lines stay with the table. Empty when a
// pick is not a line of the sale, is not of the line's sign or is larger than the line.
SplitPlan PlanPicks(std::int64_t ticket, const std::vector<TableMoves::SaleLine>& lines,
                    const std::vector<LinePick>& picks);

// The first of `parts` equal parts of what the lines counted in the total amount to (lines of
// a positive amount; invitations, advances, loans and returns stay with the table). When the
// cents do not divide, the first parts take one cent more: 10,00 in 3 is 3,34 + 3,33 + 3,33,
// and splitting the 6,66 left in 2 gives the same 3,33 + 3,33. Each line gives its share (the
// cent shares going to the lines with the largest remainders), its quantity divided likewise
// and shown with two decimals. Empty below 2 parts or with nothing to split.
SplitPlan PlanEven(std::int64_t ticket, const std::vector<TableMoves::SaleLine>& lines, int parts);

}  // namespace korban::sales
