/*
 * Holds every .dbf under a folder by opening each file read-write and taking the write lock on the
 * store's open guard. The File objects stay in files_, so their locks last until release or
 * destruction. acquire stops at the first table it cannot lock or open and releases everything
 * taken so far.
 */
#include "table_hold.h"

#include "store/errors.h"

#include <cctype>
#include <filesystem>

namespace korban::maintenance {

namespace fs = std::filesystem;

namespace {

bool isTable(const fs::path& path) {
    std::string ext = path.extension().string();
    // The extension is lowered so "DATOS.DBF" and "datos.Dbf" count too.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dbf";
}

}  // namespace

TableHold::Result TableHold::acquire(const std::string& folder) {
    release();
    std::error_code ec;
    // A folder that is missing or can't be checked gives Held with nothing held.
    if (!fs::is_directory(folder, ec)) return Result::Held;
    try {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || !isTable(entry.path())) continue;
            // file_ is set before the open, so a DbfError thrown by open still names this table.
            file_ = entry.path().lexically_relative(folder).generic_string();
            store::File f = store::File::open(entry.path().string(), store::File::Mode::ReadWrite);
            if (!f.tryLock(store::File::kOpenGuard, 1, store::LockKind::Write)) {
                release();
                file_ = entry.path().lexically_relative(folder).generic_string();
                return Result::InUse;
            }
            files_.push_back(std::move(f));
        }
    } catch (const store::DbfError& e) {
        const std::string failed = file_;
        release();
        file_ = failed;
        reason_ = std::string(store::errorText(e.code()));
        return Result::Failed;
    } catch (const fs::filesystem_error& e) {
        release();
        reason_ = e.code().message();
        return Result::Failed;
    }
    file_.clear();
    return Result::Held;
}

void TableHold::release() {
    files_.clear();
    file_.clear();
    reason_.clear();
}

}  // namespace korban::maintenance
