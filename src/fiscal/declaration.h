// The producer's declaration of the invoicing system ("declaración responsable"), as text
// readable from the program's "Información" panel: the items the Orden lists, in its order,
// each with its descriptive text, from the system's own identity and the producer's settings.
#pragma once

#include "fiscal/settings.h"

#include <string>

namespace korban::fiscal {

std::string DeclarationText(const FiscalSettings& settings);

}  // namespace korban::fiscal
