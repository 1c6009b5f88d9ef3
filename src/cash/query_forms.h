// Where the sales queries meet the rest of the program: the operations query on the menu's
// "Consulta Operación", the statistics chooser on "Resumen Dia/Mes/Año/Fechas" with the Z
// windows it opens, and the entry the pending collections window calls to show one ticket of
// a given year.
#pragma once

#include "summary_chooser.h"

#include <string>

class QWidget;

namespace korban::app {
class ShellFormLauncher;
class Workstation;
}
namespace korban::data {
class TDM_TABLAS;
}
namespace korban::ui {
class MessageService;
}

namespace korban::cash {

void RegisterQueryForms(app::ShellFormLauncher& launcher);

// The summary windows of this build, for the statistics chooser (the Z windows; the cash
// summaries add theirs here).
SummaryWindows QueryWindows(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages);

// TF_Consope opened modally over `parent`; with a ticket number (text) and its year, on that
// ticket of that year (the pending collections window), otherwise on the working year's last
// ticket. The working year is the same again when this returns.
void OpenConsope(QWidget* parent, app::Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages,
                 const std::string& ticket = {}, int year = 0);

}  // namespace korban::cash
