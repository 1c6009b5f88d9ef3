// workstation_tag: a short text naming this workstation among those that share a data folder
// (it names the workstation's scratch table). Made from the machine's identity and the
// program's folder, so it stays the same across runs and differs between machines, and
// between two installations on one machine, each with its own KORBAN.INI.
#pragma once

#include <string>

namespace korban::app {

// Eight hexadecimal digits (upper case) of a hash of both texts.
std::string MakeWorkstationTag(const std::string& machineId, const std::string& programFolder);
// /etc/machine-id (or D-Bus's copy), else the host name.
std::string MachineIdentity();

}  // namespace korban::app
