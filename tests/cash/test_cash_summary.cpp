// The cash summaries as data: one walk of headers, payments out, pending items and collections
// fills every grouping and each adds up to the total; periods (February of common and leap
// years, a month starting without sales, a year with old pending items, a range across two
// years, a reversed range); what each window shows (charts, labels, the tables' list); the
// sales by family with their costs rounded per line.
#include "cash_summary_fixture.h"

#include "cash/amount_text.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace korban;
using cash::CashSummary;
using cash::Money;
using korban::testing::Head;
using korban::testing::Line;
using korban::testing::m;
using store::Date;

// Dates default to March 2026, so d(14) is 14 March 2026 and d(2, 3, 2026) is the same month
// written out in full.
Date d(int day, int month = 3, int year = 2026) { return Date::fromYmd(year, month, day); }

// Adds every element of an array-like grouping (shifts, zones, waiters, net, tax) onto a zero
// Money. A grouping that loses or double-counts a header then no longer matches s.sales.
template <typename Container>
Money sum(const Container& values) {
    Money total;
    for (const auto& v : values) total += v;
    return total;
}
// Does the same for the groupings keyed by code (methods, tables). Keys are ignored and only the
// amounts are added.
Money sumMap(const std::map<int, Money>& values) {
    Money total;
    for (const auto& [k, v] : values) total += v;
    return total;
}

class CashSummaryData : public korban::testing::SummaryTest {
protected:
    // A day with two shifts, three methods (one above 20), zones inside and outside A..D,
    // waiters inside and outside 1..10, the counter, a table and a table past 120; payments out
    // and a cash-in, a pending sale and a collection; and records of the next day.
    void busyDay() {
        // The fields, as the checks below read them, are shift, zone, table, waiter, payment
        // method, total, and then net and tax columns. The first net/tax pair is the 10% rate and
        // the second the 21% rate, as the tax chart's 14,45 = 11,00 + 3,00 + 0,45 shows.
        head(d(14), {"M", "A", 5, 1, 0, "12.10", "11.00", "1.10"});
        head(d(14), {"M", "B", 0, 10, 3, "24.20", "0", "0", "20.00", "4.20"});
        head(d(14), {"T", "D", 130, 12, 25, "3.30", "3.00", "0.30"});
        head(d(14), {"T", " ", 5, 2, 0, "0.49", "0.45", "0.04"});
        // This record is dated the 15th, so the day summary must leave it out (four headers, not
        // five). The month windows add its 100,00 to reach 140,09.
        head(d(15), {"U", "A", 7, 3, 0, "100.00", "90.91", "9.09"});
        payment(d(14), "M", "30.00");
        // The negative payment cancels the 30,00 and goes 20,00 below zero, giving the day's
        // -20,00. The month's -13,00 adds the 7,00 of the 15th.
        payment(d(14), "T", "-50.00");   // change brought from the bank
        payment(d(15), "U", "7.00");
        pending(d(14), "T", "3.30");
        pending(d(15), "U", "1.00");
        collected(d(14), "M", "8.80", d(2, 3, 2026));
        collected(d(15), "U", "2.00", d(2, 3, 2026));
    }
};

TEST_F(CashSummaryData, OneWalkFillsEveryGroupingAndEachAddsUp) {
    busyDay();
    closeAll();
    // The last argument asks for the collections too. With false, further down, the same walk
    // leaves them unread.
    const CashSummary s = cash::ComputeCashSummary(*dm, cash::DayPeriod(d(14)), true);
    // Only the four headers of the 14th count: 12,10 + 24,20 + 3,30 + 0,49 = 40,09 in sales.
    EXPECT_EQ(s.headers, 4);
    EXPECT_EQ(s.sales, m("40.09"));
    EXPECT_EQ(s.paymentsOut, m("-20.00"));
    EXPECT_EQ(s.pending, m("3.30"));
    EXPECT_EQ(s.collected, m("8.80"));

    // Method 0 gathers the first and fourth headers (12,10 + 0,49). Method 25 keeps a slot of its
    // own.
    EXPECT_EQ(s.methods, (std::map<int, Money>{{0, m("12.59")}, {3, m("24.20")}, {25, m("3.30")}}));
    // M sits in slot 1 and T in slot 2: 12,10 + 24,20 = 36,30 and 3,30 + 0,49 = 3,79. No header
    // has another shift, so the overflow slot is zero.
    EXPECT_EQ(s.shifts[1], m("36.30"));   // M
    EXPECT_EQ(s.shifts[2], m("3.79"));    // T
    EXPECT_EQ(s.otherShift(), Money());
    // Zones A..D sit in slots 0..3, so D is slot 3, holding the 3,30 header.
    EXPECT_EQ(s.zones[3], m("3.30"));     // D
    EXPECT_EQ(s.otherZone(), m("0.49"));  // blank zone: its own slot
    // Waiters sit one below their number, so waiter 10 is slot 9. Waiter 12 is past 10 and lands
    // in the overflow.
    EXPECT_EQ(s.waiters[9], m("24.20"));  // waiter 10
    EXPECT_EQ(s.otherWaiter(), m("3.30"));   // waiter 12
    // Table 0 is the counter. Table 5 adds two headers, and table 130 keeps its own entry even
    // though it is past 120.
    EXPECT_EQ(s.table(0), m("24.20"));
    EXPECT_EQ(s.table(5), m("12.59"));
    EXPECT_EQ(s.table(130), m("3.30"));

    // Methods = shifts = zones = waiters = tables = total; bases + taxes = total.
    EXPECT_EQ(sumMap(s.methods), s.sales);
    EXPECT_EQ(sum(s.shifts), s.sales);
    EXPECT_EQ(sum(s.zones), s.sales);
    EXPECT_EQ(sum(s.waiters), s.sales);
    EXPECT_EQ(sumMap(s.tables), s.sales);
    EXPECT_EQ(sum(s.net) + sum(s.tax), s.sales);

    // The period windows leave the collections out.
    const CashSummary withoutCollections = cash::ComputeCashSummary(*dm, cash::DayPeriod(d(14)), false);
    // collectionsRead tells whether collections were read; the sales are the same either way.
    EXPECT_FALSE(withoutCollections.collectionsRead);
    EXPECT_EQ(withoutCollections.collected, Money());
    EXPECT_EQ(withoutCollections.sales, s.sales);
}

// The period each window reads, by its selector.
struct PeriodCase {
    const char* what;
    const char* form;
    Date workDate;
    int month;               // month list, 0: none
    const char* first;       // date boxes
    const char* last;
    const char* sales;
    const char* pending;
};

TEST_F(CashSummaryData, PeriodsOfEachSelector) {
    // Each header carries a distinct power of two, so every expected sum names exactly the days it
    // took in. For example, 6,00 is 2 + 4, 15,00 is 1 + 2 + 4 + 8, and 19,00 is 16 + 1 + 2.
    head(d(28, 2, 2026), {"U", "A", 1, 1, 0, "1.00"});
    head(d(2, 3, 2026), {"U", "A", 1, 1, 0, "2.00"});    // March starts without sales on the 1st
    head(d(31, 3, 2026), {"U", "A", 1, 1, 0, "4.00"});
    head(d(1, 4, 2026), {"U", "A", 1, 1, 0, "8.00"});
    head(d(31, 12, 2025), {"U", "A", 1, 1, 0, "16.00"});
    head(d(28, 2, 2028), {"U", "A", 1, 1, 0, "32.00"});
    head(d(29, 2, 2028), {"U", "A", 1, 1, 0, "64.00"});
    head(d(1, 3, 2028), {"U", "A", 1, 1, 0, "128.00"});
    // This item is dated in 2025, so the 2026 year and the ranges leave it out and only 0,50
    // appears.
    pending(d(20, 11, 2025), "U", "5.00");   // an old debt still pending
    pending(d(2, 3, 2026), "U", "0.50");
    const PeriodCase cases[] = {
        {"a day", "Tf_caja", d(2), 0, "02/03/2026", "", "2.00", "0.50"},
        {"a day without sales", "Tf_caja", d(1), 0, "01/03/2026", "", "0.00", "0.00"},
        {"March from the 2nd", "Tf_cajam", d(14), 3, "", "", "6.00", "0.50"},
        {"February of a common year ends on the 28th", "Tf_cajam", d(14), 2, "", "", "1.00", "0.00"},
        {"February of a leap year has its 29th", "Tf_cajam", d(10, 1, 2028), 2, "", "", "96.00", "0.00"},
        {"the year: old pending items stay out", "Tf_cajaa", d(14), 0, "", "", "15.00", "0.50"},
        {"a range across two years", "Tf_cajaf", d(14), 0, "31/12/2025", "02/03/2026", "19.00", "0.50"},
        {"the same date twice", "Tf_cajaf", d(14), 0, "31/03/2026", "31/03/2026", "4.00", "0.00"},
    };
    for (const PeriodCase& c : cases) {
        // The working date decides which year a month window reads. The leap-year case sets a date
        // in January 2028, so February gives 32 + 64 = 96.
        useYear(c.workDate.year(), c.workDate.month(), c.workDate.day());
        auto q = query(c.form);
        // Only the month windows take a month; 0 leaves the selector alone.
        if (c.month) q->setMonth(c.month);
        // A return of 0 means the period was accepted; the refused cases in the next test return 1
        // and 2.
        EXPECT_EQ(q->run(c.first, c.last), 0) << c.what;
        ASSERT_TRUE(q->summary()) << c.what;
        EXPECT_EQ(q->summary()->sales, m(c.sales)) << c.what;
        EXPECT_EQ(q->summary()->pending, m(c.pending)) << c.what;
    }
    // No case may raise a message box, not even the day without sales.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CashSummaryData, RefusedPeriodsKeepTheLastResult) {
    head(d(14), {"U", "A", 1, 1, 0, "3.00"});
    auto q = query("Tf_cajaf");
    // This accepted run's summary must survive the two refusals below.
    ASSERT_EQ(q->run("14/03/2026", "14/03/2026"), 0);
    EXPECT_EQ(q->run("15/03/2026", "14/03/2026"), 1);
    EXPECT_EQ(boxes.last().title, "Error de Fecha");
    EXPECT_EQ(boxes.last().text, "La fecha Inicial no puede ser mayor que la final.");
    // 31 February is not a date, so run returns 2 and shows no date-order box. The summary still
    // holds 3,00 from the first run.
    EXPECT_EQ(q->run("14/03/2026", "31/02/2026"), 2);
    ASSERT_TRUE(q->summary());
    EXPECT_EQ(q->summary()->sales, m("3.00"));

    auto day = query("Tf_cajav");
    // Given only the blank date mask, the day window returns 1; having never run, it keeps no
    // result and cannot print.
    EXPECT_EQ(day->run("  /  /    "), 1);
    EXPECT_FALSE(day->hasResult());
    EXPECT_FALSE(day->printEnabled());
}

TEST_F(CashSummaryData, WindowsShowTheirChartsLabelsAndLists) {
    busyDay();
    auto total = query("Tf_caja");
    ASSERT_EQ(total->run("14/03/2026"), 0);
    EXPECT_EQ(total->totalLabel(), "Caja Total :    40,09 Euros");
    auto charts = total->charts();
    ASSERT_EQ(charts.size(), 3u);
    // The first chart shows sales, pending, collections and payments out, in that order. The month
    // window's chart below lacks the collections bar.
    EXPECT_EQ(charts[0].description(),
              "Ventas Realizadas: 40,09 €; Pendientes de Pago: 3,30 €; Pendientes Cobrados: 8,80 €; Pagos Caja: -20,00 €");
    EXPECT_EQ(charts[0].bars[0].colour, QColor(Qt::blue));
    // Shifts appear in the order U, M, T, N; U and N are empty in busyDay.
    EXPECT_EQ(charts[1].description(),
              "Ventas Turno Unico: 0,00 €; Ventas Turno Mañana: 36,30 €; Ventas Turno Tarde: 3,79 €; "
              "Ventas Turno Noche: 0,00 €");
    // Zones A..D carry names, and the blank zone goes under Sin Zona.
    EXPECT_EQ(charts[2].description(),
              "SALON: 12,10 €; TERRAZA: 24,20 €; BARRA: 0,00 €; COMEDOR: 3,30 €; Sin Zona: 0,49 €");
    EXPECT_EQ(charts[1].note, "Desglose de Cajas según los turnos de trabajo");

    auto month = query("Tf_cajam");
    ASSERT_EQ(month->run(), 0);
    // 140,09 and 4,30 add the records of the 15th to the day's 40,09 and 3,30.
    EXPECT_EQ(month->charts()[0].description(),
              "Ventas Realizadas: 140,09 €; Pendientes de Pago: 4,30 €; Pagos Caja: -13,00 €");

    auto waiters = query("Tf_cajav");
    ASSERT_EQ(waiters->run("14/03/2026"), 0);
    const auto lines = waiters->waiterLines();
    // Ten waiters, then the overflow line and the total line, make twelve text pairs. The chart
    // has only eleven bars, leaving out the total.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], (std::pair<QString, QString>{"Vendedor 01 ...............", "   12,10"}));
    EXPECT_EQ(lines[9].second, "   24,20");
    EXPECT_EQ(lines[10].first, "Otros Vendedores ...........");
    EXPECT_EQ(lines[11], (std::pair<QString, QString>{"Total Ventas ...............", "   40,09"}));
    const auto waiterChart = waiters->charts();
    ASSERT_EQ(waiterChart.size(), 1u);
    EXPECT_EQ(waiterChart[0].title, "Resultados por Operadores");
    EXPECT_EQ(waiterChart[0].bars.size(), 11u);
    EXPECT_EQ(waiterChart[0].bars[0].label, "01");
    EXPECT_EQ(waiterChart[0].bars[10].label, "Otros");

    auto taxes = query("Tf_cajai");
    ASSERT_EQ(taxes->run("14/03/2026"), 0);
    const auto taxCharts = taxes->charts();
    ASSERT_EQ(taxCharts.size(), 2u);
    // 14,45 = 11,00 + 3,00 + 0,45 and 1,44 = 1,10 + 0,30 + 0,04; only the second header fills the
    // 21% column.
    EXPECT_EQ(taxCharts[0].description(), "Neto 10: 14,45 €; Neto 21: 20,00 €; Neto 4: 0,00 €; Neto 0: 0,00 €");
    EXPECT_EQ(taxCharts[1].description(), "Iva 10: 1,44 €; Iva 21: 4,20 €; Iva 4: 0,00 €; Iva 0: 0,00 €");

    // The day and month table windows list the same lines. They differ only in the spacing before
    // the colon and in the total label.
    for (const char* form : {"Tf_cajams", "Tf_cajamsm"}) {
        auto tables = query(form);
        ASSERT_EQ(tables->run("14/03/2026"), 0);
        const auto list = tables->tableLines();
        const bool day = std::string(form) == "Tf_cajams";
        ASSERT_EQ(list.size(), 122u) << form;   // 1..120, table 130, the counter
        EXPECT_EQ(list[0], day ? "Ventas en Mesa 1 :  0" : "Ventas en Mesa 1   :  0");
        EXPECT_EQ(list[4], day ? "Ventas en Mesa 5 :  12,59" : "Ventas en Mesa 5   :  12,59");
        EXPECT_EQ(list[119], day ? "Ventas en Mesa 120 :  0" : "Ventas en Mesa 120   :  0");
        // Table amounts are not padded to two decimals, so 3,30 shows as 3,3 and an empty table as
        // 0.
        EXPECT_EQ(list[120], day ? "Ventas en Mesa 130 :  3,3" : "Ventas en Mesa 130   :  3,3");
        EXPECT_EQ(list[121], "Ventas en Barra 0 :  24,2");
        EXPECT_EQ(tables->tablesTotal(), day ? "Venta Total del día : 40,09" : "Venta Total del Mes : 140,09");
        EXPECT_FALSE(tables->canPrint());
    }
    auto yearTables = query("Tf_cajamsa");
    ASSERT_EQ(yearTables->run(), 0);
    // Every record is in 2026, so the year window reaches the same 140,09.
    EXPECT_EQ(yearTables->tablesTotal(), "Venta Total del Año : 140,09");
}

TEST_F(CashSummaryData, AnEmptyDayListsEveryTableAndTheCounter) {
    auto tables = query("Tf_cajams");
    ASSERT_EQ(tables->run("01/03/2026"), 0);
    const auto list = tables->tableLines();
    // With no sales the list holds tables 1..120 and the counter, 121 lines. That is one fewer
    // than busyDay, where table 130 had its own line.
    ASSERT_EQ(list.size(), 121u);
    EXPECT_EQ(list.back(), "Ventas en Barra 0 :  0");
    auto total = query("Tf_caja");
    ASSERT_EQ(total->run("01/03/2026"), 0);
    EXPECT_EQ(total->totalLabel(), "Caja Total :     0,00 Euros");
    // Printing stays enabled for a summary of zero.
    EXPECT_TRUE(total->printEnabled());
}

// ---------------------------------------------------------------- by family

TEST_F(CashSummaryData, FamiliesCountEachLineOnceByItsClass) {
    family("3", "BEBIDAS");
    family("5", "CAFES");
    // Family 3: a sale of 2 at cost 1,00 for 6,00 and an invitation of 1 at cost 1,00 for 3,00.
    line(d(14), {3, "2", "1.00", "6.00"});
    line(d(14), {3, "1", "1.00", "3.00", "", "S"});
    // Family 5: its first line is internal consumption; a line marked both counts once, as
    // internal consumption, and its cost once.
    line(d(14), {5, "1", "0.40", "1.20", "S"});
    line(d(14), {5, "1", "0.40", "1.20", "S", "S"});
    line(d(14), {5, "3", "0.40", "3.60"});
    // Family 9 has no family record; costs round per line: 0,5 x 1,25 = 0,625 -> 0,63 twice.
    line(d(14), {9, "0.5", "1.25", "2.00"});
    line(d(14), {9, "0.5", "1.25", "2.00"});
    // An advance and a loan make no family and change nothing.
    line(d(14), {11, "-1", "0", "20.00", "", "A"});
    line(d(14), {12, "1", "0", "30.00", "", "", "S"});
    // This line is dated the 15th, so the day query leaves it out.
    line(d(15), {3, "1", "1.00", "3.00"});   // the next day

    auto q = query("Tf_cajafm");
    ASSERT_EQ(q->run("14/03/2026"), 0);
    const cash::FamilySummary& f = *q->families();
    // There are three rows, for families 3, 5 and 9. The advance's family 11, the loan's family 12
    // and the line of the 15th leave none.
    ASSERT_EQ(f.rows.size(), 3u);
    const cash::FamilyRow& drinks = f.rows[0];
    EXPECT_EQ(drinks.FAMILIA, 3);
    EXPECT_EQ(drinks.D_FAMILIA, "BEBIDAS");
    // Cost counts the invitation's unit too: 2 x 1,00 + 1 x 1,00 = 3,00. Sales take only the 6,00
    // sale, so profit is 6,00 - 3,00.
    EXPECT_EQ(drinks.COSTO_EU, m("3.00"));
    EXPECT_EQ(drinks.VENTAS_EU, m("6.00"));
    EXPECT_EQ(drinks.INVITACION, m("3.00"));
    EXPECT_EQ(drinks.BENEFIC_EU(), m("3.00"));
    const cash::FamilyRow& coffee = f.rows[1];
    // Consumption is 1,20 + 1,20 from the two consumption lines. Cost is 0,40 x (1 + 1 + 3) =
    // 2,00, and sales count only the 3,60 line.
    EXPECT_EQ(coffee.CON_PROPIO, m("2.40"));
    EXPECT_EQ(coffee.INVITACION, Money());
    EXPECT_EQ(coffee.VENTAS_EU, m("3.60"));
    EXPECT_EQ(coffee.COSTO_EU, m("2.00"));
    const cash::FamilyRow& unnamed = f.rows[2];
    EXPECT_EQ(unnamed.FAMILIA, 9);
    EXPECT_EQ(unnamed.D_FAMILIA, "");
    // This is two lines of 0,63 each; rounding 0,625 x 2 as a whole would give 1,25.
    EXPECT_EQ(unnamed.COSTO_EU, m("1.26"));

    // Family columns add up to their totals.
    Money cost, sales, consumption, invitations;
    for (const cash::FamilyRow& r : f.rows) {
        cost += r.COSTO_EU;
        sales += r.VENTAS_EU;
        consumption += r.CON_PROPIO;
        invitations += r.INVITACION;
    }
    EXPECT_EQ(cost, f.cost);
    EXPECT_EQ(sales, f.sales);
    EXPECT_EQ(consumption, f.consumption);
    EXPECT_EQ(invitations, f.invitations);
    EXPECT_EQ(f.profit(), m("7.34"));   // 13,60 - 6,26
    // The totals come in the order cost 6,26, sales 13,60, profit 7,34, consumption 2,40 and
    // invitations 3,00, each right-aligned to eight characters.
    EXPECT_EQ(q->familyTotals(), (std::array<QString, 5>{"    6,26", "   13,60", "    7,34", "    2,40", "    3,00"}));
    // The pie shows sales per family and names the family without a record by its number.
    EXPECT_EQ(q->familyPie().description(), "BEBIDAS: 6,00 €; CAFES: 3,60 €; Familia 9: 4,00 €");
    EXPECT_TRUE(q->printEnabled());
    // The month family window reports that it cannot print, while the day one can.
    EXPECT_FALSE(query("Tf_cajamfm")->canPrint());
}

TEST_F(CashSummaryData, FamilyWindowsReadTheirPeriods) {
    // Each line sells 1, 2, 4 or 8, so each window's total names the days it read.
    line(d(31, 12, 2025), {1, "1", "0", "1.00"});
    line(d(1, 1, 2026), {1, "1", "0", "2.00"});
    line(d(28, 2, 2026), {1, "1", "0", "4.00"});
    line(d(1, 3, 2026), {1, "1", "0", "8.00"});
    useYear(2026, 3, 14);
    auto month = query("Tf_cajamfm");
    month->setMonth(2);
    ASSERT_EQ(month->run(), 0);
    // February 2026 gives 4,00. The year gives 2 + 4 + 8 = 14 and leaves out the 2025 line. The
    // range across the year end gives 1 + 2.
    EXPECT_EQ(month->families()->sales, m("4.00"));
    auto year = query("Tf_cajaafm");
    ASSERT_EQ(year->run(), 0);
    EXPECT_EQ(year->families()->sales, m("14.00"));
    auto range = query("Tf_cajaffm");
    ASSERT_EQ(range->run("31/12/2025", "01/01/2026"), 0);
    EXPECT_EQ(range->families()->sales, m("3.00"));
    // A reversed range returns 1 and shows the same date error box as the summary windows.
    EXPECT_EQ(range->run("02/01/2026", "01/01/2026"), 1);
    EXPECT_EQ(boxes.last().title, "Error de Fecha");
}

TEST(CashSummaryKinds, EveryWindowOfTheChooserHasAKind) {
    const char* forms[] = {"Tf_caja",   "Tf_cajam",   "Tf_cajaa",   "Tf_cajaf",  "Tf_cajav",   "Tf_cajavm",
                           "Tf_cajava", "Tf_cajai",   "Tf_cajams",  "Tf_cajamsm", "Tf_cajamsa", "Tf_cajafm",
                           "Tf_cajamfm", "Tf_cajaafm", "Tf_cajaffm"};
    // All fifteen forms of the chooser resolve, and an unknown name gives null.
    for (const char* form : forms) EXPECT_NE(cash::FindCashSummaryKind(form), nullptr) << form;
    EXPECT_EQ(cash::FindCashSummaryKind("Tf_cajaz"), nullptr);
    EXPECT_EQ(std::string(cash::FindCashSummaryKind("Tf_cajaf")->caption), " Información de la  Caja entre dos fechas ");
}

}  // namespace
