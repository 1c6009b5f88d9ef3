/*
 * Builds the two till printouts as rows of a label and a value. figureRows gives the totals block
 * both printouts share, and addCountHead gives the head of the count section. WaiterPrintout and
 * ManagerPrintout put these together in order and add the count section only when a count box was
 * touched. Labels are padded strings, so they line up on the right, just ahead of the value
 * column.
 */
#include "till_printout.h"

#include "app/text_helpers.h"

namespace korban::cash {
namespace {

// The separator row, placed between sections and on both sides of the count's denominations.
const PrintPair kRule{"     ====================", "========="};
// A heading row keeps the heading on the label side and puts only blanks in the value column.
constexpr const char* kHeadingValue = "       ";

std::string subtitle(const Till& till, const std::string& timeOfDay) {
    return TillKey(till.FECHA, till.TURNO) + " a las [" + timeOfDay + "]";
}

// A name on the printout's label side, right-aligned as the fixed labels are.
std::string nameLabel(const std::string& name, int width = 27) {
    const std::string label = name + " : ";
    // A name shorter than the width is padded on the left to 27 characters, like the fixed labels.
    // A longer one is kept whole rather than cut: a 30-character name gives a 33-character label.
    return app::CharCount(label) >= width ? label : app::PadLeft(label, width);
}

// The figures both printouts list, in their order; the two printouts spell the float's and
// the other methods' labels each their own way.
std::vector<PrintPair> figureRows(const Till& till, const char* floatLabel, const char* othersLabel) {
    const TillTotals& s = till.totals;
    return {
        {"     Pendientes de Cobro : ", FormatEuros(s.P_COBRO_EU)},
        {"     Pendientes Cobrados : ", FormatEuros(s.COBRADO_EU)},
        {"          Pagos por Caja : ", FormatEuros(s.PAGOS_EU)},
        {floatLabel, FormatEuros(till.CAMBIO_EU)},
        {"            Caja del Día : ", FormatEuros(till.CAJA_EU)},
        {"        Efectivo en Caja : ", FormatEuros(till.EFECTIVO_EU())},
        {othersLabel, FormatEuros(s.TARJETA_EU)},
        kRule,
        {"          Nº Operaciones : ", std::to_string(till.N_OP)},
        {"                Abiertas : ", std::to_string(s.N_OP_P)},
        {"                Cerradas : ", std::to_string(s.N_OP_C)},
        {"               Impagadas : ", std::to_string(s.N_OP_I)},
        kRule,
        {"               Anticipos : ", FormatEuros(s.ANTICIPO)},
        {"          Prestamos Caja : ", FormatEuros(s.PRESTAMO)},
    };
}

// The head of a count section: its heading, the vouchers, then each note and coin counted.
void addCountHead(std::vector<PrintPair>& pairs, const char* heading, const TillCount& count) {
    pairs.push_back(kRule);
    pairs.push_back({heading, kHeadingValue});
    // The voucher line comes first and keeps its label as stored. The notes and coins below have
    // theirs padded to 20.
    if (count.printed(kVoucherBox))
        pairs.push_back({Denominations()[kVoucherBox].printLabel, app::Trim(count.text(kVoucherBox))});
    for (int box = 0; box < kDenominationCount; ++box)
        if (count.printed(box))
            pairs.push_back({app::PadLeft(Denominations()[static_cast<std::size_t>(box)].printLabel, 20),
                             app::Trim(count.text(box))});
    pairs.push_back(kRule);
}

}  // namespace

TillPrintout WaiterPrintout(const Till& till, const TillCount& count, const std::string& timeOfDay) {
    TillPrintout p{"ARQUEO CAJA", subtitle(till, timeOfDay),
                   figureRows(till, "     Cambio Día Anterior : ", "           Otras F.Cobro : ")};
    // With no box touched, the printout ends at the loans line of the shared figures.
    if (!count.touched()) return p;
    addCountHead(p.pairs, "RECUENTO CAJA", count);
    p.pairs.push_back({"         RECUENTO DE CAJA : ", FormatEuros(count.total())});
    p.pairs.push_back({"           TOTAL EFECTIVO : ", FormatEuros(till.EFECTIVO_EU())});
    // Counted less expected: 140 counted against 150 expected prints -10, a short drawer.
    p.pairs.push_back({"           ARQUEO DE CAJA : ", FormatEuros(count.total() - till.EFECTIVO_EU())});
    return p;
}

TillPrintout ManagerPrintout(const Till& till, const TillFigures& figures, const TillCount& count,
                             const std::string& timeOfDay) {
    // The manager's printout opens with the sales row, and the shared figure rows follow it.
    TillPrintout p{"RESUMEN CAJA", subtitle(till, timeOfDay), {{"       VENTAS REALIZADAS : ", FormatEuros(till.totals.CREDITO_EU)}}};
    for (PrintPair& row : figureRows(till, "     Cambio Dia Anterior : ", "           Otros F.Cobro : "))
        p.pairs.push_back(std::move(row));
    p.pairs.push_back(kRule);
    p.pairs.push_back({"       FORMAS DE COBRO", kHeadingValue});
    for (const MethodTotal& m : figures.methods) p.pairs.push_back({nameLabel(m.name), FormatEuros(m.total)});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"        VENTAS OPERADORES", kHeadingValue});
    for (const WaiterTotal& w : figures.waiters) p.pairs.push_back({nameLabel(w.name), FormatEuros(w.total)});
    if (!count.touched()) return p;
    addCountHead(p.pairs, "        RECUENTO MONEDAS", count);
    // Uses count.cash() where the waiter's printout uses count.total(), so for the same count the
    // two printouts can show different differences.
    p.pairs.push_back({"         RECUENTO MONEDAS : ", FormatEuros(count.cash())});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"         EFECTIVO EN CAJA : ", FormatEuros(till.EFECTIVO_EU())});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"           ARQUEO DE CAJA : ", FormatEuros(count.cash() - till.EFECTIVO_EU())});
    return p;
}

}  // namespace korban::cash
