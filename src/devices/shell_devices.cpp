/*
 * Wires the shell's drawer button: each press builds a Devices set for that state and opens its
 * drawer with the given printers.
 */
#include "shell_devices.h"

#include "device_set.h"

#include "app/shell_model.h"

namespace korban::devices {

void AttachToShell(app::ShellModel& shell, ui::MessageService& messages) {
    shell.setDrawer([&messages](const app::WorkstationState& state, const std::vector<std::string>& printers) {
        Devices devices(state, messages);
        devices.drawer().open(state, printers);
    });
}

}  // namespace korban::devices
