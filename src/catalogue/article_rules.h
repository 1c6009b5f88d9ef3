// ArticleRules: what the article form does to the record being edited, without the window.
// The price pairs (net and with tax, of the cost and of the sale price) are kept in step by
// the rules that run when a box is left: the other member of the pair follows from the typed
// one at the rate of the article's tax class (the work year's rate of classes 1 to 4, 0 for
// any other). The price mode decides which member of each pair is typed. Accepting completes
// the record: its reference is its code, the tax class defaults to 1, the short description
// to the first 14 letters of the description, and the price pairs are put in step once more.
// Works on the handle it is given, which must be inserting or editing; the form owns it.
#pragma once

#include "catalogue_settings.h"

#include "store/tzdbf.h"
#include "ui/record_search.h"

#include <QChar>
#include <QString>

#include <optional>

namespace korban::catalogue {

class ArticleRules {
public:
    ArticleRules(store::TTzDbf& articles, const CatalogueSettings& settings) : t_(articles), settings_(settings) {}

    // Defaults of a new article: tax class 1, simple, one portion, shown on the terminal and
    // printed on the kitchen slip.
    void newArticle();

    // Leave rules, one per box. Amounts are kept exact and stored with the field's decimals.
    void costLeft();         // COSTO_EU typed: COSTOI_EU = COSTO_EU + tax
    void grossCostLeft();    // COSTOI_EU typed: COSTO_EU = COSTOI_EU / (1 + rate)
    void priceLeft();        // PVP_EU typed: PVP0_EU = PVP_EU + tax
    void grossPriceLeft();   // PVP0_EU typed: PVP_EU = PVP0_EU / (1 + rate)
    // IVA left: a class 1..4 puts the pairs in step at its rate (the net cost and the gross
    // price stay); any other class becomes 1 and the answer is false (the form says so).
    bool taxLeft();
    // The margin box left with `typed` (whole percent; empty is 0): a margin other than 0 sets
    // the typed sale price from the typed cost, and its pair follows.
    void marginLeft(const QString& typed);
    void shortDescriptionLeft();    // an empty short description takes the description's start
    void referenceLeft();           // the reference is always the code

    // Accept: the completions above, before the record is stored.
    void complete();

    // The tax rate of the record's class.
    int rate() const;
    // The calculator's result as the amount and stock boxes take it: rounded to a whole number,
    // halves to even; nothing when it is 0 (the box keeps its value).
    static std::optional<long long> calculatorValue(double result);
    // SALIDA takes S and N; any other key types N.
    static QChar kitchenKey(QChar typed, const QString& current);
    // SIMPLE takes S or C, either case.
    static bool simpleKey(QChar typed, const QString& current);
    // The article search: the first column (and starting order) follows the search mode.
    static ui::SearchColumns searchColumns(const std::string& searchMode);

    static constexpr int kShortLength = 14;

private:
    void follow(const char* from, const char* to, bool addTax);
    store::TTzDbf& t_;
    const CatalogueSettings& settings_;
};

// The short description a long one gives: its first 14 characters.
QString ShortDescription(const QString& description);

}  // namespace korban::catalogue
