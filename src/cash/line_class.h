// What a stored sale line counts as in every summary of sales: a sale, internal consumption,
// an invitation, or nothing (advance payments and cash loans, which are money moving through
// the till, not goods sold). The Z summary, the summaries by family and every later summary
// of lines ask this one rule; deleted lines never reach it, since the period walk skips them.
#pragma once

#include <string_view>

namespace korban::store {
class TTzDbf;
}

namespace korban::cash {

enum class LineClass {
    Sale,                  // counts in "Ventas"
    InternalConsumption,   // "Consumo Interno": CON_PROPIO "S", whatever else is marked
    Invitation,            // "Invitaciones": INVITACION "S"
    None,                  // adds to no column
};

// The class of a line from its three marks (CON_PROPIO, INVITACION, PRESTAMO as stored):
//   CON_PROPIO "S"                       -> internal consumption
//   INVITACION "S"                       -> invitation
//   INVITACION "A" (advance payment),
//   any other mark that is not blank,
//   or PRESTAMO "S" (cash lent)          -> none
//   otherwise                            -> sale
// A mark is on only when it is exactly "S" once blanks are trimmed; blank means empty or spaces.
// Cash lent is stored as a line of article 1 with no invitation mark: counted as a sale it
// would show lent money as article 1 sold, so it is classed with the advances.
LineClass ClassOfLine(std::string_view conPropio, std::string_view invitacion, std::string_view prestamo);

// The class of the record a sale lines handle is on.
LineClass ClassOfLine(store::TTzDbf& line);

// The column heading of a class ("Ventas", "Consumo Interno", "Invitaciones"; none: "").
const char* LineClassName(LineClass kind);

}  // namespace korban::cash
