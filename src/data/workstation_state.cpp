#include "workstation_state.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace korban::data {

void PlainWorkstationState::setWorkDate(store::Date date) {
    work_date = date;
    work_year = date.isBlank() ? 0 : date.year();
}

void PlainWorkstationState::setAppFolder(const std::filesystem::path& folder) {
    app_folder = folder;
    data_folder = folder / "Datos";
}

int PlainWorkstationState::vatRate(int taxType) const {
    return taxType >= 1 && taxType <= 4 ? vat_rates[taxType - 1] : 0;
}

std::string PlainWorkstationState::timeOfDay() const {
    if (clock) return clock();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace korban::data
