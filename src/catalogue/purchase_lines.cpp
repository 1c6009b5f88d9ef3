/*
 * Supplies the purchase-line layout that LineEntry applies. When an article is picked, the
 * article's cost with tax and its sale price with tax are copied onto the line. Just before a line
 * is stored, its net cost and net sale price are derived from the typed gross amounts at the
 * line's tax rate, through WithoutTax.
 */
#include "purchase_lines.h"

#include "catalogue_settings.h"

#include "store/tzdbf.h"

namespace korban::catalogue {

using data::Money;
using store::TTzDbf;

namespace {

Money fieldMoney(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
void setMoney(TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.text(2)); }

}  // namespace

Money WithoutTax(Money gross, int rate) {
    // cents = units / (100 + rate), from ten-thousandths: one division, one rounding.
    const std::int64_t den = 100 + rate;
    const std::int64_t units = gross.units();
    // Rounds the magnitude half up and then puts the sign back, so halves go away from zero: 1.10
    // is 11000 units, (22000 + 110) / 220 = 100 cents, which is 1.00.
    const std::int64_t magnitude = ((units < 0 ? -units : units) * 2 + den) / (2 * den);
    return Money::fromUnits((units < 0 ? -magnitude : magnitude) * 100);
}

LineLayout PurchaseLineLayout(const CatalogueSettings& settings) {
    LineLayout layout;
    layout.fromArticle = [](TTzDbf& article, TTzDbf& line) {
        setMoney(line, "COSTOI_EU", fieldMoney(article, "COSTOI_EU"));
        setMoney(line, "VENTAO_EU", fieldMoney(article, "PVP0_EU"));
        // A sale price already typed on the line is kept; only a zero one takes the article's.
        if (fieldMoney(line, "VENTAFI_EU").isZero()) setMoney(line, "VENTAFI_EU", fieldMoney(article, "PVP0_EU"));
    };
    layout.beforeStore = [&settings](TTzDbf& line) {
        const int rate = settings.rate(line.FieldByName("IVA").AsInteger());
        setMoney(line, "COSTO_EU", WithoutTax(fieldMoney(line, "COSTOI_EU"), rate));
        setMoney(line, "VENTAF_EU", WithoutTax(fieldMoney(line, "VENTAFI_EU"), rate));
    };
    return layout;
}

}  // namespace korban::catalogue
