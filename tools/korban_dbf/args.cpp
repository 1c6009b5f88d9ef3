#include "args.h"

#include "tool_error.h"

#include <algorithm>

namespace korban::dbftool {
namespace {

[[noreturn]] void fail(const CommandSyntax& syntax, const std::string& what) {
    throw usageError(syntax.name + ": " + what + " (usage: " + syntax.usage + ")");
}

}  // namespace

const std::string* ParsedArgs::value(const std::string& option) const {
    auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
}

bool wantsHelp(const std::vector<std::string>& args) {
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), optionsEnd, [](const std::string& a) { return a == "--help" || a == "-h"; });
}

ParsedArgs parseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args) {
    ParsedArgs out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--" && !optionsEnded) {
            // What follows is positional even when it starts with '-' (a negative key).
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            out.positional.push_back(word);
            continue;
        }
        const auto eq = word.find('=');
        const std::string name = word.substr(0, eq);
        if (syntax.flags.count(name)) {
            if (eq != std::string::npos) fail(syntax, "option " + name + " takes no value");
            out.flags.insert(name);
        } else if (syntax.valued.count(name)) {
            if (out.values.count(name)) fail(syntax, "option " + name + " given twice");
            if (eq != std::string::npos) {
                out.values[name] = word.substr(eq + 1);
            } else {
                if (i + 1 >= args.size()) fail(syntax, "option " + name + " needs a value");
                out.values[name] = args[++i];
            }
        } else {
            fail(syntax, "unknown option " + name);
        }
    }
    if (out.positional.size() != syntax.positional) {
        fail(syntax, out.positional.size() < syntax.positional ? "missing argument" : "too many arguments");
    }
    for (const std::string& option : syntax.required)
        if (!out.values.count(option)) fail(syntax, "option " + option + " is required");
    return out;
}

}  // namespace korban::dbftool
