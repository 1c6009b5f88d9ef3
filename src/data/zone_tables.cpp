#include "zone_tables.h"

#include "store/dbf_file.h"

#include <cctype>
#include <set>
#include <string>

namespace korban::data {

std::optional<int> StateTableTicketSlots(const std::filesystem::path& stateFile) {
    const std::string path = store::resolveCaseInsensitive(stateFile.string());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    const store::DbfFile file = store::DbfFile::open(path, false, false);
    std::set<int> numbers;
    for (const store::FieldDef& field : file.fields()) {
        std::string name = field.name;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name.size() < 4 || name.compare(0, 3, "TK_") != 0) continue;
        if (name.find_first_not_of("0123456789", 3) != std::string::npos) continue;
        numbers.insert(std::stoi(name.substr(3)));
    }
    int slots = 0;
    while (numbers.count(slots + 1)) ++slots;
    return slots;
}

}  // namespace korban::data
