// The article record's rules without the window: the price pairs kept in step at the tax
// class's rate in both price modes, the tax class check, the margin, the short description,
// the accept's completion, the calculator's rounding, the kitchen switch's keys and the search
// columns of the two search modes. Amounts as the user types and the file keeps them.
#include "catalogue/article_rules.h"

#include "catalogue_fixture.h"

using namespace korban;
using catalogue::ArticleRules;
using korban::testing::CatalogueTest;

namespace {

// Each test starts from a fresh, unposted article record: the articles table is opened and a
// record appended, and TearDown cancels it, so nothing a test types is ever stored.
class ArticleRulesTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        dm->TB_ARTICULOS.Open();
        dm->TB_ARTICULOS.Append();
    }
    void TearDown() override {
        dm->TB_ARTICULOS.Cancel();
        CatalogueTest::TearDown();
    }
    // Sets and reads fields as text, the way the boxes hand amounts over ("11.00", "").
    void set(const char* field, const char* value) { dm->TB_ARTICULOS.FieldByName(field).SetAsString(value); }
    std::string get(const char* field) { return dm->TB_ARTICULOS.FieldByName(field).AsString(); }
};

TEST_F(ArticleRulesTest, PricePairsFollowTheTypedMemberAtTheClassRate) {
    struct Case {
        const char* name;
        int taxClass;
        const char* field;
        const char* typed;
        // The leave handler that runs when the user leaves the typed box; it is what fills the
        // other member of the pair.
        void (ArticleRules::*leave)();
        const char* other;
        const char* expected;
    };
    const Case cases[] = {
        {"gross price 11.00 at 10 %", 1, "PVP0_EU", "11.00", &ArticleRules::grossPriceLeft, "PVP_EU", "10.00"},
        {"net cost 10.00 at 10 %", 1, "COSTO_EU", "10.00", &ArticleRules::costLeft, "COSTOI_EU", "11.00"},
        {"net price 2.50 at 21 %", 2, "PVP_EU", "2.50", &ArticleRules::priceLeft, "PVP0_EU", "3.03"},
        {"gross cost 1.24 at 21 %", 2, "COSTOI_EU", "1.24", &ArticleRules::grossCostLeft, "COSTO_EU", "1.02"},
        {"class 4 has rate 0", 4, "PVP0_EU", "3.00", &ArticleRules::grossPriceLeft, "PVP_EU", "3.00"},
        {"class 7 has rate 0", 7, "PVP_EU", "3.00", &ArticleRules::priceLeft, "PVP0_EU", "3.00"},
        {"an empty box counts as 0", 1, "PVP0_EU", "", &ArticleRules::grossPriceLeft, "PVP_EU", "0.00"},
    };
    for (const Case& c : cases) {
        // A new rules object for each case, so nothing from the previous case's leave carries
        // over.
        ArticleRules rules(dm->TB_ARTICULOS, settings);
        // The tax class is set before the amount is typed, so the leave computes at this case's
        // rate.
        dm->TB_ARTICULOS.FieldByName("IVA").SetAsInteger(c.taxClass);
        set(c.field, c.typed);
        (rules.*c.leave)();
        EXPECT_EQ(get(c.other), c.expected) << c.name;
        // An empty box is also written back as 0.00, not only its pair.
        if (std::string(c.typed).empty()) {
            EXPECT_EQ(get(c.field), "0.00") << c.name;
        }
    }
}

TEST_F(ArticleRulesTest, TaxClassOutsideOneToFourBecomesOne) {
    ArticleRules rules(dm->TB_ARTICULOS, settings);
    set("COSTO_EU", "10.00");
    set("PVP0_EU", "12.10");
    // Pairs of typed class and whether it is one of 1 to 4.
    const std::pair<const char*, bool> cases[] = {{"2", true}, {"7", false}, {"0", false}, {"", false}, {"4", true}};
    for (const auto& [typed, valid] : cases) {
        set("IVA", typed);
        // An empty box is still answered true, even though it is stored as 1 like the refused
        // classes.
        EXPECT_EQ(rules.taxLeft(), valid || std::string(typed).empty()) << typed;
        EXPECT_EQ(get("IVA"), valid ? typed : "1") << typed;
    }
    set("IVA", "2");
    rules.taxLeft();
    EXPECT_EQ(get("COSTOI_EU"), "12.10") << "the net cost leads";
    EXPECT_EQ(get("PVP_EU"), "10.00") << "the gross price leads";
}

// The margin is over the gross cost, 0 when there is no cost; typing one sets the typed sale
// price and its pair follows in either price mode.
TEST_F(ArticleRulesTest, MarginShownAndTyped) {
    // Triples of gross cost, gross price and the margin expected: 2.00 → 3.00 gives (3 - 2) / 2 =
    // 50 %, 3.00 → 2.00 gives -33, and 0.03 → 0.04 gives 33.
    const std::tuple<const char*, const char*, long long> shown[] = {
        {"0.00", "3.00", 0}, {"2.00", "3.00", 50}, {"2.00", "2.00", 0}, {"3.00", "2.00", -33}, {"0.03", "0.04", 33}};
    for (const auto& [cost, price, margin] : shown) {
        set("COSTOI_EU", cost);
        set("PVP0_EU", price);
        // MARGEN is read straight after the two amounts are set, without any leave handler being
        // called.
        EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("MARGEN").AsInteger(), margin) << cost << " " << price;
    }
    for (const char* mode : {"I", "N"}) {
        settings.priceMode = mode;
        ArticleRules rules(dm->TB_ARTICULOS, settings);
        set("IVA", "1");
        set("COSTO_EU", "2.00");
        // A net cost of 2.00 at class 1's 10 % gives a gross cost of 2.20, the base for the
        // margin.
        rules.costLeft();   // gross cost 2.20
        set("PVP_EU", "9.99");
        set("PVP0_EU", "9.99");
        rules.marginLeft(QStringLiteral("0"));
        EXPECT_EQ(get("PVP0_EU"), "9.99") << mode << ": a margin of 0 changes nothing";
        // 2.20 + 50 % = 3.30 gross sale price, and its net pair is 3.30 / 1.10 = 3.00; this holds
        // in mode "I" and in mode "N".
        rules.marginLeft(QStringLiteral("50"));
        EXPECT_EQ(get("PVP0_EU"), "3.30") << mode;
        EXPECT_EQ(get("PVP_EU"), "3.00") << mode;
        rules.complete();
        EXPECT_EQ(get("PVP0_EU"), "3.30") << mode << ": the accept keeps the margin's price";
        EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("MARGEN").AsInteger(), 50) << mode;
    }
}

TEST_F(ArticleRulesTest, AcceptCompletesTheRecord) {
    // The code the appended record was given, which the accept copies into an empty reference.
    const long long code = dm->TB_ARTICULOS.FieldByName("CODIGO").AsInteger();
    ArticleRules rules(dm->TB_ARTICULOS, settings);
    set("DESCRIPCIO", "CROQUETAS DE JAMON IBERICO");
    set("IVA", "");
    set("COSTOI_EU", "1.24");
    set("PVP0_EU", "3.00");
    rules.complete();
    EXPECT_EQ(get("REFERENCIA"), std::to_string(code));
    EXPECT_EQ(get("IVA"), "1");
    EXPECT_EQ(get("DESC_CTA"), "CROQUETAS DE J") << "the first 14 characters";
    EXPECT_EQ(get("COSTOI_EU"), "1.24") << "a typed gross cost is not moved by a cent";
    // 1.24 / 1.10 = 1.127 → 1.13, and 3.00 / 1.10 = 2.727 → 2.73.
    EXPECT_EQ(get("COSTO_EU"), "1.13");
    EXPECT_EQ(get("PVP_EU"), "2.73");
    set("DESC_CTA", "CROQUETAS");
    rules.shortDescriptionLeft();
    EXPECT_EQ(get("DESC_CTA"), "CROQUETAS") << "a short description already typed is kept";

    // In mode "N" the net amounts are typed: 10.00 and 20.00 at 10 % become 11.00 and 22.00, while
    // the typed 20.00 stays.
    settings.priceMode = "N";
    set("COSTO_EU", "10.00");
    set("PVP_EU", "20.00");
    rules.priceLeft();
    rules.complete();
    EXPECT_EQ(get("COSTOI_EU"), "11.00");
    EXPECT_EQ(get("PVP0_EU"), "22.00");
    EXPECT_EQ(get("PVP_EU"), "20.00");
}

TEST(ArticleKeys, CalculatorKitchenSwitchAndSearchColumns) {
    const std::pair<double, std::optional<long long>> results[] = {
        {12.60, 13}, {0, std::nullopt}, {0.4, std::nullopt}, {12.5, 12}, {13.5, 14}, {-2.6, -3}};
    for (const auto& [result, value] : results) EXPECT_EQ(ArticleRules::calculatorValue(result), value) << result;

    // Only 's' or 'S' is taken as 'S'; any other key, letters, digits or a blank, becomes 'N'.
    const std::pair<char, char> kitchen[] = {{'s', 'S'}, {'S', 'S'}, {'n', 'N'}, {'x', 'N'}, {'7', 'N'}, {' ', 'N'}};
    for (const auto& [typed, taken] : kitchen)
        EXPECT_EQ(ArticleRules::kitchenKey(QLatin1Char(typed), {}), QLatin1Char(taken)) << typed;
    EXPECT_TRUE(ArticleRules::simpleKey(QLatin1Char('c'), {}));
    EXPECT_FALSE(ArticleRules::simpleKey(QLatin1Char('n'), {}));

    // Mode "R" puts the reference column first and mode "A" the description; each list runs in
    // step, column by column: title, type, index tag and width.
    const ui::SearchColumns byReference = ArticleRules::searchColumns("R");
    EXPECT_EQ(byReference.columnas, (QStringList{"Referencia", "Descripción", "Código"}));
    EXPECT_EQ(byReference.tipos, (QStringList{"R", "C", "N"}));
    EXPECT_EQ(byReference.indices, (QStringList{"Datos_A4", "Datos_A2", "Datos_A1"}));
    EXPECT_EQ(byReference.longCol, (QStringList{"100", "350", "75"}));
    const ui::SearchColumns byDescription = ArticleRules::searchColumns("A");
    EXPECT_EQ(byDescription.campos, (QStringList{"DESCRIPCIO", "REFERENCIA", "CODIGO"}));
    EXPECT_EQ(byDescription.indices, (QStringList{"Datos_A2", "Datos_A4", "Datos_A1"}));
}

}  // namespace
