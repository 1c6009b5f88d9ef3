// A till as stored: one TB_CAJA record per working date and shift, read into plain values
// (exact money), with its record number so a write goes back to that very record. The key,
// the shift names and the expected cash live here so every cash window spells them once.
#pragma once

#include "data/money.h"
#include "store/types.h"

#include <cstdint>
#include <string>

namespace korban::store {
class TTzDbf;
}

namespace korban::cash {

using data::Money;

// The totals a refresh writes into a till (every money field but the float and the count).
struct TillTotals {
    Money CREDITO_EU, P_COBRO_EU, COBRADO_EU, PAGOS_EU, TARJETA_EU, ANTICIPO, PRESTAMO;
    int N_OP_C = 0, N_OP_P = 0, N_OP_I = 0;
    int N_OP() const { return N_OP_C + N_OP_P + N_OP_I; }
    // What every save derives: sales less pending left and payments out, plus collections.
    Money CAJA_EU() const { return CREDITO_EU - P_COBRO_EU - PAGOS_EU + COBRADO_EU; }
    friend bool operator==(const TillTotals&, const TillTotals&) = default;
};

struct Till {
    std::uint32_t recno = 0;   // 0: not stored
    std::string CLAVE;
    store::Date FECHA;
    std::string TURNO;
    std::string HORA;
    TillTotals totals;
    Money CAMBIO_EU;
    Money CAJA_EU;             // as stored (derived on every save)
    std::string CERRADA;
    int N_OP = 0;              // as stored
    Money RECUENTO;

    bool stored() const { return recno != 0; }
    bool closed() const { return CERRADA == "S"; }
    // Cash expected in the drawer: the till of the day plus the float, less other methods.
    Money EFECTIVO_EU() const { return CAJA_EU + CAMBIO_EU - totals.TARJETA_EU; }

    // The record the handle is on.
    static Till read(store::TTzDbf& table);
};

// "dd/mm/yyyy" followed by the shift letter: the till's CLAVE.
std::string TillKey(store::Date date, const std::string& shift);
// The name of a shift on the till windows: "Turno Único", "Turno de Mañana", "Turno de Tarde",
// "Turno de Noche"; empty for any other letter.
std::string ShiftName(const std::string& shift);

}  // namespace korban::cash
