/*
 * Runs the sort-and-pack over the handles of kSortHandles, in that order. run first closes every
 * handle and proves with the probe that no other workstation is inside a function. It then hands
 * each index to processTable, which reopens the handle exclusively, packs it unless the user is
 * restricted, reindexes it and closes it again. The first exception stops the loop and is classed
 * as InUse or Failed. closeAll ends every path, and the destructor calls it too.
 */
#include "sort_pack.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <filesystem>

namespace korban::maintenance {

SortAndPack::SortAndPack(data::TDM_TABLAS& tables, const app::WorkstationState& state,
                         app::ExclusiveAccessProbe& probe)
    : tables_(tables), state_(state), probe_(probe) {}

SortAndPack::~SortAndPack() { closeAll(); }

void SortAndPack::closeAll() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (const char* name : kSortHandles) {
        store::TTzDbf& handle = tables_.Handle(name);
        try {
            handle.Close();
        } catch (const store::DbfError&) {
            // A handle that fails to close holds nothing more; it is marked shared below.
        }
        // SetExclusive sits outside the try, so a handle whose Close throws still ends shared.
        handle.SetExclusive(false);
    }
}

void SortAndPack::processTable(int index, bool restricted) {
    store::TTzDbf& handle = tables_.Handle(kSortHandles[index]);
    // The exclusive flag is set while the handle is closed and takes effect at the Open below.
    handle.Close();
    handle.SetExclusive(true);
    const bool showProgress = handle.ShowProgress;
    auto previous = handle.OnProgress;
    handle.ShowProgress = true;
    handle.OnProgress = [this](const std::string&, int) {
        if (onBusy) onBusy();
    };
    // Restore puts back the handle's own progress settings when processTable leaves, also when
    // Open, Pack or Reindex throws, so this run's callback does not stay on the handle.
    struct Restore {
        store::TTzDbf& h;
        bool show;
        std::function<void(const std::string&, int)> progress;
        ~Restore() {
            h.ShowProgress = show;
            h.OnProgress = std::move(progress);
        }
    } restore{handle, showProgress, std::move(previous)};
    handle.Open();
    if (!restricted) handle.Pack();
    handle.Reindex();
    handle.Close();
    // Reached only on success; after a throw the handle stays exclusive until the closeAll at the
    // end of run makes it shared.
    handle.SetExclusive(false);
}

SortResult SortAndPack::run(bool restricted) {
    SortResult result;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    closeAll();
    // The probe is released on both branches; from here the exclusive opens of each table are what
    // keep other workstations out.
    if (!probe_.tryExclusive(state_)) {
        probe_.release();
        result.outcome = SortOutcome::InUse;
        return result;
    }
    probe_.release();
    for (int i = 0; i < static_cast<int>(kSortHandles.size()); ++i) {
        try {
            processTable(i, restricted);
        } catch (const std::exception& e) {
            const auto* dbf = dynamic_cast<const store::DbfError*>(&e);
            // Only a DbfError with SharingViolation counts as InUse, meaning another workstation
            // opened this table after the probe. Any other exception, engine or not, is Failed.
            result.outcome = dbf && dbf->code() == store::ErrorCode::SharingViolation ? SortOutcome::InUse
                                                                                       : SortOutcome::Failed;
            result.file = tables_.FileOf(tables_.Handle(kSortHandles[i])).filename().string();
            result.reason = dbf ? store::haltText(*dbf) : e.what();
            break;
        }
        // steps counts only finished tables: if the third table throws, steps stays 2 and file
        // names the third.
        result.steps = i + 1;
        if (onStep) onStep(result.steps);
    }
    closeAll();
    return result;
}

}  // namespace korban::maintenance
