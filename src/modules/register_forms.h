// The one place where the function modules hand their forms to the main menu's launcher.
// main() calls it once, after the main window exists and before start-up runs.
#pragma once

namespace korban::app {
class ShellFormLauncher;
}

namespace korban::modules {

// Registers the form factory of every function that is built.
void registerAllForms(app::ShellFormLauncher& launcher);

}  // namespace korban::modules
