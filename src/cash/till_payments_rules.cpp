/*
 * Holds the till movement rules with no window attached: captions and modes per opening, the sign
 * an amount is stored with, date and shift checks, the listing selection check, and the reading of
 * matching rows. ReadMovements walks the payments handle under a HandleKeeper, which restores that
 * handle's filter, order and record afterwards.
 */
#include "till_payments_rules.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <algorithm>

namespace korban::cash {
namespace {

// Only spaces and tabs are stripped. An all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool allDigits(const std::string& s) {
    // Nine digits at most, so the later std::stoll cannot overflow; an empty string is refused.
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Puts a handle back as it was found, whatever the walk did to it.
class HandleKeeper {
public:
    // Captures the tag, filter and record number at construction. The destructor restores them in
    // that order and swallows errors, because a destructor must not throw. A record number of 0 is
    // not revisited.
    explicit HandleKeeper(store::TTzDbf& t) : t_(t), tag_(t.ActiveTag()), filter_(t.Filter()), recno_(t.RecNo()) {}
    ~HandleKeeper() {
        try {
            t_.SetFilterTo(filter_);
            t_.SetOrderToTag(tag_);
            if (recno_) t_.Go(recno_);
        } catch (...) {
        }
    }
    HandleKeeper(const HandleKeeper&) = delete;
    HandleKeeper& operator=(const HandleKeeper&) = delete;

private:
    store::TTzDbf& t_;
    std::string tag_, filter_;
    std::uint32_t recno_;
};

}  // namespace

QString MovementCaption(MovementOpening opening) {
    switch (opening) {
        case MovementOpening::Menu: return QStringLiteral(" Pagos por Caja");
        case MovementOpening::TerminalOut: return QStringLiteral("Movimiento CAJA (Salida de Efectivo) - PAGOS");
        case MovementOpening::TerminalIn: return QStringLiteral("Movimiento CAJA (Entrada de Efectivo) - INGRESO");
    }
    // Reached only for a value outside the three openings.
    return {};
}

MovementMode ModeOf(MovementOpening opening) {
    return opening == MovementOpening::TerminalIn ? MovementMode::CashIn : MovementMode::PaymentOut;
}

TypedAmount StoredMovementAmount(MovementMode mode, const std::string& typed, bool isNew, Money storedBefore) {
    TypedAmount amount = ReadAmount(typed);
    if (!amount.ok()) return amount;
    // Example: in cash-in mode, a new record typed as 50 is stored as -50. An existing record
    // stored at -20 and retyped as 30 is stored as -30. An existing payment stored at +20 and
    // retyped as 30 keeps +30. Zero and negative input are never negated.
    const bool negate = mode == MovementMode::CashIn && *amount.value > Money() && (isNew || storedBefore < Money());
    if (!negate) return amount;
    const Money stored = -*amount.value;
    // The limit is checked after negation, and the message shows it as a positive amount.
    if (stored < kTillFieldMin)
        return {std::nullopt, "Un ingreso en caja no puede pasar de " + FormatTrimmed(-kTillFieldMin) + " €."};
    return {stored, {}};
}

std::string CheckMovementDate(const std::string& typed, int workYear) {
    const std::string text = trimmed(typed);
    // An empty box, or an empty date mask, is reported as missing rather than impossible.
    if (text.empty() || text == "/  /" || text == "  /  /") return "Escriba la fecha del movimiento (dd/mm/aaaa).";
    const store::Date date = store::Date::fromDmy(text);
    if (date.isBlank()) return "La fecha «" + text + "» no existe. Escríbala como dd/mm/aaaa.";
    // Only dates inside the work year are accepted.
    if (date.year() != workYear)
        return "La fecha " + date.dmy() + " no es del año de trabajo (" + std::to_string(workYear) +
               "): los pagos por caja se guardan por año.";
    return {};
}

bool ValidMovementShift(const std::string& shift) {
    // Case-sensitive: a lowercase letter is refused.
    return shift == "U" || shift == "M" || shift == "T" || shift == "N";
}

ListingCheck CheckListing(ListingBy by, const std::string& fromText, const std::string& toText, store::Date workDate) {
    ListingCheck check;
    ListingSelection s;
    s.by = by;
    // Empty provider boxes mean the whole range 0..9999999; empty date boxes mean the work date. A
    // reversed range, such as from 120 to 45, is refused. The selection is filled only when every
    // check passes.
    std::string from = trimmed(fromText), to = trimmed(toText);
    if (by == ListingBy::Provider) {
        if (from.empty()) from = "0";
        if (to.empty()) to = "9999999";
        if (!allDigits(from) || !allDigits(to)) {
            check.title = QStringLiteral("Proveedor incorrecto.");
            check.message = QStringLiteral("Escriba el código de proveedor solo con cifras.");
            return check;
        }
        s.firstProvider = std::stoll(from);
        s.lastProvider = std::stoll(to);
        if (s.lastProvider < s.firstProvider) {
            check.title = QStringLiteral("Información");
            check.message = QStringLiteral("Proveedor Inicial no puede ser mayor que el final");
            return check;
        }
    } else {
        s.firstDate = from.empty() ? workDate : store::Date::fromDmy(from);
        s.lastDate = to.empty() ? workDate : store::Date::fromDmy(to);
        // The boxes are checked in order, so the first bad one is the one reported, quoting its
        // trimmed text.
        for (const auto& [date, text] : {std::pair{s.firstDate, from}, std::pair{s.lastDate, to}}) {
            if (date.isBlank()) {
                check.title = QStringLiteral("Error de Fecha");
                check.message = QStringLiteral("La fecha «%1» no existe. Escríbala como dd/mm/aaaa.")
                                    .arg(QString::fromStdString(text));
                return check;
            }
        }
        if (s.lastDate < s.firstDate) {
            check.title = QStringLiteral("Información");
            check.message = QStringLiteral("La Fecha Inicial no puede ser mayor que la Final");
            return check;
        }
    }
    check.selection = s;
    return check;
}

std::vector<MovementRow> ReadMovements(data::TDM_TABLAS& dm, const ListingSelection& s) {
    std::vector<MovementRow> rows;
    store::TTzDbf& t = dm.TB_PAGOS;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // Declared after the error-mode scope, so it is destroyed first and its restore still runs in
    // Catch mode.
    HandleKeeper keep(t);
    // The filter is cleared and the selection is tested row by row instead.
    t.SetFilterTo("");
    const bool byProvider = s.by == ListingBy::Provider;
    t.SetOrderToTag(byProvider ? "DATOS_2" : "DATOS_1");
    for (t.First(); !t.Eof(); t.Next()) {
        if (t.Deleted()) continue;
        MovementRow r;
        r.FECHA = t.FieldByName("FECHA").AsDate();
        r.PROVEEDOR = t.FieldByName("PROVEEDOR").AsInteger();
        // Both bounds are inclusive. Only FECHA and PROVEEDOR are read before the test, so rows
        // outside the selection skip the text fields.
        if (byProvider ? (r.PROVEEDOR < s.firstProvider || r.PROVEEDOR > s.lastProvider)
                       : (r.FECHA < s.firstDate || r.FECHA > s.lastDate))
            continue;
        r.TURNO = trimmed(t.FieldByName("TURNO").AsString());
        r.N_proveedor = trimmed(t.FieldByName("N_PROVEEDOR").AsString());
        r.CONCEPTO = trimmed(t.FieldByName("CONCEPTO").AsString());
        // The amount is parsed from the field's text into Money rather than read as a number.
        r.IMPORTE_EU = Money::parse(t.FieldByName("IMPORTE_EU").AsString());
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace korban::cash
