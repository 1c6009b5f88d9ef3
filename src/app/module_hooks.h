// What function modules lend the shell's own windows (the menu, the parameters editor), set
// once when the program is put together; a hook left empty shows nothing. The shell cannot
// link the modules (they build on it), so they reach it through these.
#pragma once

#include "workstation_state.h"

#include <functional>
#include <string>

class QWidget;

namespace korban::app {

class Workstation;

struct ModuleHooks {
    // A warning for the status bar, asked every few seconds; empty: nothing to warn about
    // (the fiscal records not yet sent to the tax agency).
    std::function<std::string(const WorkstationState&)> statusNotice;
    // The producer's declaration of the invoicing system, shown from "Información".
    std::function<std::string(const WorkstationState&)> declarationText;
    // The fiscal records' settings window, opened from the parameters editor (behind its guard).
    std::function<void(QWidget* parent, Workstation& workstation)> fiscalSettings;
};

ModuleHooks& moduleHooks();

}  // namespace korban::app
