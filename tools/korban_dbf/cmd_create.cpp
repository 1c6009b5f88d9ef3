// korban-dbf create: a new empty table (and its memo file) from a field list file, with the
// tag list of its production index. Refuses to overwrite and leaves nothing behind on failure.
#include "commands.h"
#include "table_access.h"
#include "tool_error.h"

#include "store/dbf_file.h"
#include "store/file_io.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace korban::dbftool {

namespace fs = std::filesystem;
using namespace korban::store;

namespace {

struct NumberedLine {
    int number;
    std::string text;
};

bool isComment(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    return first != std::string::npos && text[first] == '#';
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::vector<NumberedLine> readLines(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) throw dataError(std::string("cannot read the ") + what + " file " + path);
    std::vector<NumberedLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, text});
    }
    return lines;
}

std::vector<std::string> fieldEntries(const std::string& path) {
    std::vector<std::string> entries;
    for (const NumberedLine& line : readLines(path, "fields")) {
        if (isBlank(line.text) || isComment(line.text)) continue;
        try {
            parseFieldList({line.text});
        } catch (const DbfError& e) {
            throw dataError(path + " line " + std::to_string(line.number) + ": " + e.context());
        }
        entries.push_back(line.text);
    }
    if (entries.empty()) throw dataError(path + ": no fields");
    try {
        parseFieldList(entries);
    } catch (const DbfError& e) {
        throw dataError(path + ": " + e.context());
    }
    return entries;
}

void checkTagDefinition(const std::string& path, const NumberedLine& line) {
    auto fail = [&](const std::string& why) {
        throw dataError(path + " line " + std::to_string(line.number) + ": [" + line.text + "] " + why);
    };
    if (std::count(line.text.begin(), line.text.end(), ',') < 3)
        fail("a tag needs NAME,DESCENDING,UNIQUE,KEY");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = line.text.find(',', start);
        std::string part = line.text.substr(start, comma - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        parts.push_back(part);
        start = comma + 1;
    }
    if (parts[0].empty() || parts[0].size() > 10) fail("tag name must be 1 to 10 characters");
    for (int i = 1; i <= 2; ++i) {
        const std::string flag = parts[i];
        if (flag.size() != 1 || std::string("TFtf").find(flag[0]) == std::string::npos)
            fail("descending and unique flags must be T or F");
    }
    if (isBlank(line.text.substr(start))) fail("the key expression is empty");
}

// Pairs of lines: the tag, then its condition (empty for none); a missing last condition line
// counts as empty.
std::vector<std::string> indexEntries(const std::string& path) {
    std::vector<NumberedLine> lines = readLines(path, "index");
    std::erase_if(lines, [](const NumberedLine& l) { return isComment(l.text); });
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        checkTagDefinition(path, lines[i]);
        entries.push_back(lines[i].text);
        entries.push_back(i + 1 < lines.size() ? lines[i + 1].text : std::string());
    }
    if (entries.size() / 2 > 47) throw dataError(path + ": more than 47 tags");
    return entries;
}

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
    table.DbfFields = fieldEntries(*args.value("--fields"));
    if (const std::string* index = args.value("--index")) table.IndexList = indexEntries(*index);
    table.TableLang = args.has("--ansi") ? TableLanguage::tlAnsi : TableLanguage::tlOem;
    refuseExisting(path);
    table.SetExclusive(true);
    try {
        table.Open();
        table.Close();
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
