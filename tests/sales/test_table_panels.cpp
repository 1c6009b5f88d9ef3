// The terminal's side panels over a table, through the terminal model: advances and loans
// booked as lines of the sale and flowing into ANTICIPO, PRESTAMO and the amount due; the table
// held while the panel is open; bad amounts; the notes and reservations of a table and of its
// zone on both terminal sizes.
#include "table_ops_fixture.h"

#include "sales/table_ops_texts.h"
#include "sales/table_panels.h"
#include "sales/terminal_texts.h"
#include "sales/unifica_model.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::TableOpsTest;
using data::Money;
using Page = sales::AdvanceModel::Page;
using ::testing::ElementsAre;

namespace {

class Panels : public TableOpsTest {
protected:
    // Table n served with one free-sale line of `amount` (article 2 asks its price).
    std::int64_t serveAmount(int n, const char* amount) {
        // The queued amount answers the price prompt of article 2, so it must be pushed before
        // serve. serve returns the sale's ticket number, which the tests compare with the panel
        // and with the sale fields.
        amounts.push_back(Money::parse(amount));
        return serve(1, n, {2});
    }
    // The order matters: the money button arms the next table touch, and only then does touching
    // the table open the panel on it. The panel model is returned even when the table was refused,
    // so callers check shown().
    sales::AdvanceModel& openAdvance(int n) {
        terminal->moneyClick();
        terminal->touchTable(1, n);
        return terminal->advance();
    }
    // The ASSERTs return from this helper only, not from the calling test. A panel that does not
    // open or a failed book() marks the test failed, but the caller's later checks still run.
    void book(int n, Page page, const char* amount) {
        sales::AdvanceModel& a = openAdvance(n);
        ASSERT_TRUE(a.shown());
        a.setPage(page);
        a.setAmount(page, amount);
        ASSERT_TRUE(a.book(page));
    }
    std::string listField(int zone, int n, const char* field) {
        for (const sales::TableEntry& e : terminal->states().entries(zone))
            if (e.number == n) return std::string(field) == "NT_MESA" ? e.note : (e.reserved ? "S" : "N");
        return "<none>";
    }
};

// Trace: a table of 30 with an advance of 10 leaves a due of 20. A loan of 50 then raises the due
// to 30 - 10 + 50 = 70, which is charged exactly at the end.
TEST_F(Panels, AnAdvanceOf10OnATableOf30LeavesADueOf20AndALoanOf50MakesIt70) {
    open();
    const std::int64_t sale = serveAmount(3, "30");
    sales::AdvanceModel& a = openAdvance(3);
    ASSERT_TRUE(a.shown());
    EXPECT_EQ(letter(1, 3), "A") << "held while the panel is open";
    EXPECT_EQ(terminal->detail(), QStringLiteral("MESA 3  -  SALON"));
    EXPECT_EQ(a.table(), 3);
    EXPECT_EQ(a.zoneName(), QStringLiteral("SALON"));
    EXPECT_EQ(a.ticket(), sale);
    EXPECT_EQ(a.total().trimmed(), QStringLiteral("30,00"));
    EXPECT_EQ(a.pending().trimmed(), QStringLiteral("30,00"));
    EXPECT_EQ(a.page(), Page::Advance);
    // The keys type 1, 0, a comma, 5, a second comma and 0. The second comma is ignored, so the
    // field reads 10,50 rather than 10,5,0.
    for (const char* k : {"1", "0", ",", "5", ",", "0"}) a.key(k);
    EXPECT_EQ(a.amount(Page::Advance), QStringLiteral("10,50")) << "one comma only";
    // Borrar empties the whole field rather than one character. Typing 1 and 0 afterwards gives
    // exactly the 10 that is booked, not 10,510.
    a.key("Borrar");
    for (const char* k : {"1", "0"}) a.key(k);
    ASSERT_TRUE(a.book(Page::Advance));
    EXPECT_FALSE(a.shown());
    EXPECT_EQ(terminal->screen(), sales::TerminalModel::Screen::Tables);
    EXPECT_EQ(letter(1, 3), "S") << "the table stays open";
    // The advance goes into ANTICIPO while TOTAL_EU keeps the 30 of the served line, so the
    // negative advance line is not netted into the total.
    EXPECT_EQ(saleField(sale, "ANTICIPO"), "10.00");
    EXPECT_EQ(saleField(sale, "TOTAL_EU"), "30.00");
    const auto lines = saleLines(sale);
    ASSERT_EQ(lines.size(), 2u);
    // The advance is stored as a sale line with a negative amount and invitation flag A, and the
    // clock time goes in brackets in its description.
    EXPECT_EQ(lines[1].description, "A CUENTA [13:45:10]");
    EXPECT_EQ(lines[1].amount, "-10.00");
    EXPECT_EQ(lines[1].invitation, "A");

    // Reopening the panel holds the table again, so each read here is followed by cancel to
    // release the table before the next panel.
    EXPECT_EQ(openAdvance(3).pending().trimmed(), QStringLiteral("20,00"));
    EXPECT_EQ(terminal->advance().advanced().trimmed(), QStringLiteral("10,00"));
    terminal->advance().cancel();

    // A loan is a positive line flagged as a loan. It sets PRESTAMO and leaves the earlier
    // ANTICIPO unchanged.
    book(3, Page::Loan, "50");
    EXPECT_EQ(saleField(sale, "PRESTAMO"), "50.00");
    EXPECT_EQ(saleField(sale, "ANTICIPO"), "10.00");
    const auto withLoan = saleLines(sale);
    ASSERT_EQ(withLoan.size(), 3u);
    EXPECT_EQ(withLoan[2].description, "PRESTAMO [13:45:10]");
    EXPECT_EQ(withLoan[2].loan, "S");
    EXPECT_EQ(withLoan[2].amount, "50.00");
    EXPECT_EQ(openAdvance(3).pending().trimmed(), QStringLiteral("70,00"));
    EXPECT_EQ(terminal->advance().lent().trimmed(), QStringLiteral("50,00"));
    terminal->advance().cancel();

    // Charged with exactly what is due.
    terminal->closeClick();
    // The close button followed by the table brings up charging at 70,00, the due after the
    // advance and the loan. Handing over exactly 70 and pressing Final marks the sale C and frees
    // the table to N.
    terminal->touchTable(1, 3);
    EXPECT_EQ(terminal->totalText().trimmed(), QStringLiteral("70,00"));
    terminal->setFieldText(sales::Field::Entrega, QStringLiteral("70"));
    terminal->key(sales::Key::Final);
    EXPECT_EQ(saleField(sale, "SITUACION"), "C");
    EXPECT_EQ(letter(1, 3), "N");
}

// Each case starts from the same table of 12 with one line. No case may add a line, set PRESTAMO
// or leave the table held.
TEST_F(Panels, NothingIsBookedForAnEmptyOrBadAmountOrACancel) {
    open();
    const std::int64_t sale = serveAmount(4, "12");
    struct Case {
        const char* what;
        const char* amount;
        bool cancel;
        bool stillShown;
        std::vector<QString> messages;
    };
    // Empty, zero and cancelled amounts close the panel without a message. Only an unparseable
    // amount keeps the panel open with a message; the expected text swaps carriage returns for |,
    // as shown() reports them.
    const std::vector<Case> cases = {
        {"empty", "  ", false, false, {}},
        {"zero", "0", false, false, {}},
        {"cancelled", "5", true, false, {}},
        {"not a number", "1,2,3", false, true,
         {"Importe no válido / " + sales::texts::badAdvanceAmount("1,2,3").replace('\r', '|')}},
    };
    for (const Case& c : cases) {
        sales::AdvanceModel& a = openAdvance(4);
        ASSERT_TRUE(a.shown()) << c.what;
        a.setAmount(Page::Loan, c.amount);
        // The cancelled case types a valid 5 first, so cancelling with a usable amount still books
        // nothing.
        if (c.cancel) a.cancel();
        else a.book(Page::Loan);
        EXPECT_EQ(a.shown(), c.stillShown) << c.what;
        EXPECT_EQ(shown(), QStringList(c.messages.begin(), c.messages.end())) << c.what;
        // A panel left open by the bad amount is cancelled here, so the table is released before
        // its letter is checked and before the next case opens it.
        if (a.shown()) a.cancel();
        EXPECT_EQ(letter(1, 4), "S") << c.what;
        EXPECT_EQ(saleLines(sale).size(), 1u) << c.what;
        EXPECT_EQ(saleField(sale, "PRESTAMO"), "0.00") << c.what;
    }
}

TEST_F(Panels, ATableInUseOrFreeOpensNoPanel) {
    open();
    serveAmount(5, "8");
    terminal->states().take(1, 5);   // another workstation serves it
    // On a table taken by another workstation the panel stays closed, only the busy message is
    // shown, and the letter stays A.
    openAdvance(5);
    EXPECT_FALSE(terminal->advance().shown());
    EXPECT_THAT(shown(), ElementsAre("MESA BLOQUEADA / " + QString(sales::texts::kBusy).replace('\r', '|')));
    EXPECT_EQ(letter(1, 5), "A");
    terminal->states().releasePending(1, 5);
    // A free table, whose letter is empty, opens no panel and leaves the terminal with no mode.
    openAdvance(6);   // free
    EXPECT_FALSE(terminal->advance().shown());
    EXPECT_EQ(letter(1, 6), "");
    EXPECT_TRUE(terminal->mode().empty());
}

// Booking needs article 1 in the article file. With it deleted, the attempt shows the
// unknown-article message, and the sale, its ANTICIPO and the table's S letter stay as they were.
TEST_F(Panels, WithoutArticle1NothingIsBooked) {
    open();
    const std::int64_t sale = serveAmount(7, "20");
    store::TTzDbf& articles = dm->TB_ARTICULOS;
    articles.SetOrderToTag("DATOS_A1");
    ASSERT_TRUE(articles.FindExact("1"));
    articles.Delete();
    // The helper's ASSERT on book() passes here, so book's result alone does not tell whether a
    // line was written. The checks below do.
    book(7, Page::Advance, "5");
    EXPECT_THAT(shown(), ElementsAre(QString("Información / ") + QString(data::kUnknownArticleText).replace('\r', '|')));
    EXPECT_EQ(saleLines(sale).size(), 1u);
    EXPECT_EQ(saleField(sale, "ANTICIPO"), "0.00");
    EXPECT_EQ(letter(1, 7), "S");
}

// Table 3 (30, advance 10) is joined into table 7 (15, loan 5). Table 7's sale gets the total 45
// plus the advance and the loan, so its due is 45 - 10 + 5 = 40, and table 3's sale is left with
// no advance.
TEST_F(Panels, AJoinCarriesTheAdvancesAndLoansOfBothTables) {
    open();
    const std::int64_t s3 = serveAmount(3, "30");
    const std::int64_t s7 = serveAmount(7, "15");
    book(3, Page::Advance, "10");
    book(7, Page::Loan, "5");
    sales::UnificaModel u(*terminal);
    using UP = sales::UnificaModel::Page;
    using W = sales::UnificaModel::Which;
    // Each side needs both its table number and its zone. check must accept the pair before accept
    // performs the join.
    u.setNumber(UP::Join, W::First, "3");
    u.chooseZone(UP::Join, W::First, 1);
    u.setNumber(UP::Join, W::Second, "7");
    u.chooseZone(UP::Join, W::Second, 1);
    ASSERT_TRUE(u.check(UP::Join));
    ASSERT_TRUE(u.accept(UP::Join));
    EXPECT_EQ(saleField(s7, "TOTAL_EU"), "45.00");
    EXPECT_EQ(saleField(s7, "ANTICIPO"), "10.00");
    EXPECT_EQ(saleField(s7, "PRESTAMO"), "5.00");
    EXPECT_EQ(openAdvance(7).pending().trimmed(), QStringLiteral("40,00"));
    terminal->advance().cancel();
    EXPECT_EQ(saleField(s3, "ANTICIPO"), "0.00");
}

// The same scenario runs on the small and then the large terminal, with a new terminal each round.
// Only two things differ: whether the sample note of table 2 is checked, and whether an empty
// reservation writes RESERVADA.
TEST_F(Panels, NotesAndReservationsOnBothSizes) {
    for (bool large : {false, true}) {
        open(large);
        sales::NotesModel& n = terminal->notes();
        // Each call arms notes mode with the notes button, touches the table and reports whether
        // the panel opened.
        const auto openNotes = [&](int table) {
            terminal->notesClick();
            terminal->touchTable(1, table);
            return n.shown();
        };
        // The sample bar's tables carry notes: the zone's are cleared first.
        ASSERT_TRUE(openNotes(2));
        // The stored note is checked on opening only on the small terminal.
        if (!large) EXPECT_EQ(n.text(), QStringLiteral("MESA 2"));
        // Clearing works on the zone of the open table, zone 1 here. Zone 2 keeps its notes.
        n.clearZoneNotes();
        for (int t : {2, 5, 6, 8, 9}) EXPECT_EQ(listField(1, t, "NT_MESA"), "") << t;
        EXPECT_EQ(listField(2, 2, "NT_MESA"), "MESA 2") << "another zone keeps its notes";
        ASSERT_TRUE(openNotes(5));
        EXPECT_EQ(n.title(), QStringLiteral("ANOTACIÓN SOBRE LA MESA  : 5"));
        // The text is cut to 15 characters when set and stored in upper case, so reopening table 5
        // shows CUMPLE DE JUANI.
        n.setText(QStringLiteral("cumple de juanito y más"));
        EXPECT_EQ(n.text(), QStringLiteral("cumple de juani")) << "15 characters";
        n.accept();
        EXPECT_FALSE(n.shown());
        EXPECT_EQ(terminal->screen(), sales::TerminalModel::Screen::Tables);
        EXPECT_FALSE(terminal->notesMode());
        EXPECT_EQ(listField(1, 5, "NT_MESA"), "CUMPLE DE JUANI");
        ASSERT_TRUE(openNotes(5));
        EXPECT_EQ(n.text(), QStringLiteral("CUMPLE DE JUANI"));
        n.cancel();

        // Reserving with an empty note writes "RESERVADA" on the small terminal only.
        ASSERT_TRUE(openNotes(6));
        n.reserve();
        EXPECT_EQ(listField(1, 6, "RS_MESA"), "S");
        EXPECT_EQ(listField(1, 6, "NT_MESA"), large ? "" : "RESERVADA");
        ASSERT_TRUE(openNotes(6));
        // Cancelling the reservation also removes the RESERVADA note that reserving wrote on the
        // small terminal.
        n.cancelReservation();
        EXPECT_EQ(listField(1, 6, "RS_MESA"), "N");
        EXPECT_EQ(listField(1, 6, "NT_MESA"), "");

        ASSERT_TRUE(openNotes(8));
        // The typed ventana is dropped because reserve does not save the panel's text, so table
        // 8's note stays empty.
        n.setText("ventana");
        n.reserve();
        EXPECT_EQ(listField(1, 8, "NT_MESA"), "") << "a reservation keeps the stored note";
        EXPECT_EQ(listField(1, 8, "RS_MESA"), "S");
        ASSERT_TRUE(openNotes(9));
        n.reserve();
        // Table 1 only gives the panel its zone. Cancelling the zone's reservations resets tables
        // 8 and 9 to N without touching table 5's note.
        ASSERT_TRUE(openNotes(1));
        n.cancelZoneReservations();
        for (int t : {8, 9}) EXPECT_EQ(listField(1, t, "RS_MESA"), "N") << t;
        EXPECT_EQ(listField(1, 9, "NT_MESA"), "") << "RESERVADA goes with the reservation";
        EXPECT_EQ(listField(1, 5, "NT_MESA"), "CUMPLE DE JUANI") << "other notes stay";
        ASSERT_TRUE(openNotes(2));
        n.clearZoneNotes();
        EXPECT_EQ(listField(1, 5, "NT_MESA"), "");
        // The terminal is closed and dropped so the next round's open(large) builds a fresh one.
        terminal->close();
        terminal.reset();
    }
}

}  // namespace
