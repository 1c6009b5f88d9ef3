// The windows of the service operations over the sample bar: Tf_unifica joins and moves through
// its number boxes, keypad, zone and check buttons; Tf_recupera asks for the administrator's
// password first; TF_Clave1 gives what was typed; every control a finger uses is large enough
// and named.
#include "table_ops_fixture.h"

#include "sales/table_choice.h"
#include "sales/table_panel_widgets.h"
#include "sales/tf_vtdo_t.h"
#include "sales/zone_grid.h"
#include "sales/tf_clave1.h"
#include "sales/tf_recupera.h"
#include "sales/tf_unifica.h"
#include "ui/password_pad.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::TableOpsTest;
using Page = sales::UnificaModel::Page;
using Which = sales::UnificaModel::Which;
using ::testing::ElementsAre;

namespace {

// The argument count and array stay at namespace scope because QApplication keeps references to
// argc and argv, which must stay valid for as long as the application object lives.
int argc = 1;
char name[] = "sales_table_forms_test";
char* argv[] = {name, nullptr};
// The application is built on the first call and never deleted. Every test in the binary therefore
// shares one QApplication, and Qt allows only one per process.
QApplication& app() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

class TableForms : public TableOpsTest {
protected:
    void SetUp() override {
        // The application must exist before the base fixture's setup runs and before any widget is
        // built.
        app();
        TableOpsTest::SetUp();
    }
    // A failed ASSERT here returns only from this helper, not from the test. processEvents lets
    // queued signals and repaints run, so the checks after a click see their effects.
    void click(QAbstractButton* b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Types a table number with the form's keypad into the focused box.
    void typeNumber(QWidget& form, QLineEdit* box, const QString& digits) {
        box->setFocus();
        QApplication::processEvents();
        for (QChar d : digits) {
            const auto keys = form.findChildren<ui::TouchButton*>();
            for (ui::TouchButton* k : keys)
                if (k->isVisible() && k->text() == QString(d) && k->parentWidget()->isVisible()) {
                    click(k);
                    break;
                }
        }
    }
    // Hidden buttons are skipped, so only the current page's controls are checked. The object name
    // in each failure message identifies the button.
    void expectTouchable(QWidget& form) {
        for (ui::TouchButton* b : form.findChildren<ui::TouchButton*>()) {
            if (!b->isVisible()) continue;
            EXPECT_FALSE(b->accessibleName().isEmpty()) << qPrintable(b->objectName());
            EXPECT_GE(b->height(), 48) << qPrintable(b->objectName());
        }
    }
};

// Joins table 3 into table 7 (both in zone 1) on the first tab, then moves table 7 to table 12 of
// zone 2 on the second tab, all through clicks.
TEST_F(TableForms, UnificaJoinsAndMovesThroughItsButtons) {
    open();
    const std::int64_t s3 = serve(1, 3, {cana, tortilla});
    const std::int64_t s7 = serve(1, 7, {bravas});
    sales::Tf_unifica form(*terminal);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mover/Juntar/Unificar mesas/cuentas abiertas"));
    EXPECT_EQ(form.pages()->tabText(0), QStringLiteral("Unir/Juntar Mesas"));
    EXPECT_EQ(form.pages()->tabText(1), QStringLiteral("Mover Mesa"));
    expectTouchable(form);
    EXPECT_FALSE(form.button("cam3")->isVisible()) << "a zone without tables has no button";
    EXPECT_EQ(form.button("cam2a")->text(), QStringLiteral("TERRAZA"));
    // The accept button stays hidden until the choices pass their check.
    EXPECT_FALSE(form.button("Btn_aceptar")->isVisible());

    typeNumber(form, form.choiceBox(Page::Join, Which::First)->numberBox(), "3");
    click(form.button("cam1"));
    typeNumber(form, form.choiceBox(Page::Join, Which::Second)->numberBox(), "7");
    // "cam1a" picks zone 1 for the second table, which the label then reports as SALON.
    click(form.button("cam1a"));
    EXPECT_EQ(form.choiceBox(Page::Join, Which::Second)->label()->text(),
              QStringLiteral("Ha seleccionado la Mesa 7 de la Zona :SALON"));
    click(form.button("fcImageBtn1"));
    // Only after fcImageBtn1 is clicked does the accept button become visible.
    ASSERT_TRUE(form.button("Btn_aceptar")->isVisible());
    click(form.button("Btn_aceptar"));
    EXPECT_THAT(shown(), ElementsAre("Mesas Unidas / Proceso Completado."));
    EXPECT_FALSE(form.button("Btn_aceptar")->isVisible());
    // Sale 7 had one line and receives sale 3's two, giving three. Table 3 is left free ("N").
    EXPECT_EQ(saleLines(s7).size(), 3u);
    EXPECT_EQ(letter(1, 3), "N");

    // Tab 1 is the move page. Its zone buttons are "can1" for the origin and "can2a" for the
    // destination.
    form.pages()->setCurrentIndex(1);
    QApplication::processEvents();
    typeNumber(form, form.choiceBox(Page::Move, Which::First)->numberBox(), "7");
    click(form.button("can1"));
    typeNumber(form, form.choiceBox(Page::Move, Which::Second)->numberBox(), "12");
    click(form.button("can2a"));
    click(form.button("fcImageBtn12"));
    click(form.button("Btn_aceptar1"));
    EXPECT_THAT(shown(), ElementsAre("Mesa Movida / Proceso Completado."));
    EXPECT_EQ(ticketOn(2, 12), s7);
    // The destination is zone 2, which the sale stores as "B".
    EXPECT_EQ(saleField(s7, "ZONA"), "B");
    (void)s3;
}

// Tab 2 moves single lines. Sale 3 starts with three lines, and the third is the tortilla.
TEST_F(TableForms, LinesMoveThroughTheRowsOfTheOriginsSale) {
    open();
    const std::int64_t s3 = serve(1, 3, {cana, cana, tortilla});
    sales::Tf_unifica form(*terminal);
    form.show();
    form.pages()->setCurrentIndex(2);
    QApplication::processEvents();
    typeNumber(form, form.choiceBox(Page::Lines, Which::First)->numberBox(), "3");
    click(form.button("cal1"));
    // The row button shows quantity, description and the amount with a decimal comma. For example,
    // an amount of "2.50" reads "1 x Tortilla   2,50 €".
    ASSERT_TRUE(form.button("linea_todo_3"));
    EXPECT_EQ(form.button("linea_todo_3")->text(), QStringLiteral("1 x Tortilla   ") +
                                                       QString::fromStdString(saleLines(s3)[2].amount).replace('.', ',') +
                                                       QStringLiteral(" €"));
    expectTouchable(form);
    // The whole third line is picked, plus one unit of the first, so two lines leave sale 3 and
    // one stays.
    click(form.button("linea_todo_3"));
    click(form.button("linea_mas_1"));
    EXPECT_EQ(form.findChild<QLabel*>("linea_elegido_1")->text(), QStringLiteral("1"));
    typeNumber(form, form.choiceBox(Page::Lines, Which::Second)->numberBox(), "4");
    click(form.button("cal2a"));
    click(form.button("btn_comprobarl"));
    ASSERT_TRUE(form.button("Btn_aceptar2")->isVisible());
    click(form.button("Btn_aceptar2"));
    EXPECT_THAT(shown(), ElementsAre("Líneas Movidas / Proceso Completado."));
    const std::int64_t moved = ticketOn(2, 4);
    ASSERT_NE(moved, 0);
    EXPECT_EQ(saleLines(moved).size(), 2u);
    EXPECT_EQ(saleLines(s3).size(), 1u);
    // Exactly one row widget named linea_<n> remains, matching the one line left in sale 3.
    EXPECT_EQ(form.findChildren<QWidget*>(QRegularExpression("^linea_\\d+$")).size(), 1) << "the rows are the lines left";
}

TEST_F(TableForms, RecuperaAsksForTheAdministratorsPasswordFirst) {
    // The administrator's password is set to "77" before the terminal opens.
    workstation.state_.master_password = "77";
    open();
    const std::int64_t sale = serve(1, 2, {cana});
    // Table 2 is charged with 50 delivered and the Final key, which frees it ("N") so it can be
    // reopened.
    terminal->closeClick();
    terminal->touchTable(1, 2);
    terminal->setFieldText(sales::Field::Entrega, QStringLiteral("50"));
    terminal->key(sales::Key::Final);
    ASSERT_EQ(letter(1, 2), "N");

    sales::Tf_recupera form(*terminal);
    form.show();
    QApplication::processEvents();
    auto* stack = form.findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);
    // The form opens on the password panel, before any table choice is reachable.
    EXPECT_EQ(stack->currentWidget(), form.passwordPanel());
    expectTouchable(form);
    // The wrong password "78" keeps the panel and clears the box.
    form.passwordPanel()->passwordBox()->setText(QStringLiteral("78"));
    click(form.passwordPanel()->acceptButton());
    EXPECT_EQ(stack->currentWidget(), form.passwordPanel()) << "a wrong password leaves the panel";
    EXPECT_TRUE(form.passwordPanel()->passwordBox()->text().isEmpty());
    form.passwordPanel()->passwordBox()->setText(QStringLiteral("77"));
    click(form.passwordPanel()->acceptButton());
    ASSERT_NE(stack->currentWidget(), form.passwordPanel());
    expectTouchable(form);

    // Table 2 of zone 1 is reopened. It becomes open ("S") again, with its original ticket.
    typeNumber(form, form.choiceBox()->numberBox(), "2");
    click(form.button("cam1"));
    click(form.button("Btn_aceptar"));
    EXPECT_THAT(shown(), ElementsAre("Mesas Re-Abierta / Proceso Completado."));
    EXPECT_FALSE(form.button("Btn_aceptar")->isVisible());
    EXPECT_EQ(letter(1, 2), "S");
    EXPECT_EQ(ticketOn(1, 2), sale);
}

TEST_F(TableForms, TheTerminalsSidePanelsOnBothSizes) {
    open();
    const std::int64_t sale = serve(1, 3, {cana, tortilla});
    // The terminal is closed and dropped before the side-panel forms are built over the same data.
    // Each pass of the loop builds one form, the plain size first and then the 1024 one.
    terminal->close();
    terminal.reset();
    for (bool large : {false, true}) {
        std::unique_ptr<sales::Tf_vtdo_t> f;
        if (large) f = std::make_unique<sales::Tf_vtdo_t_1024>(*dm, workstation, messages);
        else f = std::make_unique<sales::Tf_vtdo_t>(*dm, workstation, messages);
        f->show();
        QApplication::processEvents();
        // The advance panel opens after "btn_cobrar" is clicked and table 3 of zone 1 is chosen.
        click(f->button("btn_cobrar"));
        f->zoneGrid(1)->button(3)->click();
        QApplication::processEvents();
        ASSERT_TRUE(f->advancePanel()->isVisible()) << large;
        expectTouchable(*f);
        EXPECT_FALSE(f->button("btn_cerrar")->isVisible()) << "the tables screen's buttons hide";
        for (const char* key : {"tecla0_2", "tecla0_10", "tecla0_10"}) click(f->findChild<ui::TouchButton*>(key));   // 9 0 0
        EXPECT_EQ(f->advancePanel()->amountBox(sales::AdvanceModel::Page::Advance)->text(), QStringLiteral("900"));
        // Borrar empties the box, so the amount entered is 1 rather than 901.
        click(f->findChild<ui::TouchButton*>("tecla0_11"));   // Borrar
        click(f->findChild<ui::TouchButton*>("tecla0_6"));    // 1
        click(f->findChild<ui::TouchButton*>("fcImageBtn9"));
        EXPECT_FALSE(f->advancePanel()->isVisible());
        // Confirming the advance leaves table 3 open ("S").
        EXPECT_EQ(f->model().states().letter(1, 3), "S");

        click(f->button("btn_notas"));
        f->zoneGrid(1)->button(3)->click();
        QApplication::processEvents();
        ASSERT_TRUE(f->notesPanel()->isVisible());
        expectTouchable(*f);
        // The note box is cleared first, so each pass stores exactly "ventana".
        f->notesPanel()->noteBox()->clear();
        QTest::keyClicks(f->notesPanel()->noteBox(), QStringLiteral("ventana"));
        click(f->findChild<ui::TouchButton*>("btn_aceptar"));
        EXPECT_FALSE(f->notesPanel()->isVisible());
        EXPECT_TRUE(f->button("btn_notas")->isVisible());
        EXPECT_EQ(f->zoneGrid(1)->button(3)->accessibleName().contains("Mesa 3"), true);
        f->close();
    }
    // Each pass adds an advance of 1, so after both passes the sale's ANTICIPO reads 2.00.
    EXPECT_EQ(saleField(sale, "ANTICIPO"), "2.00");
    auto list = reader("TB_CMESAS1");
    std::string note;
    // The last record for table 3 wins if several match.
    for (list->First(); !list->Eof(); list->Next())
        if (list->FieldByName("N_MESA").AsString() == "3") note = list->FieldByName("NT_MESA").AsString();
    // The note is stored in upper case, although it was typed in lower case.
    EXPECT_EQ(note, "VENTANA");
}

TEST_F(TableForms, TheUnlockDialogGivesWhatWasTypedHoweverItCloses) {
    sales::TF_Clave1 dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DESBLOQUEO DE MESA"));
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), QStringLiteral("CLAVE ADMINISTRADOR PARA DESBLOQUEO MESA:"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.passwordEdit()->maxLength(), 12);
    // Three ways to close the dialog: Return in the box, the SpeedButton1 button, and a plain
    // reject.
    const std::vector<std::function<void()>> closings = {
        [&] { QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return); },
        [&] { dialog.findChild<ui::TouchButton*>("SpeedButton1")->click(); },
        [&] { dialog.reject(); },
    };
    for (const auto& closeIt : closings) {
        // ask() blocks while the dialog waits. The zero timer fires inside the event loop it runs,
        // so the typing and closing happen while ask() is waiting; without the timer the test
        // would hang.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("4321"));
            closeIt();
        });
        // Even the reject path returns the typed text.
        EXPECT_EQ(dialog.ask(), QStringLiteral("4321"));
    }
}

}  // namespace
