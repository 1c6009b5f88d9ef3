// The Z summary as data: what was sold article by article over a period, in three classes
// (sales, internal consumption, invitations) with units and amount each, and the three class
// totals. Computed in memory from the sale lines of the period (period_walk.h) with the one
// line-class rule (line_class.h): nothing is written, so two workstations asking at once each
// get their own answer. The Z windows, their printouts and the benchmarks use it.
#pragma once

#include "period_walk.h"

#include "data/money.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korban::cash {

using data::Money;

// One article met in the period. The descriptive fields are those of the first line of the
// article met; the sums cover every line of it.
struct ZRow {
    std::int64_t CODIGO = 0;
    std::string R_CODIGO;        // the code as text
    std::string REFERENCIA;
    std::string DESCRIPCIO;
    int FAMILIA = 0;
    int IVA = 0;
    Money UDS_CDTO, TT_CDTO_EU;      // sales: units, amount
    Money UDS_CON, CON_PROPIO;       // internal consumption
    Money UDS_INVI, INVITACION;      // invitations
};

struct ZResult {
    Period period;
    std::vector<ZRow> rows;          // in article code order
    Money sales, consumption, invitations;   // the class totals (lb_importe1..3)

    bool empty() const { return rows.empty(); }
    // The totals line of the printouts: units and amount of the sales column.
    Money salesUnits() const;
};

// Every line of the period, article by article. An article whose lines all belong to no class
// (advance payments) still has its row, with zero sums. Store errors reach the caller.
ZResult ComputeZ(data::TDM_TABLAS& dm, const Period& period);

}  // namespace korban::cash
