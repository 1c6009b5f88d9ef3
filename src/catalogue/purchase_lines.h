// The goods receipt's line layout for LineEntry: costs and sale prices are typed with tax, the
// article proposes its cost and sale price, and the amounts without tax are computed at the
// line's rate just before it is stored.
#pragma once

#include "line_entry.h"

#include "data/money.h"

namespace korban::catalogue {

struct CatalogueSettings;

// `settings` gives the tax rates; it must outlive the layout.
LineLayout PurchaseLineLayout(const CatalogueSettings& settings);

// An amount with tax less the tax at `rate` percent, rounded once to the cent, halves away
// from zero (1.10 at 10 % is 1.00; 2.00 at 10 % is 1.82).
data::Money WithoutTax(data::Money gross, int rate);

}  // namespace korban::catalogue
