// The windows of the sales and invoice listings: the dialogs' modes, boxes and status choice,
// Enter and Esc, a refused bound keeping the dialog open on the box at fault, the calendar of
// F10; the window of sales not invoiced with its keys, its print dialog and the order it puts
// back; names and touch sizes of every control; a window whose tables cannot be opened.
#include "invoicing/listing_fixture.h"

#include "invoicing/listing_forms.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"
#include "ui/touch_style.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace korban;
using namespace korban::invoicing;
using korban::testing::ListingFixture;

namespace {

class ListingFormTest : public ListingFixture {
protected:
    void SetUp() override {
        ListingFixture::SetUp();
        // The touch style is applied to the whole application, so the sizes measured below are the
        // styled ones.
        ui::applyTouchStyle(*qApp);
    }
    template <typename Form>
    std::unique_ptr<Form> open() {
        auto form = std::make_unique<Form>(*dm, settings(), boxes);
        form->runPreview = [this](reports::BandedReport& report, QWidget*) {
            previewed << report.element("lb_titulo").text;
            previewedRows.push_back(listed(report));
        };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Every control a finger uses is at least 48 px and every control has a name to be found by.
    static void expectUsable(QWidget* window) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible()) continue;
            EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
            // Push buttons must reach the full kMinTouchSize; other buttons, such as radio
            // buttons, may be 8 px smaller, and line edits 4 px smaller.
            if (qobject_cast<QPushButton*>(b)) EXPECT_GE(b->height(), ui::kMinTouchSize) << b->objectName().toStdString();
            else EXPECT_GE(b->height(), ui::kMinTouchSize - 8) << b->objectName().toStdString();
        }
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            EXPECT_FALSE(e->accessibleName().isEmpty()) << e->objectName().toStdString();
            EXPECT_GE(e->height(), ui::kMinTouchSize - 4);
        }
        // The window must also fit within 800×600.
        EXPECT_LE(window->width(), 800);
        EXPECT_LE(window->height(), 600);
    }
    QStringList previewed;
    std::vector<QStringList> previewedRows;
};

TEST_F(ListingFormTest, SalesDialogListsByDateAndStatusAndClosesAfterThePreview) {
    auto form = open<TF_IMP_ACDTO>();
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Facturas Simplificadas\"");
    expectUsable(form.get());
    EXPECT_TRUE(form->edit1()->hasFocus());
    // In number mode the dialog opens on the whole range, 0 to 999999, with focus on the first
    // box.
    EXPECT_EQ(form->edit1()->text(), "0");
    EXPECT_EQ(form->edit2()->text(), "999999");
    EXPECT_EQ(form->edit1()->maxLength(), 50);
    form->edit1()->clear();
    QTest::keyClicks(form->edit1(), "1/3x");   // by number only digits reach the box
    // Typing "1/3x" leaves "13": the slash and the letter are dropped.
    EXPECT_EQ(form->edit1()->text(), "13");
    form->findChild<QRadioButton*>("RadioGroup1_1")->click();
    // Choosing the date mode fills the first box with the work date.
    EXPECT_EQ(form->edit1()->text(), "14/03/2026");
    form->edit1()->clear();
    QTest::keyClicks(form->edit1(), "01/03/2026");
    form->edit2()->clear();
    QTest::keyClicks(form->edit2(), "31/03/2026");
    form->findChild<QRadioButton*>("ListBox1_3")->click();   // "Impagadas"
    // Return in the last box runs the preview and accepts the dialog. Only ticket 2 falls within
    // the range and has the chosen status.
    QTest::keyClick(form->edit2(), Qt::Key_Return);
    EXPECT_EQ(previewed, QStringList({"Relación de Facturas Simplificadas"}));
    ASSERT_EQ(previewedRows.size(), 1u);
    EXPECT_EQ(previewedRows[0], QStringList({"2"}));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ListingFormTest, ARefusedBoundKeepsTheDialogOpenOnTheBoxAtFault) {
    auto form = open<TF_IMP_FCDTO>();
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Facturas Emitidas\"");
    // The invoice listing has no status list.
    EXPECT_FALSE(form->findChild<QWidget*>("ListBox1"));
    expectUsable(form.get());
    form->chooseMode(ListingBy::Date);
    form->edit2()->clear();
    // This text is not a plain date, so the bound is refused.
    QTest::keyClicks(form->edit2(), "01/01/2026') .OR. .T. .OR. ctod('");
    QTest::mouseClick(form->findChild<QPushButton*>("BOTON_PREVIEW"), Qt::LeftButton);
    EXPECT_TRUE(previewed.isEmpty());
    // Exactly one box is shown, titled "Fecha Incorrecta.", with no preview. The dialog stays open
    // with focus on the box at fault, and Escape then rejects it.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "Fecha Incorrecta.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->edit2()->hasFocus());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(ListingFormTest, F10InADateBoxOpensTheCalendar) {
    auto form = open<TF_IMP_ACDTO>();
    QStringList asked;
    // The calendar is replaced by a function that records the date it starts from and always picks
    // a fixed day.
    form->askDate = [&](QDate start, QWidget*) -> std::optional<QDate> {
        asked << start.toString("dd/MM/yyyy");
        return QDate(2026, 3, 2);
    };
    // In number mode F10 does nothing.
    QTest::keyClick(form->edit1(), Qt::Key_F10);   // by number: no calendar
    EXPECT_TRUE(asked.isEmpty());
    form->chooseMode(ListingBy::Date);
    form->edit2()->setFocus();
    QTest::keyClick(form->edit2(), Qt::Key_F10);
    // In date mode the calendar opens on the box's current date. The chosen day is written back as
    // dd/MM/yyyy.
    EXPECT_EQ(asked, QStringList({"14/03/2026"}));
    EXPECT_EQ(form->edit2()->text(), "02/03/2026");
}

TEST_F(ListingFormTest, PendingWindowMovesWithItsKeysAndPrintsInTheChosenOrder) {
    TA_PCDTO window(*dm, settings(), boxes);
    ASSERT_TRUE(window.created());
    QStringList printed;
    // The print dialog is built over the window's own pending model. Choosing date order and
    // pressing Return prints and closes it.
    window.runPrintDialog = [&](PendingInvoiceModel& pending, QWidget* parent) {
        TF_IMP_ACDTO1 dialog(pending, parent);
        EXPECT_EQ(dialog.windowTitle(), "Consultas Impresas \"Albaranes de Credito\"");
        dialog.runPreview = [&](reports::BandedReport& report, QWidget*) { printed = listed(report); };
        dialog.show();
        expectUsable(&dialog);
        dialog.findChild<QRadioButton*>("RadioGroup1_1")->click();
        EXPECT_EQ(dialog.order(), ListingBy::Date);
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), " Albaranes de Creditos Pendientes de Facturar");
    expectUsable(&window);
    ui::RecordGrid* grid = window.grid();
    // Five pending sales are numbered 1, 2, 3, 5 and 6, so row 3 holds number 5.
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->cellText(0, 2), "");
    EXPECT_EQ(grid->cellText(3, 0), "5");
    // End moves to the last row, 4. PageUp is pressed before F12 so there is a current record for
    // the printing to restore.
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(grid->currentRow(), 4);
    QTest::keyClick(&window, Qt::Key_PageUp);
    QTest::keyClick(&window, Qt::Key_F12);
    // The rows are printed in date order.
    EXPECT_EQ(printed, QStringList({"1", "2", "3", "5", "6"}));
    // The window is back on its order and its record.
    EXPECT_EQ(window.model().headers().ActiveTag(), "DATOS_1");
    // Printing in date order must leave the headers on their DATOS_1 tag and on record 5
    // afterwards.
    EXPECT_EQ(window.model().headers().FieldByName("N_ALBARAN").AsInteger(), 5);
    // Home goes back to the first row, and the exit button closes the window.
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(grid->currentRow(), 0);
    QTest::mouseClick(window.findChild<QPushButton*>("btn_salir"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ListingFormTest, AWindowWhoseTablesCannotBeOpenedIsNotShown) {
    // The invoice file is held open exclusively, so neither the window nor the dialog can open its
    // tables.
    store::TTzDbf holder("holder");
    holder.DbfFileName = (state.yearFolder() / "datos_fd.dbf").string();
    holder.SetExclusive(true);
    holder.Open();
    TA_PCDTO window(*dm, settings(), boxes);
    EXPECT_FALSE(window.created());
    TF_IMP_FCDTO dialog(*dm, settings(), boxes);
    EXPECT_FALSE(dialog.created());
    // Each of the two shows one error box. The last box names the invoice file that could not be
    // opened.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Facturas de Contado");
    // Keys sent to a window that was never created must neither move anything nor fail.
    QTest::keyClick(&window, Qt::Key_End);   // nothing to move, nothing breaks
    QTest::keyClick(&window, Qt::Key_F12);
}

}  // namespace
