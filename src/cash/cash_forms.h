// Where the cash functions meet the main menu: the till windows handed to the launcher (the
// manager's "Control Caja" and the waiter's "Inicio/Cierre Caja").
#pragma once

namespace korban::app {
class ShellFormLauncher;
}

namespace korban::cash {

void RegisterCashForms(app::ShellFormLauncher& launcher);

}  // namespace korban::cash
