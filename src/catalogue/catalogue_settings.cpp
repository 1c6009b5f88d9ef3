/*
 * Copies the workstation state into the plain CatalogueSettings value the catalogue forms copy,
 * turning the folders and settings file into QString and the work date into a QDate.
 */
#include "catalogue_settings.h"

#include "app/workstation_state.h"

namespace korban::catalogue {

CatalogueSettings SettingsOf(const app::WorkstationState& state) {
    CatalogueSettings s;
    s.dataFolder = QString::fromStdString(state.data_folder);
    s.appFolder = QString::fromStdString(state.app_folder);
    s.programFolder = QString::fromStdString(state.program_folder);
    s.settingsFile = QString::fromStdString(state.settingsFile());
    s.vatRates = state.vat_rates;
    s.priceMode = state.price_mode;
    s.searchMode = state.search_mode;
    s.quantityDecimals = state.quantity_decimals;
    s.ticketPort = state.ticket_port;
    // A blank work date leaves workDate a default-constructed, null QDate.
    if (!state.work_date.isBlank())
        s.workDate = QDate(state.work_date.year(), state.work_date.month(), state.work_date.day());
    return s;
}

}  // namespace korban::catalogue
