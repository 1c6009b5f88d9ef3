#include "register_forms.h"

#include "app/form_launcher.h"
#include "devices/shell_devices.h"
#include "reports/report_forms.h"

namespace korban::modules {

void registerAllForms(app::ShellFormLauncher& launcher) {
    // Each module adds its registration call here.
    reports::RegisterReportForms(launcher);
}

void registerServices(app::ShellModel& shell, ui::MessageService& messages) {
    devices::AttachToShell(shell, messages);
}

}  // namespace korban::modules
