// The one place where the function modules hand their forms to the main menu's launcher.
// main() calls it once, after the main window exists and before start-up runs.
#pragma once

namespace korban::app {
class ShellFormLauncher;
class ShellModel;
}

namespace korban::ui {
class MessageService;
}

namespace korban::modules {

// Registers the form factory of every function that is built.
void registerAllForms(app::ShellFormLauncher& launcher);

// Hands the main menu the services of the function modules (the cash drawer).
void registerServices(app::ShellModel& shell, ui::MessageService& messages);

}  // namespace korban::modules
