// The cash summary windows on an off-screen display: every option of the statistics chooser
// has its window; each window's selector, body, names, keys and print button; the charts
// describe their bars; the tables' list and the families' grid, totals and pie.
#include "cash_summary_fixture.h"

#include "cash/cash_summary_window.h"
#include "cash/rows_grid.h"
#include "cash/summary_chooser.h"
#include "ui/touch_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

namespace {

using namespace korban;
using korban::testing::Head;
using korban::testing::Line;
using store::Date;

// QApplication is created only once per process; argc and argv are static because QApplication
// keeps referring to them for as long as it lives.
void app() {
    static int argc = 1;
    static char arg0[] = "cash_summary_windows";
    static char* argv[] = {arg0, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

// Dates default to March 2026, the month and year the month and year selectors are expected to
// show.
Date d(int day, int month = 3, int year = 2026) { return Date::fromYmd(year, month, day); }

class SummaryWindows : public korban::testing::SummaryTest {
protected:
    void SetUp() override {
        // The application must exist before the fixture builds any widget.
        app();
        SummaryTest::SetUp();
        head(d(14), {"M", "A", 5, 1, 0, "12.10", "11.00", "1.10"});
        // The two heads total 12.10 plus 24.20, which is 36.30; the waiter, table and day-total
        // tests read these two heads back as table 5, waiter 10 and table 0.
        head(d(14), {"T", "B", 0, 10, 3, "24.20", "0", "0", "20.00", "4.20"});
        payment(d(14), "M", "30.00");
        family("3", "BEBIDAS");
        line(d(14), {3, "2", "1.00", "6.00"});
        // The families test expects a cost of 2,50 and an internal consumption of 2,00 from these
        // two lines.
        line(d(14), {4, "1", "0.50", "2.00", "S"});
        closeAll();
        station.ticket_port = "LPT1";
    }

    // Builds the window by its form name, then waits until it is exposed so that the key clicks
    // sent afterwards reach it.
    std::unique_ptr<cash::CashSummaryWindow> open(const char* form) {
        auto w = cash::MakeCashSummaryWindow(form, *dm, station, boxes, *channel);
        EXPECT_NE(w, nullptr) << form;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
};

// Every control the user can reach has its names and a finger's size.
void expectNamedControls(QWidget& window) {
    // Walks every widget in the window and checks only the ones a user can act on.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
                             qobject_cast<QChartView*>(w) || qobject_cast<cash::RowsGrid*>(w);
        // Skips non-controls, hidden widgets and Qt's own internal children, whose names start
        // with "qt_".
        if (!control || !w->isVisibleTo(&window) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (w->parent() && qobject_cast<QTabWidget*>(w->parent()->parent())) continue;   // the tab bar's own
        EXPECT_FALSE(w->accessibleName().trimmed().isEmpty())
            << window.objectName().toStdString() << " " << w->metaObject()->className() << " " << w->objectName().toStdString();
        EXPECT_FALSE(w->objectName().isEmpty()) << window.objectName().toStdString() << " " << w->metaObject()->className();
        // Buttons must be at least ui::kMinTouchSize tall.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) EXPECT_GE(b->height(), ui::kMinTouchSize) << b->objectName().toStdString();
    }
}

TEST_F(SummaryWindows, EveryChooserOptionOpensAWindow) {
    for (auto mode : {cash::SummaryMode::Day, cash::SummaryMode::Month, cash::SummaryMode::Year, cash::SummaryMode::Dates})
        for (const cash::SummaryOption& option : cash::SummaryOptions(mode)) {
            const std::string form = option.formName;
            // Tf_cajaz and Tf_cajafz are accepted by name; every other form name must resolve to a
            // kind.
            EXPECT_TRUE(form == "Tf_cajaz" || form == "Tf_cajafz" || cash::FindCashSummaryKind(form)) << form;
        }
}

TEST_F(SummaryWindows, EachWindowItsSelectorBodyAndNames) {
    for (const cash::CashSummaryKind& kind : cash::CashSummaryKinds()) {
        auto w = open(kind.formName);
        EXPECT_EQ(w->objectName(), kind.formName);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(kind.caption).trimmed());
        switch (kind.period) {
            case cash::SummaryPeriod::Day: EXPECT_EQ(w->firstDate()->objectName(), "fecha"); break;
            case cash::SummaryPeriod::Dates: EXPECT_EQ(w->lastDate()->objectName(), "fecha_f"); break;
            // Month selectors show twelve months starting on March, then fall through to the year
            // checks they share with year selectors: the year label reads 2026 and there is no
            // date field.
            case cash::SummaryPeriod::Month:
                EXPECT_EQ(w->monthList()->currentText(), "Marzo");
                EXPECT_EQ(w->monthList()->count(), 12);
                [[fallthrough]];
            case cash::SummaryPeriod::Year:
                EXPECT_EQ(w->findChild<QLabel*>("LB_anno")->text(), "2026");
                EXPECT_EQ(w->firstDate(), nullptr);
                break;
        }
        // Return runs the query and Escape closes the window; neither may raise a message box, as
        // the check after the loop confirms.
        QTest::keyClick(w.get(), Qt::Key_Return);
        EXPECT_TRUE(w->query().hasResult()) << kind.formName;
        expectNamedControls(*w);
        if (w->printButton()) {
            EXPECT_TRUE(w->printButton()->isEnabled());
            EXPECT_EQ(w->printButton()->objectName(),
                      kind.grouping == cash::SummaryGrouping::Waiters ? "Btn_Imprimirt" : "Btn_Imprimir");
        }
        for (QChartView* view : w->chartViews()) EXPECT_FALSE(view->accessibleDescription().isEmpty()) << kind.formName;
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SummaryWindows, DayTotalsTabsAndPrint) {
    auto w = open("Tf_caja");
    // Printing stays disabled until a query has run.
    EXPECT_FALSE(w->printButton()->isEnabled());   // only after a query
    ASSERT_EQ(w->tabs()->count(), 3);
    EXPECT_EQ(w->tabs()->tabText(0), "Total");
    EXPECT_EQ(w->tabs()->tabText(1), "por Turno");
    EXPECT_EQ(w->tabs()->tabText(2), "Por Zonas");
    EXPECT_EQ(w->methodsBox()->text(), "Imprimir Resumen por Formas de Pago");
    w->runQuery();
    EXPECT_EQ(w->chartViews()[0]->accessibleDescription(),
              "Ventas Realizadas: 36,30 €; Pendientes de Pago: 0,00 €; Pendientes Cobrados: 0,00 €; Pagos Caja: 30,00 €");
    for (QLabel* l : w->totalLabels()) EXPECT_EQ(l->text(), "Caja Total :    36,30 Euros");
    w->methodsBox()->setChecked(true);
    EXPECT_TRUE(w->query().printMethods);
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_NE(lastPrintout().find("EFECTIVO    :   12,10 =   12,10"), std::string::npos);

    // A date that does not exist raises "Error de Fecha" and puts focus back on the date field.
    w->firstDate()->setText("31/02/2026");
    w->runQuery();
    EXPECT_EQ(boxes.last().title, "Error de Fecha");
    EXPECT_TRUE(w->firstDate()->hasFocus());
}

TEST_F(SummaryWindows, WaitersTablesAndFamilies) {
    auto waiters = open("Tf_cajavm");
    waiters->runQuery();
    EXPECT_EQ(waiters->findChild<QLabel*>("lb_vendedor01")->text(), "Vendedor 01 ...............");
    EXPECT_EQ(waiters->findChild<QLabel*>("lb_importe10")->text(), "   24,20");
    EXPECT_EQ(waiters->findChild<QLabel*>("lb_vendedor11")->text(), "Total Ventas ...............");
    EXPECT_FALSE(waiters->findChild<QLabel*>("lb_vendedor12")->isVisibleTo(waiters.get()));
    // Index 1 is February, which has no sales, so the total row reads 0,00.
    waiters->monthList()->setCurrentIndex(1);
    waiters->runQuery();
    EXPECT_EQ(waiters->findChild<QLabel*>("lb_importe11")->text(), "    0,00");

    auto tables = open("Tf_cajams");
    tables->runQuery();
    // Index i lists table i+1 for the first 120 entries, so item 4 is table 5; the last entry,
    // item 120, is the bar.
    ASSERT_EQ(tables->tableList()->count(), 121);
    EXPECT_EQ(tables->tableList()->item(4)->text(), "Ventas en Mesa 5 :  12,1");
    EXPECT_EQ(tables->tableList()->item(120)->text(), "Ventas en Barra 0 :  24,2");
    EXPECT_EQ(tables->totalLabels()[0]->text(), "Venta Total del día : 36,30");
    EXPECT_EQ(tables->printButton(), nullptr);

    auto families = open("Tf_cajafm");
    families->runQuery();
    ASSERT_EQ(families->familyGrid()->rowCount(), 2);
    EXPECT_EQ(families->familyGrid()->cellText(0, 1), "BEBIDAS");
    EXPECT_EQ(families->familyGrid()->cellText(1, 3), "2,00");
    EXPECT_EQ(families->findChild<QLabel*>("lb2_costo")->text(), "    2,50");
    EXPECT_EQ(families->findChild<QLabel*>("lb2_interno")->text(), "    2,00");
    EXPECT_EQ(families->tabs()->tabText(1), "Gráfico");
    EXPECT_EQ(families->findChild<QChartView*>("Chart_familias")->accessibleDescription(), "BEBIDAS: 6,00 €");
    int previews = 0;
    // The preview hook replaces printing, so F12 counts exactly one preview.
    families->query().preview = [&](reports::BandedReport&) { ++previews; };
    QTest::keyClick(families.get(), Qt::Key_F12);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(open("Tf_cajaffm")->printButton(), nullptr);
}

}  // namespace
