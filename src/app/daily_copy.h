// The daily copy: at the first start of each day the whole data folder is packed into a
// password-protected ZIP (traditional PKWARE encryption, deflate at the fastest level, paths
// relative to the data folder, no ZIP64) named after the working date in the "diaria" folder.
// Errors are never shown: a copy that fails leaves no archive behind.
#pragma once

#include "store/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korban::app {

// "2026-3-1.zip": year, month and day without leading zeros.
std::string DailyCopyName(store::Date date);
// The day's archive in folder, whatever the case of its name ("2026-3-1.ZIP" from Windows).
std::optional<std::string> FindDailyCopy(const std::string& folder, store::Date date);
// Told, as the files are packed, how many of their bytes are done out of the total.
using ZipProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Packs every file under dataFolder (recursively) into archive; false on any error, and then
// no archive is left and an older archive of that name is still there. An existing archive of
// that name is replaced only by a complete one, flushed to the disk.
bool ZipFolder(const std::string& dataFolder, const std::string& archive, const std::string& password,
               const ZipProgress& progress = {});
// The day's copy into folder; the same as ZipFolder, under the day's name.
bool MakeDailyCopy(const std::string& dataFolder, const std::string& folder, store::Date date,
                   const std::string& password);

}  // namespace korban::app
