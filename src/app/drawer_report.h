// The drawer-opening report for a "USB" ticket port: one line "* * * * * " printed on the bar
// printer when one is named (by its position in the system's list), else on the default
// printer; the printer's driver opens the drawer when it prints.
#pragma once

#include "workstation_state.h"

#include <string>
#include <vector>

namespace korban::app {

void PrintDrawerReport(const WorkstationState& state, const std::vector<std::string>& printers);
std::vector<std::string> SystemPrinterNames();

}  // namespace korban::app
