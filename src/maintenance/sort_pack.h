// The sort-and-pack run over the shared tables: one table after the other, each opened
// exclusively through its handle of the data module, packed (unless the user is restricted)
// and reindexed, closed and made shared again. The run first proves with the exclusive-access
// test that no other workstation is inside a function; a table that another workstation opens
// meanwhile stops the run at that table, leaving the ones before it done and the rest
// untouched. Whatever happens, every handle of the run ends closed and shared. Tf_sort shows
// it; tests drive it without a window.
#pragma once

#include "app/exclusive_access.h"

#include <array>
#include <functional>
#include <string>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::maintenance {

// The handles of the run in their order; step n of the gauge is the n-th of them done.
inline constexpr std::array<const char*, 27> kSortHandles = {
    "TB_ENLACES",   "TB_FAMILIAS",    "TB_FPAGOS",      "TB_PAGOS",      "TB_CLIENTES",  "TB_PROVEEDORES",
    "TB_ARTICULOS", "TB_CONTROL",     "TB_FAC_CDTO",    "TB_CDTO_CAB",   "TB_CDTO_DET",  "TB_COMPRAS_CAB",
    "TB_COMPRAS_DET", "TB_PRE_CAB",   "TB_PRE_DET",     "TB_IMPAGADOS",  "TB_PAGADOS",   "TB_CAJA",
    "TB_MESAS1",    "TB_MESAS2",      "TB_MESAS3",      "TB_MESAS4",     "TB_CMESAS1",   "TB_CMESAS2",
    "TB_CMESAS3",   "TB_CMESAS4",     "TB_TRASPASO"};

enum class SortOutcome { Done, InUse, Failed };

struct SortResult {
    SortOutcome outcome = SortOutcome::Done;
    int steps = 0;          // tables done
    std::string file;       // the table the run stopped at ("datos_a.dbf")
    std::string reason;     // Failed: the engine's words
};

class SortAndPack {
public:
    SortAndPack(data::TDM_TABLAS& tables, const app::WorkstationState& state, app::ExclusiveAccessProbe& probe);
    ~SortAndPack();

    // After each table, with the number of tables done.
    std::function<void(int step)> onStep;
    // Now and then while a big table is rewritten, so a window can keep painting.
    std::function<void()> onBusy;

    // A restricted user only reindexes: the deleted records stay in the files.
    SortResult run(bool restricted);
    // Every handle of the run closed and shared (also done by run and the destructor).
    void closeAll();

private:
    void processTable(int index, bool restricted);

    data::TDM_TABLAS& tables_;
    const app::WorkstationState& state_;
    app::ExclusiveAccessProbe& probe_;
};

}  // namespace korban::maintenance
