// The windows of the sales queries on an off-screen display: the Z windows, the statistics
// chooser and the operations query, their wiring to the models, keys, colours, and an
// accessible name on every control; and the entry the pending collections window calls.
#include "consope_fixture.h"

#include "cash/query_forms.h"
#include "cash/rows_grid.h"
#include "cash/tf_consope.h"
#include "cash/tf_g_esta.h"
#include "cash/z_windows.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace korban;
using korban::testing::advance;
using korban::testing::consumption;
using korban::testing::invitation;
using korban::testing::loan;
using korban::testing::sale;

// Made once and never destroyed: an application torn down among the static destructors
// crashes at exit.
void app() {
    // QApplication keeps argc and argv for its lifetime, so they are static. The qApp check makes
    // later calls reuse the first application.
    static int argc = 1;
    static char arg0[] = "query_windows";
    static char* argv[] = {arg0, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

// Every button, box, grid and radio button of the window has an accessible name and an
// object name.
void expectNamedControls(QWidget& window) {
    // Only visible buttons, line edits, tables and record grids are checked, so controls hidden
    // until a query runs are not required yet.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QTableWidget*>(w) || qobject_cast<ui::RecordGrid*>(w);
        if (!control || !w->isVisibleTo(&window)) continue;
        EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << w->metaObject()->className() << " "
                                                              << w->objectName().toStdString();
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className() << " " << w->accessibleName().toStdString();
        // isVisible, unlike isVisibleTo, also needs the window shown. Only buttons actually on
        // screen are held to the minimum touch height.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isVisible()) {
            EXPECT_GE(b->height(), ui::kMinTouchSize) << b->objectName().toStdString();
        }
    }
}

class QueryWindows : public korban::testing::ConsopeTest {
protected:
    void SetUp() override {
        app();
        ConsopeTest::SetUp();
        // The 13th has codes 2 and 3. The 14th has codes 4 and 2, an advance, a loan and an
        // invitation. The port "Nada" makes every ticket print report a missing port.
        ticket(day(13), {sale(2, "2", "1.50"), invitation(3, "1", "2.20")}, 2);
        ticket(day(14), {sale(4, "1", "3.00"), consumption(2, "1", "1.50", "S"), advance("5.00"), loan("20.00"),
                         invitation(4, "2", "3.00")},
                 3);
        closeSales();
        station.s.ticket_port = "Nada";
    }
};

TEST_F(QueryWindows, DayZWindow) {
    cash::Tf_cajaz window(*dm, station.s, messages, channel);
    int previews = 0;
    window.query().preview = [&](reports::BandedReport&) { ++previews; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Resumen de Ventas ( Z) del dia");
    // The day window has only the first box, preset to the day in use, and keeps print hidden
    // until a query has rows.
    EXPECT_EQ(window.firstDate()->text(), "14/03/2026");
    EXPECT_EQ(window.lastDate(), nullptr);
    EXPECT_FALSE(window.printButton()->isVisible());
    expectNamedControls(window);

    QTest::keyClick(&window, Qt::Key_Return);
    // The 14th gives three rows: code 1, holding the advance and the loan with 0,00, then codes 2
    // and 4.
    EXPECT_EQ(window.grid()->rowCount(), 3);   // article 1 (advance and loan) has its empty row
    EXPECT_EQ(window.grid()->cellText(0, 2), "0,00");
    EXPECT_EQ(window.grid()->cellText(1, 1), "Articulo 8410001");
    EXPECT_EQ(window.totalLabel(1)->text(), "    3,00");
    EXPECT_EQ(window.totalLabel(2)->text(), "    1,50");
    EXPECT_EQ(window.totalLabel(3)->text(), "    6,00");
    EXPECT_TRUE(window.printButton()->isVisible());
    EXPECT_TRUE(window.ticketButton()->isVisible());
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(previews, 1);

    // A day with no sales clears the grid, hides print and resets the totals, all without a
    // message.
    window.firstDate()->setText("15/03/2026");
    window.runQuery();
    EXPECT_EQ(window.grid()->rowCount(), 0);
    EXPECT_FALSE(window.printButton()->isVisible());
    EXPECT_EQ(window.totalLabel(1)->text(), "    0,00");
    EXPECT_TRUE(messages.shown().empty());
    window.printTicket();   // hidden, but the model still says the port is not defined
    EXPECT_EQ(messages.last().title, "Error de Impresora");
}

TEST_F(QueryWindows, RangeZWindow) {
    cash::Tf_cajafz window(*dm, station.s, messages, channel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Caja entre fechas (Z)");
    expectNamedControls(window);
    window.firstDate()->setText("14/03/2026");
    window.lastDate()->setText("13/03/2026");
    window.runQuery();
    // A reversed range shows the same text as CheckPeriod and runs no query.
    EXPECT_EQ(messages.last().text, "La fecha Inicial no puede ser mayor que la final.");
    EXPECT_FALSE(window.printButton()->isVisible());
    window.firstDate()->setText("01/01/2026");
    window.lastDate()->setText("14/03/2026");
    window.runQuery();
    // 01/01..14/03 adds code 3, sold on the 13th, to the 14th's codes 1, 2 and 4, giving four
    // rows.
    EXPECT_EQ(window.grid()->rowCount(), 4);
    EXPECT_EQ(window.totalLabel(1)->text(), "    6,00");
    window.firstDate()->setText("20/03/2026");
    window.lastDate()->setText("21/03/2026");
    window.runQuery();
    EXPECT_TRUE(window.printButton()->isVisible());   // the range window always shows them
}

TEST_F(QueryWindows, ChooserModesAndOptions) {
    int zWindows = 0;
    cash::SummaryWindows windows{{"Tf_cajaz", [&](QWidget*) { ++zWindows; }}};
    // Day captions carry no accelerator ampersands. The other modes do, and Dates offers only
    // three options.
    const std::pair<cash::SummaryMode, std::vector<QString>> modes[] = {
        {cash::SummaryMode::Day,
         {"Totales", "Por Operador", "Por Familias", "(Z) de Dia", "Por Impuestos", "Por Mesas"}},
        {cash::SummaryMode::Month, {"&Totales", "Por &Operador", "Por &Familias", "Por &Mesas"}},
        {cash::SummaryMode::Year, {"&Totales", "Por &Operador", "Por &Familias", "Por &Mesas"}},
        {cash::SummaryMode::Dates, {"&Totales", "Por &Familias", "Z &Resumen"}},
    };
    const char* captions[] = {"Estadísticas del Día", "Estadísticas del Més", "Estadísticas del Año",
                              "Estadísticas por Fechas"};
    for (const auto& [mode, options] : modes) {
        cash::TF_G_Esta chooser(mode, windows, messages);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        // Captions are picked by the mode's value minus one, so Day, Month, Year and Dates take
        // the values 1 to 4 in that order.
        EXPECT_EQ(chooser.windowTitle(), QString::fromUtf8(captions[static_cast<int>(mode) - 1]));
        for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(chooser.option(static_cast<int>(i))->text(), options[i]);
        // An index past the last option gives null, and the first option starts checked.
        EXPECT_EQ(chooser.option(static_cast<int>(options.size())), nullptr);
        EXPECT_TRUE(chooser.option(0)->isChecked());
        expectNamedControls(chooser);
    }
    cash::TF_G_Esta day(cash::SummaryMode::Day, windows, messages);
    day.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&day));
    // An option with no window shows a message titled with that option's caption.
    QTest::keyClick(&day, Qt::Key_Return);   // "Totales": its window comes later
    EXPECT_EQ(messages.last().title, "Totales");
    EXPECT_EQ(messages.last().text,
              "«Totales» todavía no está disponible en esta versión de KORBAN.\n\nEl resto del menú funciona con normalidad.");
    // Option 3, "(Z) de Dia", opens the window registered under "Tf_cajaz" in the SummaryWindows
    // map.
    day.option(3)->click();
    QTest::keyClick(&day, Qt::Key_Return);
    EXPECT_EQ(zWindows, 1);
    EXPECT_TRUE(day.isVisible());   // the chooser stays for the next summary

    cash::TF_G_Esta dates(cash::SummaryMode::Dates, windows, messages);
    dates.show();
    dates.option(1)->click();
    dates.accept();
    // The title is "Por Familias" without the ampersand of the caption "Por &Familias".
    EXPECT_EQ(messages.last().title, "Por Familias");
}

TEST_F(QueryWindows, OperationsQueryPagesColoursAndNames) {
    tables = std::make_unique<data::TDM_TABLAS>(view);
    cash::TF_Consope window(cash::ConsopeServices{*tables, station, messages, channel, nullptr});
    ASSERT_TRUE(window.created());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "ZENTAL [Consulta Operaciones Realizadas]");
    EXPECT_EQ(window.pages()->tabPosition(), QTabWidget::East);
    EXPECT_EQ(window.pages()->tabText(0), "Operaciones");
    EXPECT_FALSE(window.dayControls()->isVisible());
    expectNamedControls(window);

    // The header shows the newest ticket, number 2, with its operator, advance and loan.
    EXPECT_EQ(window.headerValue("N_ALBARAN")->text(), "2");
    EXPECT_EQ(window.headerValue("OPERADOR")->text(), "3");
    EXPECT_EQ(window.headerValue("ANTICIPO")->text(), "5,00");
    EXPECT_EQ(window.headerValue("PRESTAMO")->text(), "20,00");
    ui::RecordGrid* lines = window.linesGrid();
    ASSERT_EQ(lines->rowCount(), 5);
    // Newest first: invitation, loan, advance, consumption, sale.
    const QColor red(204, 0, 0), blue(0, 0, 255), teal(0, 128, 128);
    // Invitation and advance lines are red, the loan blue, consumption teal. A sale line has no
    // colour of its own, so its colour is invalid.
    EXPECT_EQ(lines->rowTextColor(0), red);
    EXPECT_EQ(lines->rowTextColor(1), blue);
    EXPECT_EQ(lines->rowTextColor(2), red);
    EXPECT_EQ(lines->rowTextColor(3), teal);
    EXPECT_FALSE(lines->rowTextColor(4).isValid());
    EXPECT_FALSE(window.pages()->tabIcon(0).isNull());
    EXPECT_TRUE(window.pages()->tabIcon(1).isNull());

    // The day controls appear only on the third page.
    window.pages()->setCurrentIndex(1);
    EXPECT_FALSE(window.dayControls()->isVisible());
    EXPECT_EQ(window.consumptionGrid()->rowCount(), 1);
    EXPECT_EQ(window.consumptionGrid()->rowTextColor(0), teal);
    EXPECT_EQ(window.consumptionTotal()->text(), " Total Consumo Interno :     1,50 €");
    window.pages()->setCurrentIndex(2);
    EXPECT_TRUE(window.dayControls()->isVisible());
    EXPECT_EQ(window.invitationsGrid()->rowTextColor(0), red);
    EXPECT_EQ(window.dayBox()->text(), "14/03/2026");
    // This button moves the day back to the 13th, whose single invitation totals 2,20. The ticket
    // in the header does not change.
    QTest::mouseClick(window.findChild<QAbstractButton*>("fcImageBtn17"), Qt::LeftButton);
    EXPECT_EQ(window.dayBox()->text(), "13/03/2026");
    EXPECT_EQ(window.invitationsTotal()->text(), " Total Invitaciónes :     2,20 €");
    EXPECT_EQ(window.headerValue("N_ALBARAN")->text(), "2");   // the ticket in view stays
    // This button moves to ticket 1, the 13th's, with its two lines.
    QTest::mouseClick(window.findChild<QAbstractButton*>("fcImageBtn2"), Qt::LeftButton);
    EXPECT_EQ(window.headerValue("N_ALBARAN")->text(), "1");
    EXPECT_EQ(lines->rowCount(), 2);
}

TEST_F(QueryWindows, ThePendingCollectionsEntryOpensOnAnotherYearsTicket) {
    const std::int64_t old = ticket(day(20, 11, 2025), {sale(4, "4", "3.00")});
    ticket(day(21, 11, 2025), {sale(2, "1", "1.50")});
    useDay(day(14));
    closeSales();
    tables = std::make_unique<data::TDM_TABLAS>(view);
    int shownYear = 0;
    QString shownTicket;
    int shownLines = 0;
    // The timer fires only once an event loop runs, so the checks after OpenConsope rely on that
    // call running one until the window is closed. The lambda finds the window as the active modal
    // widget or a visible top-level one, records what it shows and rejects it so the call returns.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<cash::TF_Consope*>(QApplication::activeModalWidget());
        if (!window) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<cash::TF_Consope*>(w); c && c->isVisible()) window = c;
        }
        if (!window) return;
        shownYear = window->model().shownYear();
        shownTicket = window->headerValue("N_ALBARAN")->text();
        shownLines = window->linesGrid()->rowCount();
        window->reject();
    });
    cash::OpenConsope(nullptr, station, *tables, messages, std::to_string(old), 2025);
    EXPECT_EQ(shownYear, 2025);
    EXPECT_EQ(shownTicket, QString::number(old));
    EXPECT_EQ(shownLines, 1);
    // Opening another year's ticket leaves the station's work year at 2026.
    EXPECT_EQ(station.s.work_year, 2026);
}

}  // namespace
