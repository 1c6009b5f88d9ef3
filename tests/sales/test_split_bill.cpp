// "Dividir cuenta": the plans (lines and quantities, or one of N equal parts with the cents to
// the first parts), a part charged through the normal charge as its own ticket while the rest
// stays on the table, the escape that gives it back, the refusals when the table changed, a
// workstation stopped at every write of the split and of its charge, and another workstation
// leaving a live split alone.
#include "charge_fixture.h"

#include "sales/split_bill.h"
#include "sales/split_model.h"
#include "sales/table_moves.h"
#include "sales/table_ops_texts.h"
#include "ui/number_format.h"

#include <gmock/gmock.h>

#include <map>
#include <numeric>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::ChargeTest;
using data::Money;
using sales::Key;
using sales::SplitModel;
using sales::TerminalModel;
using ::testing::ElementsAre;

namespace {

// Money from text with a point as the decimal separator; every amount in these tests is written
// this way.
Money eur(const char* text) { return Money::parse(text); }

// A sale line as the planners read it. Net is the amount less a 10% tax, e.g. 5.40 × 100 / 110 =
// 4.909 → 4.91. An advance is unpaid and marked, and the plans must leave it on the table.
sales::TableMoves::SaleLine saleLine(int line, const char* quantity, const char* amount, bool advance = false) {
    sales::TableMoves::SaleLine l;
    l.line = line;
    l.quantity = eur(quantity);
    l.amount = eur(amount);
    l.net = eur(amount).scaled(100, 110).rounded(2);
    l.paid = !advance;
    l.advanceOrLoan = advance;
    l.marked = advance;
    return l;
}

// Each part of an even split, splitting what is left again into one part fewer each time, as
// the waiter does at the table: the parts must be the total's cents handed out first-first.
std::vector<Money> partsOf(std::vector<sales::TableMoves::SaleLine> lines, int parts) {
    // Each round plans the remaining lines into left parts, keeps that plan's amount, and takes
    // its share off each line's quantity and amount. Example: 10.00 in 3 plans 3.34, leaving 6.66,
    // which in 2 plans 3.33, leaving 3.33.
    std::vector<Money> out;
    for (int left = parts; left >= 2; --left) {
        const sales::SplitPlan plan = sales::PlanEven(1, lines, left);
        out.push_back(plan.amount());
        for (const sales::SplitPart& p : plan.parts)
            for (auto& l : lines)
                if (l.line == p.line) {
                    EXPECT_LE(p.amount, l.amount) << "a line never gives more than it has";
                    l.amount -= p.amount;
                    l.quantity -= p.quantity;
                }
    }
    // The final part is the sum of what the earlier plans left on every line.
    Money rest;
    for (const auto& l : lines) rest += l.amount;
    out.push_back(rest);
    return out;
}

// The cases show each part as the remainder divided by the parts left, rounded up to the cent:
// 11.02 in 4 gives 2.755 → 2.76, then 8.26 in 3 gives 2.7533 → 2.76, then 5.50 halves to 2.75 and
// 2.75.
TEST(SplitPlans, EvenPartsGiveTheFirstPartsTheCentsLeftOver) {
    struct Case {
        const char* name;
        std::vector<const char*> amounts;
        int parts;
        std::vector<const char*> expected;
    } cases[] = {
        {"10,00 in 3", {"10.00"}, 3, {"3.34", "3.33", "3.33"}},
        {"divides exactly", {"5.40", "9.00"}, 3, {"4.80", "4.80", "4.80"}},
        {"two cents over in 4", {"1.35", "9.00", "0.67"}, 4, {"2.76", "2.76", "2.75", "2.75"}},
        {"three lines of a euro in 3", {"1.00", "1.00", "1.00"}, 3, {"1.00", "1.00", "1.00"}},
        {"a cent in 2", {"0.01"}, 2, {"0.01", "0.00"}},
        {"many parts of little", {"0.05", "0.02"}, 5, {"0.02", "0.02", "0.01", "0.01", "0.01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sales::TableMoves::SaleLine> lines;
        // Every line holds quantity 3; lines are numbered from 1, and the plans match them by that
        // number.
        for (std::size_t i = 0; i < c.amounts.size(); ++i) lines.push_back(saleLine(int(i) + 1, "3", c.amounts[i]));
        std::vector<Money> expected;
        for (const char* e : c.expected) expected.push_back(eur(e));
        EXPECT_EQ(partsOf(lines, c.parts), expected);
    }
}

TEST(SplitPlans, ChosenQuantitiesTakeTheirShareAndWrongChoicesPlanNothing) {
    const std::vector<sales::TableMoves::SaleLine> lines = {saleLine(1, "4", "5.40"), saleLine(2, "1", "9.00"),
                                                            saleLine(3, "-1", "-10.00", true), saleLine(4, "3", "1.00")};
    struct Case {
        const char* name;
        std::vector<sales::LinePick> picks;
        const char* amount;   // nullptr: nothing planned
    } cases[] = {
        {"2 of 4 beers", {{1, eur("2")}}, "2.70"},
        {"the whole beers and the tortilla", {{1, eur("4")}, {2, eur("1")}}, "14.40"},
        {"one of three for a euro", {{4, eur("1")}}, "0.33"},
        {"two picks of one line add up", {{1, eur("1")}, {1, eur("1")}}, "2.70"},
        {"more than the line", {{1, eur("5")}}, nullptr},
        {"the other sign", {{2, eur("-1")}}, nullptr},
        {"an advance stays with the table", {{3, eur("-1")}}, nullptr},
        {"a line the sale has not", {{9, eur("1")}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sales::SplitPlan plan = sales::PlanPicks(7, lines, c.picks);
        EXPECT_EQ(plan.empty(), c.amount == nullptr);
        if (c.amount) {
            EXPECT_EQ(plan.amount(), eur(c.amount));
        }
        // planned has one entry per sale line whether or not anything was picked, even when the
        // plan is empty.
        EXPECT_EQ(plan.planned.size(), lines.size());
    }
    // One even part is no split, so that plan is empty.
    EXPECT_TRUE(sales::PlanEven(7, lines, 1).empty());
}

// What a sale holds, by article: quantity and amount of its lines.
using Holding = std::map<std::string, std::pair<Money, Money>>;

class SplitBill : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        // Charges print a ticket on ticket.prn and the automatic ticket flag is S, so the part's
        // charge shows in printed.
        workstation.state_.ticket_port = "ticket.prn";
        workstation.state_.auto_ticket = "S";
        open();
        cana = articleNamed("Caña");
        tortilla = articleNamed("Tortilla");
        bravas = articleNamed("Bravas");
    }
    // Table n: 4 beers on one line, a tortilla, bravas.
    std::int64_t serveTable(int n) {
        // Pressing 4 with the quantity field focused before touching Caña puts four beers on one
        // line. The ticket number is read before Final on the quantity field ends the service.
        terminal->touchTable(1, n);
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(Key::D4);
        terminal->touchArticle(cana);
        terminal->touchArticle(tortilla);
        terminal->touchArticle(bravas);
        const std::int64_t ticket = terminal->ticketNumber();
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(Key::Final);
        return ticket;
    }
    std::unique_ptr<store::TTzDbf> reader(const char* handle) {
        // A read-only handle of its own on the 2026 year tables, opened fresh on each call, so
        // checks read what reached the files.
        auto r = dm->YearReader(handle, 2026);
        r->ReadOnly = true;
        r->Open();
        return r;
    }
    std::string field(std::int64_t ticket, const char* name) {
        auto h = reader("TB_CDTO_CAB");
        h->SetOrderToTag("Datos_1");
        return h->FindExact(std::to_string(ticket)) ? h->FieldByName(name).AsString() : "<none>";
    }
    Money total(std::int64_t ticket) { return eur(field(ticket, "TOTAL_EU").c_str()); }
    Holding holding(std::int64_t ticket, std::vector<int>* numbers = nullptr) {
        // Sums quantity and amount per description over every detail line of the ticket, so two
        // lines of one article count as one; when numbers is given it collects each N_LINEA.
        Holding out;
        auto l = reader("TB_CDTO_DET");
        for (l->First(); !l->Eof(); l->Next()) {
            if (std::atoll(l->FieldByName("N_ALBARAN").AsString().c_str()) != ticket) continue;
            auto& h = out[l->FieldByName("DESCRIPCIO").AsString()];
            h.first += eur(l->FieldByName("CANTIDAD").AsString().c_str());
            h.second += eur(l->FieldByName("IMPORTE_EU").AsString().c_str());
            if (numbers) numbers->push_back(static_cast<int>(l->FieldByName("N_LINEA").AsInteger()));
        }
        return out;
    }
    static Holding plus(Holding a, const Holding& b) {
        // Adds b into a per article, then drops articles left at zero quantity and zero amount. A
        // holding with an article fully moved then compares equal to one that never had it.
        for (const auto& [k, v] : b) {
            a[k].first += v.first;
            a[k].second += v.second;
        }
        for (auto it = a.begin(); it != a.end();) it = it->second.first.isZero() && it->second.second.isZero() ? a.erase(it) : ++it;
        return a;
    }
    // The sale's total is its lines' and its taxes add up per rate.
    void expectAddsUp(std::int64_t ticket) {
        // TOTAL_EU must equal the lines' amounts, and so must the four rates' NETO plus IVA taken
        // together.
        SCOPED_TRACE("ticket " + std::to_string(ticket));
        Money lines, rates;
        for (const auto& [k, v] : holding(ticket)) lines += v.second;
        for (int k = 1; k <= 4; ++k) {
            const std::string n = std::to_string(k);
            rates += eur(field(ticket, ("NETO" + n + "_EU").c_str()).c_str()) + eur(field(ticket, ("IVA" + n + "_EU").c_str()).c_str());
        }
        EXPECT_EQ(total(ticket), lines);
        EXPECT_EQ(rates, lines);
    }
    // "Cerrar", the table, "Dividir".
    SplitModel& splitOpen(int n) {
        terminal->closeClick();
        terminal->touchTable(1, n);
        EXPECT_TRUE(terminal->split().available());
        terminal->split().open();
        EXPECT_TRUE(terminal->split().shown());
        return terminal->split();
    }
    // The part chosen on the lines page: two of the four beers and the tortilla.
    void chooseBeersAndTortilla(SplitModel& s) {
        s.pick(0, +1);
        s.pick(0, +1);
        s.pickAll(1);
    }
    void pay(const QString& tendered) {
        // Enters the amount tendered and ends the charge with Final.
        terminal->setFieldText(sales::Field::Entrega, tendered);
        terminal->key(Key::Final);
    }
    std::int64_t highestTicket() {
        auto h = reader("TB_CDTO_CAB");
        h->SetOrderToTag("Datos_1");
        // Last on Datos_1 is the highest ticket number; tests compare it before and after to tell
        // whether a ticket was made.
        h->Last();
        return h->FieldByName("N_ALBARAN").AsInteger();
    }
    std::int64_t cana = 0, tortilla = 0, bravas = 0;
};

TEST_F(SplitBill, TwoOfFourBeersAndTheTortillaArePaidAsATicketOfTheirOwnAndTheRestStaysOnTheTable) {
    const std::int64_t sale = serveTable(3);
    const Holding before = holding(sale);
    const Money original = total(sale);
    const std::string stock = stockOf(cana);
    SplitModel& s = splitOpen(3);
    EXPECT_EQ(s.heading(), QStringLiteral("Mesa 3 de SALON  -  Ticket %1").arg(sale));
    ASSERT_EQ(s.lines().size(), 3u);
    // Nothing chosen yet: accept refuses with a message and the panel stays open.
    EXPECT_FALSE(s.accept());
    EXPECT_THAT(shown(), ElementsAre("Error de Valores / Debe seleccionar las líneas a cobrar."));
    chooseBeersAndTortilla(s);
    // Half the beers' amount, since two of four were picked, plus the tortilla.
    const Money part = before.at("Caña").second.scaled(1, 2) + before.at("Tortilla").second;
    EXPECT_EQ(s.amount(), part);
    ASSERT_TRUE(s.accept());
    EXPECT_FALSE(s.shown());

    // The terminal now charges the part under a new, higher ticket number.
    const std::int64_t split = terminal->ticketNumber();
    EXPECT_GT(split, sale);
    EXPECT_EQ(letter(1, 3), "V") << "the table is the split's until it is charged";
    EXPECT_EQ(terminal->totalText().trimmed(), ui::formatN(part.toDouble()).trimmed());
    EXPECT_EQ(terminal->status(), QStringLiteral("Cobrando parte de la Mesa 3 (Ticket %1)").arg(split));
    EXPECT_FALSE(terminal->split().available()) << "one part at a time";
    pay(QStringLiteral("20"));
    EXPECT_TRUE(shown().isEmpty());

    // After the charge, the part's ticket is C, the sale stays P, and the table shows S with its
    // own sale again.
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
    EXPECT_EQ(field(split, "SITUACION"), "C");
    EXPECT_EQ(field(sale, "SITUACION"), "P");
    EXPECT_EQ(letter(1, 3), "S");
    EXPECT_EQ(ticketOn(1, 3), sale);
    std::vector<int> splitNumbers, saleNumbers;
    const Holding charged = holding(split, &splitNumbers), rest = holding(sale, &saleNumbers);
    EXPECT_EQ(charged.at("Caña").first, eur("2"));
    EXPECT_EQ(rest.at("Caña").first, eur("2"));
    EXPECT_EQ(charged.count("Bravas"), 0u);
    EXPECT_EQ(plus(charged, rest), before) << "every unit and cent is on one ticket or the other";
    EXPECT_EQ(total(split), part);
    EXPECT_EQ(total(split) + total(sale), original);
    expectAddsUp(split);
    expectAddsUp(sale);
    std::sort(saleNumbers.begin(), saleNumbers.end());
    // Sorted so that adjacent_find catches any line number used twice on the rest.
    EXPECT_EQ(std::adjacent_find(saleNumbers.begin(), saleNumbers.end()), saleNumbers.end()) << "line numbers unique";
    EXPECT_EQ(stockOf(cana), stock) << "the stock left once, when the beers were served";
    EXPECT_NE(printed["ticket.prn"].find(std::to_string(split)), std::string::npos) << "the part's ticket prints";
    EXPECT_TRUE(charging().lastCharge().startsWith(QStringLiteral("ULTIMO CIERRE : ") + ui::formatN(part.toDouble())));
}

TEST_F(SplitBill, EqualPartsChargeTheWholeTableWithTheCentsOnTheFirstParts) {
    // 10.00 on table 4, charged in the end as 3.34, 3.33 and 3.33.
    const std::int64_t sale = sellAmount(1, 4, "10.00");
    std::vector<std::int64_t> tickets;
    for (int parts : {3, 2}) {
        SplitModel& s = splitOpen(4);
        s.setMode(SplitModel::Mode::Even);
        // The panel opens at two parts: +1 then -1 comes back to two, and a further +1 makes three
        // for the first round.
        s.changeParts(+1);
        s.changeParts(-1);
        if (parts == 3) s.changeParts(+1);
        EXPECT_EQ(s.parts(), parts);
        ASSERT_TRUE(s.accept());
        tickets.push_back(terminal->ticketNumber());
        // Each part is charged straight away, before the panel opens again for what is left.
        pay(QStringLiteral("5"));
    }
    // The 3.33 left is charged as the table's own sale, which is why that ticket is pushed last.
    charge(1, 4, QStringLiteral("5"));
    tickets.push_back(sale);
    std::vector<std::string> totals;
    for (std::int64_t t : tickets) {
        totals.push_back(total(t).text(2));
        EXPECT_EQ(field(t, "SITUACION"), "C");
        expectAddsUp(t);
    }
    EXPECT_THAT(totals, ElementsAre("3.34", "3.33", "3.33"));
    EXPECT_EQ(letter(1, 4), "N") << "the last part is the table's own charge";
}

TEST_F(SplitBill, EscapeGivesThePartBackToTheTable) {
    const std::int64_t sale = serveTable(5);
    const Holding before = holding(sale);
    const Money original = total(sale);
    SplitModel& s = splitOpen(5);
    chooseBeersAndTortilla(s);
    ASSERT_TRUE(s.accept());
    const std::int64_t split = terminal->ticketNumber();
    // Escape on the part's charge: its lines go back to the sale and the table is its own again.
    charging().escape();
    EXPECT_EQ(terminal->screen(), TerminalModel::Screen::Tables);
    EXPECT_EQ(letter(1, 5), "S");
    EXPECT_EQ(ticketOn(1, 5), sale);
    EXPECT_EQ(holding(sale), before);
    EXPECT_EQ(total(sale), original);
    // The split ticket keeps its number but no lines and a zero total.
    EXPECT_TRUE(holding(split).empty());
    EXPECT_EQ(field(split, "SITUACION"), "C") << "its number stays used, like a cancelled opening";
    EXPECT_TRUE(total(split).isZero());
    // And the table is charged whole as usual.
    charge(1, 5, QStringLiteral("50"));
    EXPECT_EQ(field(sale, "SITUACION"), "C");
    EXPECT_EQ(letter(1, 5), "N");
}

TEST_F(SplitBill, ATableChangedByAnotherWorkstationIsNotSplit) {
    const std::int64_t sale = serveTable(6);
    // A second workstation, 2, on the same data folder.
    korban::testing::ChildWorkstation other(folder.folder(), "2", "13:50:00");
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QString message;
    } cases[] = {
        {"a line added elsewhere",
         [&] {
             other.terminal->touchTable(1, 6);
             other.terminal->touchArticle(bravas);
             other.terminal->setFocus(sales::Field::Quantity);
             other.terminal->key(Key::Final);
         },
         "Error de Valores / " + sales::texts::splitChanged(6, "SALON").replace('\r', '|')},
        {"served elsewhere now", [&] { other.terminal->touchTable(1, 6); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(6, "SALON").replace('\r', '|')},
    };
    // Each case changes the table between the choice and accept. Accept must see the change,
    // refuse with the message (line breaks shown as |), make no ticket, and keep the panel open.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitModel& s = splitOpen(6);
        chooseBeersAndTortilla(s);
        const std::int64_t highest = highestTicket();
        c.meanwhile();
        EXPECT_FALSE(s.accept());
        EXPECT_THAT(shown(), ElementsAre(c.message));
        EXPECT_EQ(highestTicket(), highest) << "no ticket was made";
        EXPECT_TRUE(s.shown()) << "the panel shows the lines as they are now";
        // Then each case is undone: the panel is closed, the charge given up, and the sale stored
        // on the table again for the next case.
        s.cancel();
        charging().escape();   // the table's own charge given up: the table is freed ...
        terminal->states().storeSale(1, 6, sale);   // ... and re-opened
    }
    // The other workstation is still on table 6 from the second case; Final there ends its
    // service, and the table returns to S with the sale.
    other.terminal->setFocus(sales::Field::Quantity);
    other.terminal->key(Key::Final);
    EXPECT_EQ(letter(1, 6), "S");
    EXPECT_EQ(ticketOn(1, 6), sale);
}

TEST_F(SplitBill, AnotherWorkstationLeavesALiveSplitAlone) {
    serveTable(7);
    SplitModel& s = splitOpen(7);
    chooseBeersAndTortilla(s);
    ASSERT_TRUE(s.accept());
    const std::int64_t split = terminal->ticketNumber();
    {
        korban::testing::ChildWorkstation other(folder.folder(), "2", "13:50:00");
        EXPECT_FALSE(other.terminal->charging().store().repair(1, 7)) << "the waiter is still counting the money";
        // Touching the table there does not enter it: that workstation stays on the tables screen.
        other.terminal->touchTable(1, 7);
        EXPECT_EQ(other.terminal->screen(), TerminalModel::Screen::Tables);
    }
    // Still V while the part waits, and the part still holds the tortilla.
    EXPECT_EQ(letter(1, 7), "V");
    EXPECT_EQ(holding(split).at("Tortilla").first, eur("1"));
    // Paying then closes the part as usual, and the table becomes S.
    pay(QStringLiteral("20"));
    EXPECT_EQ(field(split, "SITUACION"), "C");
    EXPECT_EQ(letter(1, 7), "S");
}

// Two processes: a workstation splits table 8 and waits for the money; the other cannot undo
// it. Killed there, its locks go with it, and the other's repair (a touch, a start) gives the
// part back.
TEST_F(SplitBill, AWorkstationKilledWhileThePartWaitsForItsMoneyLeavesItToTheOthersRepair) {
    const std::int64_t sale = serveTable(8);
    const Holding before = holding(sale);
    // The parent's terminal and every handle are closed before the fork.
    terminal->close();
    terminal.reset();
    for (store::TTzDbf* h : dm->Handles()) h->Close();   // a child must not share our locks

    // The child sends its split ticket number through this pipe, or 0 if it made none.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(out[0]);
        std::int64_t split = 0;
        {
            korban::testing::ChildWorkstation w(folder.folder(), "2", "13:50:00");
            sales::TerminalModel& t = *w.terminal;
            t.closeClick();
            t.touchTable(1, 8);
            t.split().open();
            t.split().pickAll(1);
            // The number is set only when w.created holds and accept succeeds; otherwise 0 is
            // sent, which fails ASSERT_GT below.
            if (w.created && t.split().accept()) split = t.ticketNumber();
            // _exit, not exit, so the child runs none of the exit handlers it inherited.
            if (write(out[1], &split, sizeof split) != sizeof split) _exit(2);
            for (;;) pause();   // the waiter counts the money
        }
    }
    close(out[1]);
    std::int64_t split = 0;
    // Blocks until the child has accepted its part and sent the number.
    ASSERT_EQ(read(out[0], &split, sizeof split), static_cast<ssize_t>(sizeof split));
    ASSERT_GT(split, sale);
    open();
    // The table shows V from the child's part.
    EXPECT_EQ(letter(1, 8), "V");
    EXPECT_FALSE(charging().store().repair(1, 8)) << "alive: left alone";
    EXPECT_EQ(letter(1, 8), "V");
    kill(pid, SIGKILL);
    int status = 0;
    // The child is reaped before the repair, so it is gone for certain.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Now the repair gives the part back: the table is S with its sale whole, and the split ticket
    // is empty but C.
    EXPECT_TRUE(charging().store().repair(1, 8));
    EXPECT_EQ(letter(1, 8), "S");
    EXPECT_EQ(ticketOn(1, 8), sale);
    EXPECT_EQ(holding(sale), before);
    EXPECT_TRUE(holding(split).empty());
    EXPECT_EQ(field(split, "SITUACION"), "C");
}

// A workstation stopped before each write of the split and of its charge: after the next
// start every unit and cent of the table is on the table's sale or on a charged split ticket,
// never on a sale no table shows, and the table is open again with its sale.
TEST_F(SplitBill, AStopAtEveryWriteEndsWithEveryLineOnTheTableOrOnTheChargedTicket) {
    struct CutOff {};
    // Split writes: header, mark, the beers' copy, the tortilla, the split's totals. Charge
    // writes: 1 payment method, 3 charged, 4 pending item, 5 record, then the rest: the beers
    // given up, the sale's totals, the table open again.
    const struct {
        bool inCharge;
        int write;
        bool charged;   // the part ends charged
    } cuts[] = {{false, 1, false}, {false, 2, false}, {false, 3, false}, {false, 4, false}, {false, 5, false},
                {true, 1, false},  {true, 3, false},  {true, 4, true},   {true, 5, true},   {true, 6, true},
                {true, 7, true},   {true, 8, true}};
    // Each cut uses a table of its own, 1 to 12, so earlier cuts leave nothing on it.
    int n = 1;
    for (const auto& c : cuts) {
        SCOPED_TRACE(std::string(c.inCharge ? "charge" : "split") + " write " + std::to_string(c.write));
        const std::int64_t sale = serveTable(n);
        const Holding before = holding(sale);
        SplitModel& s = splitOpen(n);
        chooseBeersAndTortilla(s);
        const Money part = s.amount();
        // Ticket numbers above this one are made during this cut.
        const std::int64_t highest = highestTicket();
        try {
            if (!c.inCharge) {
                sales::TableMoves moves(*dm, terminal->states());
                moves.beforeWrite = [&](int w) {
                    // Throwing from beforeWrite stops before write w is made, as a workstation
                    // stopping there would.
                    if (w == c.write) throw CutOff{};
                };
                const sales::SplitPlan plan =
                    sales::PlanPicks(sale, moves.saleLines(sale), {{1, eur("2")}, {2, eur("1")}});
                moves.splitOff({1, n}, plan, nullptr);
            } else {
                // Charge writes are cut after a normal accept, by hooking the charge store before
                // paying.
                ASSERT_TRUE(s.accept());
                charging().store().beforeWrite = [&](int w) {
                    if (w == c.write) throw CutOff{};
                };
                pay(QStringLiteral("20"));
            }
            // Reached only if no hook threw, that is, the numbered write never came.
            ADD_FAILURE() << "not cut";
        } catch (const CutOff&) {
        }
        // The workstation starts again: its locks went with it, the start repairs.
        terminal.reset();
        dm.reset();
        dm = std::make_unique<data::TDM_TABLAS>(dataState);
        open();
        messages.clear();
        EXPECT_EQ(letter(1, n), "S");
        EXPECT_EQ(ticketOn(1, n), sale);
        // A ticket above the one noted before the cut is the split; if there is none, the cut came
        // before its header.
        const std::int64_t split = highestTicket() > highest ? highestTicket() : 0;
        const Holding rest = holding(sale), charged = split ? holding(split) : Holding{};
        EXPECT_EQ(plus(rest, charged), before);
        // If charged, the split holds the part and the table keeps two beers. If not, the table's
        // sale is as before, and any split ticket made is empty with a zero total.
        if (c.charged) {
            EXPECT_EQ(field(split, "SITUACION"), "C");
            EXPECT_EQ(total(split), part);
            EXPECT_EQ(rest.at("Caña").first, eur("2"));
            expectAddsUp(split);
        } else {
            EXPECT_EQ(rest, before);
            if (split) {
                EXPECT_TRUE(charged.empty());
                EXPECT_TRUE(total(split).isZero());
            }
        }
        // Either way, the sale's total and taxes still add up.
        expectAddsUp(sale);
        ++n;
    }
}

}  // namespace
