// PriceRun: raising or lowering the sale price of every article by a whole percentage, all or
// nothing.
//
// The typed member of the sale price pair (the one the price mode types: with tax for "I",
// net otherwise) becomes base ± percent of base, where the base is that same member or the cost
// of the same kind (COSTOI_EU or COSTO_EU); the other member follows at the article's tax rate,
// as the article form does. Each result is exact and rounded once to cents, halves away from
// zero.
//
// All or nothing: the article file is held exclusively from the first read to the end; every
// new price is computed and checked against the field (N 9.2) before anything is written; the
// new prices go into a copy of datos_a.dbf that is synced and then renamed over it in one step.
// No tag holds a price and no record moves, so the production index and the memo file stay
// valid for the copy. A process killed before the rename leaves the old file untouched (and a
// stray copy, removed by the next run); after it, the new file is whole. Nobody ever sees a mix
// or the percentage applied twice.
#pragma once

#include "catalogue_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::catalogue {

struct PriceChange {
    bool fromCost = false;   // "Precio Costo" is the base; otherwise the sale price
    bool increase = true;    // "Aumentar %" or "Disminuir %"
    int percent = 0;         // 1..100
};

// A sale price pair in cents.
struct PricePair {
    std::int64_t net = 0;     // PVP_EU
    std::int64_t gross = 0;   // PVP0_EU
};

// One article's amounts the run reads, in cents.
struct ArticlePrices {
    std::int64_t net = 0, gross = 0, cost = 0, grossCost = 0;
    int rate = 0;   // tax rate in percent of the article's class
};

// The new pair of one article.
PricePair NewPrices(const ArticlePrices& article, const PriceChange& change, bool grossTyped);
// Whether a number of cents fits an N 9.2 field.
bool FitsPrice(std::int64_t cents);

class PriceRun {
public:
    enum class Outcome {
        Done,
        Locked,     // another workstation or form has the articles open: nothing changed
        TooLarge,   // a new price does not fit: nothing changed, `reason` names the article
        Failed,     // reading or writing failed: nothing changed, `reason` says why
    };

    PriceRun(data::TDM_TABLAS& tables, CatalogueSettings settings) : tables_(tables), settings_(std::move(settings)) {}

    Outcome run(const PriceChange& change);
    const QString& reason() const { return reason_; }
    int changed() const { return changed_; }

    // The gauge: the number of articles, then each one done.
    std::function<void(int total)> started;
    std::function<void(int done)> stepped;
    // Test hook: called after the copy is written and synced, before it replaces the file.
    std::function<void()> beforeReplace;

    // The copy's name beside the article file.
    static std::string CopyPath(const std::string& dbfPath) { return dbfPath + ".nuevo"; }

private:
    void closeArticles();

    data::TDM_TABLAS& tables_;
    CatalogueSettings settings_;
    QString reason_;
    int changed_ = 0;
    bool hideDeleted_ = false;   // the handle's own setting, given back with it
};

}  // namespace korban::catalogue
