// The listing dialogs' wiring: Enter and Esc, the preview and the closing after it, the
// search buttons, the selection panel's boxes, double clicks and "Ordenados", the bound
// boxes' length and digits, and a refused bound leaving the dialog open.
#include "listing_fixture.h"

#include "reports/listing_forms.h"
#include "ui/record_search.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>

using namespace korban;
using namespace korban::reports;
using korban::testing::ListingTest;

namespace {

// open builds the dialog on the fixture's data module and message-box recorder. It replaces the
// preview and search hooks with recorders, so no real window appears. The search hook returns
// searchAnswer, and an empty answer acts as a cancelled search.
class ListingFormTest : public ListingTest {
protected:
    template <typename Form>
    std::unique_ptr<Form> open() {
        auto form = std::make_unique<Form>(*dm, state.dataFolder(), false, boxes);
        form->runPreview = [this](BandedReport& report, QWidget*) {
            previewed << report.title();
            // previewedRows counts what the report would list, through the fixture's listed
            // helper.
            previewedRows = static_cast<int>(listed(report).size());
        };
        form->runSearch = [this](const SearchRequest& request, QWidget*) {
            searches << request.title;
            return searchAnswer;
        };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    QStringList previewed;
    int previewedRows = 0;
    QStringList searches;
    QString searchAnswer;
};

TEST_F(ListingFormTest, EnterPreviewsAndTheDialogClosesAfterwards) {
    auto form = open<TF_IMP_ART1>();
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Fichero de Articulos - Listado de Tarifas\"");
    // The first box has the focus when the dialog opens; in code mode it is 87 wide and takes 7
    // characters, the same values the model tests expect.
    EXPECT_TRUE(form->edit1()->hasFocus());
    EXPECT_EQ(form->edit1()->width(), 87);
    EXPECT_EQ(form->edit1()->maxLength(), 7);
    QTest::keyClicks(form->edit1(), "12a");   // digits only in the code mode
    EXPECT_EQ(form->edit1()->text(), "12");
    form->edit1()->clear();
    // Enter with empty bounds previews the whole file, all 8 articles, then accepts and hides the
    // dialog.
    QTest::keyClick(form->edit1(), Qt::Key_Return);
    EXPECT_EQ(previewed, QStringList({"Fichero de Articulos : Tarifas PVP"}));
    EXPECT_EQ(previewedRows, 8);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ListingFormTest, ARefusedBoundKeepsTheDialogOpenWithTheFocusOnDesde) {
    auto form = open<TF_IMP_ART>();
    // The bounds 9 and 3 are compared as numbers. The preview is refused with one message, and the
    // focus goes back to the first box even though the second one had it.
    QTest::keyClicks(form->edit1(), "9");
    QTest::keyClicks(form->edit2(), "3");
    form->edit2()->setFocus();
    QTest::mouseClick(form->findChild<QPushButton*>("BOTON_PREVIEW"), Qt::LeftButton);
    EXPECT_TRUE(previewed.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, "El Codigo Inicial no puede ser mayor que el final");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->edit1()->hasFocus());
    // Esc closes this dialog, unlike the client dialog further down.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ListingFormTest, ModeChangesResizeAndEmptyTheBoxes) {
    auto form = open<TF_IMP_ART2>();
    QTest::keyClicks(form->edit1(), "5");
    // Changing mode empties the box and takes its width and length from the new mode: 416 and 50
    // for descriptions, 120 and 15 for references.
    form->findChild<QRadioButton*>("modo_1")->click();
    EXPECT_TRUE(form->edit1()->text().isEmpty());
    EXPECT_EQ(form->edit1()->width(), 416);
    EXPECT_EQ(form->edit1()->maxLength(), 50);
    QTest::keyClicks(form->edit1(), "Agua 1");
    EXPECT_EQ(form->edit1()->text(), "Agua 1");
    form->findChild<QRadioButton*>("modo_3")->click();
    EXPECT_EQ(form->edit1()->width(), 120);
    EXPECT_EQ(form->edit1()->maxLength(), 15);
}

TEST_F(ListingFormTest, SearchButtonsAndF10FillTheirBox) {
    auto form = open<TF_IMP_ART>();
    form->findChild<QRadioButton*>("modo_1")->click();
    // In description mode the second search button fills the second box with the description of
    // the answered code, 3.
    searchAnswer = "3";
    QTest::mouseClick(form->findChild<QPushButton*>("btn_buscar2"), Qt::LeftButton);
    EXPECT_EQ(form->edit2()->text(), "AGUA MINERAL");
    searchAnswer.clear();   // cancelled
    form->edit1()->setFocus();
    // F10 searches for the box that has the focus; the empty answer leaves the box empty, and both
    // searches carry the same title.
    QTest::keyClick(form->edit1(), Qt::Key_F10);
    EXPECT_TRUE(form->edit1()->text().isEmpty());
    EXPECT_EQ(searches, QStringList({"Busqueda en el Fichero de Articulos", "Busqueda en el Fichero de Articulos"}));
}

TEST_F(ListingFormTest, TheRecordSearchReturnsTheChosenArticleIntoTheBox) {
    auto model = listing(ListingKind::Articulos);
    // Mode 3 is the reference mode, so the request puts Referencia first and lists the index tags
    // in the same column order.
    model->chooseMode(3);
    auto request = model->searchRequest();
    ASSERT_TRUE(request);
    ui::TFBusca1 search(boxes);
    ConfigureSearch(search, *request);
    EXPECT_EQ(search.Columns.columnas, QStringList({"Referencia", "Descripción", "Código", "Familia"}));
    EXPECT_EQ(search.Columns.indices, QStringList({"Datos_a4", "Datos_a2", "Datos_a1", "Datos_a3"}));
    // The user types the beginning of a reference and accepts.
    search.runViewer = [](ui::RecordSearch& viewer, const QString& title) {
        EXPECT_EQ(title, "Busqueda en el Fichero de Articulos");
        // Typing "BOC" moves the viewer to the first matching reference, and accepting returns
        // that article's code, 6.
        viewer.searchChanged("BOC");
        return true;
    };
    search.Execute();
    ASSERT_EQ(search.chosen(), "6");
    // With false the answer fills the lower bound, and in this mode it fills it with the
    // reference, not the code.
    model->acceptSearch(search.chosen(), false);
    EXPECT_EQ(model->from, "BOC01");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ListingFormTest, TheSelectionPanelCollectsArticles) {
    auto form = open<TF_IMP_ART>();
    // The panel shows only in mode 4, and its grid lists all 8 articles.
    EXPECT_FALSE(form->selectionPanel()->isVisible());
    form->findChild<QRadioButton*>("modo_4")->click();
    EXPECT_TRUE(form->selectionPanel()->isVisible());
    QTableWidget* grid = form->grid();
    EXPECT_EQ(grid->rowCount(), 8);
    // F2 puts the focus on the code box, which takes digits only, and F3 on the reference box,
    // which drops the "w". Each typed value moves the grid to the matching article, whose
    // description is in column 2.
    QTest::keyClick(form.get(), Qt::Key_F2);
    QLineEdit* code = form->findChild<QLineEdit*>("b_codigo");
    EXPECT_TRUE(code->hasFocus());
    QTest::keyClicks(code, "7x");
    EXPECT_EQ(code->text(), "7");
    EXPECT_EQ(grid->item(grid->currentRow(), 2)->text(), "TORTILLA PINCHO");
    QLineEdit* reference = form->findChild<QLineEdit*>("b_referencia");
    QTest::keyClick(form.get(), Qt::Key_F3);
    QTest::keyClicks(reference, "BwOC01");   // "w" is refused
    EXPECT_EQ(reference->text(), "BOC01");
    EXPECT_EQ(grid->item(grid->currentRow(), 2)->text(), "BOCADILLO JAMON");
    // Double-clicking the same row twice adds it once; the double click on row 0 then adds a
    // second article.
    for (int twice = 0; twice < 2; ++twice)
        emit grid->cellDoubleClicked(grid->currentRow(), 0);
    const int first = grid->currentRow();
    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(form->selectedList()->count(), 2);
    EXPECT_EQ(form->model().selected(), QStringList({grid->item(first, 0)->text(), grid->item(0, 0)->text()}));
    // Checking "Ordenados" sorts the list as text, giving "1" then "6".
    form->orderedBox()->setChecked(true);
    EXPECT_EQ(form->model().selected(), QStringList({"1", "6"}));
    // Enter previews only the two chosen articles.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(previewed, QStringList({"Relación de Artículos"}));
    EXPECT_EQ(previewedRows, 2);
    EXPECT_FALSE(form->selectionPanel()->isVisible());
}

TEST_F(ListingFormTest, TheClientDialogIgnoresEnterAndEsc) {
    // Enter and Esc do nothing in the client dialog; only the print button previews, listing the 3
    // clients, and then closes it.
    auto form = open<TF_IMP_CLI>();
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Fichero de Clientes");
    QTest::keyClick(form->edit1(), Qt::Key_Return);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(previewed.isEmpty());
    QTest::mouseClick(form->findChild<QPushButton*>("Btn_Imprimir"), Qt::LeftButton);
    EXPECT_EQ(previewed, QStringList({"Relación de Clientes"}));
    EXPECT_EQ(previewedRows, 3);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ListingFormTest, TheProviderDialogNamesItsOrderInTheCaption) {
    auto form = open<TF_IMP_PRV>();
    // The provider caption names its order: codes in mode 0, names in mode 1. The exit button
    // closes the dialog without a preview.
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Fichero de Proveedores\" - Ordenados por Códigos");
    form->findChild<QRadioButton*>("modo_1")->click();
    EXPECT_EQ(form->windowTitle(), "Consultas Impresas \"Fichero de Proveedores\" - Ordenados por Nombres");
    QTest::mouseClick(form->findChild<QPushButton*>("btn_salir"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(previewed.isEmpty());
}

}  // namespace
