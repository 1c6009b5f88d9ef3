// The terminal model without a window, through whole scenarios on the sample bar: opening a
// table, lines of every kind, deleting lines, ending the service with and without lines,
// serving again, the counter sale and internal consumption, the state letters after each step,
// the table locks and their messages, unlock mode, closing, and what the customer display shows.
#include "terminal_fixture.h"

#include "sales/terminal_texts.h"
#include "sales/zone_layout.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::TerminalTest;
using data::Money;
using sales::Field;
using sales::Key;
using sales::TerminalModel;
using ::testing::ElementsAre;

namespace {

// Looks up the ids of three sample articles by name before each test. type sends digits to the
// quantity field.
class Terminal : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        cana = articleNamed("Caña");
        tercio = articleNamed("Tercio");
        tortilla = articleNamed("Tortilla");
    }
    void type(const char* keys) {
        terminal->setFocus(Field::Quantity);
        // Each character is turned into the Key with the same digit value by subtracting '0', so
        // '3' sends Key 3. Only digits are meaningful here.
        for (const char* k = keys; *k; ++k) terminal->key(static_cast<Key>(*k - '0'));
    }
    std::int64_t cana = 0, tercio = 0, tortilla = 0;
};

TEST_F(Terminal, OpensAFreeTableAddsLinesAndStoresItWhenTheServiceEnds) {
    TerminalModel& t = open();
    EXPECT_EQ(t.caption(), sales::texts::kCaptionIncluded);
    EXPECT_EQ(t.status(), QStringLiteral("Esperando Operación"));
    EXPECT_EQ(t.shiftLabel(), QStringLiteral("T.Único"));
    const std::string before = stockOf(cana);

    t.touchTable(1, 5);
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Order);
    EXPECT_EQ(t.mode(), "A");
    EXPECT_EQ(t.status(), QStringLiteral("Abriendo Mesa"));
    EXPECT_EQ(t.detail(), QStringLiteral("MESA 5  -  SALON"));
    EXPECT_EQ(letter(1, 5), "I");
    EXPECT_TRUE(t.linesOpen());
    EXPECT_EQ(t.focus(), Field::Quantity);
    EXPECT_EQ(header("N_ALBARAN"), "1");
    EXPECT_EQ(header("MESA"), "5");
    EXPECT_EQ(header("ZONA"), "A");
    EXPECT_EQ(header("SITUACION"), "P");
    EXPECT_EQ(header("HORA"), "13:45:10");

    type("3");
    EXPECT_EQ(t.fieldText(Field::Quantity), QStringLiteral("3"));
    t.touchArticle(cana);
    t.touchArticle(cana);   // the same article again: a second line of 1
    // Lines are listed newest first. The first touch used the typed 3, and the second had no
    // quantity and took 1. Total 3 x 1.60 + 1 x 1.60 = 6.40, and stock drops by 4.
    EXPECT_THAT(lines(), ElementsAre("1.00 Caña 1.60", "3.00 Caña 1.60"));
    // The total is shown right-aligned in eight characters with a decimal comma.
    EXPECT_EQ(t.totalText(), QStringLiteral("    6,40"));
    EXPECT_EQ(header("TOTAL_EU"), "6.40");
    EXPECT_EQ(stockOf(cana), (Money::parse(before) - Money::whole(4)).text(2));
    EXPECT_EQ(t.fieldText(Field::Quantity), QString()) << "a new empty line waits";

    t.setFocus(Field::Quantity);
    // Final on the empty quantity line ends the service. The table returns to S with ticket 1, and
    // its button, index 4 for table 5, shows S too.
    t.key(Key::Final);
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Tables);
    EXPECT_EQ(t.mode(), "");
    EXPECT_EQ(letter(1, 5), "S");
    EXPECT_EQ(ticketOn(1, 5), 1);
    EXPECT_EQ(t.zoneButtons(1)[4].letter, "S");
    EXPECT_TRUE(shown().isEmpty());
}

// A sale with no lines is deleted when the service ends, and the table goes back to N with no
// ticket. The next table still gets the following number.
TEST_F(Terminal, EndingAServiceWithoutLinesFreesTheTableAndLeavesNoSale) {
    TerminalModel& t = open();
    t.touchTable(1, 3);
    const std::int64_t ticket = t.ticketNumber();
    t.setFocus(Field::Quantity);
    t.key(Key::Final);
    EXPECT_EQ(letter(1, 3), "N");
    EXPECT_EQ(ticketOn(1, 3), 0);
    EXPECT_FALSE(dm->TB_CDTO_CAB.FindExact(std::to_string(ticket))) << "the empty sale is gone";
    t.touchTable(1, 4);
    EXPECT_EQ(t.ticketNumber(), ticket + 1) << "its number is not given again";
}

TEST_F(Terminal, ServingAnOpenTableAddsToItsSale) {
    TerminalModel& t = open();
    t.touchTable(2, 7);
    t.touchArticle(tercio);
    t.key(Key::Final);
    const std::int64_t ticket = ticketOn(2, 7);
    ASSERT_NE(ticket, 0);

    // Touching an S table serves it: mode S, letter A, and the same ticket as before.
    t.touchTable(2, 7);
    EXPECT_EQ(t.mode(), "S");
    EXPECT_EQ(t.status(), QStringLiteral("Sirviendo Mesa"));
    EXPECT_EQ(letter(2, 7), "A");
    EXPECT_EQ(t.ticketNumber(), ticket);
    EXPECT_EQ(t.detail(), QStringLiteral("MESA 7  -  TERRAZA"));
    t.touchArticle(tortilla);
    EXPECT_EQ(lines().size(), 2u);
    t.key(Key::Final);
    EXPECT_EQ(letter(2, 7), "S");
    EXPECT_EQ(ticketOn(2, 7), ticket);

    // A served table whose lines are all deleted still keeps its sale and is open again.
    t.touchTable(2, 7);
    t.deleteLine();   // the empty new line
    // The next two deletes remove the Tortilla and Tercio lines, leaving no lines.
    t.deleteLine();
    t.deleteLine();
    EXPECT_TRUE(lines().empty());
    t.setFocus(Field::Quantity);
    t.key(Key::Final);
    EXPECT_EQ(letter(2, 7), "S");
}

TEST_F(Terminal, PricesFollowTheZoneIncreaseAndFreeSaleArticlesTakeTheTypedPrice) {
    TerminalModel& t = open();
    // Zone 2 prices are 10 % higher: Caña at 1.60 becomes 1.76.
    t.touchTable(2, 1);   // TERRAZA: 10 % more
    t.touchArticle(cana);
    EXPECT_THAT(lines(), ElementsAre("1.00 Caña 1.76"));
    // Article 1 asks for its price; the queued 2.50 answers, and the prompt's caption is recorded.
    amounts.push_back(Money::parse("2.50"));
    t.touchArticle(1);    // VARIOS BARRA, a free-sale article
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], QStringLiteral("VARIOS BARRA"));
    EXPECT_THAT(lines(), ElementsAre("1.00 VARIOS BARRA 2.50", "1.00 Caña 1.76"));
    store::TTzDbf& line = dm->TB_CDTO_DET;
    ASSERT_TRUE(line.State() == store::DataSetState::Insert);
    // Cancel drops the new empty line still being inserted, so First lands on a stored line. The
    // free-sale line keeps PVPN_EU and IMPORTEN_E at 0.00, with the typed price only in
    // IMPORTE_EU.
    line.Cancel();
    line.First();
    EXPECT_EQ(line.FieldByName("PVPN_EU").AsString(), "0.00");
    EXPECT_EQ(line.FieldByName("IMPORTEN_E").AsString(), "0.00");
    EXPECT_EQ(line.FieldByName("IMPORTE_EU").AsString(), "2.50");
}

TEST_F(Terminal, InvitationsOwnConsumptionAndLineColours) {
    TerminalModel& t = open();
    t.touchTable(1, 9);
    t.touchArticle(cana);
    t.invitation();   // on the empty new line: the next article is invited
    EXPECT_EQ(t.mode(), "I");
    t.touchArticle(tercio);
    EXPECT_EQ(t.mode(), "A") << "only one article per invitation";
    // The invited Tercio is marked red and left out of the total, which is 1.60 from Caña alone.
    EXPECT_THAT(lines(), ElementsAre("1.00 Tercio 1.80 red", "1.00 Caña 1.60"));
    EXPECT_EQ(header("TOTAL_EU"), "1.60") << "an invitation adds nothing";

    t.lineUp();       // leaves the new line: the newest stored line is current
    t.lineDown();     // onto the Caña line
    t.invitation();   // toggles the invitation of the current line
    // Toggling Caña to invited as well brings the header total and the shown total to zero.
    EXPECT_EQ(header("TOTAL_EU"), "0.00");
    EXPECT_EQ(t.totalText().trimmed(), QStringLiteral("0,00"));
    t.key(Key::Final);

    // Own consumption starts in mode I. As with an invitation, only the next article, Tortilla, is
    // red, and Caña after it is charged normally.
    t.ownConsumption();
    EXPECT_EQ(t.mode(), "I");
    EXPECT_EQ(t.paymentLabel(), QStringLiteral("Contado Propio"));
    EXPECT_EQ(t.status(), QStringLiteral("  Consumo Propio"));
    EXPECT_EQ(t.detail(), QStringLiteral("VENTA DIRECTA BARRA"));
    t.touchArticle(tortilla);
    t.touchArticle(cana);
    EXPECT_THAT(lines(), ElementsAre("1.00 Caña 1.60", "1.00 Tortilla 2.50 red"));
}

TEST_F(Terminal, DeletingLinesGivesTheStockBackAndAskingFirstOnCtrlDel) {
    TerminalModel& t = open();
    const std::string before = stockOf(tercio);
    t.touchTable(1, 2);
    t.deleteLine();   // a fresh sale: only the empty new line goes
    // Browse means no record is left half inserted after deleting the empty new line.
    EXPECT_EQ(dm->TB_CDTO_DET.State(), store::DataSetState::Browse);
    t.touchArticle(tercio);
    t.touchArticle(cana);
    EXPECT_NE(stockOf(tercio), before);
    t.deleteLine();   // the empty line
    t.lineDown();     // to the Tercio line
    // The scripted No declines the first question. The second askDeleteLine has no scripted No,
    // and it deletes the line.
    messages.scriptAnswer(ui::MessageAnswer::No);
    t.askDeleteLine();
    // The question names the article after a line break, which shown() reports as |.
    EXPECT_EQ(shown(), QStringList{"Aviso de Borrado / Esta seguro de Borrar el Articulo : |Tercio"});
    EXPECT_EQ(lines().size(), 2u);
    t.askDeleteLine();   // Yes
    shown();
    EXPECT_THAT(lines(), ElementsAre("1.00 Caña 1.60"));
    // Deleting the line gives the stock back, so Tercio's stock is what it was before the sale.
    EXPECT_EQ(stockOf(tercio), before);
    EXPECT_EQ(header("TOTAL_EU"), "1.60");

    // With the restricted-user flag, deleteAllowed turns false and deleteLine leaves the single
    // line in place.
    workstation.state_.restricted_user = true;
    EXPECT_FALSE(t.deleteAllowed());
    t.deleteLine();
    EXPECT_EQ(lines().size(), 1u) << "a restricted user deletes nothing";
}

TEST_F(Terminal, CounterSaleNeverTouchesAStateRecordAndGoesOnToCharging) {
    TerminalModel& t = open();
    t.counterSale();
    EXPECT_EQ(t.mode(), "A");
    // A counter sale runs with table 0, shown both in the field and in the header.
    EXPECT_EQ(t.tableText(), QStringLiteral("0"));
    EXPECT_EQ(t.paymentLabel(), QStringLiteral("Contado"));
    EXPECT_EQ(t.status(), QStringLiteral("  Venta Directa"));
    EXPECT_EQ(header("MESA"), "0");
    t.touchArticle(cana);
    t.touchArticle(cana);
    t.setFocus(Field::Quantity);
    t.key(Key::Final);
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Order) << "the counter sale stays for charging";
    // The first Final stores the sale in state P and clears the mode. No table of zone 1 gets a
    // letter, before or after charging.
    EXPECT_EQ(t.mode(), "");
    EXPECT_EQ(header("SITUACION"), "P");
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(letter(1, n), "") << n;
    const std::int64_t ticket = t.ticketNumber();
    t.key(Key::Final);   // charged exactly, and the next counter sale begins
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(t.mode(), "A");
    // Charging starts the next counter sale with the following ticket number.
    EXPECT_EQ(t.ticketNumber(), ticket + 1);
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(letter(1, n), "") << n;
}

TEST_F(Terminal, ATableInUseIsRefusedEverywhereWithItsMessage) {
    TerminalModel& t = open();
    store::TTzDbf& state = dm->TB_MESAS2;
    // In the state record found by the list's key, MS_3 holds table 3's letter. Writing A there
    // makes touching table 3 of zone 2 fail as served elsewhere.
    ASSERT_TRUE(state.FindExact(t.states().key()));
    state.Edit();
    state.FieldByName("MS_3").SetAsString("A");   // another workstation serves it
    state.Post();
    t.touchTable(2, 3);
    EXPECT_EQ(shown(), QStringList{"MESA BLOQUEADA / La Mesa Seleccionada está siendo Servida|en estos momentos por otro "
                                   "Operador|Deberá esperar a que la dejen libre para operar con ella."});
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Tables);
    // The refused table leaves the table field empty and its letter A as written.
    EXPECT_EQ(t.tableText(), QString());
    EXPECT_EQ(letter(2, 3), "A");
    // The money panel is refused the same way, with one message.
    t.moneyClick();
    t.touchTable(2, 3);
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(t.mode(), "");

    // Unlock: a restricted user gives the administrator's password first.
    workstation.state_.restricted_user = true;
    workstation.state_.master_password = "1234";
    unlockPassword = QStringLiteral("1234");
    // Unlock asks for a password that must match master_password. A match sets mode R, and the
    // restricted flag is still on afterwards.
    t.unlockClick();
    EXPECT_EQ(t.mode(), "R");
    EXPECT_TRUE(workstation.state_.restricted_user) << "the restriction comes back";
    // In mode R, touching the locked table asks one question, turns the A into S and ends unlock
    // mode.
    t.touchTable(2, 3);
    EXPECT_EQ(shown().size(), 1) << "the unlock question";
    EXPECT_EQ(letter(2, 3), "S");
    EXPECT_EQ(t.mode(), "");
    unlockPassword = QStringLiteral("999");
    t.unlockClick();
    EXPECT_EQ(t.mode(), "") << "a wrong password leaves unlock mode off";
}

TEST_F(Terminal, TableNumberChecksAndTheStateFileLimit) {
    TerminalModel& t = open();
    t.counterSale();
    t.setFocus(Field::Mesa);
    t.key(Key::Final);   // back to the tables from MESA: the counter sale is left
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Tables);
    t.counterSale();
    t.setTableText(QStringLiteral("121"));
    // A typed table while a sale is on screen keeps the sale's table.
    t.typedTableExit();
    // The typed 121 is ignored while a sale is on screen, and the field falls back to the sale's
    // table 0.
    EXPECT_EQ(t.tableText(), QStringLiteral("0"));
    // Escape leaves the counter sale so that the next typed table is checked against the limits.
    t.escapeTable();
    t.closeClick();
    // With close armed, 121 is outside 1 to 120 and is refused, and the field is reset to 0.
    t.setTableText(QStringLiteral("121"));
    t.typedTableExit();
    EXPECT_EQ(shown(), QStringList{"Error nº Mesa / Debe seleccionar [1 - 120] para Mesas|[0] para operación en Barra."});
    EXPECT_EQ(t.tableText(), QStringLiteral("0"));

    t.closeClick();
    // Closing table 4, which has no sale, is refused with its own message.
    t.setTableText(QStringLiteral("4"));
    t.typedTableExit();
    EXPECT_EQ(shown(), QStringList{"Error de Cierre / La Mesa Seleccionada no está abierta."});

    // Zone 1's state file holds ticket slots for all 120 tables.
    EXPECT_EQ(t.states().ticketSlots(1), 120);
}

TEST_F(Terminal, ATableBeyondAnOlderStateFileIsRefusedWithoutWriting) {
    // A zone's state file made by an older version records the tickets of tables 1 to 45 only.
    store::TTzDbf old("old");
    // Opening and closing this definition creates the zone's state file on disk with 120 letter
    // fields but TK_ fields only for tables 1 to 45. The terminal then opens that file.
    old.DbfFileName = folder.folder() + "Datos/2026/DATOS_M1.dbf";
    old.DbfFields = {"FECHA, C, 11, 0"};
    for (int n = 1; n <= 120; ++n) old.DbfFields.push_back("MS_" + std::to_string(n) + ", C, 1, 0");
    for (int n = 1; n <= 45; ++n) old.DbfFields.push_back("TK_" + std::to_string(n) + ", N, 6, 0");
    old.IndexList = {"DATOS_1,F,T,fecha", ""};
    old.Open();
    old.Close();
    TerminalModel& t = open();
    EXPECT_EQ(t.states().ticketSlots(1), 45);
    // Table 46 has a letter field but no ticket field, so it is refused with the zone's limit and
    // nothing is written: its letter stays empty.
    t.setTableText(QStringLiteral("46"));
    t.typedTableExit();
    EXPECT_EQ(shown(), QStringList{"Mesa fuera de la zona / La Mesa 46 no se puede usar: el fichero de estado de la "
                                   "zona SALON solo admite las mesas 1 a 45.|Vaya a Utilidades->Parametros y vuelva a "
                                   "definir las mesas de esta zona."});
    EXPECT_EQ(letter(1, 46), "");
    EXPECT_EQ(t.screen(), TerminalModel::Screen::Tables);
    t.touchTable(1, 20);   // within the file: served as always
    EXPECT_EQ(letter(1, 20), "I");
}

TEST_F(Terminal, ZonesLayoutsAndANewDateShowEveryTableFree) {
    TerminalModel& t = open();
    EXPECT_TRUE(t.zoneShown(1));
    EXPECT_TRUE(t.zoneShown(2));
    EXPECT_FALSE(t.zoneShown(3)) << "a zone with count 0 has no tab";
    EXPECT_EQ(t.zoneButtons(1).size(), 20u);
    // A count of 20 tables is laid out in 5 columns.
    EXPECT_EQ(sales::zoneLayout(20).columns, 5);
    EXPECT_EQ(sales::zoneLayout(12).columns, 12) << "a count not in the layout table keeps 12 x 5";
    EXPECT_EQ(sales::zoneLayout(12).rows, 5);
    t.selectZone(2);
    EXPECT_EQ(t.zoneLabel(), QStringLiteral("TERRAZA"));
    t.touchTable(2, 1);
    t.touchArticle(cana);
    t.key(Key::Final);
    EXPECT_EQ(letter(2, 1), "S");
    t.close();
    terminal.reset();

    workstation.state_.shift_code = "T";   // a new shift starts with every table free
    TerminalModel& later = open();
    EXPECT_EQ(later.shiftLabel(), QStringLiteral("T.Tarde"));
    // Table 1 of zone 2, left S in the earlier shift, is empty both in the state list and on its
    // button.
    EXPECT_EQ(letter(2, 1), "");
    EXPECT_EQ(later.zoneButtons(2)[0].letter, "");
}

TEST_F(Terminal, ClosingWhileServingAsksAndALeftSaleReleasesItsTable) {
    TerminalModel& t = open();
    t.touchTable(1, 6);
    t.touchArticle(cana);
    // The scripted No makes requestClose return false after showing its message, and the open sale
    // keeps mode A.
    messages.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(t.requestClose());
    EXPECT_EQ(shown(), QStringList{"Terminal de Ventas / Forzamos la salida del módulo de Ventas"});
    EXPECT_EQ(t.mode(), "A") << "the sale is untouched";
    // With no scripted No, the second request closes.
    EXPECT_TRUE(t.requestClose());
    shown();
    EXPECT_EQ(letter(1, 6), "S") << "the stored line keeps the table open, not held";
    t.close();
}

TEST_F(Terminal, WaiterPanelChoosesTheOperatorOrGivesTheOpeningUp) {
    // With the operator not fixed, touching a table asks for a waiter before any line can be
    // added.
    workstation.state_.operator_fixed = "N";
    store::TTzDbf& c = dm->TB_CONTROL;
    c.Open();
    // The control record for 2026 gets access code 77 in ACCESO02 before the terminal is opened,
    // and acceptWaiter below checks against that code.
    ASSERT_TRUE(c.FindExact("2026"));
    c.Edit();
    c.FieldByName("ACCESO02").SetAsString("77");
    c.Post();
    c.Close();
    TerminalModel& t = open();
    EXPECT_EQ(t.waiterNames()[1], QStringLiteral("LUIS"));
    t.touchTable(1, 8);
    EXPECT_TRUE(t.waiterPanel());
    EXPECT_EQ(t.waiterTitle(), QStringLiteral("SELECCIÓN DE CAMARERO :"));
    EXPECT_FALSE(t.linesOpen());
    // chooseWaiter counts from 1 while waiterNames is indexed from 0, so choice 2 is
    // waiterNames()[1], LUIS.
    t.chooseWaiter(2);
    EXPECT_EQ(t.waiterTitle(), QStringLiteral("Operador Seleccionado : LUIS"));
    t.setWaiterCode(QStringLiteral("70"));
    // 70 does not match the 77 stored for waiter 2, so the panel stays open and no lines open.
    t.acceptWaiter();
    EXPECT_TRUE(t.waiterPanel()) << "a wrong code does nothing";
    t.setWaiterCode(QStringLiteral("77"));
    t.acceptWaiter();
    EXPECT_FALSE(t.waiterPanel());
    EXPECT_TRUE(t.linesOpen());
    EXPECT_EQ(header("OPERADOR"), "2");
    t.key(Key::Final);

    t.touchTable(1, 10);
    const std::int64_t ticket = t.ticketNumber();
    // Cancelling the waiter panel on a fresh table frees it back to N.
    t.cancelWaiter();
    EXPECT_EQ(letter(1, 10), "N");
    ASSERT_TRUE(dm->TB_CDTO_CAB.FindExact(std::to_string(ticket)));
    EXPECT_EQ(header("SITUACION"), "C") << "an empty charged sale keeps its number";
}

TEST_F(Terminal, TheCustomerDisplayFollowsTheSale) {
    TerminalModel& t = open();
    // Opening sends one message with two lines: the sale-type text and the date.
    EXPECT_EQ(displayBytes, "\x1b@\x0c\x1bQAVENTA DE CREDITO\r\x1bQB14/03/2026\r");
    displayBytes.clear();
    t.touchTable(1, 1);
    EXPECT_EQ(displayBytes.substr(0, 3), "\x1b@\x0c");
    EXPECT_NE(displayBytes.find("\x1bQANUEVA VENTA :"), std::string::npos);
    displayBytes.clear();
    type("5");
    t.touchArticle(tortilla);   // 5 x 2,50
    // Each article sends one message with the operation number and the running amount: 5 x 2,50 =
    // 12,5, shown without a trailing zero.
    EXPECT_EQ(displayBytes, "\x1b@\x0c\x1bQAOPERACION :1\r\x1bQBIMPORTE -> 12,5\r");
    t.key(Key::Final);
    t.close();
    // The last byte sent on close is the same one that ends the prefix of each message.
    EXPECT_EQ(displayBytes.substr(displayBytes.size() - 1), "\x0c");
}

TEST_F(Terminal, TheLargeTerminalShowsStockAgainstMinimum) {
    TerminalModel& t = open(true);
    t.touchTable(1, 11);
    t.touchArticle(cana);
    // The large terminal shows Caña's stock against its minimum, / 20,00, at the end of the
    // payment label, in size 18 and in QColor(0, 128, 0).
    EXPECT_EQ(t.paymentPointSize(), 18);
    EXPECT_EQ(t.paymentColor(), QColor(0, 128, 0));
    EXPECT_TRUE(t.paymentLabel().endsWith(QStringLiteral(" / 20,00")));
}

}  // namespace
