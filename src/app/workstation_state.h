// The workstation state: the values the main window holds for the whole run (folders, working
// date and shift, operator, ports, printers, zones, tax rates). The shell owns it; every other
// part reads it through the Workstation interface, and only the date and shift form, the login
// and the parameters editor change it. Plain C++ (UTF-8 texts), so the record rules can read it.
#pragma once

#include "store/types.h"

#include <array>
#include <string>
#include <vector>

namespace korban::app {
class TPreferencias;
}

namespace korban::app {

struct WorkstationState {
    // Folders. app_folder ends with a separator; data_folder does not.
    std::string program_folder;   // where KORBAN.INI lives (the program's folder or KORBAN_HOME)
    std::string network_folder;
    std::string app_folder;
    std::string data_folder;

    store::Date work_date;
    int work_year = 0;
    int work_month = 0;
    std::string shift_code;
    int operator_number = 0;
    bool restricted_user = false;

    // "S"/"N" options, kept as read.
    std::string operator_fixed, fixed_prices, auto_ticket, auto_kitchen, auto_bar;
    std::string drawer_after_sale, group_articles;
    bool quantity_decimals = false;
    std::string ticket_config, sales_screen, ticket_emulation;

    std::string ticket_port, kitchen_port, bar_port, display_port;
    std::string ticket_printer, kitchen_printer, bar_printer, invoice_printer;
    // Position of each named printer in the system's list, as decimal text; empty when absent.
    std::string ticket_printer_index, kitchen_printer_index, bar_printer_index, invoice_printer_index;
    int invoice_layout = 0;   // 0 full page, 2 A5, 3 A6 (command line)

    // From the control record of the work year.
    std::array<std::string, 4> zone_tables;
    std::array<std::string, 4> zone_names;
    std::array<std::string, 4> zone_increase;
    std::array<int, 4> vat_rates{};
    std::string search_mode, master_password, tax_regime, price_mode;
    std::string company_name;

    std::string workstation_tag;
    std::string copy_password;   // password of the daily and security copies
    bool help_enabled = true;
    bool daily_copy_enabled = true;
    // False when start-up stopped early (a bad setting, a folder that could not be made): the
    // folders above may then be unset and functions that need data must not run.
    bool startup_complete = false;

    bool isNetwork() const;
    std::string yearFolder() const;          // data_folder/work_year
    std::string dailyCopyFolder() const;     // app_folder/diaria
    std::string copyFolder() const;          // app_folder/copia
    std::string settingsFile() const;        // program_folder/KORBAN.INI
    std::string scratchTable() const;        // app_folder/TMP_<workstation_tag>.dbf
    void setWorkDate(store::Date date);      // also work_year and work_month
    // The position of each named printer in the system's list; the later one when a name is
    // listed twice, empty when it is not listed.
    void setPrinterIndexes(const std::vector<std::string>& printers);
    // app_folder := the network folder when one is set, else the program's folder;
    // data_folder := app_folder + "Datos".
    void resolveFolders();
};

// The folder with "/" as separator ("\" from a Windows-style setting) and one at its end.
std::string FolderWithSeparator(std::string folder);

// How the other parts of the program reach the state the shell owns.
class Workstation {
public:
    virtual ~Workstation() = default;
    virtual const WorkstationState& state() const = 0;
    // For the few parts that change it (working date, login, parameters editor).
    virtual WorkstationState& editState() = 0;
    // Tells the shell that the state changed so it shows it again (labels, status bar, hints).
    virtual void stateChanged() = 0;
    // The main window's preferences object (help and daily copy switches); none in tests.
    virtual TPreferencias* preferences() const { return nullptr; }
};

}  // namespace korban::app
