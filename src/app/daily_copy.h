// The daily copy: at the first start of each day the whole data folder is packed into a
// password-protected ZIP (traditional PKWARE encryption, deflate at the fastest level, paths
// relative to the data folder, no ZIP64) named after the working date in the "diaria" folder.
// Errors are never shown: a copy that fails leaves no archive behind.
#pragma once

#include "store/types.h"

#include <optional>
#include <string>

namespace korban::app {

// "2026-3-1.zip": year, month and day without leading zeros.
std::string DailyCopyName(store::Date date);
// The day's archive in folder, whatever the case of its name ("2026-3-1.ZIP" from Windows).
std::optional<std::string> FindDailyCopy(const std::string& folder, store::Date date);
// Packs every file under dataFolder (recursively) into archive; false on any error, and then
// no archive is left. An existing archive of that name is replaced.
bool ZipFolder(const std::string& dataFolder, const std::string& archive, const std::string& password);
// The day's copy into folder; the same as ZipFolder, under the day's name.
bool MakeDailyCopy(const std::string& dataFolder, const std::string& folder, store::Date date,
                   const std::string& password);

}  // namespace korban::app
