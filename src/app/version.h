// The program's version, four numbers "major.minor.release.build", set by the build.
#pragma once

#include <string>

namespace korban::app {

std::string ProgramVersion();

}  // namespace korban::app
