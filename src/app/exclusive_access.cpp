#include "exclusive_access.h"

#include "store/errors.h"
#include "store/tzdbf.h"

#include <filesystem>

namespace korban::app {

namespace {

bool openExclusively(const std::string& path) {
    store::TTzDbf table("EXCLUSIVE_TEST");
    table.DbfFileName = path;
    table.CreateIfNotFound = false;
    table.SetExclusive(true);
    try {
        table.Open();
        table.Close();
        return true;
    } catch (const store::DbfError& e) {
        return e.code() == store::ErrorCode::FileNotFound;
    }
}

}  // namespace

bool DbfExclusiveAccessProbe::tryExclusive(const WorkstationState& state) {
    // The table store reports to the caller instead of halting while the files are tried.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    namespace fs = std::filesystem;
    if (!openExclusively((fs::path(state.data_folder) / "control.dbf").string())) return false;
    for (int zone = 1; zone <= 4; ++zone)
        if (!openExclusively((fs::path(state.yearFolder()) / ("datos_ms" + std::to_string(zone) + ".dbf")).string()))
            return false;
    return true;
}

}  // namespace korban::app
