#include "zone_tables.h"

#include "tdm_tablas.h"

#include "store/dbf_file.h"
#include "store/tzdbf.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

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

namespace {

namespace fs = std::filesystem;

std::string indexOf(const std::string& dbf) { return fs::path(dbf).replace_extension(".mdx").string(); }

void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void renameOrThrow(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw store::DbfError(store::codeFromErrno(errno), "\"" + to + "\"");
}

}  // namespace

TableListRebuild::TableListRebuild(TDM_TABLAS& tables, int zone, int count)
    : handle_(tables.Handle("TB_CMESAS" + std::to_string(zone))), zone_(zone) {
    try {
        handle_.Close();
        handle_.SetExclusive(true);
        handle_.HideDeletedRecs = true;
        handle_.Open();
        handle_.SetOrderToTag("datos_1");
        std::map<int, std::pair<std::string, std::string>> kept;
        for (handle_.First(); !handle_.Eof(); handle_.Next()) {
            const int number = std::atoi(handle_.FieldByName("N_MESA").AsString().c_str());
            if (number >= 1 && number <= kMaxZoneTables)
                kept[number] = {handle_.FieldByName("NT_MESA").AsString(), handle_.FieldByName("RS_MESA").AsString()};
        }

        // The new list is written under the zone file's own name in a private folder beside
        // it, so that its index records the right table name and a rename puts it in place.
        const fs::path current(handle_.Table().path());
        const fs::path folder = current.parent_path() / (".nuevo_" + current.stem().string() + "_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (!fs::create_directory(folder, ec))
            throw store::DbfError(store::codeFromErrno(ec.value()), "\"" + folder.string() + "\"");
        scratch_ = (folder / current.filename()).string();
        store::TTzDbf list(handle_.Name());
        list.DbfFileName = scratch_;
        list.DbfFields = handle_.DbfFields;
        list.IndexList = handle_.IndexList;
        list.TableLang = handle_.TableLang;
        list.SetExclusive(true);
        list.Open();
        for (int number = 1; number <= count; ++number) {
            list.Append();
            list.FieldByName("N_MESA").SetAsString(std::to_string(number));
            if (const auto it = kept.find(number); it != kept.end()) {
                list.FieldByName("NT_MESA").SetAsString(it->second.first);
                list.FieldByName("RS_MESA").SetAsString(it->second.second);
            }
            list.Post();
        }
        list.Close();
    } catch (...) {
        discard();
        throw;
    }
}

TableListRebuild::~TableListRebuild() {
    if (!committed_) discard();
}

void TableListRebuild::discard() noexcept {
    if (!scratch_.empty()) {
        std::error_code ec;
        fs::remove_all(fs::path(scratch_).parent_path(), ec);
        scratch_.clear();
    }
    try {
        handle_.Close();
    } catch (...) {
    }
    handle_.SetExclusive(false);
}

// The old index goes first: between the steps the zone's file is either the old list without
// an index or the new list without one, and a missing index is built again at the next
// opening; a stale one would be used as it is.
void TableListRebuild::commit() {
    const std::string current = handle_.Table().path();
    const std::string index = store::resolveCaseInsensitive(indexOf(current));
    removeQuietly(index);
    renameOrThrow(scratch_, current);
    renameOrThrow(indexOf(scratch_), index);
    committed_ = true;
    discard();
}

}  // namespace korban::data
