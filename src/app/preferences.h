// TPreferencias: the small preferences object the main window creates at start-up and frees
// when it closes. It holds its own handle on KORBAN.INI, the two switches "help disabled" and
// "daily copy disabled", and two printer services: the cash drawer pulse and the OEM text.
#pragma once

#include "ini_file.h"

#include <string>

namespace korban::ui {
class MessageService;
}

namespace korban::app {

class TPreferencias {
public:
    // Reads [Ayudas] "Activar Ayuda" and [Copias] "Activar Copias"; a missing key is written "Si".
    TPreferencias(std::string settingsFile, ui::MessageService& messages);

    bool HelpDisabled() const { return helpDisabled_; }
    bool DailyCopyDisabled() const { return dailyCopyDisabled_; }
    // Each takes the new "disabled" value; on a change it is kept and written as "No" or "Si".
    void SetHelpEnabled(bool disabled);
    void SetDailyCopyEnabled(bool disabled);
    void ToggleHelp() { SetHelpEnabled(!helpDisabled_); }
    void ToggleDailyCopy() { SetDailyCopyEnabled(!dailyCopyDisabled_); }

    // Sends the drawer pulse (ESC p 0 60 240, CR LF) through a ticket port; "Nada" sends
    // nothing. A port that cannot be written shows the printer error message. True when sent.
    bool OpenDrawer(const std::string& port);
    std::string ToOem(const std::string& text) const;

private:
    bool readSwitch(const char* section, const char* key);

    IniFile ini_;
    ui::MessageService& messages_;
    bool helpDisabled_ = false;
    bool dailyCopyDisabled_ = false;
};

}  // namespace korban::app
