// Charging a table on the terminal model: the tendered amount and the change, payment methods,
// the short payment booked to a named client and the sale's own pending item (never another
// year's, never twice, what was paid on it counted whatever the day and the workstation),
// Escape, the counter sale, what the completion writes and prints, a printer that fails after
// the sale is stored, and a table taken meanwhile.
#include "charge_fixture.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::ChargeTest;
using data::Money;
using sales::Field;
using sales::Key;
using sales::TerminalModel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Tests of charging a sale on the terminal model. Each test starts from a terminal that is open on
// the tables screen, with tickets going to a named port. The helpers write pending items and
// collections straight into the table files through handles of their own, as another workstation
// would. A test sells on a table, reaches the charge with closeClick and touchTable or with
// charge, types the tendered amount into Entrega and presses Final. It then checks the header's
// SITUACION, the table's letter, the pending items, the labels and the messages shown.
class Charge : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        // Set before open() so the terminal made there sends tickets to this name;
        // printed["ticket.prn"] and failing.insert("ticket.prn") rely on it.
        workstation.state_.ticket_port = "ticket.prn";
        open();
    }
    // A pending item or a collection written as Pendientes Cobro would.
    void addRecord(store::TTzDbf& t, std::int64_t ticket, const char* year, store::Date date, const char* total,
                   const char* pte) {
        // Opens the handle if it is closed and closes it at the end, so the handle is left closed
        // even if it was open before.
        if (!t.Active()) t.Open();
        t.Append();
        t.FieldByName("TIPO").SetAsString("A");
        t.FieldByName("N_ALBARAN").SetAsString(std::to_string(ticket));
        t.FieldByName("ANO").SetAsString(year);
        t.FieldByName("FECHA").SetAsDate(date);
        // The client is fixed, so pendingOf shows such a record as "<year> CLIENTE ANTERIOR
        // <total> <pending>".
        t.FieldByName("CLIENTE").SetAsString("CLIENTE ANTERIOR");
        t.FieldByName("TOTAL_EU").SetAsString(total);
        t.FieldByName("PTE_EU").SetAsString(pte);
        t.Post();
        t.Close();
    }
    // A collection as the pending collections window takes it, at another workstation: the
    // sale's item owes `amount` less; taken on a later day than the sale's it also leaves a
    // collection record.
    void collect(std::int64_t ticket, const char* amount, bool laterDay) {
        // A handle of its own on the same file, so the terminal's pending-items handle keeps its
        // record and the change looks like one made at another workstation.
        store::TTzDbf t("other");
        t.DbfFileName = dm->FileOf(dm->TB_IMPAGADOS).string();
        t.HideDeletedRecs = true;
        t.Open();
        t.SetOrderToTag("DATOS_3");
        // A plain scan. It matches the ticket and the year 2026, so last year's item with the same
        // number is passed over.
        for (t.First(); !t.Eof(); t.Next()) {
            std::string number = t.FieldByName("N_ALBARAN").AsString();
            // N_ALBARAN is stored space-padded. For an all-blank field find_last_not_of gives
            // npos, npos + 1 wraps to 0, and the whole string is erased.
            number.erase(number.find_last_not_of(' ') + 1);
            if (number == std::to_string(ticket) && t.FieldByName("ANO").AsString() == "2026") break;
        }
        // In a void helper ASSERT only returns from collect; the calling test goes on and records
        // the failure.
        ASSERT_FALSE(t.Eof());
        t.Edit();
        // For example, an item owing 22.30 with 10.00 collected is written back as 12.30 with two
        // decimals.
        const Money owed = Money::parse(t.FieldByName("PTE_EU").AsString()) - Money::parse(amount);
        t.FieldByName("PTE_EU").SetAsString(owed.text(2));
        ASSERT_TRUE(t.Post());
        t.Close();
        // A collection on a later day also leaves a TB_PAGADOS record, with the amount collected
        // as its total and what is still owed as its pending amount.
        if (laterDay) addRecord(dm->TB_PAGADOS, ticket, "2026", today(), amount, owed.text(2).c_str());
    }
    // Re-opening a charged table as the re-opening form does: open again with the same sale.
    void reopen(int zone, int n, std::int64_t ticket) { terminal->states().storeSale(zone, n, ticket); }
    // The work date set by barState, 14 March 2026.
    store::Date today() const { return workstation.state_.work_date; }
    // shown() also clears the messages, so each call sees only those shown since the last one.
    std::vector<std::string> said() {
        std::vector<std::string> out;
        for (const QString& m : shown()) out.push_back(m.toStdString());
        return out;
    }
};

// The amount due of every case is 42.30 on table 5 of the first zone.
struct TenderCase {
    const char* name;
    const char* method;     // "" cash without choosing, else the method's name
    const char* typed;      // what the waiter types ("" nothing)
    bool pendingPanel;      // paid short: the client is asked for
    const char* situation;  // what the header holds afterwards
    const char* change;     // the change label
    // Expected in both FPAGO and FCOBRO when the sale is charged in full: 0 when no method is
    // chosen, otherwise the chosen method's code.
    std::int64_t fpago;
};

TEST_F(Charge, TenderedAmountsAndMethods) {
    // The change is the tendered amount less 42.30, right-aligned: 50 gives 7,70 and 20 gives
    // -22,30. On a table, nothing typed counts as nothing tendered (-42,30), while a card fills in
    // the exact amount.
    const TenderCase cases[] = {
        {"cash with change", "", "50", false, "C", "    7,70", 0},
        {"exact cash", "", "42,30", false, "C", "    0,00", 0},
        {"cash method keeps the amount to type", "EFECTIVO", "50", false, "C", "    7,70", 1},
        {"card fills the exact amount", "TARJETA", "", false, "C", "    0,00", 2},
        {"short cash asks for the client", "", "20", true, "P", "  -22,30", 0},
        {"nothing typed on a table is short", "", "", true, "P", "  -42,30", 0},
    };
    // Each case sells on its own table, 1 to 6, so no case inherits another's table state.
    int table = 1;
    for (const TenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t ticket = sellAmount(1, table, "42.30");
        terminal->closeClick();
        terminal->touchTable(1, table);
        EXPECT_EQ(terminal->status(), QStringLiteral("Cerrando Mesa"));
        EXPECT_EQ(terminal->totalText(), QStringLiteral("   42,30"));
        EXPECT_EQ(terminal->focus(), Field::Entrega);
        // A method is chosen only when the case names one; choosing it closes the panel and shows
        // its name.
        if (*c.method) {
            charging().paymentClick();
            ASSERT_TRUE(charging().paymentPanel());
            for (const sales::PaymentMethod& m : charging().methodsPage())
                if (m.name == QString::fromUtf8(c.method)) charging().chooseMethod(m.code);
            EXPECT_FALSE(charging().paymentPanel());
            EXPECT_EQ(terminal->paymentLabel(), QString::fromUtf8(c.method));
        }
        // The amount is typed with a decimal comma, as the waiter types it.
        if (*c.typed) terminal->setFieldText(Field::Entrega, QString::fromUtf8(c.typed));
        terminal->key(Key::Final);
        EXPECT_EQ(charging().pendingPanel(), c.pendingPanel);
        EXPECT_EQ(terminal->changeLabel(), QString::fromUtf8(c.change));
        EXPECT_EQ(sale(ticket, "SITUACION"), c.situation);
        if (!c.pendingPanel) {
            EXPECT_EQ(sale(ticket, "FPAGO"), std::to_string(c.fpago));
            EXPECT_EQ(sale(ticket, "FCOBRO"), std::to_string(c.fpago));
            EXPECT_EQ(letter(1, table), "N");
            EXPECT_EQ(ticketOn(1, table), 0);
            EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
        } else {
            // Short cases cancel the client panel and escape the table, so nothing is booked.
            charging().cancelPending();
            terminal->escapeTable();
        }
        // No case leaves a pending item: full charges owe nothing and short ones were cancelled.
        EXPECT_TRUE(pendingOf(ticket).empty());
        ++table;
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Charge, CompletionFreesTheTableClearsItsNoteOpensTheDrawerAndPrintsTheTicket) {
    // With both set to "S", the completion writes the drawer bytes and the ticket to ticket.prn;
    // the checks below rely on the drawer bytes coming first.
    workstation.state_.drawer_after_sale = "S";
    workstation.state_.auto_ticket = "S";
    terminal->states().tableList(1);
    const std::int64_t ticket = sellAmount(1, 5, "42.30");
    // The table's note is set while the table is served; the completion must clear it.
    EXPECT_EQ(note(1, 5), "MESA 5");
    charge(1, 5, "50");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_EQ(letter(1, 5), "N");
    EXPECT_EQ(note(1, 5), "");
    EXPECT_EQ(charging().lastCharge(),
              QStringLiteral("ULTIMO CIERRE :    42,30        ENTREGA : 50        CAMBIO :     7,70"));
    EXPECT_EQ(charging().changeDue(), Money::parse("7.70"));
    const std::string& bytes = printed["ticket.prn"];
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x1B\x70\x00\x3C\xF0\r\n", 7)) << "the drawer opens first";
    EXPECT_EQ(bytes.substr(7, 2), "\x1B\x40");
    EXPECT_THAT(bytes, HasSubstr("Fact.Simp.: " + std::to_string(ticket) + "\r\n"));
    EXPECT_THAT(bytes, HasSubstr("Mesa : A/5\r\n"));
    // The customer display receives the total, then the tendered amount and the change.
    EXPECT_THAT(displayBytes, HasSubstr("\x1BQATOTAL :42,3\r\x1BQBEN->50/DV->7,70\r"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Charge, AnAdvanceIsNotAskedForAgain) {
    const std::int64_t ticket = sellAmount(1, 6, "30.00");
    store::TTzDbf& h = dm->TB_CDTO_CAB;
    ASSERT_TRUE(terminal->positionOnTicket(ticket));
    // The advance is written straight into the header. The amount due becomes 30.00 - 10.00 =
    // 20.00, so a tender of 20 is exact: no client panel and a change of 0,00.
    h.Edit();
    h.FieldByName("ANTICIPO").SetAsString("10.00");
    h.Post();
    charge(1, 6, "20");
    EXPECT_FALSE(charging().pendingPanel());
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_EQ(terminal->changeLabel(), QStringLiteral("    0,00"));
}

TEST_F(Charge, ACounterSaleWithNothingTypedIsChargedExactlyAndTheNextOneStarts) {
    terminal->counterSale();
    const std::int64_t ticket = terminal->ticketNumber();
    terminal->touchArticle(articleNamed("Caña"));
    terminal->touchArticle(articleNamed("Tortilla"));
    terminal->setFocus(Field::Quantity);
    terminal->key(Key::Final);   // the service ends: straight on to the amount
    // Caña and Tortilla come to 4,10.
    EXPECT_EQ(terminal->totalText(), QStringLiteral("    4,10"));
    EXPECT_EQ(terminal->focus(), Field::Entrega);
    // Unlike a table, a counter sale with nothing typed is charged the exact amount.
    terminal->key(Key::Final);
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_THAT(charging().lastCharge().toStdString(), HasSubstr("ENTREGA : 4,10        CAMBIO :     0,00"));
    EXPECT_EQ(terminal->mode(), "A") << "a new counter sale waits";
    // The next counter sale takes the following ticket number.
    EXPECT_EQ(terminal->ticketNumber(), ticket + 1);
}

TEST_F(Charge, ShortToANamedClientBooksWhatIsStillOwed) {
    const std::int64_t ticket = sellAmount(1, 7, "42.30");
    charge(1, 7, "20");
    ASSERT_TRUE(charging().pendingPanel());
    charging().acceptPending();   // no name: the panel stays
    EXPECT_TRUE(charging().pendingPanel());
    charging().cancelPending();
    // The sale stays "P" after cancelling; Final then asks for the client again.
    EXPECT_EQ(sale(ticket, "SITUACION"), "P") << "cancelling stores nothing";
    terminal->key(Key::Final);
    ASSERT_TRUE(charging().pendingPanel());
    // The name is stored in upper case. The item owes 42.30 - 20 = 22.30, and the sale becomes
    // "I".
    charging().setPendingClient(QStringLiteral("juan pérez"));
    charging().acceptPending();
    EXPECT_FALSE(charging().pendingPanel());
    EXPECT_EQ(sale(ticket, "SITUACION"), "I");
    EXPECT_THAT(pendingOf(ticket), ElementsAre("2026 JUAN PÉREZ 42.30 22.30"));
    EXPECT_EQ(letter(1, 7), "N");
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
}

TEST_F(Charge, TheSalesOwnPendingItemIsFoundByYearAndKeptSingle) {
    const std::int64_t ticket = sellAmount(1, 8, "42.30");
    // Last year's ticket with the same number, still owed: the unique ticket tag shows only it.
    addRecord(dm->TB_IMPAGADOS, ticket, "2025", store::Date::fromYmd(2025, 6, 1), "15.00", "15.00");
    // 20 against 42.30 leaves the new item owing 22.30, beside last year's item.
    charge(1, 8, "20");
    charging().setPendingClient(QStringLiteral("Ana"));
    charging().acceptPending();
    EXPECT_THAT(pendingOf(ticket), ElementsAre("2025 CLIENTE ANTERIOR 15.00 15.00", "2026 ANA 42.30 22.30"));

    // Re-opened and charged short again: the 20 of the first charge are paid already, and the
    // same item is overwritten, not doubled.
    reopen(1, 8, ticket);
    terminal->closeClick();
    terminal->touchTable(1, 8);
    // The amount due counts the 20 already paid: 42.30 - 20 = 22.30.
    EXPECT_EQ(terminal->totalText(), QStringLiteral("   22,30"));
    terminal->setFieldText(Field::Entrega, QStringLiteral("10"));
    terminal->key(Key::Final);
    charging().setPendingClient(QStringLiteral("Ana"));
    charging().acceptPending();
    // 22.30 - 10 = 12.30 is written over the same item.
    EXPECT_THAT(pendingOf(ticket), ElementsAre("2025 CLIENTE ANTERIOR 15.00 15.00", "2026 ANA 42.30 12.30"));

    // Paid in full at last: the sale's own item goes, last year's stays.
    reopen(1, 8, ticket);
    charge(1, 8, "15");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_THAT(pendingOf(ticket), ElementsAre("2025 CLIENTE ANTERIOR 15.00 15.00"));
    // 12.30 due and 15 tendered leave 2,70 in change.
    EXPECT_EQ(terminal->changeLabel(), QStringLiteral("    2,70"));
}

TEST_F(Charge, ARechargeCountsEveryCollectionOfThePendingItemWhateverItsDay) {
    // A collection on the sale's own day only lowers what the item owes; on a later day it also
    // leaves a collection record, which must not be counted a second time.
    const struct {
        const char* name;
        bool laterDay;
        int table;
    } cases[] = {{"collected on the sale's own day", false, 13}, {"collected on a later day", true, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t ticket = sellAmount(1, c.table, "42.30");
        charge(1, c.table, "20");
        charging().setPendingClient(QStringLiteral("Ana"));
        charging().acceptPending();
        collect(ticket, "10.00", c.laterDay);
        // Either way the item owes 22.30 - 10.00 = 12.30.
        EXPECT_THAT(pendingOf(ticket), ElementsAre("2026 ANA 42.30 12.30"));

        reopen(1, c.table, ticket);
        terminal->closeClick();
        terminal->touchTable(1, c.table);
        // 12,30 in both cases, so the later-day collection record has not been subtracted a second
        // time.
        EXPECT_EQ(terminal->totalText(), QStringLiteral("   12,30"));
        terminal->setFieldText(Field::Entrega, QStringLiteral("5"));
        terminal->key(Key::Final);
        charging().setPendingClient(QStringLiteral("Ana"));
        charging().acceptPending();
        EXPECT_EQ(sale(ticket, "SITUACION"), "I");
        // 12.30 - 5 = 7.30.
        EXPECT_THAT(pendingOf(ticket), ElementsAre("2026 ANA 42.30 7.30"));

        reopen(1, c.table, ticket);
        // The exact rest clears the item, and the change is 0,00.
        charge(1, c.table, "7,30");
        EXPECT_EQ(sale(ticket, "SITUACION"), "C");
        EXPECT_THAT(pendingOf(ticket), ElementsAre());
        EXPECT_EQ(terminal->changeLabel(), QStringLiteral("    0,00"));
        EXPECT_THAT(said(), ElementsAre());
    }
}

TEST_F(Charge, APendingItemChangedOrHeldElsewhereWhileTheTableWaitsChargesNothing) {
    const std::int64_t ticket = sellAmount(1, 15, "42.30");
    charge(1, 15, "20");
    charging().setPendingClient(QStringLiteral("Ana"));
    charging().acceptPending();
    reopen(1, 15, ticket);
    terminal->closeClick();
    terminal->touchTable(1, 15);
    ASSERT_EQ(terminal->totalText(), QStringLiteral("   22,30"));

    // Another workstation takes 2.30 while the waiter counts the money.
    collect(ticket, "2.30", false);
    // The waiter tenders the 22,30 shown before the other workstation's change, while the item now
    // owes 20.00.
    terminal->setFieldText(Field::Entrega, QStringLiteral("22,30"));
    terminal->key(Key::Final);
    EXPECT_THAT(said(), ElementsAre("Pendiente de Cobro / Lo pendiente de cobro de la venta " + std::to_string(ticket) +
                                    " ha cambiado en otro puesto mientras tanto.|Quedan 20,00 por cobrar: compruebe el "
                                    "importe entregado y pulse «FIN» otra vez."));
    // The charge is refused and nothing is written. The total is reloaded to 20,00, the change
    // becomes 22.30 - 20.00 = 2,30, and the table stays "S".
    EXPECT_EQ(sale(ticket, "SITUACION"), "I");
    EXPECT_THAT(pendingOf(ticket), ElementsAre("2026 ANA 42.30 20.00"));
    EXPECT_EQ(letter(1, 15), "S");
    EXPECT_EQ(terminal->totalText(), QStringLiteral("   20,00"));
    EXPECT_EQ(terminal->changeLabel(), QStringLiteral("    2,30"));

    // Another workstation holds the item (a collection being written): the charge waits a
    // moment, then gives up without writing.
    {
        store::TTzDbf other("other");
        other.DbfFileName = dm->FileOf(dm->TB_IMPAGADOS).string();
        other.HideDeletedRecs = true;
        other.Open();
        other.SetOrderToTag("DATOS_3");
        // Only this sale's item exists in this test, so the first record is the one locked.
        other.First();
        ASSERT_TRUE(other.RLock());
        // Shortens how long the charge waits for the lock before giving up.
        charging().store().itemLockWaitMs = 100;
        terminal->key(Key::Final);
        EXPECT_THAT(said(), ElementsAre("Pendiente de Cobro / Lo pendiente de la venta " + std::to_string(ticket) +
                                        " se está cobrando en otro puesto.|Espere un momento y pulse «FIN» otra vez."));
        EXPECT_EQ(letter(1, 15), "S");
        other.UnLock();
    }
    // The 22,30 still typed now pays the 20.00 owed: the sale is charged, the item goes and the
    // table is freed.
    terminal->key(Key::Final);
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_THAT(pendingOf(ticket), ElementsAre());
    EXPECT_EQ(letter(1, 15), "N");
}

TEST_F(Charge, EscapeFreesTheTableAndTheSaleKeepsItsState) {
    const std::int64_t ticket = sellAmount(1, 9, "12.00");
    terminal->closeClick();
    terminal->touchTable(1, 9);
    // Escape frees the table and clears its note, but leaves the sale unpaid as "P".
    charging().escape();
    EXPECT_EQ(sale(ticket, "SITUACION"), "P");
    EXPECT_EQ(letter(1, 9), "N");
    EXPECT_EQ(note(1, 9), "");
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
}

TEST_F(Charge, AnAmountThatIsNotANumberChargesNothing) {
    const std::int64_t ticket = sellAmount(1, 10, "12.00");
    // "1-2" is not an amount: a message is shown, nothing is charged, and the terminal stays on
    // the order screen.
    charge(1, 10, QStringLiteral("1-2"));
    EXPECT_THAT(said(), ElementsAre(HasSubstr("Importe Entregado / '1-2' no es un importe válido.")));
    EXPECT_EQ(sale(ticket, "SITUACION"), "P");
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Order);
    EXPECT_EQ(letter(1, 10), "S");
}

TEST_F(Charge, APrinterThatFailsLeavesTheSaleChargedAndTheTicketButtonPrintsItLater) {
    workstation.state_.auto_ticket = "S";
    // Printing to ticket.prn fails only after the sale has been stored as charged.
    failing.insert("ticket.prn");
    const std::int64_t ticket = sellAmount(1, 11, "12.00");
    charge(1, 11, "20");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_EQ(letter(1, 11), "N");
    const QStringList messages = shown();
    ASSERT_EQ(messages.size(), 2);
    // The printer error comes first, then the notice that the ticket is still to be printed.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error de Impresora TICKET / ")));
    EXPECT_EQ(messages[1], QStringLiteral("Ticket no impreso / La venta %1 está cobrada, pero su ticket no se ha impreso.|"
                                          "Pulse «Ticket» para imprimirlo cuando la impresora esté lista.")
                               .arg(ticket));
    failing.clear();
    // Once the port works again, the ticket hook prints the stored sale.
    terminal->hooksForParts().printTicket(*terminal);
    EXPECT_THAT(printed["ticket.prn"], HasSubstr("Fact.Simp.: " + std::to_string(ticket) + "\r\n"));
    EXPECT_THAT(printed["ticket.prn"], HasSubstr("      Importe Total (Euros)..      12.00\r\n"));
}

TEST_F(Charge, ATableTakenByAnotherWorkstationMeanwhileIsNotCharged) {
    const std::int64_t ticket = sellAmount(1, 12, "12.00");
    terminal->closeClick();
    terminal->touchTable(1, 12);
    terminal->setFieldText(Field::Entrega, QStringLiteral("20"));
    // Taking the table through the terminal's own states marks it "A", as another workstation
    // serving it would.
    ASSERT_EQ(terminal->states().take(1, 12), sales::TableStates::Take::Open);   // served elsewhere: "A"
    // Final sees the table held elsewhere: it shows MESA BLOQUEADA, leaves the sale "P" and
    // returns to the tables screen.
    terminal->key(Key::Final);
    EXPECT_THAT(said(), ElementsAre(HasSubstr("MESA BLOQUEADA")));
    EXPECT_EQ(sale(ticket, "SITUACION"), "P");
    EXPECT_EQ(letter(1, 12), "A");
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
}

}  // namespace
