/*
 * Reads the TB_CAJA record the handle is on into a Till, field by field. Three helpers convert the
 * money, integer and text fields. The file also builds the till key and the shift names.
 */
#include "till_record.h"

#include "app/shell_model.h"
#include "store/tzdbf.h"

namespace korban::cash {
namespace {

Money money(store::TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
int count(store::TTzDbf& t, const char* field) { return static_cast<int>(t.FieldByName(field).AsInteger()); }
std::string text(store::TTzDbf& t, const char* field) {
    std::string value = t.FieldByName(field).AsString();
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

}  // namespace

Till Till::read(store::TTzDbf& t) {
    Till till;
    // Kept so that later writes can Go back to this same record; 0 stands for a till that is not
    // stored.
    till.recno = t.RecNo();
    till.CLAVE = text(t, "CLAVE");
    till.FECHA = t.FieldByName("FECHA").AsDate();
    till.TURNO = text(t, "TURNO");
    till.HORA = text(t, "HORA");
    TillTotals& s = till.totals;
    s.CREDITO_EU = money(t, "CREDITO_EU");
    s.P_COBRO_EU = money(t, "P_COBRO_EU");
    s.COBRADO_EU = money(t, "COBRADO_EU");
    s.PAGOS_EU = money(t, "PAGOS_EU");
    s.TARJETA_EU = money(t, "TARJETA_EU");
    s.ANTICIPO = money(t, "ANTICIPO");
    s.PRESTAMO = money(t, "PRESTAMO");
    s.N_OP_C = count(t, "N_OP_C");
    s.N_OP_P = count(t, "N_OP_P");
    s.N_OP_I = count(t, "N_OP_I");
    till.CAMBIO_EU = money(t, "CAMBIO_EU");
    till.CAJA_EU = money(t, "CAJA_EU");
    till.CERRADA = text(t, "CERRADA");
    // N_OP is read as stored. It can differ from totals.N_OP(), because each count is capped on
    // its own when written.
    till.N_OP = count(t, "N_OP");
    till.RECUENTO = money(t, "RECUENTO");
    return till;
}

std::string TillKey(store::Date date, const std::string& shift) { return date.dmy() + shift; }

std::string ShiftName(const std::string& shift) { return app::ShellModel::ShiftLabel(shift, false); }

}  // namespace korban::cash
