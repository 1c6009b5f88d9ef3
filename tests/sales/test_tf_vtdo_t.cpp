// The terminal's windows over the sample bar: touches on table, family, article and keypad
// buttons reach the model and the screen shows the result; the keypad types where the focus
// is; every control a finger uses is large enough and has an accessible name; the two sizes
// differ where they should. Also the amount keypad's and the calculator's typing rules.
#include "terminal_fixture.h"

#include "sales/charge_panels.h"
#include "sales/picture_grid.h"
#include "sales/tf_vtdo_t.h"
#include "sales/tfrm_anadido.h"
#include "sales/zone_grid.h"
#include "ui/calculator.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::TerminalTest;
using sales::Field;

namespace {

// QApplication keeps references to argc and argv for its whole life, so they live at namespace
// scope rather than on a stack frame that would end.
int argc = 1;
char name[] = "sales_tf_vtdo_t_test";
char* argv[] = {name, nullptr};
// With the touch style the application runs with, so sizes are the ones a waiter gets.
QApplication& app() {
    // Qt allows one application object per process, so the first call builds it, applies the touch
    // style once, and every later test reuses it; it is never deleted.
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        ui::applyTouchStyle(*a);
        return a;
    }();
    return *instance;
}

// Each test builds at most one window at a time through show(), and the fixture owns it in form.
class TerminalWindow : public TerminalTest {
protected:
    void SetUp() override {
        // The application must exist before the base fixture's setup and before any widget is
        // constructed.
        app();
        TerminalTest::SetUp();
    }
    void TearDown() override {
        // The window goes first, while everything the base fixture set up for its constructor is
        // still in place; reversing the two calls would tear that down under a live window.
        form.reset();
        TerminalTest::TearDown();
    }
    // Any previous window is destroyed by the assignment. Activating it and processing events lets
    // layout and focus settle before a test reads sizes or focusWidget().
    sales::Tf_vtdo_t& show(bool large = false) {
        if (large) form = std::make_unique<sales::Tf_vtdo_t_1024>(*dm, workstation, messages);
        else form = std::make_unique<sales::Tf_vtdo_t>(*dm, workstation, messages);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(form->created());
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        return *form;
    }
    // A null button fails the test here and returns from the helper instead of crashing inside
    // mouseClick; processing events afterwards lets the click's effects reach the screen before
    // the next check.
    void click(QAbstractButton* b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The article button of the articles grid with that caption, after choosing its family.
    sales::PictureButton* articleButton(const QString& family, const QString& caption) {
        // Clicks every family button whose caption matches, so the articles grid shows that
        // family, then searches that grid; returns nullptr when nothing matches, which click()
        // then reports as a failure.
        for (int i = 0; i < form->families()->cellCount(); ++i)
            if (form->families()->buttonAt(i)->text() == family) click(form->families()->buttonAt(i));
        for (int i = 0; i < form->articles()->cellCount(); ++i)
            if (form->articles()->buttonAt(i)->text() == caption) return form->articles()->buttonAt(i);
        return nullptr;
    }
    std::unique_ptr<sales::Tf_vtdo_t> form;
};

TEST_F(TerminalWindow, TouchesOpenATableTakeTheOrderAndShowTheStates) {
    sales::Tf_vtdo_t& f = show();
    EXPECT_EQ(f.zoneTabs()->tabText(0), QStringLiteral("SALON"));
    EXPECT_FALSE(f.zoneTabs()->isTabVisible(2)) << "a zone without tables has no tab";
    sales::TableButtonWidget* table5 = f.zoneGrid(1)->button(5);
    ASSERT_TRUE(table5);
    EXPECT_EQ(table5->accessibleName(), QStringLiteral("Mesa 5, libre"));
    click(table5);
    EXPECT_EQ(f.model().screen(), sales::TerminalModel::Screen::Order);
    EXPECT_EQ(f.edit(Field::Mesa)->text(), QStringLiteral("5"));
    EXPECT_EQ(f.focusWidget(), f.edit(Field::Quantity)) << "ready for lines: the quantity box has the focus";

    // The quantity box holds the focus, so the keypad's digit lands there.
    click(f.button("btn_3"));
    EXPECT_EQ(f.edit(Field::Quantity)->text(), QStringLiteral("3"));
    click(articleButton(QStringLiteral("Cervezas"), QStringLiteral("Caña")));
    click(articleButton(QStringLiteral("Cervezas"), QStringLiteral("Caña")));
    ui::RecordGrid* lines = f.linesGrid();
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->cellText(0, 0), QStringLiteral("1,00"));
    EXPECT_EQ(lines->cellText(1, 0), QStringLiteral("3,00"));
    EXPECT_EQ(lines->cellText(1, 1), QStringLiteral("Caña"));
    // Both lines are Caña, 1 + 3 = 4 units, and the total label shows their sum.
    EXPECT_EQ(f.findChild<QLabel*>("total")->text().trimmed(), QStringLiteral("6,40"));

    click(f.button("btn_final"));
    EXPECT_EQ(f.model().screen(), sales::TerminalModel::Screen::Tables);
    // Ending the order with Final returns to the tables, and the table's name and letter now show
    // it open.
    EXPECT_EQ(f.zoneGrid(1)->button(5)->accessibleName(), QStringLiteral("Mesa 5, abierta"));
    EXPECT_EQ(f.zoneGrid(1)->button(5)->letter(), "S");
}

TEST_F(TerminalWindow, ACashChargeThroughThePanelsFreesTheTableAndKeepsTheWindowsSize) {
    workstation.state_.auto_kitchen = "S";
    sales::Tf_vtdo_t& f = show();
    click(f.zoneGrid(1)->button(5));
    click(articleButton(QStringLiteral("Tapas"), QStringLiteral("Tortilla")));
    click(articleButton(QStringLiteral("Cervezas"), QStringLiteral("Caña")));
    click(f.button("btn_final"));
    click(f.button("btn_cerrar"));
    // The close mode only prompts on the status bar; the charge starts when a table is touched.
    EXPECT_EQ(f.findChild<QLabel*>("BarEstado_0")->text(), QStringLiteral("Cerrar : toque la mesa a cobrar"));
    click(f.zoneGrid(1)->button(5));
    EXPECT_EQ(f.focusWidget(), f.edit(Field::Entrega));
    EXPECT_EQ(f.size(), QSize(800, 600)) << "the amount takes the line boxes' place";
    click(f.button("btn_fpago"));
    ASSERT_TRUE(f.paymentPanel()->isVisible());
    click(f.paymentPanel()->methodButton(0));   // EFECTIVO
    EXPECT_FALSE(f.paymentPanel()->isVisible());
    // Typing 10 and Enter tenders 10,00 against this table's 4,10 (Tortilla plus Caña), giving the
    // change of 5,90 checked below.
    click(f.button("btn_1"));
    click(f.button("btn_0"));
    click(f.button("btn_enter"));
    EXPECT_EQ(f.findChild<QLabel*>("lb_cambio")->text(), QStringLiteral("Cambio : 5,90"));
    click(f.button("btn_final"));
    EXPECT_EQ(f.model().screen(), sales::TerminalModel::Screen::Tables);
    EXPECT_EQ(f.zoneGrid(1)->button(5)->accessibleName(), QStringLiteral("Mesa 5, libre"));
    EXPECT_EQ(f.zoneGrid(1)->button(5)->note(), QString()) << "the charge clears the note";
    EXPECT_THAT(f.findChild<QLabel*>("BarEstado_2")->text().toStdString(), ::testing::HasSubstr("CAMBIO :     5,90"));
}

TEST_F(TerminalWindow, AShortPaymentAsksForTheClientOnItsPanel) {
    sales::Tf_vtdo_t& f = show();
    click(f.zoneGrid(1)->button(6));
    click(articleButton(QStringLiteral("Raciones"), QStringLiteral("Calamares")));
    click(f.button("btn_final"));
    click(f.button("btn_cerrar"));
    click(f.zoneGrid(1)->button(6));
    // Five is tendered for the Calamares, less than is owed, so Final brings up the pending panel
    // for a client name instead of freeing the table.
    click(f.button("btn_5"));
    click(f.button("btn_final"));
    ASSERT_TRUE(f.pendingPanel()->isVisible());
    EXPECT_EQ(f.focusWidget(), f.pendingPanel()->clientEdit());
    QTest::keyClicks(f.pendingPanel()->clientEdit(), QStringLiteral("luis"));
    // After this button the pending panel hides and the table shows free, with the client typed
    // above.
    click(f.findChild<QAbstractButton*>("bsSkinButtonLabel5"));
    EXPECT_FALSE(f.pendingPanel()->isVisible());
    EXPECT_EQ(f.zoneGrid(1)->button(6)->accessibleName(), QStringLiteral("Mesa 6, libre"));
}

TEST_F(TerminalWindow, TheKeypadTypesWhereTheFocusIsAndFinalInMesaGoesBack) {
    sales::Tf_vtdo_t& f = show();
    click(f.button("btn_barra"));
    EXPECT_EQ(f.edit(Field::Mesa)->text(), QStringLiteral("0"));
    // Focus is moved by code, not by a touch, and the model follows it.
    f.edit(Field::Mesa)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.model().focus(), Field::Mesa);
    // With the focus in the table box, Final returns to the tables instead of ending an order.
    click(f.button("btn_final"));
    EXPECT_EQ(f.model().screen(), sales::TerminalModel::Screen::Tables);
    EXPECT_TRUE(f.button("btn_notas")->isVisible());

    click(f.zoneGrid(2)->button(4));
    f.edit(Field::Quantity)->setFocus();
    // The letter is dropped and only the digit is kept.
    QTest::keyClicks(f.edit(Field::Quantity), QStringLiteral("2x"));
    EXPECT_EQ(f.edit(Field::Quantity)->text(), QStringLiteral("2")) << "only digits reach the quantity";
    click(f.button("btn_c"));
    EXPECT_EQ(f.edit(Field::Quantity)->text(), QString());
    // The minus key on an empty quantity shows "-0".
    click(f.button("btn_menos"));
    EXPECT_EQ(f.edit(Field::Quantity)->text(), QStringLiteral("-0"));
}

// On every screen of both terminals (tables, waiters, order, the amount, the payment methods,
// the pending client), with the touch style the application runs with: every button a finger
// uses is at least 48 x 48 and has a name, the zone tabs are as tall, and the window keeps its
// size.
TEST_F(TerminalWindow, ControlsAreLargeEnoughAndNamedOnEveryScreen) {
    // With "N", touching table 1 below brings up the waiter panel, which the check then covers.
    workstation.state_.operator_fixed = "N";
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "1024" : "800");
        sales::Tf_vtdo_t& f = show(large);
        const auto check = [&](const char* screen) {
            SCOPED_TRACE(screen);
            QApplication::processEvents();
            int seen = 0;
            for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
                // Tab bars hold their own scroll buttons; those are skipped here and the tab bar's
                // height is checked on its own below.
                if (!b->isVisibleTo(&f) || qobject_cast<QTabBar*>(b->parentWidget())) continue;
                ++seen;
                const QString what = b->objectName() + QStringLiteral(" '") + b->text() + QStringLiteral("'");
                EXPECT_FALSE(b->accessibleName().isEmpty()) << qPrintable(what);
                EXPECT_GE(b->height(), 48) << qPrintable(what);
                EXPECT_GE(b->width(), 48) << qPrintable(what);
            }
            // At least one button must have been checked, so a screen with nothing visible cannot
            // pass unnoticed.
            EXPECT_GT(seen, 0);
            if (f.zoneTabs()->isVisibleTo(&f)) {
                EXPECT_GE(f.zoneTabs()->tabBar()->height(), 48);
            }
            EXPECT_EQ(f.size(), large ? QSize(1024, 768) : QSize(800, 600));
        };
        check("mesas");
        click(f.zoneGrid(1)->button(1));
        ASSERT_TRUE(f.model().waiterPanel());
        check("camareros");
        click(f.button("fcImageBtn6"));   // the opening cancelled
        // Switched before the next table is touched; the steps below go from table 2 straight to
        // its articles without a waiter panel.
        workstation.state_.operator_fixed = "S";
        click(f.zoneGrid(1)->button(2));
        click(articleButton(QStringLiteral("Tapas"), QStringLiteral("Tortilla")));
        check("pedido");
        click(f.button("btn_final"));
        click(f.button("btn_cerrar"));
        click(f.zoneGrid(1)->button(2));
        check("importe");
        click(f.button("btn_fpago"));
        check("formas de pago");
        click(f.paymentPanel()->methodButton(0));
        click(f.button("btn_final"));
        ASSERT_TRUE(f.pendingPanel()->isVisible());
        check("pendiente");
        // The pending charge is dropped through the model, and escape leaves the charge before
        // this window is destroyed.
        f.model().charging().cancelPending();
        f.model().charging().escape();
        EXPECT_EQ(f.button("btn_cobros") != nullptr, large) << "Cobros and Pagos only on the large terminal";
        // The window goes, and the operator setting is restored, before the other size starts
        // again from the tables.
        form.reset();
        workstation.state_.operator_fixed = "N";
    }
}

TEST_F(TerminalWindow, TheZoneLabelUnlocksOnTheSmallTerminalAndOpensThePrintingSwitchesOnTheLarge) {
    for (bool large : {false, true}) {
        sales::Tf_vtdo_t& f = show(large);
        QString opened;
        // A zero-delay timer runs inside the event loop a modal dialog starts, so it can record
        // that dialog's name and close it; without it mouseClick would block. When no dialog
        // opens, it finds none and leaves opened empty.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        QTest::mouseClick(f.findChild<QLabel*>("lb_zona"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(opened, large ? QStringLiteral("TF_Pimpre") : QString()) << large;
        EXPECT_EQ(f.model().mode(), large ? "" : "R") << large;
        // The mode is cleared so that the shift label's effect is seen apart from the zone
        // label's.
        f.model().setMode("");
        QTest::mouseClick(f.findChild<QLabel*>("lb_turno"), Qt::LeftButton);
        EXPECT_EQ(f.model().mode(), "R") << "the shift label enters unlock mode on both";
        form.reset();
    }
}

TEST_F(TerminalWindow, PicturesShowOrTheShortDescriptionStands) {
    sales::Tf_vtdo_t& f = show();
    click(f.zoneGrid(1)->button(2));
    // Counts only the visible article buttons of the family shown after the table opens, split by
    // whether each has a picture.
    int with = 0, without = 0;
    for (int i = 0; i < f.articles()->cellCount(); ++i) {
        sales::PictureButton* b = f.articles()->buttonAt(i);
        if (!b->isVisible()) continue;
        (b->hasPicture() ? with : without) += 1;
    }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0) << "the sample bar leaves some articles without a picture";
    click(f.button("btn_final"));
}

TEST(AmountKeypad, TypingRules) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* amount;
    };
    // Each case gives the keys typed, the text shown, and the amount to four decimals with a dot.
    // "05" drops the leading zero, "2,5,1" ignores the second comma, "12-3" restarts at -3, a lone
    // "-" is zero, and "\b" erases the 7 before the 8.
    const Case cases[] = {{"0", "0", "0.0000"},         {"05", "5", "5.0000"},        {"2.5", "2,5", "2.5000"},
                          {"2,5,1", "2,51", "2.5100"},  {"12-3", "-3", "-3.0000"},    {"-", "-", "0.0000"},
                          {"", "", "0.0000"},           {"1,2345", "1,2345", "1.2345"}, {"7\b8", "8", "8.0000"}};
    for (const Case& c : cases) {
        sales::AmountEntry entry;
        // Characters are fed one at a time, in order, to a fresh entry each case.
        for (const char* k = c.typed; *k; ++k) entry.type(QChar(*k));
        EXPECT_EQ(entry.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(entry.amount().text(4), c.amount) << c.typed;
    }
}

TEST(Calculator, FourOperationsAndClear) {
    struct Case {
        double start;
        const char* keys;
        double result;
    };
    // Each case starts from a value and presses keys: "5C3=" clears the 5 so 3 is left, no keys
    // leaves 12,6 as it was, and "9/0=" yields 0.
    const Case cases[] = {{0, "12+3=", 15}, {2.5, "*4=", 10}, {0, "10/4=", 2.5}, {0, "7-9=", -2},
                          {0, "1,5+1,25=", 2.75}, {0, "5C3=", 3}, {12.6, "", 12.6}, {0, "9/0=", 0}};
    for (const Case& c : cases) {
        ui::Calculation calc(c.start);
        for (const char* k = c.keys; *k; ++k) calc.press(QChar(*k));
        EXPECT_DOUBLE_EQ(calc.value(), c.result) << c.keys;
    }
}

}  // namespace

namespace {

// "Dividir" beside the tendered amount opens the split panel over the order screen; a line
// touched is the part, "Cobrar parte" puts its amount to be charged, and the rest stays.
TEST_F(TerminalWindow, TheSplitPanelChargesAPartAndTheRestStaysOnTheTable) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "1024" : "800");
        sales::Tf_vtdo_t& f = show(large);
        const int table = large ? 6 : 5;
        click(f.zoneGrid(1)->button(table));
        click(articleButton(QStringLiteral("Tapas"), QStringLiteral("Tortilla")));
        click(articleButton(QStringLiteral("Cervezas"), QStringLiteral("Caña")));
        click(f.button("btn_final"));
        // The split button is hidden on the order screen; it shows only once a table's amount
        // waits.
        EXPECT_FALSE(f.button("btn_dividir")->isVisibleTo(&f)) << "only while a table's amount waits";
        click(f.button("btn_cerrar"));
        click(f.zoneGrid(1)->button(table));
        ASSERT_TRUE(f.button("btn_dividir")->isVisibleTo(&f));
        click(f.button("btn_dividir"));
        QWidget* panel = f.findChild<QWidget*>("pn_dividir");
        ASSERT_TRUE(panel && panel->isVisible());
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(panel)) continue;
            EXPECT_FALSE(b->accessibleName().isEmpty()) << qPrintable(b->objectName());
            EXPECT_GE(b->height(), 48) << qPrintable(b->objectName());
        }
        click(panel->findChild<QAbstractButton*>("btn_dividir_partes"));
        // One press of more shows 3 parts, so the panel starts from two.
        click(panel->findChild<QAbstractButton*>("btn_partes_mas"));
        EXPECT_EQ(panel->findChild<QLabel*>("lb_partes")->text(), QStringLiteral("3 partes"));
        click(panel->findChild<QAbstractButton*>("btn_dividir_lineas"));
        // Touching the whole of a line makes it the part; the label then shows what is charged
        // now.
        click(panel->findChild<QAbstractButton*>("linea_todo_1"));
        const QString part = panel->findChild<QLabel*>("lb_importe_parte")->text();
        EXPECT_TRUE(part.startsWith(QStringLiteral("A cobrar ahora: "))) << qPrintable(part);
        click(panel->findChild<QAbstractButton*>("btn_cobrar_parte"));
        EXPECT_FALSE(panel->isVisible());
        // After "Cobrar parte" the amount to charge is exactly the part shown on the panel.
        EXPECT_EQ(QStringLiteral("A cobrar ahora: ") + f.findChild<QLabel*>("total")->text().trimmed() + QStringLiteral(" €"),
                  part);
        // Twenty is tendered through the model; Final then charges the part while the table keeps
        // its letter S for the rest.
        f.model().setFieldText(Field::Entrega, QStringLiteral("20"));
        click(f.button("btn_final"));
        EXPECT_EQ(f.model().screen(), sales::TerminalModel::Screen::Tables);
        EXPECT_EQ(f.model().states().letter(1, table), "S") << "the rest stays on the table";
        EXPECT_EQ(f.size(), large ? QSize(1024, 768) : QSize(800, 600));
        form.reset();
    }
}

}  // namespace
