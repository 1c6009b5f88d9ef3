// korban-dbf info: the header, memo file, fields and index tags of a table, read without
// opening it through the table handle, so it works on a table in use and on a damaged index.
#include "commands.h"
#include "table_access.h"

#include "store/dbf_file.h"
#include "store/file_io.h"
#include "store/mdx_file.h"
#include "store/memo_file.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace korban::dbftool {

using namespace korban::store;

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

const char* versionMeaning(std::uint8_t version) {
    switch (version) {
        case 0x03: return "dBase III/IV table without memo file";
        case 0x04: return "dBase table without memo file (level 4)";
        case 0x83: return "dBase III table with .dbt memo file";
        case 0x8B: return "dBase IV table with .dbt memo file";
        case 0x8E: return "dBase IV table with SQL table";
        case 0x43: return "dBase IV SQL table";
        case 0x63: return "dBase IV SQL system table";
        case 0xCB: return "dBase IV SQL table with memo file";
        default: return "other dBase-family table";
    }
}

const char* driverMeaning(std::uint8_t driver) {
    switch (driver) {
        case 0x00: return "none declared";
        case 0x01: return "code page 437, US MS-DOS";
        case 0x02: return "code page 850, international MS-DOS, OEM";
        case 0x03: return "code page 1252, Windows ANSI";
        case 0x57: return "code page 1252, ANSI";
        case 0x58: return "code page 1252, Western European ANSI";
        case 0x59: return "code page 1252, Spanish ANSI";
        case 0x64: return "code page 852, Eastern European MS-DOS";
        case 0x65: return "code page 866, Russian MS-DOS";
        case 0x66: return "code page 865, Nordic MS-DOS";
        case 0xC8: return "code page 1250, Eastern European Windows";
        case 0xC9: return "code page 1251, Russian Windows";
        default: return "unknown";
    }
}

std::string line(const char* label, const std::string& value) {
    char text[32];
    std::snprintf(text, sizeof text, "%-18s", label);
    return text + value + "\n";
}

std::string headerSection(const std::string& path, DbfFile& table) {
    const Date updated = table.lastUpdate();
    const TableLanguage language = languageOf(table.languageDriver());
    return line("Table:", path) +
           line("Version:", hexByte(table.version()) + " (" + versionMeaning(table.version()) + ")") +
           line("Records:", std::to_string(table.recordCount())) +
           line("Header length:", std::to_string(table.headerLength()) + " bytes") +
           line("Record length:", std::to_string(table.recordLength()) + " bytes") +
           line("Last update:", updated.isBlank() ? "not set" : updated.dmy()) +
           line("Language driver:", hexByte(table.languageDriver()) + " (" + driverMeaning(table.languageDriver()) + ")") +
           line("Text read as:", language == TableLanguage::tlOem ? "OEM, code page 850" : "ANSI, code page 1252") +
           line("Production index:", table.hasIndexFlag() ? "yes (.mdx)" : "no");
}

std::string memoSection(const std::string& path, DbfFile& table) {
    if (!table.hasMemoFields()) return "";
    const std::string memoPath = resolveCaseInsensitive(siblingFile(path, ".dbt"));
    if (!std::filesystem::exists(memoPath)) return line("Memo file:", memoPath + " (missing)");
    const MemoFile memo = MemoFile::open(memoPath, false);
    return line("Memo file:", memoPath + " (" + std::to_string(memo.blockSize()) + "-byte blocks)");
}

std::string fieldSection(DbfFile& table) {
    std::string out = "Fields (" + std::to_string(table.fields().size()) + "):\n";
    char text[64];
    std::snprintf(text, sizeof text, "  %-10s  %-4s  %5s  %3s\n", "NAME", "TYPE", "WIDTH", "DEC");
    out += text;
    for (const FieldDef& f : table.fields()) {
        std::snprintf(text, sizeof text, "  %-10s  %-4c  %5d  %3d\n", f.name.c_str(), static_cast<char>(f.type),
                      f.width, f.decimals);
        out += text;
    }
    return out;
}

char keyTypeLetter(KeyType type) {
    switch (type) {
        case KeyType::Character: return 'C';
        case KeyType::Numeric: return 'N';
        case KeyType::Date: return 'D';
    }
    return '?';
}

std::string tagLine(MdxFile& index, int tag, std::string& damage) {
    const TagInfo& info = index.tags()[tag];
    std::string keys;
    try {
        keys = std::to_string(index.keyCount(tag));
    } catch (const DbfError& e) {
        keys = "?";
        damage += "  tag " + info.name + ": " + e.what() + "\n";
    }
    char text[96];
    std::snprintf(text, sizeof text, "  %-10s  %-4c  %6d  %-5s  %-6s  %8s  ", info.name.c_str(),
                  keyTypeLetter(info.keyType), info.keyLength, info.descending ? "desc" : "asc",
                  info.unique ? "yes" : "no", keys.c_str());
    return text + info.keyExpression + (info.forExpression.empty() ? "" : " FOR " + info.forExpression) + "\n";
}

// Nothing when the table has no .mdx, unless its header says it should have one. A damaged
// index is described, not an error: the rest of what info shows is still worth seeing.
std::string tagSection(const std::string& path, DbfFile& table) {
    const std::string indexPath = resolveCaseInsensitive(siblingFile(path, ".mdx"));
    if (!std::filesystem::exists(indexPath))
        return table.hasIndexFlag() ? line("Index file:", indexPath + " (missing)") : "";
    std::optional<MdxFile> opened;
    try {
        opened.emplace(MdxFile::open(indexPath, false));
    } catch (const DbfError& e) {
        return line("Index file:", indexPath + " (unreadable: " + e.what() + ")");
    }
    MdxFile& index = *opened;
    std::string out = line("Index file:", indexPath) + "Tags (" + std::to_string(index.tags().size()) + "):\n";
    char text[96];
    std::snprintf(text, sizeof text, "  %-10s  %-4s  %6s  %-5s  %-6s  %8s  %s\n", "NAME", "TYPE", "LENGTH", "ORDER",
                  "UNIQUE", "KEYS", "KEY [FOR CONDITION]");
    out += text;
    std::string damage;
    for (int t = 0; t < static_cast<int>(index.tags().size()); ++t) out += tagLine(index, t, damage);
    return out + (damage.empty() ? "" : "Index damage:\n" + damage);
}

}  // namespace

void runInfo(const ParsedArgs& args) {
    const std::string path = existingTable(args.positional[0]);
    DbfFile table = DbfFile::open(path, false, false);
    writeOut(headerSection(path, table) + memoSection(path, table) + fieldSection(table) + tagSection(path, table));
}

}  // namespace korban::dbftool
