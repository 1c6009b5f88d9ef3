// How the maintenance functions reach the main menu: the six forms of the "Mantenimiento"
// group, and the start-up repair of a data folder that a stopped restore left half swapped.
#pragma once

namespace korban::app {
class ShellFormLauncher;
class ShellModel;
}  // namespace korban::app

namespace korban::maintenance {

void RegisterMaintenanceForms(app::ShellFormLauncher& launcher);
void AttachToShell(app::ShellModel& shell);

}  // namespace korban::maintenance
