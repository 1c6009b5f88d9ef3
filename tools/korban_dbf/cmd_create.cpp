// korban-dbf create: a new empty table (and its memo file) from a field list file, with the
// tag list of its production index. Refuses to overwrite and leaves nothing behind on failure.
#include "commands.h"
#include "definition_files.h"
#include "table_access.h"
#include "tool_error.h"

#include "store/file_io.h"

#include <filesystem>

namespace korban::dbftool {

namespace fs = std::filesystem;
using namespace korban::store;

namespace {

std::vector<std::string> filesOf(const std::string& tablePath) {
    return {tablePath, siblingFile(tablePath, ".dbt"), siblingFile(tablePath, ".mdx")};
}

void refuseExisting(const std::string& tablePath) {
    for (const std::string& file : filesOf(tablePath)) {
        std::error_code ec;
        const std::string existing = resolveCaseInsensitive(file);
        if (fs::exists(existing, ec)) throw dataError(existing + " already exists; not overwriting it");
    }
}

}  // namespace

void runCreate(const ParsedArgs& args) {
    const std::string path = args.positional[0];
    TTzDbf table("korban-dbf");
    table.DbfFileName = path;
    table.DbfFields = readFieldFile(*args.value("--fields"));
    if (const std::string* index = args.value("--index")) table.IndexList = readIndexFile(*index);
    table.TableLang = args.has("--ansi") ? TableLanguage::tlAnsi : TableLanguage::tlOem;
    refuseExisting(path);
    table.SetExclusive(true);
    try {
        table.Open();
        table.Close();
        // The handle builds the production index while opening; a table that silently came
        // out without the tags it was given would only show it much later.
        if (!table.IndexList.empty() && !fs::exists(siblingFile(path, ".mdx")))
            throw dataError(siblingFile(path, ".mdx") + " was not built");
    } catch (...) {
        try {
            table.Close();
        } catch (...) {
        }
        for (const std::string& file : filesOf(path)) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        throw;
    }
}

}  // namespace korban::dbftool
