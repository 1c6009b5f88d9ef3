// The preview window: its caption, toolbar, keys and zooms, paging while the report is still
// being built, Up/Down and the wheel across pages, closing only when complete, copies,
// printing and export through replaceable dialogs.
#include "report_test_util.h"

#include "reports/tqr_standard_preview.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QLabel>
#include <QPrinterInfo>
#include <QTest>
#include <QWheelEvent>

using namespace korban;
using namespace korban::reports;
using korban::testing::SaleRow;

namespace {

// A long listing on short pages: 400 records, eighteen per page.
ReportLayout longLayout() {
    ReportLayout layout;
    layout.title = QStringLiteral("Ventas del año");
    // Paper of 150 by 120 mm keeps each page short, so 400 records spread over many pages, and it
    // is narrow enough that the zoom test's page-width view is wider than the normal one.
    layout.page.paperMm = QSizeF(150, 120);
    layout.page.paperName = QStringLiteral("Pequeño");
    Band header(QStringLiteral("Header"), BandKind::PageHeader, 8);
    // The page number label sits in the page header, so every page carries its own number.
    Element page = label("page", QStringLiteral("Pagina "), 0, 0, 60, 5);
    page.kind = ElementKind::PageNumber;
    header.elements = {page};
    Band detail(QStringLiteral("Detail"), BandKind::Detail, 5);
    // The amount is right-aligned and formatted with the "#,##0.00" mask, next to the article
    // name.
    detail.elements = {dataField("a", "ARTICULO", 0, 0, 60, 4), dataField("i", "IMPORTE", 70, 0, 40, 4, HAlign::Right, "#,##0.00")};
    layout.bands = {header, detail};
    return layout;
}

// Before each test, this fills a 400-row sales table in the test folder and builds the report over
// it. Members are destroyed in reverse order, so `report`, which holds the address of `sales`,
// goes first.
class PreviewTest : public korban::testing::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        korban::testing::ensureGuiApp();
        std::vector<SaleRow> rows;
        // The rows differ only in their amount, 1.0 up to 400.0.
        for (int i = 0; i < 400; ++i) rows.push_back({"05/05/2026", "Café", 1.0 + i});
        korban::testing::fillSales(sales, folder.file("ventas.dbf"), rows);
        report = std::make_unique<BandedReport>(longLayout(), &sales);
    }
    // Shown; with wait, after the window system showed it (the building goes on meanwhile).
    std::unique_ptr<TQRStandardPreview> open(bool wait = true) {
        // The preview gets the report and the recording message service, so no real message box
        // ever opens.
        auto preview = std::make_unique<TQRStandardPreview>(*report, boxes);
        preview->show();
        // EXPECT rather than ASSERT, so a slow window system records a failure but the preview is
        // still returned.
        if (wait) EXPECT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        return preview;
    }
    // Keys go to the page area, not to the window itself, and every key test below drives the
    // preview this way.
    void key(TQRStandardPreview& preview, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(preview.pageArea(), static_cast<Qt::Key>(k), mods);
    }

    store::TTzDbf sales{"VENTAS"};
    std::unique_ptr<BandedReport> report;
    // Collects each message instead of showing it, so tests can count them and read their titles.
    ui::RecordingMessageService boxes;
};

TEST_F(PreviewTest, TheToolbarHasEveryButtonInOrderWithItsHint) {
    auto preview = open();
    EXPECT_EQ(preview->windowTitle(), "Report Preview : Ventas del año");
    EXPECT_EQ(preview->size().width(), 789);
    const std::pair<const char*, const char*> buttons[] = {
        {"AlTodo", "Ver página completa"},
        {"Al100", "Ver al tamaño normal"},
        {"AlAncho", "Ver al ancho de pantalla"},
        {"primera", "Primero"},
        {"anterior", "Anterior"},
        {"siguiente", "Siguiente"},
        {"ultima", "Ultimo"},
        {"Setup", "Configurar impresión"},
        {"exportar", "Exportar/Grabar el Report actual en Fichero (Soporta Varios Formatos)"},
        {"Imprimir", "Imprimir"},
        {"Salir", "Salir"},
    };
    // Starting at -1 lets the first button sit at x 0. Each later button must lie to the right of
    // the one before, so the array order is the toolbar order from left to right.
    int previousX = -1;
    for (const auto& [name, hint] : buttons) {
        ui::TouchButton* button = preview->button(name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(hint));
        EXPECT_GE(button->width(), 48);
        EXPECT_GE(button->height(), 48);
        const int x = button->mapTo(preview.get(), QPoint(0, 0)).x();
        EXPECT_GT(x, previousX) << name;
        previousX = x;
    }
    EXPECT_EQ(preview->copiesBox()->value(), 1);
    EXPECT_EQ(preview->copiesBox()->minimum(), 1);
    EXPECT_EQ(preview->copiesBox()->maximum(), 999);
    EXPECT_EQ(preview->copiesBox()->toolTip(), "Nº de Copias a sacar");
    EXPECT_EQ(preview->pagePanel()->toolTip(), "Página actual");
    // Ends the build started by open() before the preview is destroyed.
    preview->finishBuilding();
}

TEST_F(PreviewTest, AReportWithoutTitleIsCalledTheListingViewer) {
    report->setTitle({});
    // Built without any window: only the caption rule is under test here.
    PreviewModel model(*report);
    EXPECT_EQ(model.caption(), "Visualizador de listados");
}

TEST_F(PreviewTest, PageOneShowsAtOnceAndLastIsTheLastBuiltSoFar) {
    // No waiting, so the checks below run while pages are still being built.
    auto preview = open(false);
    PreviewModel& model = preview->model();
    ASSERT_TRUE(model.building());
    EXPECT_GE(model.pageCount(), 1);
    EXPECT_EQ(model.page(), 0);
    // The page widget already has a size, so page 1 is shown before the build ends.
    EXPECT_FALSE(preview->pageArea()->widget()->size().isEmpty());
    const int builtSoFar = model.pageCount();
    // During the build "last" means the last page built so far. The panel ends in "..." because
    // the total is not yet known.
    preview->ultimaClick();
    EXPECT_EQ(model.page(), builtSoFar - 1);
    EXPECT_TRUE(preview->pagePanel()->text().endsWith("..."));
    // While building, closing is refused in every way.
    preview->SalirClick();
    key(*preview, Qt::Key_Escape);
    preview->close();
    EXPECT_TRUE(preview->isVisible());
    preview->finishBuilding();
    // 22 full pages hold 396 records, and the 23rd holds the remaining 4.
    EXPECT_EQ(model.pageCount(), 23);   // 400 records, 18 a page
    key(*preview, Qt::Key_End);
    // Pages count from zero: page 22 is shown to the user as "Página 23".
    EXPECT_EQ(model.page(), 22);
    EXPECT_EQ(preview->pagePanel()->text(), "Página 23 de 23");
    // Once the build is complete, the same Escape that was refused above closes the window.
    key(*preview, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PreviewTest, KeysPageThroughTheReport) {
    auto preview = open();
    preview->finishBuilding();
    PreviewModel& model = preview->model();
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    } steps[] = {{Qt::Key_PageDown, Qt::NoModifier, 1},  {Qt::Key_PageDown, Qt::NoModifier, 2},
                 {Qt::Key_PageUp, Qt::NoModifier, 1},    {Qt::Key_PageDown, Qt::ControlModifier, 22},
                 {Qt::Key_PageDown, Qt::NoModifier, 22}, {Qt::Key_PageUp, Qt::ControlModifier, 0},
                 {Qt::Key_End, Qt::NoModifier, 22},      {Qt::Key_Home, Qt::NoModifier, 0},
                 {Qt::Key_PageUp, Qt::NoModifier, 0}};
    for (const auto& s : steps) {
        key(*preview, s.key, s.mods);
        // The key code is printed as a number in the failure message.
        EXPECT_EQ(model.page(), s.page) << "key " << s.key;
    }
}

TEST_F(PreviewTest, TheZoomsKeepTheirFixedPairing) {
    auto preview = open();
    preview->finishBuilding();
    PreviewModel& model = preview->model();
    // After each key the content width or size is stored, so the three zooms can be compared at
    // the end.
    key(*preview, Qt::Key_F9);
    EXPECT_EQ(model.zoom(), ZoomMode::PageWidth);   // "Ver al tamaño normal" fits the width
    const int widthZoom = preview->pageArea()->widget()->width();
    key(*preview, Qt::Key_F10);
    EXPECT_EQ(model.zoom(), ZoomMode::Normal);      // "Ver al ancho de pantalla" is 100 %
    const int normalZoom = preview->pageArea()->widget()->width();
    key(*preview, Qt::Key_F8);
    EXPECT_EQ(model.zoom(), ZoomMode::WholePage);
    const QSize whole = preview->pageArea()->widget()->size();
    // In whole-page mode the page fits in the visible height of the viewport.
    EXPECT_LE(whole.height(), preview->pageArea()->viewport()->height());
    EXPECT_GT(widthZoom, normalZoom);   // 150 mm at 96 dpi is narrower than the window
    // Clicking the buttons must give the same modes as F9 and F10.
    QTest::mouseClick(preview->button("Al100"), Qt::LeftButton);
    EXPECT_EQ(model.zoom(), ZoomMode::PageWidth);
    QTest::mouseClick(preview->button("AlAncho"), Qt::LeftButton);
    EXPECT_EQ(model.zoom(), ZoomMode::Normal);
}

TEST_F(PreviewTest, UpAndDownScrollAcrossPages) {
    auto preview = open();
    preview->finishBuilding();
    PreviewModel& model = preview->model();
    key(*preview, Qt::Key_F9);   // page width: the page is taller than the view
    QScrollBar* bar = preview->pageArea()->verticalScrollBar();
    // ASSERT, because everything below needs the page to scroll.
    ASSERT_GT(bar->maximum(), 0);
    // Up on page 1 at the top stays there.
    key(*preview, Qt::Key_Up);
    EXPECT_EQ(model.page(), 0);
    EXPECT_EQ(bar->value(), 0);
    // Down scrolls by a step, then at the bottom goes on to the next page's top.
    key(*preview, Qt::Key_Down);
    // One Down from the top moves by exactly one single step of the bar.
    EXPECT_EQ(bar->value(), bar->singleStep());
    while (bar->value() < bar->maximum()) key(*preview, Qt::Key_Down);
    key(*preview, Qt::Key_Down);
    EXPECT_EQ(model.page(), 1);
    EXPECT_EQ(bar->value(), 0);
    // Up at the top goes back to the previous page's bottom.
    key(*preview, Qt::Key_Up);
    EXPECT_EQ(model.page(), 0);
    // Going back lands at the previous page's bottom, so scrolling up reads on without a jump.
    EXPECT_EQ(bar->value(), bar->maximum());
    // The wheel: forward acts as Up, backward as Down.
    QWidget* viewport = preview->pageArea()->viewport();
    const QPoint centre = viewport->rect().center();
    // An angle delta of -120 is one notch toward the user. It is sent straight to the viewport.
    // Page 0 is at its bottom here, so this Down crosses to page 1.
    QWheelEvent backward(centre, viewport->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &backward);
    EXPECT_EQ(model.page(), 1);
    QWheelEvent forward(centre, viewport->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &forward);
    EXPECT_EQ(model.page(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(PreviewTest, PrintingUsesTheCopiesAndSaysSoWhenThereIsNoPrinter) {
    auto preview = open();
    int printedCopies = 0;
    int printedPages = 0;
    // Replacing the print step keeps output away from real printers. It builds every page and
    // records the copy count it was given.
    preview->printRun = [&](ReportRun& run, QPrinter& printer) {
        run.buildAll();
        printedCopies = printer.copyCount();
        printedPages = run.pageCount();
        return true;
    };
    preview->copiesBox()->setValue(3);
    // Return prints with the 3 copies set just above.
    key(*preview, Qt::Key_Return);
    // The outcome depends on the machine. With no printer there is exactly one message and the
    // print step is never reached, so printedPages stays 0.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, "Imprimir");
        EXPECT_EQ(printedPages, 0);
    } else {
        EXPECT_EQ(printedCopies, 3);
        // 23 because the replaced step built the whole report, even though the preview was still
        // building.
        EXPECT_EQ(printedPages, 23);
    }
    preview->finishBuilding();
}

TEST_F(PreviewTest, ExportWritesTheChosenTypeAndRefusesUnknownOnes) {
    auto preview = open();
    QString nextName;
    QString nextFilter;
    // The dialog is replaced: it checks the caption and the default type, may switch the type, and
    // returns nextName.
    preview->exportFileDialog = [&](QWidget*, const QString& caption, QString* filter) {
        EXPECT_EQ(caption, "Exportar/Grabar el listado");
        EXPECT_EQ(*filter, "Documento PDF (*.pdf)");   // the default type
        if (!nextFilter.isEmpty()) *filter = nextFilter;
        return nextName;
    };
    // With no extension given, the chosen type's extension is added, which gives ventas.pdf.
    nextName = QString::fromStdString(folder.file("ventas"));   // no extension: the type's
    key(*preview, Qt::Key_F12);
    // Exporting finishes the build first, so the PDF has all 23 pages.
    EXPECT_FALSE(preview->model().building());
    EXPECT_EQ(korban::testing::pdfPages(folder.file("ventas.pdf")), 23);
    nextName = QString::fromStdString(folder.file("ventas"));
    nextFilter = "Libro de Excel (*.xlsx)";
    QTest::mouseClick(preview->button("exportar"), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(folder.file("ventas.xlsx")));
    // Neither export produced a message.
    EXPECT_TRUE(boxes.shown().empty());
    // The .doc extension matches no known type, so one "Exportar" message appears and no file is
    // written.
    nextName = QString::fromStdString(folder.file("ventas.doc"));
    key(*preview, Qt::Key_F12);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "Exportar");
    EXPECT_FALSE(std::filesystem::exists(folder.file("ventas.doc")));
    // An empty name counts as cancelling: no second message appears.
    nextName.clear();   // cancelled: nothing happens
    key(*preview, Qt::Key_F12);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
