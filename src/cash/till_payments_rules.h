// The rules of the till movements (TB_PAGOS: money paid out of the drawer, stored positive, and
// cash put in, stored negative), without a window: the three openings with their captions and
// modes, the amount as stored, the date and shift a movement may carry, and the listing's
// selection (by provider or by date), read into rows for the page report. TF_Pcaja and
// TF_IMP_caja call these; tests drive them directly.
#pragma once

// Qt first: moc reads this header through the forms' and needs Qt's view of the compiler
// before the standard <compare>.
#include <QString>

#include "amount_text.h"

#include "store/types.h"

#include <optional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

enum class MovementMode { PaymentOut, CashIn };
enum class MovementOpening { Menu, TerminalOut, TerminalIn };

QString MovementCaption(MovementOpening opening);
MovementMode ModeOf(MovementOpening opening);

// The amount typed in IMPORTE as it is stored. In cash-in mode a positive amount is stored
// negated when the record is new or was already a cash in (`storedBefore` below zero); a
// payment out opened in that mode and accepted keeps its sign. Refused: not an amount, more
// than two decimals, or a stored value that N 9.2 cannot hold (a cash in at most 99.999,99).
TypedAmount StoredMovementAmount(MovementMode mode, const std::string& typed, bool isNew, Money storedBefore);

// Why a movement's date cannot be stored (empty when it can): blank, impossible, or outside
// the work year, whose folder holds the file.
std::string CheckMovementDate(const std::string& typed, int workYear);
// The shift letters the till adds up: U, M, T, N.
bool ValidMovementShift(const std::string& shift);

// ---- The listing ----
enum class ListingBy { Provider, Date };

struct ListingSelection {
    ListingBy by = ListingBy::Provider;
    long long firstProvider = 0, lastProvider = 9999999;
    store::Date firstDate, lastDate;
};

// What the dialog's boxes give: the selection, or the message and that the focus goes back
// to the first box.
struct ListingCheck {
    std::optional<ListingSelection> selection;
    QString title, message;
};
ListingCheck CheckListing(ListingBy by, const std::string& from, const std::string& to, store::Date workDate);

// One movement of the listing.
struct MovementRow {
    store::Date FECHA;
    std::string TURNO;
    long long PROVEEDOR = 0;
    std::string N_proveedor, CONCEPTO;
    Money IMPORTE_EU;
};

// The movements of the selection in its order (provider, or date), read through the payments
// handle, which is left on the record, order and filter it had. The providers table gives the
// names (open it before: a closed one names every provider "Tabla Cerrada").
std::vector<MovementRow> ReadMovements(data::TDM_TABLAS& dm, const ListingSelection& selection);

}  // namespace korban::cash
