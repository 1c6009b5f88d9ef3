/*
 * Copies each article's current stock into its initial stock, rounded to whole units with ties to
 * even. run closes both tables and proves with the probe that it is alone. It then opens the
 * families shared and the articles exclusive, and edits and posts the articles one by one,
 * reporting through onStart and onStep. An exception stops the loop, leaving the articles already
 * posted changed, and closeAll ends every path.
 */
#include "year_close.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <cmath>

namespace korban::maintenance {

std::int64_t RoundHalfEven(std::int64_t hundredths) {
    std::int64_t units = hundredths / 100;
    std::int64_t rest = hundredths % 100;   // same sign as hundredths
    // Moving a negative rest up by 100 keeps units the floor: -250 gives units -2, rest -50, then
    // units -3, rest 50, and the tie on odd -3 rounds to -2.
    if (rest < 0) {
        units -= 1;
        rest += 100;
    }
    // units <= value < units + 1, rest the hundredths above units.
    if (rest > 50 || (rest == 50 && units % 2 != 0)) units += 1;
    return units;
}

YearEndClose::YearEndClose(data::TDM_TABLAS& tables, const app::WorkstationState& state,
                           app::ExclusiveAccessProbe& probe)
    : tables_(tables), state_(state), probe_(probe) {}

YearEndClose::~YearEndClose() { closeAll(); }

void YearEndClose::closeAll() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (store::TTzDbf* handle : {&tables_.TB_ARTICULOS, &tables_.TB_FAMILIAS}) {
        try {
            if (handle->State() == store::DataSetState::Edit) handle->Cancel();
            handle->Close();
        } catch (const store::DbfError&) {
            // Closed below in any case; nothing more to release.
        }
    }
    // Only the articles were made exclusive, so only they are made shared again.
    tables_.TB_ARTICULOS.SetExclusive(false);
}

CloseResult YearEndClose::run() {
    CloseResult result;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    closeAll();
    const bool alone = probe_.tryExclusive(state_);
    probe_.release();
    if (!alone) {
        result.outcome = CloseOutcome::InUse;
        return result;
    }
    store::TTzDbf& articles = tables_.TB_ARTICULOS;
    try {
        tables_.TB_FAMILIAS.HideDeletedRecs = true;
        tables_.TB_FAMILIAS.Open();
        articles.SetExclusive(true);
        articles.HideDeletedRecs = true;
        articles.Open();
        if (onStart) onStart(static_cast<int>(articles.RecordCount()));
        store::TTzField& stock = articles.FieldByName("EXISTENCIA");
        store::TTzField& initial = articles.FieldByName("STOCK_I");
        for (articles.First(); !articles.Eof(); articles.Next()) {
            // The stock is taken to hundredths first: 3.5 gives 350 and rounds to 4, while 2.5
            // gives 250 and rounds to 2.
            const auto hundredths = static_cast<std::int64_t>(std::llround(stock.AsFloat() * 100.0));
            articles.Edit();
            initial.SetAsFloat(static_cast<double>(RoundHalfEven(hundredths)));
            articles.Post();
            ++result.posted;
            if (onStep) onStep(result.posted);
        }
    } catch (const std::exception& e) {
        const auto* dbf = dynamic_cast<const store::DbfError*>(&e);
        // A sharing violation, from another workstation opening a table after the probe, counts as
        // InUse; anything else is Failed. In both cases posted keeps the count already done.
        result.outcome = dbf && dbf->code() == store::ErrorCode::SharingViolation ? CloseOutcome::InUse
                                                                                   : CloseOutcome::Failed;
        result.reason = dbf ? store::haltText(*dbf) : e.what();
    }
    closeAll();
    return result;
}

}  // namespace korban::maintenance
