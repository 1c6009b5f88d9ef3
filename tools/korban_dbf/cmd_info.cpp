// korban-dbf info: the header, memo file and fields of a table, read without locking it.
#include "commands.h"
#include "table_access.h"

#include "store/dbf_file.h"
#include "store/memo_file.h"

#include <cstdio>
#include <filesystem>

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

}  // namespace

void runInfo(const ParsedArgs& args) {
    const std::string path = existingTable(args.positional[0]);
    DbfFile table = DbfFile::open(path, false, false);
    writeOut(headerSection(path, table) + memoSection(path, table) + fieldSection(table));
}

}  // namespace korban::dbftool
