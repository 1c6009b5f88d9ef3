// Archiving the test chain: while the owner tries the records out, the chain is made against
// the tax agency's test service; before the first real record, that chain must leave the data
// folder (a chain keeps the environment it was begun in). The chain's files (verifactu.dbf,
// .dbt, .mdx) and the sender's state (verifactu.env) move into a dated folder beside them,
// "verifactu-pruebas-AAAAMMDD-HHMMSS", never over an earlier one; the settings, the
// certificate's password and the installation number stay. Called by the fiscal settings
// window (VerifactuSettingsModel::archiveTestChain).
#pragma once

#include "fiscal/chain.h"

#include <string>

namespace korban::fiscal {

struct ArchiveResult {
    bool done = false;
    std::string folder;    // the archive's folder name (done)
    std::string message;   // why not (in Spanish), or what was done
};

// Refused in production, without a chain, and while any other workstation has the chain open or
// holds its chain lock (a charge) or its sender lock (a send). Those locks are held through the
// renames, so no record is made or sent meanwhile. The chain's table goes last: a stop half way
// leaves the folder without "verifactu.dbf", and the next call finishes that archive first.
ArchiveResult ArchiveTestChain(const std::string& dataFolder, const LocalTime& now);

}  // namespace korban::fiscal
