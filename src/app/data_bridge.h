// Where the shell meets the data module TDM_TABLAS: the view of the workstation state that
// the record rules read, and the exclusive-access test over the module's own handles. The
// program creates the data module first with a DataStateView, then the main window, and
// attaches the view to the main window's state.
#pragma once

#include "data/tdm_tablas.h"
#include "data/workstation_state.h"
#include "exclusive_access.h"
#include "workstation_state.h"

namespace korban::app {

class DataStateView : public data::WorkstationState {
public:
    void attach(const Workstation* workstation) { workstation_ = workstation; }

    std::filesystem::path appFolder() const override;
    std::filesystem::path dataFolder() const override;
    store::Date workDate() const override;
    int workYear() const override;
    std::string shiftCode() const override;
    int vatRate(int taxType) const override;
    std::string priceMode() const override;
    std::string fixedPrices() const override;
    bool quantityDecimals() const override;
    std::string workstationTag() const override;
    std::string timeOfDay() const override;

private:
    const app::WorkstationState& s() const;
    const Workstation* workstation_ = nullptr;
};

// TB_CONTROL and TB_CMESAS1..4 of the data module, marked exclusive and opened once; the
// marks stay while the parameters editor runs and are cleared by release().
class TdmExclusiveAccessProbe : public ExclusiveAccessProbe {
public:
    explicit TdmExclusiveAccessProbe(data::TDM_TABLAS& tables) : tables_(tables) {}
    bool tryExclusive(const app::WorkstationState& state) override;
    void release() override;

private:
    std::vector<store::TTzDbf*> handles();
    data::TDM_TABLAS& tables_;
};

}  // namespace korban::app
