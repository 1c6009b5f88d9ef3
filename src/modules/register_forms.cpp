#include "register_forms.h"

#include "app/form_launcher.h"

namespace korban::modules {

void registerAllForms(app::ShellFormLauncher& launcher) {
    // Each module adds its registration call here.
    (void)launcher;
}

}  // namespace korban::modules
