// The daily copies folder as the restore and delete forms list it: every "*.zip" there (any
// case), the day's copies newest first by their date (2026-11-10.zip before 2026-11-9.zip,
// which a listing by name would not give), then the archives saved before a restore, then any
// other archive by name.
#pragma once

#include <string>
#include <vector>

namespace korban::maintenance {

struct CopyFile {
    std::string name;      // "2026-11-9.zip"
    std::string path;      // full path
    std::string caption;   // "2026-11-9.zip   lunes, 9 de noviembre de 2026"
};

std::vector<CopyFile> ListCopies(const std::string& folder);
// Deletes the named files of folder; returns those that could not be deleted.
std::vector<std::string> DeleteCopies(const std::string& folder, const std::vector<std::string>& names);

}  // namespace korban::maintenance
