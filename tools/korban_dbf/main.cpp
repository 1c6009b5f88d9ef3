// korban-dbf: the command-line tool for KORBAN's dBase IV tables (inspect, create, append
// JSON lines, dump, pack, zap; find, check and rebuild the production index). Every failure is one line on standard error starting with
// "korban-dbf: "; exit status 1 for bad input or data, 2 for a wrong command line.
#include "commands.h"
#include "tool_error.h"

#include "store/errors.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace korban::dbftool;

namespace {

const char* const kProgram = "korban-dbf";

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

int fail(int status, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgram, oneLine(message).c_str());
    return status;
}

std::string overview() {
    std::string out = "korban-dbf: inspect and edit KORBAN dBase IV tables.\n\nUsage:\n";
    for (const Command& c : commands()) out += "  " + c.syntax.usage + "\n";
    out += "\nText on the command line and in JSON is UTF-8; tables hold OEM (code page 850) text\n"
           "unless their header declares Windows ANSI.\n"
           "Exit status: 0 success, 1 bad input or data (nothing is changed), 2 wrong command line.\n"
           "Run \"korban-dbf COMMAND --help\" for one command.\n";
    return out;
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : commands())
        if (c.syntax.name == name) return &c;
    return nullptr;
}

int run(const std::vector<std::string>& words) {
    if (words.empty()) throw usageError("missing command (try \"korban-dbf --help\")");
    const std::string& name = words[0];
    if (name == "--help" || name == "-h" || name == "help") {
        writeOut(overview());
        return kExitOk;
    }
    const Command* command = findCommand(name);
    if (!command) throw usageError("unknown command \"" + name + "\" (try \"korban-dbf --help\")");
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (wantsHelp(rest)) {
        writeOut("Usage: " + command->syntax.usage + "\n\n" + command->help + "\n");
    } else {
        command->run(parseArgs(command->syntax, rest));
    }
    finishOutput();
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    namespace store = korban::store;
    // Engine errors must reach this program as exceptions: it reports them itself, and a
    // lock message of the engine must not add a second line to standard error.
    store::setErrorMode(store::ErrorMode::Catch);
    store::setUserNotifier({[](const std::string&, const std::string& text) { fail(kExitDataError, text); },
                            [](const std::string&) {}});
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ToolError& e) {
        return fail(e.status(), e.what());
    } catch (const store::DbfError& e) {
        return fail(kExitDataError, e.what());
    } catch (const std::exception& e) {
        return fail(kExitDataError, std::string("unexpected error: ") + e.what());
    }
}
