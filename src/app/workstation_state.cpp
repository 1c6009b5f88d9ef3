#include "workstation_state.h"

#include "text_helpers.h"

namespace korban::app {

bool WorkstationState::isNetwork() const { return !Trim(network_folder).empty(); }

std::string WorkstationState::yearFolder() const { return data_folder + "/" + std::to_string(work_year); }
std::string WorkstationState::dailyCopyFolder() const { return app_folder + "diaria"; }
std::string WorkstationState::copyFolder() const { return app_folder + "copia"; }
std::string WorkstationState::settingsFile() const { return program_folder + "KORBAN.INI"; }
std::string WorkstationState::scratchTable() const { return app_folder + "TMP_" + workstation_tag + ".dbf"; }

std::string FolderWithSeparator(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

void WorkstationState::resolveFolders() {
    app_folder = isNetwork() ? FolderWithSeparator(Trim(network_folder)) : program_folder;
    data_folder = app_folder + "Datos";
}

void WorkstationState::setWorkDate(store::Date date) {
    work_date = date;
    work_year = date.isBlank() ? 0 : date.year();
    work_month = date.isBlank() ? 0 : date.month();
}

void WorkstationState::setPrinterIndexes(const std::vector<std::string>& printers) {
    struct Target {
        const std::string& name;
        std::string& index;
    };
    const Target targets[] = {{ticket_printer, ticket_printer_index},
                              {kitchen_printer, kitchen_printer_index},
                              {invoice_printer, invoice_printer_index},
                              {bar_printer, bar_printer_index}};
    for (const Target& t : targets) t.index.clear();
    for (std::size_t i = 0; i < printers.size(); ++i)
        for (const Target& t : targets)
            if (printers[i] == t.name) t.index = std::to_string(i);
}

}  // namespace korban::app
