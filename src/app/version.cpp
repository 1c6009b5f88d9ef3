#include "version.h"

namespace korban::app {

std::string ProgramVersion() { return KORBAN_VERSION; }

}  // namespace korban::app
