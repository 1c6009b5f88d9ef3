// korban-dbf pack and zap: the two commands that rewrite a whole table, so they open it
// exclusive and fail while any other process has it open.
#include "commands.h"
#include "table_access.h"

namespace korban::dbftool {

void runPack(const ParsedArgs& args) {
    auto table = openTable(args.positional[0], OpenMode::Exclusive);
    table->Pack();
    table->Close();
}

void runZap(const ParsedArgs& args) {
    auto table = openTable(args.positional[0], OpenMode::Exclusive);
    table->Zap();
    table->Close();
}

}  // namespace korban::dbftool
