/*
 * Lists and deletes the archives of the daily copy folder. ListCopies keeps each regular file
 * whose extension is ".zip" in any case and classifies its name through describe(). It then sorts
 * by group, then newest moment, then name, and returns only the CopyFile parts. DeleteCopies
 * removes the named files of the folder one by one and reports those it could not remove.
 */
#include "daily_copies.h"

#include "app/text_helpers.h"
#include "store/types.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <tuple>

namespace korban::maintenance {

namespace fs = std::filesystem;

namespace {

// The sort key kept beside each file while ListCopies orders the files; it is dropped once they
// are sorted.
struct Listed {
    CopyFile file;
    int group = 2;            // 0 a day's copy, 1 saved before a restore, 2 any other
    std::string moment;       // sorts newest first within a group
};

Listed describe(const fs::path& path) {
    static const std::regex daily(R"(^(\d{4})-(\d{1,2})-(\d{1,2})\.zip$)", std::regex::icase);
    static const std::regex undo(R"(^Antes de restaurar (\d{4})-(\d{2})-(\d{2}) (\d{2})\.(\d{2})\.(\d{2})\.zip$)",
                                 std::regex::icase);
    Listed l;
    l.file.name = path.filename().string();
    l.file.path = path.string();
    l.file.caption = l.file.name;
    std::smatch m;
    // A day's copy is year-month-day.zip with a one- or two-digit month and day. A name whose
    // numbers give a blank date, or that matches neither pattern, keeps group 2 and its plain
    // caption.
    if (std::regex_match(l.file.name, m, daily)) {
        const store::Date date = store::Date::fromYmd(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
        if (!date.isBlank()) {
            l.group = 0;
            l.moment = date.dtos();
            l.file.caption += "   " + app::LongDate(date);
        }
    } else if (std::regex_match(l.file.name, m, undo)) {
        const store::Date date = store::Date::fromYmd(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
        if (!date.isBlank()) {
            l.group = 1;
            // The time of day follows the date, so two undo archives from the same day still sort
            // newest first.
            l.moment = date.dtos() + m[4].str() + m[5].str() + m[6].str();
            l.file.caption += "   (datos anteriores a la restauración del " + date.dmy() + " a las " + m[4].str() +
                              ":" + m[5].str() + ")";
        }
    }
    return l;
}

}  // namespace

std::vector<CopyFile> ListCopies(const std::string& folder) {
    std::vector<Listed> listed;
    std::error_code ec;
    // Errors are collected in ec rather than thrown, so a missing or unreadable folder gives an
    // empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".zip" || !it->is_regular_file(ec)) continue;
        listed.push_back(describe(it->path()));
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.group != b.group) return a.group < b.group;
        // Comparing the moment string in descending order puts the newest first within a group.
        // Equal moments, as in group 2 where the moment is empty, fall back to the name.
        if (a.moment != b.moment) return a.moment > b.moment;
        return a.file.name < b.file.name;
    });
    std::vector<CopyFile> files;
    for (Listed& l : listed) files.push_back(std::move(l.file));
    return files;
}

std::vector<std::string> DeleteCopies(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> failed;
    for (const std::string& name : names) {
        // Only archives of this very folder: a name that is a path deletes nothing.
        const fs::path file = fs::path(folder) / name;
        std::error_code ec;
        // A name holding a folder part, such as "../x.zip", has a filename different from itself.
        // It is refused, as are "." and "..", and lands in failed.
        const bool plain = fs::path(name).filename() == name && name != "." && name != "..";
        // Folders and missing files fail too, and fs::remove reports a failure through ec and
        // false instead of throwing.
        if (!plain || !fs::is_regular_file(file, ec) || !fs::remove(file, ec)) failed.push_back(name);
    }
    return failed;
}

}  // namespace korban::maintenance
