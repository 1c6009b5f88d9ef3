// The commands of korban-dbf, one function each, and their help. A command gets the words
// after its name, writes its output to standard output and reports failure by throwing
// (ToolError, or a store DbfError that main() turns into a message).
#pragma once

#include "args.h"

#include <string>
#include <vector>

namespace korban::dbftool {

struct Command {
    CommandSyntax syntax;
    std::string help;   // what it does, shown by "korban-dbf COMMAND --help"
    void (*run)(const ParsedArgs& args);
};

const std::vector<Command>& commands();

void runInfo(const ParsedArgs& args);
void runCreate(const ParsedArgs& args);
void runAppend(const ParsedArgs& args);
void runDump(const ParsedArgs& args);
void runPack(const ParsedArgs& args);
void runZap(const ParsedArgs& args);
void runFind(const ParsedArgs& args);
void runCheck(const ParsedArgs& args);
void runReindex(const ParsedArgs& args);

// Writes to standard output; a failed write (a full disk, a closed pipe) is a data error.
void writeOut(const std::string& text);
void finishOutput();

}  // namespace korban::dbftool
