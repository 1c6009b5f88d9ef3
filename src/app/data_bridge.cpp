#include "data_bridge.h"

#include "store/errors.h"

#include <ctime>

namespace korban::app {

namespace {

const app::WorkstationState& emptyState() {
    static const app::WorkstationState empty;
    return empty;
}

}  // namespace

const app::WorkstationState& DataStateView::s() const { return workstation_ ? workstation_->state() : emptyState(); }

std::filesystem::path DataStateView::appFolder() const { return s().app_folder; }
std::filesystem::path DataStateView::dataFolder() const { return s().data_folder; }
store::Date DataStateView::workDate() const { return s().work_date; }
int DataStateView::workYear() const { return s().work_year; }
std::string DataStateView::shiftCode() const { return s().shift_code; }
int DataStateView::vatRate(int taxType) const { return taxType >= 1 && taxType <= 4 ? s().vat_rates[taxType - 1] : 0; }
std::string DataStateView::priceMode() const { return s().price_mode; }
std::string DataStateView::fixedPrices() const { return s().fixed_prices; }
bool DataStateView::quantityDecimals() const { return s().quantity_decimals; }
std::string DataStateView::workstationTag() const { return s().workstation_tag; }

std::string DataStateView::timeOfDay() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::vector<store::TTzDbf*> TdmExclusiveAccessProbe::handles() {
    return {&tables_.TB_CONTROL, &tables_.TB_CMESAS1, &tables_.TB_CMESAS2, &tables_.TB_CMESAS3, &tables_.TB_CMESAS4};
}

bool TdmExclusiveAccessProbe::tryExclusive(const app::WorkstationState&) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (store::TTzDbf* table : handles()) {
        try {
            table->Close();
            table->SetExclusive(true);
            table->Open();
            table->Close();
        } catch (const store::DbfError&) {
            table->Close();
            release();
            return false;
        }
    }
    return true;
}

void TdmExclusiveAccessProbe::release() {
    for (store::TTzDbf* table : handles()) table->SetExclusive(false);
}

}  // namespace korban::app
