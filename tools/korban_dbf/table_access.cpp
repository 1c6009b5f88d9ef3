#include "table_access.h"

#include "tool_error.h"

#include "store/dbf_file.h"
#include "store/file_io.h"

#include <filesystem>

namespace korban::dbftool {

namespace fs = std::filesystem;
using namespace korban::store;

std::string existingTable(const std::string& path) {
    const std::string resolved = resolveCaseInsensitive(path);
    std::error_code ec;
    if (!fs::exists(resolved, ec)) throw dataError(path + ": no such table");
    if (fs::is_directory(resolved, ec)) throw dataError(path + ": is a folder, not a table");
    return resolved;
}

TableLanguage languageOf(std::uint8_t languageDriver) {
    return languageDriver == 0x03 ? TableLanguage::tlAnsi : TableLanguage::tlOem;
}

std::string siblingFile(const std::string& tablePath, const char* extension) {
    return fs::path(tablePath).replace_extension(extension).string();
}

namespace {

std::unique_ptr<TTzDbf> openWith(const std::string& path, OpenMode mode, const std::vector<std::string>& newTags) {
    const std::string file = existingTable(path);
    // The header decides the code page before the handle opens, and a damaged header is
    // reported here without touching the memo or index files.
    const TableLanguage language = languageOf(DbfFile::open(file, false, false).languageDriver());
    auto table = std::make_unique<TTzDbf>("korban-dbf");
    table->DbfFileName = file;
    table->CreateIfNotFound = false;
    table->ReadOnly = mode == OpenMode::ReadOnly;
    table->TableLang = language;
    // The index on disk is used as it is; only an explicit tag list builds a new one (and
    // never opens the old file, which may be past reading).
    table->IndexList = newTags;
    table->CreateIndex = newTags.empty() ? CreateIndexMode::ciNever : CreateIndexMode::ciAlways;
    table->SetExclusive(mode == OpenMode::Exclusive);
    try {
        table->Open();
    } catch (const DbfError& e) {
        if (e.code() == ErrorCode::SharingViolation)
            throw dataError(path + ": the table is in use by another process" +
                            (mode == OpenMode::Exclusive ? " (this command needs it exclusive)" : ""));
        throw;
    }
    // Record order unless a command asks for a tag.
    table->SetOrderToTag("");
    return table;
}

}  // namespace

std::unique_ptr<TTzDbf> openTable(const std::string& path, OpenMode mode) { return openWith(path, mode, {}); }

std::unique_ptr<TTzDbf> openTableWithNewIndex(const std::string& path, const std::vector<std::string>& tags) {
    return openWith(path, OpenMode::Exclusive, tags);
}

}  // namespace korban::dbftool
