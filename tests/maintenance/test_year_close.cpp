// The year-end close of stock: the rounding of the stock (halves to the even neighbour), deleted
// articles untouched, an empty article file, another workstation with the articles open
// (nothing changed), the handles closed and the articles shared afterwards, and the tables
// sound for korban-dbf.
#include "maintenance/year_close.h"
#include "maintenance_fixture.h"

using namespace korban;
using namespace korban::maintenance;
using korban::testing::CheckAllTables;
using korban::testing::Snapshot;
using korban::testing::TableHolder;

namespace fs = std::filesystem;

// Each case pairs an amount in hundredths with the whole units expected. Exact halves go to the
// even neighbour: 1250 gives 12, 1350 gives 14, -250 gives -2 and 50 gives 0. Anything off the
// half goes to the nearer unit: 1251 gives 13 and -251 gives -3. 999999 (9999.99) gives 10000.
TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
    const struct {
        std::int64_t hundredths;
        std::int64_t units;
    } cases[] = {{1250, 12}, {1350, 14}, {-300, -3}, {1251, 13}, {1249, 12}, {49, 0},   {50, 0},
                 {150, 2},   {-250, -2}, {-350, -4}, {-251, -3}, {-249, -2}, {0, 0},    {999999, 10000}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.hundredths), c.units) << c.hundredths;
}

class YearCloseTest : public korban::testing::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        seed(0);
    }

    // Sets EXISTENCIA and STOCK_I of the article with that code, through a bare store handle.
    void setStock(int code, double stock, double initial, bool deleted = false) {
        store::TTzDbf t("SETTER");
        t.DbfFileName = tables->FileOf(tables->TB_ARTICULOS).string();
        t.CreateIfNotFound = false;
        t.Open();
        // Linear scan by CODIGO that changes only the first match. Delete comes after Post, so a
        // deleted article keeps the stock values just written.
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName("CODIGO").AsInteger() == code) {
                t.Edit();
                t.FieldByName("EXISTENCIA").SetAsFloat(stock);
                t.FieldByName("STOCK_I").SetAsFloat(initial);
                t.Post();
                if (deleted) t.Delete();
                break;
            }
        t.Close();
    }
    std::map<int, double> initialStocks() {
        std::map<int, double> stocks;
        store::TTzDbf t("READER");
        t.DbfFileName = tables->FileOf(tables->TB_ARTICULOS).string();
        t.CreateIfNotFound = false;
        t.Open();
        // The walk also reads deleted records: article 25 appears in the map, and before.size()
        // counts it.
        for (t.First(); !t.Eof(); t.Next()) stocks[static_cast<int>(t.FieldByName("CODIGO").AsInteger())] = t.FieldByName("STOCK_I").AsFloat();
        t.Close();
        return stocks;
    }
    // Whatever the outcome, the close must leave both tables inactive and the articles not held
    // exclusively.
    void expectClosed() {
        EXPECT_FALSE(tables->TB_ARTICULOS.Active());
        EXPECT_FALSE(tables->TB_FAMILIAS.Active());
        EXPECT_FALSE(tables->TB_ARTICULOS.Exclusive());
    }
};

// Traced: 12.50 gives 12, 13.50 gives 14, -3.00 gives -3 and 7.49 gives 7. Deleted article 25 must
// keep STOCK_I 5 rather than take 99.99 rounded.
TEST_F(YearCloseTest, InitialStockTakesTheRoundedStock) {
    setStock(21, 12.50, 1);
    setStock(22, 13.50, 1);
    setStock(23, -3.00, 1);
    setStock(24, 7.49, 1);
    setStock(25, 99.99, 5, true);
    const auto before = initialStocks();

    YearEndClose close(*tables, shell, probe);
    int count = -1, last = 0;
    // onStart gets the record count including the deleted article; onStep gets the running number
    // posted, whose last value must equal result.posted.
    close.onStart = [&](int n) { count = n; };
    close.onStep = [&](int posted) { last = posted; };
    const CloseResult result = close.run();

    EXPECT_EQ(result.outcome, CloseOutcome::Done);
    EXPECT_EQ(count, static_cast<int>(before.size()));
    EXPECT_EQ(last, result.posted);
    EXPECT_EQ(result.posted, static_cast<int>(before.size()) - 1) << "the deleted article is not walked";
    const auto after = initialStocks();
    EXPECT_EQ(after.at(21), 12);
    EXPECT_EQ(after.at(22), 14);
    EXPECT_EQ(after.at(23), -3);
    EXPECT_EQ(after.at(24), 7);
    EXPECT_EQ(after.at(25), 5) << "a deleted article keeps its initial stock";
    expectClosed();
    EXPECT_EQ(CheckAllTables(dataPath()), "");

    // Running it again gives the same.
    EXPECT_EQ(YearEndClose(*tables, shell, probe).run().outcome, CloseOutcome::Done);
    EXPECT_EQ(initialStocks(), after);
}

// While another handle holds the article file, the close must report InUse, post nothing and leave
// every data file as Snapshot recorded it.
TEST_F(YearCloseTest, AnotherWorkstationWithTheArticlesOpenChangesNothing) {
    setStock(21, 12.50, 1);
    const auto before = Snapshot(dataPath());
    {
        TableHolder other(tables->FileOf(tables->TB_ARTICULOS).string());
        ASSERT_TRUE(other.held());
        YearEndClose close(*tables, shell, probe);
        const CloseResult result = close.run();
        EXPECT_EQ(result.outcome, CloseOutcome::InUse);
        EXPECT_EQ(result.posted, 0);
        expectClosed();
    }
    EXPECT_EQ(Snapshot(dataPath()), before);
}

TEST_F(YearCloseTest, ExclusiveTestRefusesWhileATerminalIsOpen) {
    // A held terminal file in the year folder, not the article file, is enough for the exclusive
    // test to refuse.
    TableHolder terminal((dataPath() / "2026" / "datos_ms1.dbf").string());
    ASSERT_TRUE(terminal.held());
    const auto before = Snapshot(dataPath());
    EXPECT_EQ(YearEndClose(*tables, shell, probe).run().outcome, CloseOutcome::InUse);
    EXPECT_EQ(Snapshot(dataPath()), before);
    expectClosed();
}

TEST_F(YearCloseTest, EmptyArticleFileClosesWithNothingPosted) {
    // The data module is dropped first so its handles let go of the article files before they are
    // removed. A fresh TDM_TABLAS is then built over the folder without them.
    tables.reset();
    for (const char* f : {"datos_a.dbf", "datos_a.mdx", "datos_a.dbt"}) fs::remove(dataPath(f));
    tables = std::make_unique<data::TDM_TABLAS>(data);
    YearEndClose close(*tables, shell, probe);
    int count = -1;
    close.onStart = [&](int n) { count = n; };
    const CloseResult result = close.run();
    EXPECT_EQ(result.outcome, CloseOutcome::Done);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(result.posted, 0);
    expectClosed();
}
