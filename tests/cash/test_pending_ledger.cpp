// The pending collections ledger without its window: payments of one sale and of a client as
// a table of cases (collections written, items left, receipt or refusal), the lists' filters,
// orders and totals, the in-place edit and deletions that check the record is still as read,
// and random runs of payments, edits and deletions against a plain model of the books.
#include "pending_fixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <random>

using namespace korban;
using cash::Money;
using cash::PaymentKind;
using cash::PendingTab;
using korban::testing::m;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Ledger = korban::testing::PendingTest;

// The client ANA owes three sales: 10 (day 1), 20 (day 2) and 30 (the working day, 10/03).
struct PayCase {
    // The name becomes the instance's test name through the generator lambda at the end of the
    // instantiation.
    const char* name;
    // Sale pays only the current item; Client pays every item under that item's client name.
    PaymentKind kind;
    const char* ticket;   // the current item when the panel opens
    // Raw text as the person types it, read by readPayment, so the cases cover decimal commas,
    // decimal points and text that is not a number.
    const char* amount;
    std::vector<std::string> collections;          // as PendingTest::collections() shows them
    std::map<std::string, std::string> left;       // ticket/year -> owed
    const char* receipt;                           // "before paid after", or the refusal's words
};

class Payments : public Ledger, public ::testing::WithParamInterface<PayCase> {};

TEST_P(Payments, WriteCollectionsAndItemsAsTheBooksSay) {
    const PayCase& c = GetParam();
    // ANA owes 10 + 20 + 30 = 60. ANA MARIA's 7 checks that one name is not taken as part of
    // another.
    item("1", "ANA", day(1), "10.00");
    item("2", "ANA", day(2), "20.00");
    item("3", "ANA", day(10), "30.00");
    item("4", "ANA MARIA", day(1), "7.00");
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    ledger.setOrder(PendingTab::Pending, cash::PendingOrder::Ticket);
    // The ticket is passed as the record number; the four items were added in ticket order.
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, std::stoi(c.ticket)));
    const auto offer = ledger.offer(c.kind);
    ASSERT_TRUE(offer);
    // The order changes between taking the offer and paying it, and the expected books stay the
    // same. The outcome therefore does not depend on the list's order.
    ledger.setOrder(PendingTab::Pending, cash::PendingOrder::Date);
    const cash::TypedAmount typed = ledger.readPayment(*offer, c.amount);
    // For refused input, receipt holds a fragment of the error text instead of the three amounts.
    if (!typed.ok()) {
        EXPECT_THAT(typed.error, HasSubstr(c.receipt));
    } else {
        const cash::LedgerOutcome out = ledger.pay(*offer, *typed.value);
        ASSERT_TRUE(out.ok) << out.error;
        const cash::PaymentReceipt& r = *ledger.receipt();
        // "before paid after": before is the client's total even for a Sale payment, so 60.00
        // 35.00 25.00 when 35 is paid.
        EXPECT_EQ(r.before.text(2) + " " + r.paid.text(2) + " " + r.after().text(2), c.receipt);
    }
    ledger.close();
    // Each line holds the ticket, then the amount collected and the amount still owed, then the
    // date and the further fields as collections() prints them.
    EXPECT_EQ(collections(), c.collections);
    EXPECT_EQ(owed(), c.left);
}

// The books after a refused payment: every item still owes its full amount and no collection
// exists.
const std::map<std::string, std::string> kUntouched = {
    {"1/2014", "10.00"}, {"2/2014", "20.00"}, {"3/2014", "30.00"}, {"4/2014", "7.00"}};

// A client's payment settles oldest first: 35 clears 10 and 20 and takes 5 off the 30, leaving 25.
// Ticket 3 is of the working day, 10/03, so paying it lowers what it owes but writes no
// collection. Limits come from the offer: at most 60 for the client and 10 for sale 1. Zero,
// negative amounts and three decimals are refused; "60,00" and "4.5" are both read.
INSTANTIATE_TEST_SUITE_P(
    Cases, Payments,
    ::testing::Values(
        PayCase{"ClientPaysTwoAndPartOfTheThird", PaymentKind::Client, "1", "35",
                {"1 10.00/0.00 10/03/2014 M 2014 ANA", "2 20.00/0.00 10/03/2014 M 2014 ANA"},
                {{"3/2014", "25.00"}, {"4/2014", "7.00"}}, "60.00 35.00 25.00"},
        PayCase{"ClientPaysAll", PaymentKind::Client, "2", "60,00",
                {"1 10.00/0.00 10/03/2014 M 2014 ANA", "2 20.00/0.00 10/03/2014 M 2014 ANA"}, {{"4/2014", "7.00"}},
                "60.00 60.00 0.00"},
        PayCase{"ClientPartOfTheFirst", PaymentKind::Client, "3", "4.5",
                {"1 4.50/5.50 10/03/2014 M 2014 ANA"},
                {{"1/2014", "5.50"}, {"2/2014", "20.00"}, {"3/2014", "30.00"}, {"4/2014", "7.00"}},
                "60.00 4.50 55.50"},
        PayCase{"ClientOverpaysIsRefused", PaymentKind::Client, "1", "70", {}, kUntouched, "como máximo 60,00 €"},
        PayCase{"SaleOfEarlierDaySettled", PaymentKind::Sale, "2", "20", {"2 20.00/0.00 10/03/2014 M 2014 ANA"},
                {{"1/2014", "10.00"}, {"3/2014", "30.00"}, {"4/2014", "7.00"}}, "60.00 20.00 40.00"},
        PayCase{"SaleOfEarlierDayInPart", PaymentKind::Sale, "1", "0,01", {"1 0.01/9.99 10/03/2014 M 2014 ANA"},
                {{"1/2014", "9.99"}, {"2/2014", "20.00"}, {"3/2014", "30.00"}, {"4/2014", "7.00"}},
                "60.00 0.01 59.99"},
        PayCase{"SaleOfTodayLeavesNoCollection", PaymentKind::Sale, "3", "30", {},
                {{"1/2014", "10.00"}, {"2/2014", "20.00"}, {"4/2014", "7.00"}}, "60.00 30.00 30.00"},
        PayCase{"SaleOfTodayInPart", PaymentKind::Sale, "3", "12,5", {},
                {{"1/2014", "10.00"}, {"2/2014", "20.00"}, {"3/2014", "17.50"}, {"4/2014", "7.00"}},
                "60.00 12.50 47.50"},
        PayCase{"SaleOverpaidIsRefused", PaymentKind::Sale, "1", "15", {}, kUntouched, "como máximo 10,00 €"},
        PayCase{"ZeroIsRefused", PaymentKind::Sale, "1", "0", {}, kUntouched, "mayor que cero"},
        PayCase{"NegativeIsRefused", PaymentKind::Client, "1", "-5", {}, kUntouched, "mayor que cero"},
        PayCase{"ThreeDecimalsAreRefused", PaymentKind::Sale, "1", "1,005", {}, kUntouched, "no es un importe válido"},
        PayCase{"TextIsRefused", PaymentKind::Sale, "1", "diez", {}, kUntouched, "importe"},
        PayCase{"NameIsMatchedWhole", PaymentKind::Client, "4", "7", {"4 7.00/0.00 10/03/2014 M 2014 ANA MARIA"},
                {{"1/2014", "10.00"}, {"2/2014", "20.00"}, {"3/2014", "30.00"}}, "7.00 7.00 0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ledger, OneTicketNumberInTwoYearsIsListedTwiceAndPaidApart) {
    // Ticket 12 exists in 2013 and in 2014; the year keeps the two items apart in the list, in the
    // total of 8 + 9 = 17 and in the payment.
    item("12", "LUIS", day(5, 12, 2013), "8.00", {}, "A", "2013");
    item("12", "LUIS", day(3), "9.00");
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    ledger.setOrder(PendingTab::Pending, cash::PendingOrder::Ticket);
    ASSERT_EQ(ledger.rows(PendingTab::Pending).size(), 2u);
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("17"));
    // In ticket order the 2013 item of ticket 12 comes first, as the next assertion checks.
    ledger.setCurrent(PendingTab::Pending, 0);
    EXPECT_EQ(ledger.currentRow(PendingTab::Pending)->ANO, "2013");
    const auto offer = ledger.offer(PaymentKind::Sale);
    ASSERT_TRUE(ledger.pay(*offer, m("8")).ok);
    ledger.close();
    EXPECT_THAT(collections(), ElementsAre("12 8.00/0.00 10/03/2014 M 2014 LUIS"));
    // Only the 2014 item is left owing; the 2013 item was settled in full.
    EXPECT_EQ(owed(), (std::map<std::string, std::string>{{"12/2014", "9.00"}}));
}

// The client's items come from the client tag: the run of the name's exact key, and names
// stored with leading blanks (or blank), which the trimmed rule also counts as that client.
TEST_F(Ledger, AClientPaymentFindsEveryItemOfTheTrimmedName) {
    item("1", "ANA", day(1), "10.00");
    item("2", " ANA", day(2), "20.00");
    item("3", "ANA MARIA", day(3), "7.00");
    item("4", "", day(4), "4.00");
    item("5", "   ", day(5), "5.00");
    item("6", "ANA", day(6), "1.00", {}, "F");   // another kind: not listed, not paid
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    // Record 2 is " ANA". The client offer of 30 takes ANA's 10 and " ANA"'s 20, but not ANA MARIA
    // and not the item of kind F.
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 2));
    auto offer = ledger.offer(PaymentKind::Client);
    EXPECT_EQ(offer->owed, m("30"));
    ASSERT_TRUE(ledger.pay(*offer, m("30")).ok);
    // Record 4 has an empty name. Its client is the blank one, so the 4.00 and the "   " item's
    // 5.00 make 9.
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 4));
    offer = ledger.offer(PaymentKind::Client);
    EXPECT_EQ(offer->owed, m("9"));
    ASSERT_TRUE(ledger.pay(*offer, m("9")).ok);
    ledger.close();
    EXPECT_EQ(owed(), (std::map<std::string, std::string>{{"3/2014", "7.00"}, {"6/2014", "1.00"}}));
    // All four paid items are of days before the working day, so each writes a collection.
    EXPECT_EQ(collections().size(), 4u);
}

// After a payment the lists change where the payment wrote and take in what other
// workstations appended since they were read.
TEST_F(Ledger, APaymentUpdatesTheListsWithoutLosingNewRecords) {
    item("1", "ANA", day(1), "10.00");
    item("2", "LUIS", day(2), "20.00");
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    // This item is appended after open; the list after the payment must still show it.
    item("3", "PEPE", day(3), "5.00");   // charged short elsewhere after the window opened
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 2));
    ASSERT_TRUE(ledger.pay(*ledger.offer(PaymentKind::Sale), m("15")).ok);
    std::string shown;
    for (const auto& r : ledger.rows(PendingTab::Pending)) shown += r.N_ALBARAN + "=" + r.PTE_EU.text(2) + " ";
    // Only ticket 2 changed, from 20 to 5. The total is 10 + 5 + 5 = 20 and the current row stays
    // on ticket 2.
    EXPECT_EQ(shown, "1=10.00 2=5.00 3=5.00 ");
    EXPECT_EQ(ledger.currentRow(PendingTab::Pending)->N_ALBARAN, "2");
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("20"));
    ASSERT_EQ(ledger.rows(PendingTab::Collected).size(), 1u);
    EXPECT_EQ(ledger.rows(PendingTab::Collected)[0].TOTAL_EU, m("15"));
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 1));
    ASSERT_TRUE(ledger.pay(*ledger.offer(PaymentKind::Client), m("10")).ok);
    // The client payment cleared ANA's ticket 1, leaving tickets 2 and 3; collected is 15 + 10 =
    // 25.
    EXPECT_EQ(ledger.rows(PendingTab::Pending).size(), 2u);
    EXPECT_EQ(ledger.listTotal(PendingTab::Collected), m("25"));
}

TEST_F(Ledger, FilterOrdersAndTotals) {
    item("5", "O'BRIEN", day(4), "4.00");
    item("6", "ANA", day(2), "6.00");
    item("7", "ANA MARIA", day(3), "1.50");
    item("8", "ANA", day(1), "2.25", {}, "F");   // another kind: hidden in the default layout
    collected(day(9), "T", "3.00", day(2));
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    auto tickets = [&](PendingTab tab) {
        std::string s;
        for (const auto& r : ledger.rows(tab)) s += r.N_ALBARAN;
        return s;
    };
    // Sale dates are day 2 for ticket 6, day 3 for 7 and day 4 for 5. The F item is left out, so
    // the total is 6 + 1.50 + 4 = 11.50.
    EXPECT_EQ(tickets(PendingTab::Pending), "675");   // by sale date
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("11.50"));
    EXPECT_EQ(ledger.ticketsTotal(PendingTab::Pending), m("11.50"));
    // cycleOrder moves from date to ticket to client and back to date, returning the label of the
    // new order. Each tab keeps its own order.
    EXPECT_EQ(ledger.cycleOrder(PendingTab::Pending), " [Nº de Ticket]");
    EXPECT_EQ(tickets(PendingTab::Pending), "567");
    EXPECT_EQ(ledger.cycleOrder(PendingTab::Pending), " [Cliente]");
    // In client order ANA, ANA MARIA and O'BRIEN give 6, 7 and 5.
    EXPECT_EQ(tickets(PendingTab::Pending), "675");
    EXPECT_EQ(ledger.cycleOrder(PendingTab::Pending), " [Fecha Venta]");
    EXPECT_EQ(ledger.cycleOrder(PendingTab::Collected), " [Nº de Ticket]");

    // A quote in a name filters like any other name; "ANA" does not take "ANA MARIA".
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 1));
    ledger.toggleClientFilter(PendingTab::Pending);
    EXPECT_EQ(ledger.filterLabel(), "Solo muestra el Cliente seleccionado");
    EXPECT_EQ(tickets(PendingTab::Pending), "5");
    ledger.toggleClientFilter(PendingTab::Pending);
    EXPECT_EQ(ledger.filterLabel(), "Todos los Registros");
    ASSERT_TRUE(ledger.goToRecord(PendingTab::Pending, 2));
    // Record 2 is ticket 6 of ANA; the client total is 6 because ANA MARIA and the F item are not
    // counted.
    EXPECT_EQ(ledger.clientTotal(PendingTab::Pending), m("6"));
    ledger.toggleClientFilter(PendingTab::Pending);
    EXPECT_EQ(tickets(PendingTab::Pending), "6");
    EXPECT_THAT(ledger.rows(PendingTab::Collected), IsEmpty());   // the collection was made for client ""
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("6"));

    // A client payment takes the filter away, on both lists.
    const auto offer = ledger.offer(PaymentKind::Client);
    // The collection line from day 2 was not ANA's before; after this payment the collected list
    // holds it and the new collection.
    ASSERT_TRUE(ledger.pay(*offer, m("1")).ok);
    EXPECT_FALSE(ledger.clientFilterOn());
    EXPECT_EQ(ledger.filterLabel(), "Todos los Registros");
    EXPECT_EQ(ledger.rows(PendingTab::Collected).size(), 2u);
    // Ticket 6 still owes 5 after paying 1, so it stays current.
    EXPECT_EQ(ledger.currentRow(PendingTab::Pending)->N_ALBARAN, "6");

    // Another invoice layout lists every kind.
    ledger.close();
    station.invoice_layout = 2;
    ASSERT_TRUE(ledger.open());
    // With invoice_layout 2 the F item of day 1 is listed first.
    EXPECT_EQ(tickets(PendingTab::Pending), "8675");
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("12.75"));
    // listTotal now includes the F item's 2.25, while ticketsTotal leaves it out: 12.75 − 2.25 =
    // 10.50, after the 1 paid on ticket 6.
    EXPECT_EQ(ledger.ticketsTotal(PendingTab::Pending), m("10.50"));
}

TEST_F(Ledger, EditAndDeleteWriteOnlyWhatWasSeen) {
    const std::uint32_t a = item("1", "ANA", day(1), "10.00");
    item("2", "PEPE", day(2), "20.00");
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    ledger.goToRecord(PendingTab::Pending, a);
    // A copy of the row as read. Later calls pass it to show what the person still sees after the
    // file has changed.
    const cash::PendingRow seen = *ledger.currentRow(PendingTab::Pending);

    // Letters, a negative number, three decimals and a value too large are each refused with a
    // message.
    for (const char* bad : {"abc", "-1", "1,234", "1000000"}) {
        const auto out = ledger.editPending(seen, bad);
        EXPECT_FALSE(out.ok) << bad;
        EXPECT_FALSE(out.error.empty()) << bad;
    }
    ASSERT_TRUE(ledger.editPending(seen, "7,5").ok);
    EXPECT_EQ(ledger.currentRow(PendingTab::Pending)->PTE_EU, m("7.5"));
    // The new total is 7.50 for ticket 1 plus 20 for ticket 2, which is 27.50.
    EXPECT_EQ(ledger.listTotal(PendingTab::Pending), m("27.5"));

    // The row the person still sees says 10,00: neither an edit nor a delete is written.
    auto out = ledger.editPending(seen, "3");
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.error, HasSubstr("ahora es 7,50 €"));
    out = ledger.remove(PendingTab::Pending, seen);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(owed().at("1/2014"), "7.50");

    ASSERT_TRUE(ledger.remove(PendingTab::Pending, *ledger.currentRow(PendingTab::Pending)).ok);
    EXPECT_EQ(ledger.rows(PendingTab::Pending).size(), 1u);
    // The item is gone now, so the stale row gets a different refusal, naming a record that no
    // longer exists.
    out = ledger.remove(PendingTab::Pending, seen);
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.error, HasSubstr("ya no existe"));

    // Deleting a collection does not bring its item back.
    ledger.goToRecord(PendingTab::Pending, 2);
    ASSERT_TRUE(ledger.pay(*ledger.offer(PaymentKind::Sale), m("20")).ok);
    ASSERT_EQ(ledger.rows(PendingTab::Collected).size(), 1u);
    // Ticket 2 was of day 2, so paying it in full wrote a collection. Deleting that collection
    // leaves the pending list empty.
    ASSERT_TRUE(ledger.remove(PendingTab::Collected, ledger.rows(PendingTab::Collected)[0]).ok);
    EXPECT_THAT(ledger.rows(PendingTab::Pending), IsEmpty());
    EXPECT_THAT(ledger.rows(PendingTab::Collected), IsEmpty());
}

TEST_F(Ledger, APaymentOnWhatChangedMeanwhileWritesNothing) {
    item("1", "ANA", day(1), "10.00");
    item("2", "ANA", day(2), "20.00");
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    // Both offers are taken before the books change, so each one holds the amounts as they were
    // then.
    const auto sale = ledger.offer(PaymentKind::Sale);
    const auto client = ledger.offer(PaymentKind::Client);
    // Another workstation collects 5,00 on the first sale.
    ASSERT_TRUE(ledger.pay(*ledger.offer(PaymentKind::Sale), m("5")).ok);
    // The stale offer for sale 1 still says 10; the refusal reports the 5,00 it owes now.
    auto out = ledger.pay(*sale, m("10"));
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.error, HasSubstr("ahora es 5,00 €"));
    // The client offer says 30; ANA now owes 5 + 20 = 25.
    out = ledger.pay(*client, m("30"));
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.error, HasSubstr("ahora debe 25,00 €"));
    ledger.close();
    EXPECT_EQ(collections().size(), 1u);
    EXPECT_EQ(owed(), (std::map<std::string, std::string>{{"1/2014", "5.00"}, {"2/2014", "20.00"}}));
}

TEST_F(Ledger, RandomRunsKeepTheBooksBalanced) {
    // A fixed seed makes every run take the same steps.
    std::mt19937 random(21);
    const std::vector<std::string> clients = {"ANA", "LUIS", "O'BRIEN"};
    Money expectedOwed;
    for (int i = 1; i <= 24; ++i) {
        // A whole number of cents from 100 to 5099, turned into units as cents × 100, so items owe
        // from 1.00 to 50.99.
        const int cents = 100 + static_cast<int>(random() % 5000);
        const Money a = Money::fromUnits(cents * 100LL);
        // day(1 + i % 9) gives days 1 to 9, never the working day.
        item(std::to_string(i), clients[i % 3], day(1 + i % 9), a.text(2));
        expectedOwed += a;
    }
    closeAll();
    cash::PendingLedger ledger(*dm, station);
    ASSERT_TRUE(ledger.open());
    Money collectedSum, deletedSum, editedDelta;
    // Up to 120 steps, stopping early once every item is gone.
    for (int step = 0; step < 120 && !ledger.rows(PendingTab::Pending).empty(); ++step) {
        const int n = static_cast<int>(ledger.rows(PendingTab::Pending).size());
        ledger.setCurrent(PendingTab::Pending, static_cast<int>(random() % n));
        const cash::PendingRow cur = *ledger.currentRow(PendingTab::Pending);
        const int what = static_cast<int>(random() % 10);
        // With what drawn from 0 to 9, values 0 to 3 pay a sale, 4 to 6 pay a client, 7 and 8 edit
        // and 9 deletes.
        if (what < 7) {
            const auto offer = ledger.offer(what < 4 ? PaymentKind::Sale : PaymentKind::Client);
            const std::int64_t max = offer->owed.units() / 100;
            // max is the amount owed in whole cents. It is zero after an edit to 0.00, leaving
            // nothing to pay.
            if (max == 0) continue;
            // The amount is between 1 cent and max cents, so it never exceeds what the offer owes.
            const Money amount = Money::fromUnits((1 + static_cast<std::int64_t>(random() % max)) * 100);
            const Money before = ledger.listTotal(PendingTab::Pending);
            ASSERT_TRUE(ledger.pay(*offer, amount).ok);
            // Owed before = collected + owed after, to the cent.
            ASSERT_EQ(before, amount + ledger.listTotal(PendingTab::Pending));
            collectedSum += amount;
            EXPECT_EQ(ledger.receipt()->paid, amount);
        } else if (what < 9) {
            const Money now = Money::fromUnits(static_cast<std::int64_t>(random() % 3000) * 100);
            ASSERT_TRUE(ledger.editPending(cur, now.text(2)).ok);
            // editedDelta adds new minus old for each edit; an edit from 12.00 to 5.00 adds −7.00.
            editedDelta += now - cur.PTE_EU;
        } else {
            ASSERT_TRUE(ledger.remove(PendingTab::Pending, cur).ok);
            deletedSum += cur.PTE_EU;
        }
        // The list total must match the plain model after every step, not only at the end.
        ASSERT_EQ(ledger.listTotal(PendingTab::Pending), expectedOwed - collectedSum - deletedSum + editedDelta);
    }
    // What was collected on earlier days is all in the collections file (no item is of today).
    EXPECT_EQ(ledger.listTotal(PendingTab::Collected), collectedSum);
}

TEST_F(Ledger, WritesCollectionOnlyForAnotherDay) {
    // A collection is written only when the item's date differs from the working day. The same day
    // and month a year earlier counts as another day.
    EXPECT_FALSE(cash::WritesCollection(day(10), day(10)));
    EXPECT_TRUE(cash::WritesCollection(day(9), day(10)));
    EXPECT_TRUE(cash::WritesCollection(day(10, 3, 2013), day(10)));
}

TEST_F(Ledger, FilesReadBackByDbfread) {
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    // Without dbfread the test is skipped rather than failed.
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    item("1", "MUÑOZ", day(1), "10.00");
    item("2", "MUÑOZ", day(2), "20.00");
    // Item 3 owes 30.00 of a ticket whose TOTAL_EU is 45.00, as the first output line shows.
    item("3", "MUÑOZ", day(3), "30.00", "45.00");
    closeAll();
    {
        cash::PendingLedger ledger(*dm, station);
        ASSERT_TRUE(ledger.open());
        ASSERT_TRUE(ledger.pay(*ledger.offer(PaymentKind::Client), m("35")).ok);
    }
    const std::string script = folder.file("pending.py");
    std::ofstream(script) << "import sys, dbfread\n"
                             "for f in sys.argv[1:]:\n"
                             "    for r in dbfread.DBF(f, encoding='cp850'):\n"
                             "        c = r['FECHA_C'].strftime('%d/%m/%Y') if r['FECHA_C'] else '-'\n"
                             "        print(r['TIPO'], r['N_ALBARAN'].strip(), r['ANO'], r['CLIENTE'].strip(), c, r['TURNO'],\n"
                             "              '%.2f' % r['PTE_EU'], '%.2f' % r['TOTAL_EU'])\n";
    const std::string read = korban::testing::run("/usr/bin/python3 '" + script + "' '" +
                                                      (state.dataFolder() / "datos_i.dbf").string() + "' '" +
                                                      (state.dataFolder() / "datos_ip.dbf").string() + "' 2>&1",
                                                  &status);
    ASSERT_EQ(status, 0) << read;
    // The pending file lists only ticket 3, still owing 25 of its 45. In the collections file,
    // tickets 1 and 2 are fully paid, and ticket 3's line holds 25.00 left and 5.00 collected,
    // which is 35 in all.
    EXPECT_EQ(read,
              "A 3 2014 MUÑOZ - T 25.00 45.00\n"
              "A 1 2014 MUÑOZ 10/03/2014 M 0.00 10.00\n"
              "A 2 2014 MUÑOZ 10/03/2014 M 0.00 20.00\n"
              "A 3 2014 MUÑOZ 10/03/2014 M 25.00 5.00\n");
}

}  // namespace
