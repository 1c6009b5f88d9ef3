// Sale tickets through the data module: numbering and defaults of the header, completion and
// checks of the lines, line numbers, totals, cascade deletion and stock — including stock
// staying right whatever the terminal re-posts.
#include "data_test_util.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::DataTest;
using store::AbortOperation;
using store::DataSetState;
using store::TTzDbf;

namespace {

class Sales : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        makeControl();
        beer = addArticle("CERVEZA", "1.80", 1, "100.00", "0.60");
        wine = addArticle("VINO", "2.50", 2, "50.00", "1.00");
    }
    std::vector<int> lineNumbers() {
        scopeLines();
        std::vector<int> numbers;
        TTzDbf& lines = dm->TB_CDTO_DET;
        for (lines.First(); !lines.Eof(); lines.Next()) numbers.push_back(static_cast<int>(lines.FieldByName("N_LINEA").AsInteger()));
        return numbers;
    }
    std::int64_t beer = 0, wine = 0;
};

TEST_F(Sales, HeaderTakesTheNextTicketNumberAndTheWorkstationDefaults) {
    setCounter("N_CREDITO", 41);
    EXPECT_EQ(newTicket(), 42);
    EXPECT_EQ(header("C_ALBARAN"), "42");
    EXPECT_EQ(header("FECHA"), "14/03/2026");
    EXPECT_EQ(header("TURNO"), "U");
    EXPECT_EQ(header("HORA"), "12:34:56");
    // An abandoned sale still uses its number up.
    dm->TB_CDTO_CAB.Append();
    EXPECT_EQ(dm->TB_CDTO_CAB.FieldByName("N_ALBARAN").AsInteger(), 43);
    dm->TB_CDTO_CAB.Cancel();
    EXPECT_EQ(newTicket(), 44);
    EXPECT_EQ(counter("N_CREDITO"), 44);
}

TEST_F(Sales, HeaderPostStampsTheClientsLastPurchase) {
    TTzDbf& clients = dm->TB_CLIENTES;
    clients.Open();
    clients.Append();
    clients.FieldByName("NOMBRE").SetAsString("Bar Pepe");
    clients.Post();
    const std::int64_t client = clients.FieldByName("CODIGO").AsInteger();
    newTicket();
    dm->TB_CDTO_CAB.Edit();
    dm->TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(client);
    dm->TB_CDTO_CAB.Post();
    EXPECT_EQ(header("C_CLIENTE"), std::to_string(client));
    EXPECT_EQ(header("NOMBRE"), "Bar Pepe");
    ASSERT_TRUE(clients.FindExact(std::to_string(client)));
    EXPECT_EQ(clients.FieldByName("ULT_COMPRA").AsString(), "14/03/2026");
}

TEST_F(Sales, WithoutAYearRecordNewRecordsGetNoNumber) {
    state.setWorkDate(store::Date::fromYmd(2031, 5, 1));
    std::filesystem::create_directories(state.yearFolder());
    EXPECT_EQ(newTicket(), 0);
    EXPECT_TRUE(dm->TB_CDTO_CAB.FieldByName("N_ALBARAN").IsNull());
}

TEST_F(Sales, PostedLineIsCompletedFromTheArticleAndTakesItsStock) {
    newTicket();
    addLine(beer, "3", "1.80");
    TTzDbf& line = dm->TB_CDTO_DET;
    EXPECT_EQ(line.FieldByName("N_ALBARAN").AsString(), header("C_ALBARAN"));
    EXPECT_EQ(line.FieldByName("N_LINEA").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("FECHA").AsString(), "14/03/2026");
    EXPECT_EQ(line.FieldByName("T_IVA").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("IVA").AsInteger(), 10);
    EXPECT_EQ(line.FieldByName("FAMILIA").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("SALIDA").AsString(), "S");
    EXPECT_EQ(line.FieldByName("COSTO_EU").AsString(), "0.60");
    EXPECT_EQ(line.FieldByName("IMPORTE_EU").AsString(), "5.40");
    EXPECT_EQ(line.FieldByName("IMPORTEN_E").AsString(), "5.40");
    EXPECT_EQ(stockOf(beer), "97.00");
    EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("ULT_V").AsString(), "14/03/2026");

    addLine(wine, "1.5", "2.50");
    EXPECT_EQ(dm->TB_CDTO_DET.FieldByName("N_LINEA").AsInteger(), 2);
    EXPECT_EQ(dm->TB_CDTO_DET.FieldByName("IVA").AsInteger(), 21);
    EXPECT_EQ(dm->TB_CDTO_DET.FieldByName("IMPORTE_EU").AsString(), "3.75");
    EXPECT_EQ(stockOf(wine), "48.50");
}

TEST_F(Sales, IncompleteLinesAreRefused) {
    newTicket();
    struct Case {
        const char* what;
        std::string ticket;
        std::int64_t code;
        const char* reference;
        const char* quantity;
        DataSetState after;
        bool message;
    } cases[] = {
        {"no quantity", "", beer, "R", "0", DataSetState::Browse, false},
        {"no reference", "", beer, "  ", "1", DataSetState::Insert, false},
        {"ticket number not numeric", "A1", beer, "R", "1", DataSetState::Insert, false},
        {"unknown article", "", 999, "R", "1", DataSetState::Insert, true},
    };
    for (const auto& c : cases) {
        infos.clear();
        TTzDbf& l = dm->TB_CDTO_DET;
        l.Append();
        if (!c.ticket.empty()) l.FieldByName("N_ALBARAN").SetAsString(c.ticket);
        l.FieldByName("CODIGO").SetAsInteger(c.code);
        l.FieldByName("REFERENCIA").SetAsString(c.reference);
        l.FieldByName("CANTIDAD").SetAsString(c.quantity);
        EXPECT_THROW(l.Post(), AbortOperation) << c.what;
        EXPECT_EQ(l.State(), c.after) << c.what;
        if (c.message) {
            EXPECT_THAT(infos, ::testing::ElementsAre(data::kUnknownArticleText));
            EXPECT_EQ(l.FieldByName("REFERENCIA").AsString(), "");
        } else {
            EXPECT_TRUE(infos.empty()) << c.what;
        }
        l.Cancel();
    }
    EXPECT_EQ(dm->TB_CDTO_DET.RecordCount(), 0u);
    EXPECT_EQ(stockOf(beer), "100.00");
}

TEST_F(Sales, LineNumbersContinueAndTheLinesTagIsDescending) {
    newTicket();
    for (int i = 0; i < 3; ++i) addLine(beer, "1", "1.80");
    EXPECT_THAT(lineNumbers(), ::testing::ElementsAre(3, 2, 1));
    // A new ticket's first line continues from the last number given out in this run; its
    // later lines number above its highest.
    newTicket();
    addLine(wine, "1", "2.50");
    addLine(wine, "1", "2.50");
    EXPECT_THAT(lineNumbers(), ::testing::ElementsAre(5, 4));
    // Late in a long run a first line starts again at 1, so N_LINEA keeps to four digits.
    dm->next_line = 9000;
    newTicket();
    addLine(wine, "1", "2.50");
    EXPECT_THAT(lineNumbers(), ::testing::ElementsAre(1));
}

TEST_F(Sales, TotalsFollowThePriceModeAndTheLineKinds) {
    struct Line {
        int taxType;
        const char* amount;
        const char* invitation;
        const char* loan;
    };
    struct Case {
        const char* what;
        const char* priceMode;
        std::vector<Line> lines;
        const char *neto1, *iva1, *neto2, *iva2, *base, *total, *advance, *loans;
    } cases[] = {
        {"only invitations", "I", {{1, "3.60", "S", ""}, {2, "2.50", "S", ""}},
         "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
        {"tax included", "I", {{1, "11.00", "", ""}}, "10.00", "1.00", "0.00", "0.00", "10.00", "11.00", "0.00", "0.00"},
        {"tax included, two types", "I", {{1, "5.50", "", ""}, {1, "5.50", "", ""}, {2, "12.10", "", ""}},
         "10.00", "1.00", "10.00", "2.10", "20.00", "23.10", "0.00", "0.00"},
        {"net prices", "N", {{1, "10.00", "", ""}, {2, "0.05", "", ""}},
         "10.00", "1.00", "0.05", "0.01", "10.05", "11.06", "0.00", "0.00"},
        {"advance and loan lines", "I", {{1, "11.00", "", ""}, {1, "5.00", "A", ""}, {1, "20.00", "", "S"}},
         "10.00", "1.00", "0.00", "0.00", "10.00", "11.00", "-5.00", "20.00"},
    };
    const std::int64_t articles[] = {0, beer, wine};
    for (const auto& c : cases) {
        state.price_mode = c.priceMode;
        newTicket();
        for (const Line& l : c.lines) addLine(articles[l.taxType], "1", l.amount, l.invitation, l.loan);
        recalcTicket();
        EXPECT_EQ(header("IVA1"), "10") << c.what;
        EXPECT_EQ(header("IVA2"), "21") << c.what;
        EXPECT_EQ(header("NETO1_EU"), c.neto1) << c.what;
        EXPECT_EQ(header("IVA1_EU"), c.iva1) << c.what;
        EXPECT_EQ(header("NETO2_EU"), c.neto2) << c.what;
        EXPECT_EQ(header("IVA2_EU"), c.iva2) << c.what;
        EXPECT_EQ(header("TTBASE_EU"), c.base) << c.what;
        EXPECT_EQ(header("TOTAL_EU"), c.total) << c.what;
        EXPECT_EQ(header("ANTICIPO"), c.advance) << c.what;
        EXPECT_EQ(header("PRESTAMO"), c.loans) << c.what;
    }
}

TEST_F(Sales, DeletingALineOrItsHeaderGivesTheStockBack) {
    newTicket();
    addLine(beer, "2", "1.80");
    addLine(wine, "3", "2.50");
    addLine(beer, "1", "1.80");
    EXPECT_EQ(stockOf(beer), "97.00");
    dm->TB_CDTO_DET.Delete();
    EXPECT_EQ(stockOf(beer), "98.00");
    dm->TB_CDTO_DET.Delete();   // a line already deleted gives nothing back again
    EXPECT_EQ(stockOf(beer), "98.00");

    const std::int64_t other = newTicket();
    addLine(beer, "5", "1.80");
    dm->TB_CDTO_CAB.FindExact("1");
    scopeLines();
    dm->TB_CDTO_CAB.Delete();
    EXPECT_EQ(stockOf(beer), "95.00");
    EXPECT_EQ(stockOf(wine), "50.00");
    TTzDbf& lines = dm->TB_CDTO_DET;
    lines.SetWhileTo("");
    int live = 0;
    for (lines.First(); !lines.Eof(); lines.Next())
        if (!lines.Deleted()) {
            ++live;
            EXPECT_EQ(lines.FieldByName("N_ALBARAN").AsInteger(), other);
        }
    EXPECT_EQ(live, 1);
}

TEST_F(Sales, StockStaysRightWhateverTheTerminalRePosts) {
    newTicket();
    addLine(beer, "2", "1.80");
    TTzDbf& line = dm->TB_CDTO_DET;
    auto edit = [&](const char* field, const std::string& value, bool marksOnly) {
        dm->skip_line_checks = marksOnly;
        line.Edit();
        line.FieldByName(field).SetAsString(value);
        line.Post();
        dm->skip_line_checks = false;
    };
    edit("IMPRESO", "S", true);           // kitchen slip printed
    edit("IMPRESOB", "S", true);          // bar slip printed
    edit("INVITACION", "S", false);       // invitation toggled on and off
    edit("INVITACION", "", false);
    edit("PVP_EU", "2.00", false);        // free price
    EXPECT_EQ(stockOf(beer), "98.00");
    edit("CANTIDAD", "5", false);         // quantity changed
    EXPECT_EQ(stockOf(beer), "95.00");
    line.Edit();
    line.FieldByName("CANTIDAD").SetAsString("7");
    line.Cancel();                        // a cancelled edit moves nothing
    EXPECT_EQ(stockOf(beer), "95.00");
    edit("CODIGO", std::to_string(wine), false);   // the line now sells another article
    EXPECT_EQ(stockOf(beer), "100.00");
    EXPECT_EQ(stockOf(wine), "45.00");

    // Moved to another table through the second lines view: the number changes, stock not.
    dm->TB_CDTO_DET2.Open();
    dm->TB_CDTO_DET2.Go(line.RecNo());
    dm->skip_line_checks = true;
    dm->TB_CDTO_DET2.Edit();
    dm->TB_CDTO_DET2.FieldByName("N_ALBARAN").SetAsString("999");
    dm->TB_CDTO_DET2.Post();
    dm->skip_line_checks = false;
    EXPECT_EQ(stockOf(wine), "45.00");

    // Emptied under the marks-only post: the line goes and gives its stock back.
    dm->TB_CDTO_DET2.Edit();
    dm->skip_line_checks = true;
    dm->TB_CDTO_DET2.FieldByName("CANTIDAD").SetAsString("0");
    dm->TB_CDTO_DET2.Post();
    dm->skip_line_checks = false;
    EXPECT_TRUE(dm->TB_CDTO_DET2.Deleted());
    EXPECT_EQ(stockOf(wine), "50.00");
}

TEST_F(Sales, StockFarBelowZeroStaysAtTheFieldsLimit) {
    const std::int64_t tap = addArticle("GRIFO", "1.80", 1, "-9998.00");
    newTicket();
    addLine(tap, "5", "1.80");
    EXPECT_EQ(stockOf(tap), "-9999.99");
    dm->TB_CDTO_DET.Delete();
    EXPECT_EQ(stockOf(tap), "-9994.99");
}

TEST_F(Sales, SecondLinesViewShowsTheOperatorOfItsTicket) {
    newTicket();
    dm->TB_CDTO_CAB.Edit();
    dm->TB_CDTO_CAB.FieldByName("OPERADOR").SetAsInteger(7);
    dm->TB_CDTO_CAB.Post();
    addLine(beer, "1", "1.80");
    dm->TB_CDTO_DET2.Open();
    dm->TB_CDTO_DET2.First();
    EXPECT_EQ(dm->TB_CDTO_DET2.FieldByName("OPERADOR").AsInteger(), 7);
}

}  // namespace
