// The line-entry loop without a window, on goods receipt lines (stock, costs and prices of the
// article at each step: a new line, 5 to 3, a cancelled edit, Ctrl+Del) and on budget lines
// (totals by tax class and after a discount); the reference look-up and the typed values
// refused with a message.
#include "catalogue/line_entry.h"
#include "catalogue/purchase_lines.h"

#include "catalogue_fixture.h"

#include <gmock/gmock.h>

#include <QSignalSpy>

using namespace korban;
using catalogue::LineEntry;
using catalogue::LineLayout;
using data::Money;
using korban::testing::CatalogueTest;
using Lookup = catalogue::LineEntry::Lookup;

namespace {

class LineEntryTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        beer = addArticle("1", "2.00", 1, "10", "0.80");  // 10 %
        wine = addArticle("2", "3.00", 2, "0", "1.21");   // 21 %
        dm->TB_ARTICULOS.Close();
        dm->TB_ARTICULOS.Open();
    }
    void TearDown() override {
        entry.reset();
        for (store::TTzDbf* t : {&dm->TB_COMPRAS_DET, &dm->TB_COMPRAS_CAB, &dm->TB_PRE_DET, &dm->TB_PRE_CAB,
                                 &dm->TB_ARTICULOS})
            if (t->Active()) t->Close();
        CatalogueTest::TearDown();
    }

    // A goods receipt note numbered `number`, its lines restricted to it, and a line entry on them.
    void openNote(const std::string& number) {
        for (store::TTzDbf* t : {&dm->TB_COMPRAS_CAB, &dm->TB_COMPRAS_DET}) {
            t->HideDeletedRecs = true;
            t->Open();
        }
        dm->TB_COMPRAS_CAB.Append();
        dm->TB_COMPRAS_CAB.FieldByName("N_ALBARAN").SetAsString(number);
        dm->TB_COMPRAS_CAB.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 3, 14));
        ASSERT_TRUE(dm->TB_COMPRAS_CAB.Post());
        entry = std::make_unique<LineEntry>(*dm, dm->TB_COMPRAS_DET, dm->TB_ARTICULOS,
                                            catalogue::PurchaseLineLayout(settings), messages);
        entry->attach(dm->TB_COMPRAS_CAB.KeyText("N_ALBARAN"));
    }
    // A purchase line typed box by box as the form hands them over, then stored.
    bool typeLine(const QString& quantity, std::int64_t code, const QString& cost, const QString& price) {
        entry->newLine();
        EXPECT_TRUE(entry->setQuantity(quantity));
        entry->enterReference();
        EXPECT_EQ(entry->setReference(QString::number(code)), Lookup::Found);
        EXPECT_TRUE(entry->setAmount("COSTOI_EU", "Costo Uds.", cost));
        EXPECT_TRUE(entry->setAmount("VENTAFI_EU", "PVP", price));
        return entry->storeLine();
    }
    std::string article(std::int64_t code, const char* field) {
        store::TTzDbf reader("reader");
        reader.DbfFileName = dm->TB_ARTICULOS.DbfFileName;
        reader.Open();
        reader.SetOrderToTag("DATOS_A1");
        EXPECT_TRUE(reader.FindExact(std::to_string(code)));
        return reader.FieldByName(field).AsString();
    }
    std::string line(const char* field) { return dm->TB_COMPRAS_DET.FieldByName(field).AsString(); }

    std::int64_t beer = 0, wine = 0;
    std::unique_ptr<LineEntry> entry;
};

TEST_F(LineEntryTest, APurchaseLineThroughItsStepsMovesStockAndPrices) {
    openNote("A-1");
    ASSERT_TRUE(typeLine("5", beer, "1,10", "2,00"));
    // Stored with the amounts without tax at 10 %, the article follows.
    EXPECT_EQ(line("COSTO_EU"), "1.00");
    EXPECT_EQ(line("VENTAF_EU"), "1.82");
    EXPECT_EQ(line("VENTAO_EU"), "2.00") << "the article's price before this purchase";
    EXPECT_EQ(dm->TB_COMPRAS_DET.FieldByName("LINEA").AsInteger(), 1);
    EXPECT_EQ(stockOf(beer), "15.00");
    EXPECT_EQ(article(beer, "COSTOI_EU"), "1.10");
    EXPECT_EQ(article(beer, "COSTO_EU"), "1.00");
    EXPECT_EQ(article(beer, "PVP_EU"), "1.82");
    EXPECT_EQ(article(beer, "ULT_C"), "14/03/2026");
    EXPECT_EQ(entry->totals().total, 550);

    // 5 to 3: the difference only, at the store.
    entry->editLine();
    ASSERT_TRUE(entry->setQuantity("3"));
    EXPECT_EQ(stockOf(beer), "15.00") << "nothing moves while the line is typed";
    ASSERT_TRUE(entry->storeLine());
    EXPECT_EQ(stockOf(beer), "13.00");
    EXPECT_EQ(entry->totals().total, 330);

    // A cancelled edit leaves stock and line as stored.
    entry->editLine();
    ASSERT_TRUE(entry->setQuantity("40"));
    entry->cancelLine();
    EXPECT_EQ(stockOf(beer), "13.00");
    EXPECT_EQ(line("CANTIDAD"), "3.00");

    // Ctrl+Del: the question, No keeps it; Yes takes its stock out, the prices it set stay.
    messages.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(entry->removeLine());
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar el Articulo : \nArticulo 1"});
    EXPECT_TRUE(entry->removeLine());
    EXPECT_EQ(stockOf(beer), "10.00");
    EXPECT_EQ(article(beer, "PVP0_EU"), "2.00");
    EXPECT_EQ(article(beer, "COSTOI_EU"), "1.10");
    EXPECT_EQ(entry->totals().total, 0);
}

TEST_F(LineEntryTest, LinesNumberFromTheHighestAndTotalByClass) {
    openNote("A-2");
    QSignalSpy changed(entry.get(), &LineEntry::linesChanged);
    ASSERT_TRUE(typeLine("2", beer, "1,10", "2"));
    ASSERT_TRUE(typeLine("1,5", wine, "1,21", "3"));
    ASSERT_TRUE(typeLine("-1", beer, "0,333", "2"));   // a return; cost rounded to 0.33
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(entry->totals().byClass[1], 220 - 33);
    EXPECT_EQ(entry->totals().byClass[2], 182);   // 1.5 x 1.21 = 1.815 -> 1.82
    EXPECT_EQ(entry->totals().total, 220 - 33 + 182);
    EXPECT_EQ(stockOf(beer), "11.00");

    // Removing the middle line renumbers nothing: the next line is still the highest + 1.
    dm->TB_COMPRAS_DET.First();
    while (!dm->TB_COMPRAS_DET.Eof() && dm->TB_COMPRAS_DET.FieldByName("LINEA").AsInteger() != 2) dm->TB_COMPRAS_DET.Next();
    ASSERT_FALSE(dm->TB_COMPRAS_DET.Eof());
    EXPECT_TRUE(entry->removeLine());
    ASSERT_TRUE(typeLine("1", wine, "1", "3"));
    EXPECT_EQ(dm->TB_COMPRAS_DET.FieldByName("LINEA").AsInteger(), 4);
}

TEST_F(LineEntryTest, ReferencesNameArticlesByCode) {
    openNote("A-3");
    QSignalSpy notFound(entry.get(), &LineEntry::articleNotFound);
    entry->newLine();
    entry->enterReference();
    EXPECT_EQ(line("CANTIDAD"), "1.00") << "a quantity of 0 becomes 1";
    for (const char* missing : {"999", "abc", "1.5", "-1", "*", "0"}) {
        dm->TB_COMPRAS_DET.FieldByName("REFERENCIA").SetAsString(missing);
        EXPECT_EQ(entry->setReference(missing), Lookup::NotFound) << missing;
        EXPECT_EQ(line("REFERENCIA"), "") << missing;
    }
    EXPECT_EQ(notFound.count(), 6);
    EXPECT_EQ(entry->setReference("  "), Lookup::Empty);
    EXPECT_EQ(notFound.count(), 6);

    // "*" + code names the article and keeps the description typed on the line.
    EXPECT_EQ(entry->setReference(" *" + QString::number(wine)), Lookup::FreeText);
    EXPECT_EQ(line("CODIGO"), std::to_string(wine));
    EXPECT_EQ(line("IVA"), "2");
    EXPECT_EQ(line("DESCRIPCIO"), "Articulo 2") << "starts from the article's";
    EXPECT_EQ(line("COSTOI_EU"), "1.21") << "cost proposed with tax, as typed";
    entry->setDescription("Vino de la casa, caja");
    ASSERT_TRUE(entry->storeLine());
    EXPECT_EQ(line("REFERENCIA"), "*" + std::to_string(wine));
    EXPECT_EQ(line("DESCRIPCIO"), "Vino de la casa, caja");

    // A search or the nested article form choose by code.
    entry->newLine();
    EXPECT_EQ(entry->chooseArticle(beer), Lookup::Found);
    EXPECT_EQ(line("DESCRIPCIO"), "Articulo 1");
    EXPECT_EQ(line("VENTAFI_EU"), "2.00");
    // A reference that is not a code (a bar code) names the article that has it.
    const std::int64_t scanned = addArticle("8410000000017", "1.00");
    EXPECT_EQ(entry->setReference("8410000000017"), Lookup::Found);
    EXPECT_EQ(line("CODIGO"), std::to_string(scanned));
    // The article handle keeps the order its owner gave it.
    dm->TB_ARTICULOS.SetOrderToTag("DATOS_A2");
    EXPECT_EQ(entry->setReference(QString::number(wine)), Lookup::Found);
    EXPECT_EQ(dm->TB_ARTICULOS.ActiveTag(), "DATOS_A2");
}

TEST_F(LineEntryTest, BadValuesAreRefusedWithAMessageAndLeaveTheField) {
    openNote("A-4");
    entry->newLine();
    struct Case {
        const char* box;   // "q" quantity, else the amount field
        const char* typed;
        bool accepted;
        const char* stored;   // the field afterwards
        const char* message;
    };
    const std::vector<Case> cases = {
        {"q", "3", true, "3.00", ""},
        {"q", "-2", true, "-2.00", ""},            // a return
        {"q", "1,25", true, "1.25", ""},
        {"q", "abc", false, "1.25", "Valor Incorrecto. / Uds.: \"abc\" no es un número."},
        {"q", "1,2,3", false, "1.25", "Valor Incorrecto. / Uds.: \"1,2,3\" no es un número."},
        {"q", "10000", false, "1.25", "Valor Incorrecto. / Uds.: el valor es demasiado grande (máximo 9999,99)."},
        {"q", "9999,99", true, "9999.99", ""},
        {"q", "-999,99", true, "-999.99", ""},
        {"q", "-1000", false, "-999.99", "Valor Incorrecto. / Uds.: el valor es demasiado grande (máximo 999,99)."},
        {"q", "", true, "0.00", ""},
        {"COSTOI_EU", ",5", true, "0.50", ""},
        {"COSTOI_EU", "1.105", true, "1.11", ""},
        {"COSTOI_EU", "-0,01", false, "1.11", "Valor Incorrecto. / Costo Uds.: no se admiten valores negativos."},
        {"COSTOI_EU", "1e5", false, "1.11", "Valor Incorrecto. / Costo Uds.: \"1e5\" no es un número."},
        {"COSTOI_EU", "1000000", false, "1.11",
         "Valor Incorrecto. / Costo Uds.: el valor es demasiado grande (máximo 999999,99)."},
        {"COSTOI_EU", "999999,99", true, "999999.99", ""},
    };
    for (const Case& c : cases) {
        const bool quantity = std::string(c.box) == "q";
        const bool accepted = quantity ? entry->setQuantity(c.typed) : entry->setAmount(c.box, "Costo Uds.", c.typed);
        EXPECT_EQ(accepted, c.accepted) << c.box << " " << c.typed;
        EXPECT_EQ(Money::parse(line(quantity ? "CANTIDAD" : c.box)).text(2), c.stored) << c.typed;
        EXPECT_EQ(texts(), *c.message ? QStringList{c.message} : QStringList{}) << c.typed;
    }
}

TEST_F(LineEntryTest, AnUnstorableLineStaysTyped) {
    openNote("A-5");
    entry->newLine();
    ASSERT_TRUE(entry->setQuantity("2"));
    EXPECT_FALSE(entry->storeLine()) << "no reference: silently refused";
    EXPECT_TRUE(entry->inserting());
    // The article went away after the look-up: the data module's message, nothing stored.
    ASSERT_EQ(entry->setReference(QString::number(beer)), Lookup::Found);
    dm->TB_COMPRAS_DET.FieldByName("CODIGO").SetAsInteger(777);
    EXPECT_FALSE(entry->storeLine());
    EXPECT_TRUE(entry->inserting());
    EXPECT_THAT(infos, ::testing::ElementsAre(data::kUnknownArticleText));
    entry->cancelLine();
    EXPECT_TRUE(dm->TB_COMPRAS_DET.IsEmpty() || dm->TB_COMPRAS_DET.Eof());
    EXPECT_EQ(stockOf(beer), "10.00");
}

// The budget form drives the same loop over its own lines.
TEST_F(LineEntryTest, BudgetLinesTotalByClassAndAfterADiscount) {
    state.fixed_prices = "N";   // the prices typed on the lines stay
    for (store::TTzDbf* t : {&dm->TB_PRE_CAB, &dm->TB_PRE_DET}) {
        t->HideDeletedRecs = true;
        t->Open();
    }
    dm->TB_PRE_CAB.Append();
    ASSERT_TRUE(dm->TB_PRE_CAB.Post());
    LineLayout budget;
    budget.lineNumber = "N_LINEA";
    budget.taxClass = "T_IVA";
    budget.price = "PVP_EU";
    budget.fromArticle = [](store::TTzDbf& article, store::TTzDbf& line) {
        line.FieldByName("PVP_EU").SetAsString(article.FieldByName("PVP0_EU").AsString());
    };
    entry = std::make_unique<LineEntry>(*dm, dm->TB_PRE_DET, dm->TB_ARTICULOS, budget, messages);
    entry->attach(dm->TB_PRE_CAB.KeyText("C_ALBARAN"));
    for (const auto& [quantity, price] : {std::pair{"1", "11"}, std::pair{"2", "11"}}) {
        entry->newLine();
        ASSERT_TRUE(entry->setQuantity(quantity));
        ASSERT_EQ(entry->setReference(QString::number(beer)), Lookup::Found);
        ASSERT_TRUE(entry->setAmount("PVP_EU", "PVP", price));
        ASSERT_TRUE(entry->storeLine());
    }
    EXPECT_EQ(dm->TB_PRE_DET.FieldByName("N_LINEA").AsInteger(), 2);
    EXPECT_EQ(entry->totals().byClass[1], 3300);
    const LineEntry::Totals less = entry->totals().discounted(10);
    EXPECT_EQ(less.byClass[1], 2970);
    EXPECT_EQ(less.total, 2970);

    // Odd cents: each class is reduced and rounded on its own, and the total is their sum.
    LineEntry::Totals odd;
    odd.byClass = {0, 1005, 333, 1, 0};
    odd.total = 1339;
    const LineEntry::Totals after = odd.discounted(15);
    EXPECT_EQ(after.byClass[1], 854);   // 10.05 - 1.5075 -> 10.05 - 1.51
    EXPECT_EQ(after.byClass[2], 283);   // 3.33 - 0.4995 -> 3.33 - 0.50
    EXPECT_EQ(after.byClass[3], 1);     // 0.01 - 0.0015 -> 0.01 - 0.00
    EXPECT_EQ(after.total, 854 + 283 + 1);
}

TEST(WithoutTax, OneRoundingToTheCent) {
    struct Case {
        const char* gross;
        int rate;
        const char* net;
    };
    for (const Case& c : std::vector<Case>{{"1.10", 10, "1.00"}, {"2.00", 10, "1.82"}, {"1.21", 21, "1.00"},
                                           {"0.05", 10, "0.05"}, {"0.01", 21, "0.01"}, {"1.00", 0, "1.00"},
                                           {"100.00", 21, "82.64"}, {"0.11", 10, "0.10"}, {"-2.00", 10, "-1.82"}})
        EXPECT_EQ(catalogue::WithoutTax(Money::parse(c.gross), c.rate).text(2), c.net) << c.gross << " at " << c.rate;
}

}  // namespace
