// korban-dbf find, check and reindex: the commands about a table's production index. find and
// check read the index as it is on disk and never change it; reindex rebuilds it, so it needs
// the table for itself.
#include "commands.h"
#include "definition_files.h"
#include "record_output.h"
#include "table_access.h"
#include "tool_error.h"

#include "store/file_io.h"
#include "store/mdx_file.h"

#include <optional>

namespace korban::dbftool {

using namespace korban::store;

namespace {

std::string indexFileOf(const std::string& tablePath) {
    return resolveCaseInsensitive(siblingFile(existingTable(tablePath), ".mdx"));
}

// The tag definitions stored in the .mdx as an IndexList; nullopt when the file's header or
// tag table cannot be read.
std::optional<std::vector<std::string>> storedTagList(const std::string& indexPath) {
    try {
        const MdxFile index = MdxFile::open(indexPath, false);
        std::vector<std::string> entries;
        for (const TagInfo& tag : index.tags()) {
            entries.push_back(tag.name + "," + (tag.descending ? "T" : "F") + "," + (tag.unique ? "T" : "F") + "," +
                              tag.keyExpression);
            entries.push_back(tag.forExpression);
        }
        return entries;
    } catch (const DbfError&) {
        return std::nullopt;
    }
}

// The tag definitions are lost with the file: only a tag list given again can rebuild it.
// `what` says what became of the file ("cannot be read (...)", "is missing").
ToolError lostDefinitions(const std::string& tablePath, const std::string& what) {
    return dataError(indexFileOf(tablePath) + ": the production index " + what +
                     "; rebuild it from its tag list: korban-dbf reindex " + tablePath + " --index FILE");
}

std::vector<std::string> problemsOf(TTzDbf& table) {
    try {
        return table.CheckIndex();
    } catch (const DbfError& e) {
        // Damage the walk cannot get past ends the check; what it met is the problem.
        return {e.what()};
    }
}

}  // namespace

void runFind(const ParsedArgs& args) {
    const bool exact = args.has("--exact");
    const bool near = args.has("--near");
    if (exact && near) throw usageError("find: --exact and --near exclude each other");
    auto table = openTable(args.positional[0], OpenMode::ReadOnly);
    table->SetOrderToTag(*args.value("--tag"));
    const std::string& key = args.positional[1];
    const bool found = exact ? table->FindExact(key) : near ? table->FindNear(key) : table->Find(key);
    std::string out = std::string("found: ") + (found ? "true" : "false") + "\n";
    if (!table->IsEmpty()) out += recordJson(*table) + "\n";
    writeOut(out);
    table->Close();
}

void runCheck(const ParsedArgs& args) {
    const std::string& path = args.positional[0];
    std::unique_ptr<TTzDbf> table;
    try {
        table = openTable(path, OpenMode::ReadOnly);
    } catch (const DbfError& e) {
        if (e.code() != ErrorCode::UnreadableIndex) throw;
        writeOut(std::string(e.what()) + "\n");
        if (!storedTagList(indexFileOf(path))) throw lostDefinitions(path, "cannot be read");
        throw dataError(path + ": the production index is damaged (korban-dbf reindex rebuilds it)");
    }
    if (!table->Index()) {
        if (!table->Table().hasIndexFlag()) {
            writeOut("no production index\n");
            return;
        }
        writeOut("the header marks a production index, but " + indexFileOf(path) + " is missing\n");
        throw lostDefinitions(path, "is missing");
    }
    const std::vector<std::string> problems = problemsOf(*table);
    table->Close();
    if (problems.empty()) {
        writeOut("ok\n");
        return;
    }
    std::string out;
    for (const std::string& problem : problems) out += problem + "\n";
    writeOut(out);
    throw dataError(path + ": the production index does not match the records (korban-dbf reindex rebuilds it)");
}

void runReindex(const ParsedArgs& args) {
    const std::string& path = args.positional[0];
    if (const std::string* tagFile = args.value("--index")) {
        const std::vector<std::string> tags = readIndexFile(*tagFile);
        if (tags.empty()) throw dataError(*tagFile + ": no tags");
        openTableWithNewIndex(path, tags)->Close();
        return;
    }
    std::unique_ptr<TTzDbf> table;
    try {
        table = openTable(path, OpenMode::Exclusive);
    } catch (const DbfError& e) {
        if (e.code() != ErrorCode::UnreadableIndex) throw;
        // Damage met while opening (a tag's tree, say) need not reach the tag definitions:
        // when those can still be read, the index is built anew from them.
        const auto stored = storedTagList(indexFileOf(path));
        if (!stored || stored->empty()) throw lostDefinitions(path, std::string("cannot be read (") + e.what() + ")");
        openTableWithNewIndex(path, *stored)->Close();
        return;
    }
    if (!table->Index())
        throw dataError(path + ": no production index to rebuild (korban-dbf reindex " + path +
                        " --index FILE builds one)");
    table->Reindex();
    table->Close();
}

}  // namespace korban::dbftool
