#include "definition_files.h"

#include "tool_error.h"

#include "store/dbf_file.h"
#include "store/errors.h"

#include <algorithm>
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

}  // namespace

std::vector<std::string> readFieldFile(const std::string& path) {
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

std::vector<std::string> readIndexFile(const std::string& path) {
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

}  // namespace korban::dbftool
