// How the devices reach the main menu: its drawer button opens the drawer through CashDrawer
// (the report for "USB", the pulse otherwise), with the program's message boxes.
#pragma once

namespace korban::app {
class ShellModel;
}

namespace korban::ui {
class MessageService;
}

namespace korban::devices {

// `messages` must outlive the shell.
void AttachToShell(app::ShellModel& shell, ui::MessageService& messages);

}  // namespace korban::devices
