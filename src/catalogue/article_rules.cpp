#include "article_rules.h"

#include "data/money.h"

#include <cmath>

namespace korban::catalogue {

using data::Money;

namespace {

Money amountOf(store::TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }

void setAmount(store::TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.text(2)); }

bool blank(store::TTzDbf& t, const char* field) { return t.FieldByName(field).AsString().empty(); }

}  // namespace

QString ShortDescription(const QString& description) {
    return description.trimmed().left(ArticleRules::kShortLength);
}

void ArticleRules::newArticle() {
    t_.FieldByName("IVA").SetAsInteger(1);
    t_.FieldByName("SIMPLE").SetAsString("S");
    t_.FieldByName("UDS0").SetAsInteger(1);
    t_.FieldByName("MOSTRAR").SetAsString("S");
    t_.FieldByName("SALIDA").SetAsString("S");
}

int ArticleRules::rate() const { return settings_.rate(t_.FieldByName("IVA").AsInteger()); }

// An empty amount counts as 0 and is written as 0, so the pair always holds two numbers.
void ArticleRules::follow(const char* from, const char* to, bool addTax) {
    if (blank(t_, from)) setAmount(t_, from, Money());
    const Money value = amountOf(t_, from);
    const int r = rate();
    setAmount(t_, to, addTax ? value + value.scaled(r, 100) : value.scaled(100, 100 + r));
}

void ArticleRules::costLeft() { follow("COSTO_EU", "COSTOI_EU", true); }
void ArticleRules::grossCostLeft() { follow("COSTOI_EU", "COSTO_EU", false); }
void ArticleRules::priceLeft() { follow("PVP_EU", "PVP0_EU", true); }
void ArticleRules::grossPriceLeft() { follow("PVP0_EU", "PVP_EU", false); }

bool ArticleRules::taxLeft() {
    store::TTzField& tax = t_.FieldByName("IVA");
    if (tax.AsString().empty()) tax.SetAsInteger(1);
    const long long taxClass = tax.AsInteger();
    const bool valid = taxClass >= 1 && taxClass <= 4;
    if (!valid) tax.SetAsInteger(1);
    costLeft();
    grossPriceLeft();
    return valid;
}

// The margin sets the typed member of the sale price; its pair follows at once, so the accept
// (which puts the pairs in step again) keeps the price the margin gave in either price mode.
void ArticleRules::marginLeft(const QString& typed) {
    bool ok = false;
    const long long margin = typed.trimmed().toLongLong(&ok);
    if (!ok || margin == 0) return;
    const bool gross = settings_.grossTyped();
    const Money cost = amountOf(t_, gross ? "COSTOI_EU" : "COSTO_EU");
    setAmount(t_, gross ? "PVP0_EU" : "PVP_EU", cost + cost.scaled(margin, 100));
    if (gross) grossPriceLeft();
    else priceLeft();
}

void ArticleRules::shortDescriptionLeft() {
    store::TTzField& shortText = t_.FieldByName("DESC_CTA");
    if (!QString::fromStdString(shortText.AsString()).trimmed().isEmpty()) return;
    shortText.SetAsString(ShortDescription(QString::fromStdString(t_.FieldByName("DESCRIPCIO").AsString())).toStdString());
}

void ArticleRules::referenceLeft() {
    t_.FieldByName("REFERENCIA").SetAsString(std::to_string(t_.FieldByName("CODIGO").AsInteger()));
}

// The net cost and the gross sale price lead, as when the tax class changes. With gross
// prices typed the gross cost leads instead: the net cost follows from it, which never moves
// a typed gross cost by a cent the way rounding a net cost up again can.
void ArticleRules::complete() {
    referenceLeft();
    if (blank(t_, "IVA")) t_.FieldByName("IVA").SetAsInteger(1);
    if (settings_.grossTyped()) grossCostLeft();
    else costLeft();
    grossPriceLeft();
    shortDescriptionLeft();
}

std::optional<long long> ArticleRules::calculatorValue(double result) {
    const double whole = std::nearbyint(result);   // the default rounding mode: halves to even
    if (whole == 0) return std::nullopt;
    return static_cast<long long>(whole);
}

QChar ArticleRules::kitchenKey(QChar typed, const QString&) {
    return typed.toUpper() == QLatin1Char('S') ? QChar(QLatin1Char('S')) : QChar(QLatin1Char('N'));
}

bool ArticleRules::simpleKey(QChar typed, const QString&) {
    const QChar u = typed.toUpper();
    return u == QLatin1Char('S') || u == QLatin1Char('C');
}

ui::SearchColumns ArticleRules::searchColumns(const std::string& searchMode) {
    ui::SearchColumns reference{{QStringLiteral("REFERENCIA")}, {QStringLiteral("Referencia")}, {QStringLiteral("R")},
                                {QStringLiteral("100")},        {QStringLiteral("Datos_A4")}};
    ui::SearchColumns description{{QStringLiteral("DESCRIPCIO")}, {QStringLiteral("Descripción")}, {QStringLiteral("C")},
                                  {QStringLiteral("350")},        {QStringLiteral("Datos_A2")}};
    ui::SearchColumns first = searchMode == "R" ? reference : description;
    const ui::SearchColumns& second = searchMode == "R" ? description : reference;
    const auto add = [&first](const ui::SearchColumns& c) {
        first.campos << c.campos;
        first.columnas << c.columnas;
        first.tipos << c.tipos;
        first.longCol << c.longCol;
        first.indices << c.indices;
    };
    add(second);
    add({{QStringLiteral("CODIGO")}, {QStringLiteral("Código")}, {QStringLiteral("N")}, {QStringLiteral("75")},
         {QStringLiteral("Datos_A1")}});
    return first;
}

}  // namespace korban::catalogue
