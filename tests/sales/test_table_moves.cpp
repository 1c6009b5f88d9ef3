// Joining and moving open tables (Tf_unifica's model): the writes of a join and a move, the
// choices and checks with their messages, and the re-check at the moment of writing that
// refuses a table another workstation took, charged or filled after the check.
#include "table_ops_fixture.h"

#include "sales/table_ops_texts.h"
#include "sales/terminal_texts.h"
#include "sales/unifica_model.h"

#include <gmock/gmock.h>

#include <map>

using namespace korban;
using korban::testing::TableOpsTest;
using data::Money;
using sales::UnificaModel;
using Page = UnificaModel::Page;
using Which = UnificaModel::Which;
using ::testing::ElementsAre;

namespace {

// Each test starts with the terminal open and a fresh model over it.
class TableMoves : public TableOpsTest {
protected:
    void SetUp() override {
        TableOpsTest::SetUp();
        open();
        unifica = std::make_unique<UnificaModel>(*terminal);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of setup, so the model is dropped before the base
        // fixture's teardown.
        unifica.reset();
        TableOpsTest::TearDown();
    }
    // A zone of 0 skips chooseZone, leaving that side without a zone; the missing-zone case relies
    // on this. The number is set before the zone because clearing a number also resets its zone to
    // 0.
    void choose(Page page, int zone1, const char* n1, int zone2, const char* n2) {
        unifica->setNumber(page, Which::First, n1);
        if (zone1) unifica->chooseZone(page, Which::First, zone1);
        unifica->setNumber(page, Which::Second, n2);
        if (zone2) unifica->chooseZone(page, Which::Second, zone2);
    }
    std::unique_ptr<UnificaModel> unifica;
};

TEST_F(TableMoves, JoiningTable3IntoTable7RenumbersTheLinesAndLeavesSale3EmptyAndCharged) {
    const std::int64_t s3 = serve(1, 3, {cana, tortilla});
    const std::int64_t s7 = serve(1, 7, {bravas, cana, cana});
    // The totals and the caña stock are taken before the join so they can be compared afterwards.
    const Money total3 = Money::parse(saleField(s3, "TOTAL_EU"));
    const Money total7 = Money::parse(saleField(s7, "TOTAL_EU"));
    const std::string stockBefore = stockOf(cana);

    choose(Page::Join, 1, "3", 1, "7");
    EXPECT_EQ(unifica->choice(Page::Join, Which::First).label, QStringLiteral("Ha seleccionado la Mesa 3 de la Zona :SALON"));
    // The accept is hidden until check succeeds, and hides again once the join is written.
    EXPECT_FALSE(unifica->acceptShown(Page::Join));
    ASSERT_TRUE(unifica->check(Page::Join));
    EXPECT_TRUE(unifica->acceptShown(Page::Join));
    ASSERT_TRUE(unifica->accept(Page::Join));
    EXPECT_THAT(shown(), ElementsAre("Mesas Unidas / Proceso Completado."));
    EXPECT_FALSE(unifica->acceptShown(Page::Join));

    EXPECT_EQ(letter(1, 3), "N");
    EXPECT_EQ(ticketOn(1, 3), 0);
    EXPECT_EQ(letter(1, 7), "S");
    EXPECT_EQ(ticketOn(1, 7), s7);
    // Sale 7's three lines keep 1 to 3, and sale 3's two lines become 4 and 5.
    EXPECT_THAT(lineNumbers(s7), ElementsAre(1, 2, 3, 4, 5));
    // Sale 3's lines follow those of sale 7, in their order.
    const auto lines = saleLines(s7);
    EXPECT_EQ(lines[3].description, "Caña");
    EXPECT_EQ(lines[4].description, "Tortilla");
    EXPECT_TRUE(saleLines(s3).empty());
    // The new total equals both the sum of the two old totals and the sum of the lines now in sale
    // 7.
    EXPECT_EQ(Money::parse(saleField(s7, "TOTAL_EU")), total3 + total7);
    EXPECT_EQ(Money::parse(saleField(s7, "TOTAL_EU")), sumOfLines(s7));
    EXPECT_EQ(saleField(s7, "SITUACION"), "P");
    EXPECT_EQ(saleField(s3, "SITUACION"), "C");
    // Every money field of the emptied sale 3 is zeroed.
    for (const char* f : {"TOTAL_EU", "TTBASE_EU", "NETO1_EU", "IVA1_EU", "ANTICIPO", "PRESTAMO"})
        EXPECT_TRUE(Money::parse(saleField(s3, f)).isZero()) << f;
    EXPECT_EQ(stockOf(cana), stockBefore) << "a join moves no stock";

    // Table 7 is served as before, with all five lines.
    terminal->touchTable(1, 7);
    EXPECT_EQ(terminal->ticketNumber(), s7);
    terminal->touchArticle(cana);
    EXPECT_THAT(lineNumbers(s7), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(TableMoves, MovingTable5OfZone1ToTable2OfZone2ChangesZonaAndMesaOnly) {
    const std::int64_t s = serve(1, 5, {cana, tortilla});
    const std::string total = saleField(s, "TOTAL_EU");
    const std::string waiter = saleField(s, "OPERADOR");
    // Table 5 of zone 1 moves to table 2 of zone 2.
    choose(Page::Move, 1, "5", 2, "2");
    ASSERT_TRUE(unifica->check(Page::Move));
    ASSERT_TRUE(unifica->accept(Page::Move));
    EXPECT_THAT(shown(), ElementsAre("Mesa Movida / Proceso Completado."));
    EXPECT_EQ(letter(1, 5), "N");
    EXPECT_EQ(ticketOn(1, 5), 0);
    EXPECT_EQ(letter(2, 2), "S");
    EXPECT_EQ(ticketOn(2, 2), s);
    // Zone 2 is stored as "B". The total, the waiter and the lines stay as they were.
    EXPECT_EQ(saleField(s, "ZONA"), "B");
    EXPECT_EQ(saleField(s, "MESA"), "2");
    EXPECT_EQ(saleField(s, "TOTAL_EU"), total);
    EXPECT_EQ(saleField(s, "OPERADOR"), waiter);
    EXPECT_EQ(saleLines(s).size(), 2u);
}

TEST_F(TableMoves, ChoicesAndChecksRefuseWithTheirMessages) {
    const std::int64_t s3 = serve(1, 3, {cana});
    serve(1, 7, {cana});
    serve(2, 4, {cana});
    (void)s3;
    // Each case gives the page, both zones (0 for none), both numbers and every expected message,
    // in order.
    struct Case {
        Page page;
        int zone1;
        const char* n1;
        int zone2;
        const char* n2;
        std::vector<QString> expected;   // every message, in order
    };
    // Some patterns in these cases: an empty number and "0" both count as no table, and add a
    // second message about both tables. A number above 12 gets the zone-count message, then the
    // zone message. On the move page, the destination counts as already open even when it is the
    // origin itself (3 to 3).
    const std::vector<Case> cases = {
        {Page::Join, 0, "3", 0, "7", {"Error de Zona / Debe seleccionar las Zonas."}},
        {Page::Join, 1, "", 1, "7", {"Error nº Mesa / Debe seleccionar primero la Mesa 1ª.",
                                    "Error nº Mesa / Debe seleccionar primero las Mesas."}},
        {Page::Join, 1, "3", 1, "0", {"Error nº Mesa / Debe seleccionar primero la Mesa 2ª.",
                                     "Error nº Mesa / Debe seleccionar primero las Mesas."}},
        {Page::Join, 1, "3", 2, "13", {"Error nº Mesa / El numero de Mesas para esta zona es de 12",
                                      "Error de Zona / Debe seleccionar las Zonas."}},
        {Page::Join, 1, "3", 1, "3", {"Error de Valores / Ha seleccionado los mismo valores a unificar."}},
        {Page::Join, 1, "5", 1, "7", {"Error de Valores / La Mesa 1ª no está abierta."}},
        {Page::Join, 1, "3", 2, "5", {"Error de Valores / La Mesa 2ª no está abierta."}},
        {Page::Move, 1, "", 2, "5", {"Error nº Mesa / Debe seleccionar primero la Mesa origen.",
                                    "Error nº Mesa / Debe seleccionar primero las Mesas."}},
        {Page::Move, 1, "3", 2, "", {"Error nº Mesa / Debe seleccionar primero la Mesa destino.",
                                    "Error nº Mesa / Debe seleccionar primero las Mesas."}},
        {Page::Move, 1, "5", 2, "5", {"Error de Valores / La Mesa Inicial no está abierta."}},
        {Page::Move, 1, "3", 1, "7", {"Error de Valores / La Mesa destino está ya abierta."}},
        {Page::Move, 1, "3", 2, "4", {"Error de Valores / La Mesa destino está ya abierta."}},
        {Page::Move, 1, "3", 1, "3", {"Error de Valores / La Mesa destino está ya abierta."}},
    };
    for (const Case& c : cases) {
        // The model is rebuilt for each case so no choice or check carries over from the last one.
        unifica = std::make_unique<UnificaModel>(*terminal);
        choose(c.page, c.zone1, c.n1, c.zone2, c.n2);
        EXPECT_FALSE(unifica->check(c.page)) << c.n1 << " " << c.n2;
        // The accept never shows after a failed check, and calling accept anyway refuses.
        EXPECT_FALSE(unifica->acceptShown(c.page));
        EXPECT_FALSE(unifica->accept(c.page)) << "the accept stays hidden";
        EXPECT_EQ(shown(), QStringList(c.expected.begin(), c.expected.end())) << c.n1 << " " << c.n2;
    }
    // Tables 3 and 7 stay open, so no case wrote anything.
    EXPECT_EQ(letter(1, 3), "S");
    EXPECT_EQ(letter(1, 7), "S");
}

TEST_F(TableMoves, LabelsFollowTheNumberAndTheZoneButtons) {
    const auto label = [&](Page p, Which w) { return unifica->choice(p, w).label; };
    EXPECT_EQ(label(Page::Join, Which::First), QStringLiteral("No ha seleccionado Mesa 1º"));
    EXPECT_EQ(label(Page::Move, Which::Second), QStringLiteral("No ha seleccionado Mesa destinoº"));
    // For the input "0a12x9" the stored number is "012", which the label after a zone is chosen
    // shows as Mesa 12.
    unifica->setNumber(Page::Move, Which::First, "0a12x9");
    EXPECT_EQ(unifica->choice(Page::Move, Which::First).number, QStringLiteral("012"));
    unifica->chooseZone(Page::Move, Which::First, 1);
    EXPECT_EQ(label(Page::Move, Which::First), QStringLiteral("Ha seleccionado la Mesa 12 de la Zona :SALON"));
    EXPECT_EQ(unifica->choice(Page::Move, Which::First).zone, 1);
    // Clearing the number also resets the zone to 0.
    unifica->setNumber(Page::Move, Which::First, "");
    EXPECT_EQ(label(Page::Move, Which::First), QStringLiteral("No ha seleccionado Mesa originalº"));
    EXPECT_EQ(unifica->choice(Page::Move, Which::First).zone, 0);
    unifica->setNumber(Page::Move, Which::Second, "");
    EXPECT_EQ(label(Page::Move, Which::Second), QStringLiteral("No ha seleccionado Mesa destino"));
    // Zones without tables have no button.
    EXPECT_TRUE(unifica->zoneShown(2));
    EXPECT_FALSE(unifica->zoneShown(3));
    EXPECT_EQ(unifica->zoneName(2), QStringLiteral("TERRAZA"));

    // Changing a number after the check hides the accept again.
    serve(1, 3, {cana});
    serve(1, 7, {cana});
    choose(Page::Join, 1, "3", 1, "7");
    ASSERT_TRUE(unifica->check(Page::Join));
    // Any change of number after a check hides the accept, so a new check is needed before
    // writing.
    unifica->setNumber(Page::Join, Which::Second, "8");
    EXPECT_FALSE(unifica->acceptShown(Page::Join));
}

// Another workstation acts between the check and the accept: the accept reads the tables again
// under the state records' locks and refuses, writing nothing.
TEST_F(TableMoves, TheAcceptRefusesWhatChangedAfterTheCheck) {
    // Each case passes the check, has another workstation act, then expects the accept to refuse
    // with exactly one message. The expected texts come from the same text functions, with
    // carriage returns turned into '|' as shown() records them.
    const std::int64_t s3 = serve(1, 3, {cana, tortilla});
    const std::int64_t s7 = serve(1, 7, {bravas});
    sales::TableStates& states = terminal->states();
    struct Case {
        const char* what;
        Page page;
        std::function<void()> meanwhile;
        std::function<void()> undo;
        QString expected;
    };
    // Taking a table gives the busy message. Marking it for charge gives the charging message.
    // Freeing it means it is not open. Storing another ticket number (999) on it gives the changed
    // message. A destination that gains a sale counts as already open.
    const std::vector<Case> cases = {
        {"first table taken to be served", Page::Join, [&] { states.take(1, 3); }, [&] { states.releasePending(1, 3); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(3, "SALON").replace('\r', '|')},
        {"second table taken to be served", Page::Join, [&] { states.take(1, 7); }, [&] { states.releasePending(1, 7); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(7, "SALON").replace('\r', '|')},
        {"second table being charged", Page::Join, [&] { states.markCharge(1, 7, s7, "C"); },
         [&] { states.reopenCharge(1, 7, s7); },
         "MESA BLOQUEADA / " + sales::texts::tableCharging(7, "SALON").replace('\r', '|')},
        {"first table charged and freed", Page::Join, [&] { states.free(1, 3); }, [&] { states.storeSale(1, 3, s3); },
         "Error de Valores / La Mesa 1ª no está abierta."},
        {"first table holds another sale", Page::Join, [&] { states.storeSale(1, 3, 999); },
         [&] { states.storeSale(1, 3, s3); },
         "Error de Valores / " + sales::texts::tableChanged(3, "SALON").replace('\r', '|')},
        {"destination opened meanwhile", Page::Move, [&] { states.take(2, 6); }, [&] { states.releaseEmpty(2, 6); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(6, "TERRAZA").replace('\r', '|')},
        {"destination holds a sale meanwhile", Page::Move, [&] { states.storeSale(2, 6, 998); }, [&] { states.free(2, 6); },
         "Error de Valores / La Mesa destino está ya abierta."},
        {"origin taken to be served", Page::Move, [&] { states.take(1, 3); }, [&] { states.releasePending(1, 3); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(3, "SALON").replace('\r', '|')},
    };
    for (const Case& c : cases) {
        unifica = std::make_unique<UnificaModel>(*terminal);
        // A join goes from 3 to 7, both in zone 1. A move goes from 3 in zone 1 to 6 in zone 2.
        if (c.page == Page::Join) choose(Page::Join, 1, "3", 1, "7");
        else choose(Page::Move, 1, "3", 2, "6");
        ASSERT_TRUE(unifica->check(c.page)) << c.what;
        c.meanwhile();
        EXPECT_FALSE(unifica->accept(c.page)) << c.what;
        EXPECT_THAT(shown(), ElementsAre(c.expected)) << c.what;
        // The state record is restored so the next case starts from the same two open tables.
        c.undo();
        // Nothing was written: the tickets, the line counts, zone "A" and the open situation "P"
        // of sale 3 are all unchanged.
        EXPECT_EQ(letter(1, 3), "S") << c.what;
        EXPECT_EQ(ticketOn(1, 3), s3) << c.what;
        EXPECT_EQ(ticketOn(1, 7), s7) << c.what;
        EXPECT_EQ(saleLines(s3).size(), 2u) << c.what;
        EXPECT_EQ(saleLines(s7).size(), 1u) << c.what;
        EXPECT_EQ(saleField(s3, "ZONA"), "A") << c.what;
        EXPECT_EQ(saleField(s3, "SITUACION"), "P") << c.what;
    }
}

// A table already taken is refused by check itself, whether it is the second table of a join or
// the origin of a move.
TEST_F(TableMoves, ABusyTableIsRefusedAtTheCheckToo) {
    serve(1, 3, {cana});
    serve(1, 7, {cana});
    terminal->states().take(1, 7);   // another workstation serves it
    choose(Page::Join, 1, "3", 1, "7");
    EXPECT_FALSE(unifica->check(Page::Join));
    EXPECT_THAT(shown(), ElementsAre("MESA BLOQUEADA / " + sales::texts::tableBusy(7, "SALON").replace('\r', '|')));
    choose(Page::Move, 1, "7", 2, "1");
    EXPECT_FALSE(unifica->check(Page::Move));
    EXPECT_THAT(shown(), ElementsAre("MESA BLOQUEADA / " + sales::texts::tableBusy(7, "SALON").replace('\r', '|')));
}

// A line of 4 beers and the rest of the sale of table 3, its taxes per rate and its total.
class LineMoves : public TableMoves {
protected:
    // The quantity entered applies to the caña, so beers(3, 4) leaves sale 3 with three lines:
    // four cañas, a tortilla and bravas. The ticket number is read before the Final key closes the
    // service.
    std::int64_t beers(int n, int count) {
        terminal->touchTable(1, n);
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(static_cast<sales::Key>(count));
        terminal->touchArticle(cana);
        terminal->touchArticle(tortilla);
        terminal->touchArticle(bravas);
        const std::int64_t ticket = terminal->ticketNumber();
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(sales::Key::Final);
        return ticket;
    }
    // Net + tax of each rate equals the gross of the sale's lines of that rate.
    void expectAddsUp(std::int64_t ticket) {
        // Only lines of this ticket with neither INVITACION nor PRESTAMO set count toward the
        // gross. For example, rate-1 lines of 2.00 and 1.50 require NETO1_EU + IVA1_EU to equal
        // 3.50.
        std::map<int, Money> gross;
        auto l = reader("TB_CDTO_DET");
        for (l->First(); !l->Eof(); l->Next())
            if (std::atoll(l->FieldByName("N_ALBARAN").AsString().c_str()) == ticket && l->FieldByName("INVITACION").AsString().empty() &&
                l->FieldByName("PRESTAMO").AsString().empty())
                gross[static_cast<int>(l->FieldByName("T_IVA").AsInteger())] += Money::parse(l->FieldByName("IMPORTE_EU").AsString());
        Money total;
        // A rate with no lines must show a net plus tax equal to an empty gross. The sale total
        // must equal the sum over rates 1 to 4.
        for (int k = 1; k <= 4; ++k) {
            const std::string n = std::to_string(k);
            const Money net = Money::parse(saleField(ticket, ("NETO" + n + "_EU").c_str()));
            const Money tax = Money::parse(saleField(ticket, ("IVA" + n + "_EU").c_str()));
            EXPECT_EQ(net + tax, gross[k]) << "ticket " << ticket << " rate " << k;
            total += net + tax;
        }
        EXPECT_EQ(Money::parse(saleField(ticket, "TOTAL_EU")), total) << "ticket " << ticket;
    }
    // The origin is always in zone 1.
    void chooseLines(const char* from, int zoneTo, const char* to) {
        unifica->setNumber(Page::Lines, Which::First, from);
        unifica->chooseZone(Page::Lines, Which::First, 1);
        unifica->setNumber(Page::Lines, Which::Second, to);
        unifica->chooseZone(Page::Lines, Which::Second, zoneTo);
    }
};

TEST_F(LineMoves, TwoOfFourBeersGoToAFreeTableAsANewSaleAndBothTotalsKeepTheOriginal) {
    const std::int64_t s3 = beers(3, 4);
    const Money original = Money::parse(saleField(s3, "TOTAL_EU"));
    const std::string stock = stockOf(cana);
    chooseLines("3", 1, "9");
    const auto& rows = unifica->lines();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].description, QStringLiteral("Caña"));
    EXPECT_EQ(rows[0].quantity, Money::whole(4));
    // A check with no line picked refuses.
    EXPECT_FALSE(unifica->check(Page::Lines));
    EXPECT_THAT(shown(), ElementsAre("Error de Valores / Debe seleccionar las líneas a mover."));
    // Three +1 picks and one -1 leave 2 on row 0. A -1 on row 1, which holds nothing, leaves it at
    // zero.
    for (int i = 0; i < 3; ++i) unifica->pick(0, +1);
    unifica->pick(0, -1);
    unifica->pick(1, -1);
    EXPECT_EQ(unifica->lines()[0].picked, Money::whole(2));
    EXPECT_TRUE(unifica->lines()[1].picked.isZero());
    ASSERT_TRUE(unifica->check(Page::Lines));
    ASSERT_TRUE(unifica->accept(Page::Lines));
    EXPECT_THAT(shown(), ElementsAre("Líneas Movidas / Proceso Completado."));

    // The free table 9 gets a new sale with a higher number, open ("P"), under the same operator.
    const std::int64_t s9 = ticketOn(1, 9);
    EXPECT_EQ(letter(1, 9), "S");
    EXPECT_GT(s9, s3);
    EXPECT_EQ(saleField(s9, "MESA"), "9");
    EXPECT_EQ(saleField(s9, "SITUACION"), "P");
    EXPECT_EQ(saleField(s9, "OPERADOR"), saleField(s3, "OPERADOR"));
    const auto moved = saleLines(s9);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].number, 1);
    EXPECT_EQ(moved[0].description, "Caña");
    const auto kept = saleLines(s3);
    ASSERT_EQ(kept.size(), 3u);
    // Two cañas move and two stay, so the moved and kept lines have equal amounts.
    EXPECT_EQ(Money::parse(moved[0].amount), Money::parse(kept[0].amount)) << "2 and 2 of the same price";
    EXPECT_EQ(Money::parse(saleField(s3, "TOTAL_EU")) + Money::parse(saleField(s9, "TOTAL_EU")), original);
    expectAddsUp(s3);
    expectAddsUp(s9);
    // Moving lines leaves the caña stock unchanged, and the model's rows are read again after
    // writing.
    EXPECT_EQ(stockOf(cana), stock) << "stock does not move twice";
    EXPECT_EQ(unifica->lines()[0].quantity, Money::whole(2)) << "the rows are read again";
}

TEST_F(LineMoves, LinesJoinAnOpenTableAfterItsLinesAndAnEmptiedTableIsFreed) {
    // Sale 3 holds two cañas, a tortilla and bravas. Sale 7 holds bravas.
    const std::int64_t s3 = beers(3, 2);
    const std::int64_t s7 = serve(1, 7, {bravas});
    const Money both = Money::parse(saleField(s3, "TOTAL_EU")) + Money::parse(saleField(s7, "TOTAL_EU"));
    // The tortilla was sent to the kitchen: the mark travels with it.
    {
        // The tortilla lines are marked IMPRESO = "S" directly in the line file.
        store::TTzDbf l("marks");
        l.DbfFileName = dm->FileOf(dm->TB_CDTO_DET).string();
        l.Open();
        for (l.First(); !l.Eof(); l.Next())
            if (l.FieldByName("DESCRIPCIO").AsString() == "Tortilla") {
                l.Edit();
                l.FieldByName("IMPRESO").SetAsString("S");
                l.Post();
            }
    }
    chooseLines("3", 1, "7");
    unifica->pickAll(1);
    ASSERT_TRUE(unifica->check(Page::Lines));
    ASSERT_TRUE(unifica->accept(Page::Lines));
    const auto lines7 = saleLines(s7);
    ASSERT_EQ(lines7.size(), 2u);
    EXPECT_EQ(lines7[1].number, 2);
    EXPECT_EQ(lines7[1].description, "Tortilla");
    EXPECT_EQ(lines7[1].kitchen, "S");
    expectAddsUp(s7);
    expectAddsUp(s3);

    // The rest: table 3 is left empty, stored charged, and freed.
    for (int i = 0; i < static_cast<int>(unifica->lines().size()); ++i) unifica->pickAll(i);
    ASSERT_TRUE(unifica->check(Page::Lines));
    ASSERT_TRUE(unifica->accept(Page::Lines));
    EXPECT_TRUE(unifica->lines().empty());
    EXPECT_EQ(letter(1, 3), "N");
    EXPECT_EQ(saleField(s3, "SITUACION"), "C");
    EXPECT_TRUE(Money::parse(saleField(s3, "TOTAL_EU")).isZero());
    EXPECT_EQ(Money::parse(saleField(s7, "TOTAL_EU")), both);
    EXPECT_THAT(lineNumbers(s7), ElementsAre(1, 2, 3, 4));
}

TEST_F(LineMoves, RefusesBusyTablesAndPicksTheSaleDoesNotHold) {
    const std::int64_t s3 = beers(3, 2);
    serve(1, 7, {bravas});
    // Moves are called directly here, with picks given as a line number and a quantity.
    sales::TableMoves moves(*dm, terminal->states());
    using R = sales::TableMoves::Refusal;
    struct Case {
        const char* what;
        std::vector<sales::LinePick> picks;
        sales::TableRef to;
        std::function<void()> meanwhile, undo;
        R refusal;
    };
    const std::vector<Case> cases = {
        {"more than the line holds", {{1, Money::whole(3)}}, {1, 9}, {}, {}, R::BadPick},
        {"twice the line", {{1, Money::whole(2)}, {1, Money::whole(1)}}, {1, 9}, {}, {}, R::BadPick},
        {"a line of another sale", {{7, Money::whole(1)}}, {1, 9}, {}, {}, R::BadPick},
        {"the other sign", {{1, -Money::whole(1)}}, {1, 9}, {}, {}, R::BadPick},
        {"nothing", {}, {1, 9}, {}, {}, R::BadPick},
        {"the same table", {{1, Money::whole(1)}}, {1, 3}, {}, {}, R::Same},
        {"destination served elsewhere", {{1, Money::whole(1)}}, {1, 7}, [&] { terminal->states().take(1, 7); },
         [&] { terminal->states().releasePending(1, 7); }, R::Busy},
        {"origin served elsewhere", {{1, Money::whole(1)}}, {1, 9}, [&] { terminal->states().take(1, 3); },
         [&] { terminal->states().releasePending(1, 3); }, R::Busy},
    };
    for (const Case& c : cases) {
        // Some cases need another workstation to take a table first; others leave these empty.
        if (c.meanwhile) c.meanwhile();
        EXPECT_EQ(moves.moveLines({1, 3}, s3, c.picks, c.to).refusal, c.refusal) << c.what;
        if (c.undo) c.undo();
        // After every refusal sale 3 still has its three lines, and table 9 has no state letter at
        // all.
        EXPECT_EQ(saleLines(s3).size(), 3u) << c.what;
        EXPECT_EQ(letter(1, 9), "") << c.what;
    }
}

}  // namespace
