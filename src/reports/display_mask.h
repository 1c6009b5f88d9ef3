// Numeric display masks of the reports: "#" an optional digit, "0" a forced digit, "," turns
// on thousands grouping, the first "." places the decimal separator (later ones are ignored),
// ";" separates the positive, negative and zero sections, text in quotes and any other
// character is copied where it stands. Output uses the Spanish separators ("." for thousands,
// "," for decimals) whatever the machine's locale. Pure functions, no state.
#pragma once

#include <QString>

namespace korban::reports {

// The value as the mask shows it. An empty mask gives the shortest plain form.
// A mask of only optional digits shows nothing for zero ("#,###,###" of 0 is "").
QString FormatMask(const QString& mask, double value);

}  // namespace korban::reports
