// Tprn_presupuesto: the printed budget, on A4. Every page carries the budget's number, date
// and page; the first also the company (from the working year's control record) and the
// client; then the lines ("Uds.", "Artículo", "Precio Venta", "Total") and, at the end, the
// tax classes after the discount and the four totals. The texts of the header and the summary
// are captions set when the report is made; the lines are the budget's lines as the line
// entry has them ranged.
//
// Element names: "lb_numero", "lb_fecha_linea" (the company's town and the long date),
// "lb_empresa".."lb_cif", "lb_cliente".."lb_provincia_cli", "db_cantidad", "db_descripcio",
// "db_pvp", "db_importe", "lb_neto<n>"/"lb_neto<n>_v" and "lb_iva<n>"/"lb_iva<n>_v" per class,
// "lb_importe_neto_v", "lb_importe_base_v", "lb_dto_v", "lb_total_v".
#pragma once

#include "budget_totals.h"

#include "reports/banded_report.h"
#include "store/types.h"

#include <QString>

#include <array>
#include <memory>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::catalogue {
class LineEntry;
}

namespace korban::invoicing {

struct BudgetSettings;

// What the printed budget shows besides its lines.
struct BudgetDocument {
    QString number;                            // "2026/15"
    store::Date date;
    std::array<QString, 7> company;            // EMPRESA, DOMICILIO, POBLACION, COD_POSTAL, PROVINCIA, TELEFONO/FAX, CIF
    QString town;                              // the company's POBLACION, for the date line
    std::array<QString, 5> client;             // NOMBRE, NIF, DOMICILIO, CODPOSTAL + LOCALIDAD, PROVINCIA
    BudgetAmounts amounts;
    std::array<int, 4> rates{};
    std::string taxRegime;
    bool quantityDecimals = false;
};

class Tprn_presupuesto : public reports::BandedReport {
public:
    explicit Tprn_presupuesto(const BudgetDocument& document);
};

// " a jueves, 5 de marzo  de 2026", as the documents write a date after the town.
QString DocumentDateLine(store::Date date);

// The report of the current budget header and its lines (the lines handle ranged on it).
std::unique_ptr<reports::BandedReport> MakeBudgetReport(data::TDM_TABLAS& tables, const BudgetSettings& settings,
                                                        catalogue::LineEntry& lines);

}  // namespace korban::invoicing
