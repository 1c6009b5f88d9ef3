// The automatic printing switches of TF_Pimpre without the window: for the ticket, kitchen
// and bar printers, whether automatic printing is switched off, the status line each shows,
// and the exit that sets the workstation state and KORBAN.INI. A printer whose port is "Nada"
// cannot be switched and reads "sin DEFINIR" in red.
#pragma once

#include "ini_file.h"
#include "workstation_state.h"

#include <array>
#include <string>

namespace korban::app {

struct AutoPrintLine {
    std::string caption;   // "Ticket", "Cocina", "Barra"
    bool defined = false;  // the printer's port is not "Nada": its button can be touched
    bool off = false;      // automatic printing switched off
    std::string text;      // the status line
    bool red = false;
};

class AutoPrintSwitches {
public:
    static constexpr int kTicket = 0, kKitchen = 1, kBar = 2;

    explicit AutoPrintSwitches(const WorkstationState& state);

    const std::array<AutoPrintLine, 3>& lines() const { return lines_; }
    // A touch on a printer's button: its flag inverted and its line shown again.
    void toggle(int printer);
    // Leaving the form: each printer's state value and [Opciones] key become "N" when switched
    // off, else "S" (also for an undefined printer), written in one replacement of the file.
    // False, with the reason, when the file could not be written; the state is set anyway, so
    // the switches hold for this run.
    bool save(WorkstationState& state, const IniFile& ini, std::string* reason = nullptr) const;

private:
    std::array<AutoPrintLine, 3> lines_;
};

}  // namespace korban::app
