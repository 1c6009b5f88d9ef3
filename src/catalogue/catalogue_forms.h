// Where the catalogue meets the main menu: the forms of the article, provider and client
// groups ("Mantenimiento", "Familias", "Estadisticas", "Formas Pago") handed to the launcher.
#pragma once

namespace korban::app {
class ShellFormLauncher;
}

namespace korban::catalogue {

void RegisterCatalogueForms(app::ShellFormLauncher& launcher);

}  // namespace korban::catalogue
