// Command-line parsing of korban-dbf: the command's words split into positional arguments,
// options with a value (--fields FILE or --fields=FILE) and flags; after "--" every word is
// positional. Owned by each command.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace korban::dbftool {

struct CommandSyntax {
    std::string name;                   // "create"
    std::string usage;                  // one line: "korban-dbf create TABLE.dbf --fields FILE ..."
    std::size_t positional = 1;         // exact number of positional arguments
    std::set<std::string> valued;       // options taking a value ("--fields")
    std::set<std::string> flags;        // options without one ("--ansi")
    std::set<std::string> required;     // valued options that must be present
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    const std::string* value(const std::string& option) const;
};

// Throws a usage error (exit status 2) naming the command and quoting its usage line.
ParsedArgs parseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args);

// True when the words ask for help (--help or -h anywhere before "--").
bool wantsHelp(const std::vector<std::string>& args);

}  // namespace korban::dbftool
