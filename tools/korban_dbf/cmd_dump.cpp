// korban-dbf dump: every record as a JSON line, in record order or in the order of one tag of
// the production index, read without locks.
#include "commands.h"
#include "record_output.h"
#include "table_access.h"

namespace korban::dbftool {

using namespace korban::store;

void runDump(const ParsedArgs& args) {
    const bool withDeleted = args.has("--deleted");
    auto table = openTable(args.positional[0], OpenMode::ReadOnly);
    if (const std::string* tag = args.value("--tag")) table->SetOrderToTag(*tag);
    for (table->First(); !table->Eof(); table->Next()) {
        if (table->Deleted() && !withDeleted) continue;
        writeOut(recordJson(*table) + "\n");
    }
    table->Close();
}

}  // namespace korban::dbftool
