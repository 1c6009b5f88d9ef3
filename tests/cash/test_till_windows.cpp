// The wiring of the two till windows: buttons, boxes and keypad reach the models, typing rules
// hold, the keypad stands where the count leaves it room, the list's cells store what is typed
// (Enter, Esc, F10), the list of tills reaches the preview, and every control has a name.
#include "cash_test_util.h"

#include "cash/count_picture.h"
#include "cash/tf_resultado.h"
#include "cash/tf_resultado1.h"
#include "cash/till_boxes.h"
#include "cash/till_desk.h"
#include "cash/till_grid.h"
#include "cash/till_manager.h"
#include "cash/till_window_parts.h"
#include "cash/to_caja.h"
#include "reports/report_test_util.h"
#include "ui/touch_keyboard.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::box;
using korban::testing::m;

namespace {

class Windows : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        korban::testing::ensureGuiApp();
    }
    template <typename W>
    QAbstractButton* button(W& w, const char* name) {
        auto* b = w.template findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    }
    // Focus as a finger gives it: the window active, the box focused, the events delivered.
    static void focus(QWidget* w) {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // Every control a person can touch carries a name a screen reader says.
    static void expectNamed(QWidget& window) {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabWidget*>(w);
            // The parts a list view makes for itself (headers, corner) are named through the view.
            if (!control || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << window.objectName().toStdString() << ": " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isVisible()) {
                EXPECT_GE(std::min(b->width(), b->height()), 48) << b->objectName().toStdString();
            }
        }
    }
};

TEST_F(Windows, TheWaitersWindowOpensCountsAndCloses) {
    closeAll();
    cash::TF_resultado1 w(context());
    w.show();
    QApplication::processEvents();
    expectNamed(w);
    EXPECT_EQ(w.findChild<QLabel*>("LB_TURNO")->text(), "Turno de Mañana");
    EXPECT_TRUE(button(w, "btn_caja")->isVisible());
    EXPECT_FALSE(button(w, "fcImageBtn4")->isVisible());
    EXPECT_FALSE(button(w, "Btn_aceptar")->isVisible());
    EXPECT_FALSE(w.findChild<QLineEdit*>("recuentoc")->isVisible());
    EXPECT_EQ(button(w, "btn_caja")->toolTip(), "ABRIMOS la Caja para la fecha actual ");

    button(w, "btn_caja")->click();
    auto* cambio = w.findChild<cash::TillBox*>("cambio");
    EXPECT_FALSE(cambio->isReadOnly());
    EXPECT_TRUE(button(w, "Btn_aceptar")->isVisible());
    cambio->clear();
    QTest::keyClicks(cambio, "150.5x");   // "." types ",", a letter is refused
    EXPECT_EQ(cambio->text(), "150,5");
    button(w, "Btn_aceptar")->click();
    ASSERT_TRUE(w.model().till());
    EXPECT_EQ(w.model().till()->CAMBIO_EU, m("150.50"));
    EXPECT_TRUE(cambio->isReadOnly());
    EXPECT_FALSE(button(w, "btn_caja")->isVisible());
    EXPECT_TRUE(button(w, "fcImageBtn4")->isVisible());
    EXPECT_EQ(w.findChild<QLineEdit*>("recuentoc")->text(), "0,00");

    // The count: boxes named by their denomination, pieces only, the total as typed.
    w.pages()->setCurrentIndex(1);
    cash::CountPanel* count = w.countPanel();
    EXPECT_EQ(count->box(4)->objectName(), "K");
    EXPECT_EQ(count->box(4)->accessibleName(), "Billetes 20 €");
    QTest::keyClicks(count->box(4), "3a");
    QTest::keyClicks(count->box(9), "7");
    QTest::keyClicks(count->box(cash::kVoucherBox), "45.00");
    EXPECT_EQ(count->box(4)->text(), "3");
    EXPECT_EQ(count->box(cash::kVoucherBox)->text(), "45,00");
    EXPECT_EQ(w.findChild<QLabel*>("lb_total")->text(), "63,5 €");
    EXPECT_EQ(w.findChild<QLabel*>("valor_K")->text(), "60,00 €");

    // The keypad: hidden until asked for; right of the notes, left of the coins.
    cash::KeypadOverlay* keypad = w.keypadPanel();
    EXPECT_FALSE(keypad->isVisible());
    button(w, "btn_keyboard")->click();
    EXPECT_TRUE(keypad->isVisible());
    focus(count->box(0));
    EXPECT_EQ(keypad->x(), 561);
    focus(count->box(cash::kVoucherBox));
    EXPECT_EQ(keypad->x(), 561);
    focus(count->box(12));
    EXPECT_EQ(keypad->x(), 30);
    auto* five = keypad->findChild<QAbstractButton*>("key_5");
    ASSERT_TRUE(five);
    five->click();
    EXPECT_EQ(count->box(12)->text(), "5");
    EXPECT_EQ(w.findChild<QLabel*>("lb_total")->text(), "63,75 €");
    focus(count->box(0));
    w.pages()->setCurrentIndex(0);
    EXPECT_EQ(keypad->x(), 30);

    // Close, then Esc leaves.
    button(w, "fcImageBtn4")->click();
    EXPECT_EQ(w.model().till()->CERRADA, "S");
    EXPECT_EQ(w.model().till()->RECUENTO, m("63.75"));
    EXPECT_FALSE(button(w, "fcImageBtn4")->isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Windows, LeavingABadCountBoxSaysWhichAndGoesBackToIt) {
    closeAll();
    cash::TF_resultado1 w(context());
    w.show();
    w.pages()->setCurrentIndex(1);
    cash::CountPanel* count = w.countPanel();
    focus(count->box(cash::kVoucherBox));
    QTest::keyClicks(count->box(cash::kVoucherBox), "-");
    boxes.clear();
    focus(count->box(2));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "Recuento de Caja");
    EXPECT_EQ(boxes.last().text, "Tarjetas: '-' no es un importe válido.");
    QApplication::processEvents();
    EXPECT_TRUE(count->box(cash::kVoucherBox)->hasFocus());
}

TEST_F(Windows, TheManagersListStoresWhatIsTypedInItsCells) {
    {
        cash::TillTable table(*dm, [] { return std::string("22:00:00"); });
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.openTill(day(9), "U", m("100")).created);
        ASSERT_TRUE(table.openTill(day(10), "M", m("150")).created);
    }
    sale(day(10), "M", 1, "C", "42.00");
    closeAll();
    cash::TF_resultado w(context());
    w.show();
    QApplication::processEvents();
    expectNamed(w);
    cash::TillGrid* grid = w.grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(w.shown("CAMBIO_EU")->text(), "150,00 €");
    EXPECT_EQ(grid->model()->headerData(cash::TillGridModel::Cambio, Qt::Horizontal, Qt::ToolTipRole).toString(), "Cambio Dia ant.");

    // "s" and Enter in the "?" cell close the till without a question, refreshed first.
    focus(grid);
    grid->setCurrentIndex(grid->model()->index(1, cash::TillGridModel::Cerrada));
    QTest::keyClick(grid, 's');
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.model().tills()[1].CERRADA, "S");
    EXPECT_EQ(w.model().tills()[1].totals.CREDITO_EU, m("42"));
    EXPECT_EQ(grid->model()->index(1, cash::TillGridModel::Ventas).data().toString(), "42,00");
    EXPECT_EQ(w.shown("CREDITO_EU")->text(), "42,00 €");

    // The float: typed with a point and stored by Esc; F10 brings the calculator's result.
    grid->setCurrentIndex(grid->model()->index(0, cash::TillGridModel::Cambio));
    QTest::keyClick(grid, '1');   // the first key opens the cell's editor, the others go to it
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "2.5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w.model().tills()[0].CAMBIO_EU, m("12.50"));
    EXPECT_TRUE(w.isVisible());
    grid->calculator = [](QWidget*) { return std::optional<double>(33.333); };
    QTest::keyClick(grid, Qt::Key_F10);
    EXPECT_EQ(w.model().tills()[0].CAMBIO_EU, m("33.33"));
    grid->calculator = [](QWidget*) { return std::optional<double>(0); };
    QTest::keyClick(grid, Qt::Key_F10);
    EXPECT_EQ(w.model().tills()[0].CAMBIO_EU, m("33.33"));   // a zero result changes nothing

    // Leaving with an edit that cannot be stored: the window stays and says why.
    grid->setCurrentIndex(grid->model()->index(0, cash::TillGridModel::Cambio));
    QTest::keyClicks(grid, "-");
    QApplication::processEvents();
    boxes.clear();
    w.btn_salirClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes.last().text, "No se puede cerrar la ventana. Se está insertando/editando un registro.");
    EXPECT_EQ(w.model().tills()[0].CAMBIO_EU, m("33.33"));
}

TEST_F(Windows, RefreshShowsTheMethodsAndTheListGoesToThePreview) {
    method(2, "TARJETA", "N");
    {
        cash::TillTable table(*dm, [] { return std::string("22:00:00"); });
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.openTill(day(10), "M", m("150")).created);
        ASSERT_TRUE(table.openTill(day(10), "T", m("150")).created);
    }
    sale(day(10), "T", 2, "C", "18.40");
    closeAll();
    cash::TF_resultado w(context());
    w.show();
    EXPECT_EQ(w.shown("fp_2"), nullptr);
    w.pages()->setCurrentIndex(1);
    button(w, "fcImageBtn1")->click();
    ASSERT_TRUE(w.shown("fp_2"));
    EXPECT_EQ(w.shown("fp_2")->text(), "TARJETA :");
    EXPECT_EQ(w.shown("fp_2_importe")->text(), "18,40 €");
    EXPECT_EQ(w.shown("TARJETA_EU")->text(), "18,40 €");
    EXPECT_EQ(w.pages()->tabIcon(1).isNull(), false);   // the tab showing carries the mark
    EXPECT_TRUE(w.pages()->tabIcon(0).isNull());

    std::string title;
    int pages = 0;
    w.askDates = [](cash::TO_CAJA& dates) {
        EXPECT_EQ(dates.Fecha_I()->text(), "10/03/2014");
        EXPECT_EQ(dates.Fecha_F()->text(), "10/03/2014");
    };
    w.previewReport = [&](reports::BandedReport& report) {
        title = report.title().toStdString();
        reports::ReportRun run(report);
        run.buildAll();
        pages = run.pageCount();
    };
    button(w, "BOTON_PREVIEW")->click();
    EXPECT_EQ(title, "Resumenes de Cajas");
    EXPECT_EQ(pages, 1);
    w.askDates = [](cash::TO_CAJA& dates) { dates.Fecha_I()->setText("11/03/2014"); };
    title.clear();
    boxes.clear();
    button(w, "BOTON_PREVIEW")->click();
    EXPECT_TRUE(title.empty());
    EXPECT_EQ(boxes.last().text, "La fecha Inicial no puede ser mayor que la final.");
}

}  // namespace
