#include "till_printout.h"

#include "app/text_helpers.h"

namespace korban::cash {
namespace {

const PrintPair kRule{"     ====================", "========="};
constexpr const char* kHeadingValue = "       ";

std::string subtitle(const Till& till, const std::string& timeOfDay) {
    return TillKey(till.FECHA, till.TURNO) + " a las [" + timeOfDay + "]";
}

// A name on the printout's label side, right-aligned as the fixed labels are.
std::string nameLabel(const std::string& name, int width = 27) {
    const std::string label = name + " : ";
    return app::CharCount(label) >= width ? label : app::PadLeft(label, width);
}

void addDenominations(std::vector<PrintPair>& pairs, const TillCount& count) {
    for (int box = 0; box < kDenominationCount; ++box)
        if (count.printed(box))
            pairs.push_back({app::PadLeft(Denominations()[static_cast<std::size_t>(box)].printLabel, 20),
                             app::Trim(count.text(box))});
}

void addVouchers(std::vector<PrintPair>& pairs, const TillCount& count) {
    if (count.printed(kVoucherBox))
        pairs.push_back({Denominations()[kVoucherBox].printLabel, app::Trim(count.text(kVoucherBox))});
}

}  // namespace

TillPrintout WaiterPrintout(const Till& till, const TillCount& count, const std::string& timeOfDay) {
    const TillTotals& s = till.totals;
    TillPrintout p{"ARQUEO CAJA", subtitle(till, timeOfDay), {}};
    p.pairs = {
        {"     Pendientes de Cobro : ", FormatEuros(s.P_COBRO_EU)},
        {"     Pendientes Cobrados : ", FormatEuros(s.COBRADO_EU)},
        {"          Pagos por Caja : ", FormatEuros(s.PAGOS_EU)},
        {"     Cambio Día Anterior : ", FormatEuros(till.CAMBIO_EU)},
        {"            Caja del Día : ", FormatEuros(till.CAJA_EU)},
        {"        Efectivo en Caja : ", FormatEuros(till.EFECTIVO_EU())},
        {"           Otras F.Cobro : ", FormatEuros(s.TARJETA_EU)},
        kRule,
        {"          Nº Operaciones : ", std::to_string(till.N_OP)},
        {"                Abiertas : ", std::to_string(s.N_OP_P)},
        {"                Cerradas : ", std::to_string(s.N_OP_C)},
        {"               Impagadas : ", std::to_string(s.N_OP_I)},
        kRule,
        {"               Anticipos : ", FormatEuros(s.ANTICIPO)},
        {"          Prestamos Caja : ", FormatEuros(s.PRESTAMO)},
    };
    if (!count.touched()) return p;
    p.pairs.push_back(kRule);
    p.pairs.push_back({"RECUENTO CAJA", kHeadingValue});
    addVouchers(p.pairs, count);
    addDenominations(p.pairs, count);
    p.pairs.push_back(kRule);
    p.pairs.push_back({"         RECUENTO DE CAJA : ", FormatEuros(count.total())});
    p.pairs.push_back({"           TOTAL EFECTIVO : ", FormatEuros(till.EFECTIVO_EU())});
    p.pairs.push_back({"           ARQUEO DE CAJA : ", FormatEuros(count.total() - till.EFECTIVO_EU())});
    return p;
}

TillPrintout ManagerPrintout(const Till& till, const TillFigures& figures, const TillCount& count,
                             const std::string& timeOfDay) {
    const TillTotals& s = till.totals;
    TillPrintout p{"RESUMEN CAJA", subtitle(till, timeOfDay), {}};
    p.pairs = {
        {"       VENTAS REALIZADAS : ", FormatEuros(s.CREDITO_EU)},
        {"     Pendientes de Cobro : ", FormatEuros(s.P_COBRO_EU)},
        {"     Pendientes Cobrados : ", FormatEuros(s.COBRADO_EU)},
        {"          Pagos por Caja : ", FormatEuros(s.PAGOS_EU)},
        {"     Cambio Dia Anterior : ", FormatEuros(till.CAMBIO_EU)},
        {"            Caja del Día : ", FormatEuros(till.CAJA_EU)},
        {"        Efectivo en Caja : ", FormatEuros(till.EFECTIVO_EU())},
        {"           Otros F.Cobro : ", FormatEuros(s.TARJETA_EU)},
        kRule,
        {"          Nº Operaciones : ", std::to_string(till.N_OP)},
        {"                Abiertas : ", std::to_string(s.N_OP_P)},
        {"                Cerradas : ", std::to_string(s.N_OP_C)},
        {"               Impagadas : ", std::to_string(s.N_OP_I)},
        kRule,
        {"               Anticipos : ", FormatEuros(s.ANTICIPO)},
        {"          Prestamos Caja : ", FormatEuros(s.PRESTAMO)},
        kRule,
        {"       FORMAS DE COBRO", kHeadingValue},
    };
    for (const MethodTotal& m : figures.methods) p.pairs.push_back({nameLabel(m.name), FormatEuros(m.total)});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"        VENTAS OPERADORES", kHeadingValue});
    for (const WaiterTotal& w : figures.waiters) p.pairs.push_back({nameLabel(w.name), FormatEuros(w.total)});
    if (!count.touched()) return p;
    p.pairs.push_back(kRule);
    p.pairs.push_back({"        RECUENTO MONEDAS", kHeadingValue});
    addVouchers(p.pairs, count);
    addDenominations(p.pairs, count);
    p.pairs.push_back(kRule);
    p.pairs.push_back({"         RECUENTO MONEDAS : ", FormatEuros(count.cash())});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"         EFECTIVO EN CAJA : ", FormatEuros(till.EFECTIVO_EU())});
    p.pairs.push_back(kRule);
    p.pairs.push_back({"           ARQUEO DE CAJA : ", FormatEuros(count.cash() - till.EFECTIVO_EU())});
    return p;
}

}  // namespace korban::cash
