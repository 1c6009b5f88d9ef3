// The till refresh as a table of cases: which records of the day and shift count where, the
// payment methods by code (also above 20, with and without a method), waiters, states,
// advances and loans, and cents that add exactly. Then what the till table does with the
// figures: written while open, kept once closed, and the date walks that fetch them.
#include "cash_test_util.h"

#include "cash/date_walk.h"
#include "cash/till_figures.h"
#include "cash/till_table.h"

#include <gmock/gmock.h>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::box;
using korban::testing::m;

namespace {

// One refresh case: records is run on the fixture to add the day's data. Money is given as text,
// and methods and waiters are listed in the order the figures list them.
struct RefreshCase {
    const char* name;
    std::function<void(CashTest&)> records;
    // Expected, for 10/03/2014 "M".
    const char *ventas, *pendientes, *cobrado, *pagos, *tarjeta, *anticipo, *prestamo;
    int cerradas, abiertas, impagadas;
    std::vector<std::string> methods;   // "code name total [N]" (N: not to the drawer)
    std::vector<std::string> waiters;   // "number name total"
};

class Refresh : public CashTest, public ::testing::WithParamInterface<RefreshCase> {
public:
    // Renders a method as its case string, appending " N" only when the method does not go to the
    // drawer, e.g. "2 TARJETA 1.25 N".
    static std::string describe(const cash::MethodTotal& mt) {
        return std::to_string(mt.code) + " " + mt.name + " " + mt.total.text(2) + (mt.toDrawer ? "" : " N");
    }
    static std::string describe(const cash::WaiterTotal& w) {
        return std::to_string(w.number) + " " + w.name + " " + w.total.text(2);
    }
    // Records the cases share: the methods of a bar, some coded above 20.
    void standardMethods() {
        method(1, "EFECTIVO", "S");
        method(2, "TARJETA", "N");
        method(20, "VALE", "N");
        method(21, "BIZUM", "S");
        method(25, "CHEQUE RESTAURANTE", "N");
    }
};

// The tables are closed first so the computation opens what it needs; the loop at the end checks
// that it closes them again.
TEST_P(Refresh, SumsTheRecordsOfTheDateAndShift) {
    const RefreshCase& c = GetParam();
    standardMethods();
    c.records(*this);
    closeAll();
    const cash::TillFigures f = cash::ComputeTillFigures(*dm, day(10), "M", 2014);
    const cash::TillTotals& s = f.totals;
    EXPECT_EQ(s.CREDITO_EU, m(c.ventas));
    EXPECT_EQ(s.P_COBRO_EU, m(c.pendientes));
    EXPECT_EQ(s.COBRADO_EU, m(c.cobrado));
    EXPECT_EQ(s.PAGOS_EU, m(c.pagos));
    EXPECT_EQ(s.TARJETA_EU, m(c.tarjeta));
    EXPECT_EQ(s.ANTICIPO, m(c.anticipo));
    EXPECT_EQ(s.PRESTAMO, m(c.prestamo));
    EXPECT_EQ(s.N_OP_C, c.cerradas);
    EXPECT_EQ(s.N_OP_P, c.abiertas);
    EXPECT_EQ(s.N_OP_I, c.impagadas);
    std::vector<std::string> methods, waiters;
    for (const auto& mt : f.methods) methods.push_back(describe(mt));
    for (const auto& w : f.waiters) waiters.push_back(describe(w));
    // ElementsAreArray checks order too: methods come by code and waiters by number.
    EXPECT_THAT(methods, ::testing::ElementsAreArray(c.methods));
    EXPECT_THAT(waiters, ::testing::ElementsAreArray(c.waiters));
    // The walks leave every table closed, as they found them.
    for (store::TTzDbf* t : dm->Handles()) EXPECT_FALSE(t->Active()) << t->Name();
}

const RefreshCase kCases[] = {
    {"OtherDateAndShiftLeftOut",
     [](CashTest& t) {
         // Only the first sale is on the 10th in shift "M". The other shift, the other days and
         // the "T" payment, pending and collected items add nothing.
         t.sale(CashTest::day(10), "M", 1, "C", "10.00");
         t.sale(CashTest::day(10), "T", 1, "C", "20.00");
         t.sale(CashTest::day(11), "M", 1, "C", "30.00");
         t.sale(CashTest::day(9), "M", 1, "C", "40.00");
         t.payment(CashTest::day(10), "T", "5.00");
         t.payment(CashTest::day(9), "M", "6.00");
         t.pending(CashTest::day(10), "T", "7.00");
         t.collected(CashTest::day(10), "T", "8.00");
     },
     "10.00", "0", "0", "0", "0", "0", "0", 1, 0, 0, {"1 EFECTIVO 10.00"}, {"1 Operador 1 10.00"}},
    {"PendingLeftAndCollectedOnTheirDays",
     [](CashTest& t) {
         // The sale in state "I" counts as unpaid, and the pending item counts by the day it was
         // left. A collection counts by its own date, the first argument, so only the 15,00
         // collected on the 10th adds to the collected total.
         t.sale(CashTest::day(10), "M", 1, "I", "30.00");
         t.pending(CashTest::day(10), "M", "30.00", "1");
         t.pending(CashTest::day(3), "M", "12.00", "2");        // left on another day
         t.collected(CashTest::day(10), "M", "15.00", CashTest::day(3));
         t.collected(CashTest::day(9), "M", "99.00", CashTest::day(10));   // a sale of today collected yesterday?
         t.collected(CashTest::day(11), "M", "12.00", CashTest::day(10));  // today's sale collected tomorrow
     },
     "30.00", "30.00", "15.00", "0", "0", "0", "0", 0, 0, 1, {"1 EFECTIVO 30.00"}, {"1 Operador 1 30.00"}},
    {"PaymentsOutAndCashIns",
     [](CashTest& t) {
         // A cash in is stored negative, so the payments total is 25,00 - 100,00 + 0,35 = -74,65.
         t.payment(CashTest::day(10), "M", "25.00");
         t.payment(CashTest::day(10), "M", "-100.00");
         t.payment(CashTest::day(10), "M", "0.35");
     },
     "0", "0", "0", "-74.65", "0", "0", "0", 0, 0, 0, {}, {}},
    {"EveryCodeCountedAndOnlyNonCashMethodsInOthers",
     [](CashTest& t) {
         // Sales add to 21,75. The other-methods total of 8,25 is card 1,25 after the refund, plus
         // VALE 3,00 and CHEQUE 4,00, the "N" methods. BIZUM, code 0 and code 30 go to the drawer.
         // Code 0 is named Contado, and code 30, having no method, shows its number as its name.
         t.sale(CashTest::day(10), "M", 0, "C", "5.00");    // no method coded 0: cash
         t.sale(CashTest::day(10), "M", 2, "C", "10.00");   // card
         t.sale(CashTest::day(10), "M", 20, "C", "3.00");   // "N", coded 20
         t.sale(CashTest::day(10), "M", 21, "C", "6.00");   // "S", coded above 20
         t.sale(CashTest::day(10), "M", 25, "C", "4.00");   // "N", coded above 20
         t.sale(CashTest::day(10), "M", 30, "C", "2.50");   // no method at all: cash
         t.sale(CashTest::day(10), "M", 2, "C", "-10.00");  // a card refund nets the card to 0
         t.sale(CashTest::day(10), "M", 2, "C", "1.25");
     },
     "21.75", "0", "0", "0", "8.25", "0", "0", 8, 0, 0,
     {"0 Contado 5.00", "2 TARJETA 1.25 N", "20 VALE 3.00 N", "21 BIZUM 6.00", "25 CHEQUE RESTAURANTE 4.00 N", "30 30 2.50"},
     {"1 Operador 1 21.75"}},
    {"AdvancesAndLoans",
     [](CashTest& t) {
         // The seventh and eighth figures add to advances and loans: 5,00 + 2,50 = 7,50 and 0 +
         // 10,00 = 10,00. The "T" sale adds to neither.
         t.sale(CashTest::day(10), "M", 1, "C", "20.00", 1, "5.00", "0");
         t.sale(CashTest::day(10), "M", 1, "P", "12.00", 1, "2.50", "10.00");
         t.sale(CashTest::day(10), "T", 1, "C", "9.00", 1, "9.00", "9.00");
     },
     "32.00", "0", "0", "0", "0", "7.50", "10.00", 1, 1, 0, {"1 EFECTIVO 32.00"}, {"1 Operador 1 32.00"}},
    {"WaitersByNumberWithTheirNames",
     [](CashTest& t) {
         // Names are by position from 1, and a blank name shows as "Operador n". Waiters 11 and 0
         // are left out of the list, yet their 13,00 stays in sales: 28,00 - (1 + 5 + 4 + 5) =
         // 13,00.
         t.waiterNames({"ANA", "LUIS", "", "", "", "", "", "", "", "PEPE"});
         t.sale(CashTest::day(10), "M", 1, "C", "1.00", 1);
         t.sale(CashTest::day(10), "M", 1, "C", "2.00", 2);
         t.sale(CashTest::day(10), "M", 1, "C", "3.00", 2);
         t.sale(CashTest::day(10), "M", 1, "C", "4.00", 3);
         t.sale(CashTest::day(10), "M", 1, "C", "5.00", 10);
         t.sale(CashTest::day(10), "M", 1, "C", "6.00", 11);   // no such waiter
         t.sale(CashTest::day(10), "M", 1, "C", "7.00", 0);
     },
     "28.00", "0", "0", "0", "0", "0", "0", 7, 0, 0, {"1 EFECTIVO 28.00"},
     {"1 ANA 1.00", "2 LUIS 5.00", "3 Operador 3 4.00", "10 PEPE 5.00"}},
    {"StatesCountedByLetter",
     [](CashTest& t) {
         t.sale(CashTest::day(10), "M", 1, "C", "1.00");
         t.sale(CashTest::day(10), "M", 1, "C", "1.00");
         t.sale(CashTest::day(10), "M", 0, "P", "1.00");
         t.sale(CashTest::day(10), "M", 1, "I", "1.00");
         t.sale(CashTest::day(10), "M", 1, "", "1.00");    // no state: in the sales, not counted
     },
     "5.00", "0", "0", "0", "0", "0", "0", 2, 1, 1, {"0 Contado 1.00", "1 EFECTIVO 4.00"}, {"1 Operador 1 5.00"}},
    {"CentsAddExactly",
     [](CashTest& t) {
         // 30 × 0,10 = 3,00 on card and 7 × 0,07 = 0,49 in cash make 3,49. Three 0,10 payments
         // make exactly 0,30.
         for (int i = 0; i < 30; ++i) t.sale(CashTest::day(10), "M", 2, "C", "0.10");
         for (int i = 0; i < 7; ++i) t.sale(CashTest::day(10), "M", 1, "C", "0.07");
         for (int i = 0; i < 3; ++i) t.payment(CashTest::day(10), "M", "0.10");
     },
     "3.49", "0", "0", "0.30", "3.00", "0", "0", 37, 0, 0, {"1 EFECTIVO 0.49", "2 TARJETA 3.00 N"},
     {"1 Operador 1 3.49"}},
    {"DeletedRecordsLeftOut",
     [](CashTest& t) {
         // Delete marks the record just appended, the 99,00 sale and then the 50,00 payment, and
         // neither counts.
         t.sale(CashTest::day(10), "M", 1, "C", "10.00");
         t.sale(CashTest::day(10), "M", 1, "C", "99.00");
         t.dm->TB_CDTO_CAB.Delete();
         t.payment(CashTest::day(10), "M", "50.00");
         t.dm->TB_PAGOS.Delete();
     },
     "10.00", "0", "0", "0", "0", "0", "0", 1, 0, 0, {"1 EFECTIVO 10.00"}, {"1 Operador 1 10.00"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refresh, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

using TillTableTest = CashTest;

// Opening with a float of 150 creates the till with EFECTIVO 150. A refresh then gives CAJA 40 -
// 15 = 25 and EFECTIVO 150 + 25 = 175.
TEST_F(TillTableTest, RefreshWritesTheTotalsOfAnOpenTillAndKeepsThoseOfAClosedOne) {
    sale(day(10), "M", 1, "C", "40.00");
    payment(day(10), "M", "15.00");
    closeAll();
    cash::TillTable table(*dm, [this] { return now; });
    ASSERT_TRUE(table.open());
    const auto opening = table.openTill(day(10), "M", m("150"));
    ASSERT_TRUE(opening.write.ok());
    ASSERT_TRUE(opening.created);
    const std::uint32_t recno = opening.write.till->recno;
    EXPECT_EQ(opening.write.till->CLAVE, "10/03/2014M");
    EXPECT_EQ(opening.write.till->EFECTIVO_EU(), m("150"));

    const auto compute = [&] { return cash::ComputeTillFigures(*dm, day(10), "M", 2014).totals; };
    auto refreshed = table.refresh(recno, compute);
    ASSERT_TRUE(refreshed.ok()) << refreshed.error;
    EXPECT_EQ(refreshed.till->CAJA_EU, m("25"));
    EXPECT_EQ(refreshed.till->EFECTIVO_EU(), m("175"));

    // Closing stores the count and "S". After it, a 60,00 sale and a second close without a count
    // leave the stored 40,00 and 170 as they were.
    auto closed = table.closeTill(recno, compute, m("170"));
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed.till->CERRADA, "S");
    EXPECT_EQ(closed.till->RECUENTO, m("170"));

    // A sale recorded after the close (or a pending item collected, which deletes it) changes
    // nothing the closed till stored.
    sale(day(10), "M", 1, "C", "60.00");
    refreshed = table.refresh(recno, compute);
    ASSERT_TRUE(refreshed.ok());
    EXPECT_EQ(refreshed.till->totals.CREDITO_EU, m("40"));
    closed = table.closeTill(recno, compute, std::nullopt);   // closing again without a count
    EXPECT_EQ(closed.till->RECUENTO, m("170"));
    EXPECT_EQ(closed.till->totals.CREDITO_EU, m("40"));

    // "N" reopens it: the next refresh takes today's figures.
    ASSERT_TRUE(table.reopen(recno).ok());
    refreshed = table.refresh(recno, compute);
    EXPECT_EQ(refreshed.till->totals.CREDITO_EU, m("100"));
    EXPECT_EQ(refreshed.till->RECUENTO, m("170"));
    EXPECT_EQ(refreshed.till->CAMBIO_EU, m("150"));
}

// A second openTill of the same date and shift returns the stored till with its float of 100 and
// ignores the new 5. The shift is part of the key, so "T" makes a second till.
TEST_F(TillTableTest, OpeningAnOpenedDayReturnsTheStoredTillAndAddsNothing) {
    closeAll();
    cash::TillTable table(*dm, [this] { return now; });
    ASSERT_TRUE(table.open());
    ASSERT_TRUE(table.openTill(day(10), "M", m("100")).created);
    const auto again = table.openTill(day(10), "M", m("5"));
    ASSERT_TRUE(again.write.ok());
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.write.till->CAMBIO_EU, m("100"));
    EXPECT_TRUE(table.openTill(day(10), "T", m("5")).created);   // another shift is another till
    EXPECT_EQ(table.all().size(), 2u);
    EXPECT_FALSE(table.find(day(11), "M"));
    EXPECT_EQ(table.find(day(10), "T")->CLAVE, "10/03/2014T");
}

// The record is deleted through TB_CAJA, outside the table object. A later setFloat on its record
// number fails with a message instead of writing.
TEST_F(TillTableTest, AChangeToATillThatIsGoneSaysSo) {
    closeAll();
    cash::TillTable table(*dm, [this] { return now; });
    ASSERT_TRUE(table.open());
    const std::uint32_t recno = table.openTill(day(10), "M", m("1")).write.till->recno;
    dm->TB_CAJA.Go(recno);
    dm->TB_CAJA.Delete();
    const auto write = table.setFloat(recno, m("2"));
    EXPECT_FALSE(write.ok());
    EXPECT_THAT(write.error, ::testing::HasSubstr("ya no está"));
}

using Walks = CashTest;

// Payments fall on days 3 to 20. The walk from the 9th to the 11th meets four of them in date
// order, both of the 10th included.
TEST_F(Walks, ADateRangeFromASeekAndTheHandlePutBack) {
    for (int d : {3, 9, 10, 10, 11, 20}) payment(day(d), "M", std::to_string(d) + ".00");
    store::TTzDbf& p = dm->TB_PAGOS;
    // The handle is left with another tag, a filter and a position; after the walk all three are
    // as they were.
    p.SetOrderToTag("DATOS_2");
    p.SetFilterTo("IMPORTE_EU > 5");
    p.First();
    const std::uint32_t here = p.RecNo();
    std::vector<std::string> seen;
    cash::WalkDates(p, cash::kPaymentsByDate, day(9), day(11),
                    [&](store::TTzDbf& t) { seen.push_back(t.FieldByName("IMPORTE_EU").AsString()); });
    EXPECT_THAT(seen, ::testing::ElementsAre("9.00", "10.00", "10.00", "11.00"));
    EXPECT_EQ(p.ActiveTag(), "DATOS_2");
    EXPECT_EQ(p.Filter(), "IMPORTE_EU > 5");
    EXPECT_EQ(p.RecNo(), here);
    seen.clear();
    // A day with no payments and a range whose start is after its end both call the visitor no
    // times.
    cash::WalkDay(p, cash::kPaymentsByDate, day(21), [&](store::TTzDbf&) { seen.push_back("x"); });
    cash::WalkDates(p, cash::kPaymentsByDate, day(12), day(11), [&](store::TTzDbf&) { seen.push_back("x"); });
    EXPECT_TRUE(seen.empty());
    // With a while condition set on the handle, the walk refuses to start and throws logic_error.
    p.SetWhileTo("IMPORTE_EU > 5");
    EXPECT_THROW(cash::WalkDay(p, cash::kPaymentsByDate, day(10), [](store::TTzDbf&) {}), std::logic_error);
}

}  // namespace
