// Where the reports meet the rest of the program: the listing dialogs handed to the main
// menu, and the print key (F12) of each file form, which previews the whole file in the
// order the form's handle has.
#pragma once

class QWidget;

namespace korban::app {
class ShellFormLauncher;
}
namespace korban::data {
class TDM_TABLAS;
}
namespace korban::ui {
class MessageService;
}

namespace korban::reports {

// "List.Articulos", "List.Tarifas", "Minimos", "Inventario" and the two "Listados".
void RegisterReportForms(app::ShellFormLauncher& launcher);

// The file forms' F12: the handle as the form has it (opened for the listing when it is
// closed), from its first record in its current order; its record is put back afterwards.
void PrintArticulos(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent);
void PrintFamilias(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent);
void PrintFpagos(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent);
void PrintClientes(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent);
void PrintProveedores(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent);

}  // namespace korban::reports
