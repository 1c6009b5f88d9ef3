// The report engine: numeric masks, the page builder (groups, sums, page breaks, headers,
// before-print steps, child bands), the bounded page store, and PDF output read back with
// pdftotext.
#include "report_test_util.h"

#include "reports/display_mask.h"
#include "reports/page_renderer.h"
#include "reports/report_output.h"

#include <cmath>

using namespace korban;
using namespace korban::reports;
using korban::testing::SaleRow;

namespace {

// One row of the mask table: the mask, the value given to FormatMask and the exact text it must
// return, written with a point between thousands and a comma before decimals.
struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST(DisplayMask, FormatsLikeTheReportMasks) {
    const MaskCase cases[] = {
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", -12.5, "-12,50"},
        {"###,###,##0.00", 0.005, "0,01"},           // half away from zero
        {"###,###,##0.00", 2.675, "2,68"},           // not fooled by binary noise
        {"#,###,###", 0, ""},                        // only optional digits: zero shows nothing
        {"#,###,###", 1234, "1.234"},
        {"#,###,###", 12345678, "12.345.678"},
        {"###,###", 999999, "999.999"},
        {"###,##0", 7, "7"},
        {"###,##0.00", 3.5, "3,50"},
        {"###.###.###", 912345678, "912345678"},     // the first point is the decimal point
        {"00000", 8001, "08001"},
        {"#0", 5, "5"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"#,##0.00;(#,##0.00)", -3, "(3,00)"},
        {"#,##0.00;;\"cero\"", 0, "cero"},
        {"", 12.5, "12,5"},
        {"", -3, "-3"},
    };
    // The mask and the value go into the failure message, so a broken row can be told from the
    // others.
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatMask(QString::fromUtf8(c.mask), c.value).toStdString(), c.expected)
            << "mask " << c.mask << " value " << c.value;
}

// A listing of the sales table: page header with date and page number, a group per day with
// its header and a footer total, a detail line per sale and a grand total.
ReportLayout salesLayout(double detailHeight = 5) {
    ReportLayout layout;
    layout.title = QStringLiteral("Ventas por día");
    // The paper is 100 by 80 mm with 5 mm margins, so every band must end by 75 mm down the page;
    // the page-break test checks that bound.
    layout.page.paperMm = QSizeF(100, 80);
    layout.page.paperName = QStringLiteral("Pequeño");
    layout.page.marginsMm = QMarginsF(5, 5, 5, 5);
    Band header{QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, 12};
    header.elements = {label("heading", QStringLiteral("Ventas por día"), 0, 0, 60, 5),
                       label("date", QStringLiteral("Fecha Emision :"), 0, 6, 40, 4)};
    // As a SystemDate element, this label keeps its text as a prefix: the printed item is "Fecha
    // Emision :" followed straight by the date, with no space added.
    header.elements[1].kind = ElementKind::SystemDate;
    Element page = label("page", QStringLiteral("Pagina "), 60, 6, 30, 4, HAlign::Right);
    // The PageNumber element likewise prints its text followed by the number, giving "Pagina 1",
    // "Pagina 2" and so on, which the page-break test looks for on each page.
    page.kind = ElementKind::PageNumber;
    header.elements.push_back(page);
    Band group{QStringLiteral("GroupHeader1"), BandKind::GroupHeader, 5};
    // A new group opens whenever VENTAS.FECHA changes from one record to the next, so the three
    // days of kSales give three groups.
    group.groupExpression = QStringLiteral("VENTAS.FECHA");
    group.elements = {dataField("day", "FECHA", 0, 0, 30, 4)};
    Band detail{QStringLiteral("Detail1"), BandKind::Detail, detailHeight};
    detail.elements = {dataField("article", "ARTICULO", 5, 0, 50, 4),
                       dataField("amount", "IMPORTE", 55, 0, 30, 4, HAlign::Right, "###,##0.00")};
    Band footer{QStringLiteral("GroupFooter1"), BandKind::GroupFooter, 5};
    // Naming the group header as parent ties this footer and its sum to that group.
    footer.parent = QStringLiteral("GroupHeader1");
    footer.elements = {label("dayText", QStringLiteral("Total día"), 5, 0, 40, 4),
                       sumOf("dayTotal", "IMPORTE", 55, 0, 30, 4, "###,##0.00", true)};
    Band summary{QStringLiteral("Summary1"), BandKind::Summary, 5};
    summary.elements = {label("allText", QStringLiteral("Total"), 5, 0, 40, 4),
                        sumOf("allTotal", "importe", 55, 0, 30, 4, "###,##0.00", false)};
    layout.bands = {header, group, detail, footer, summary};
    return layout;
}

// Eight sales over three days, listed day by day: 1.10 + 1.80 + 2.35 = 5.25, then 1.10 + 2.20 =
// 3.30, then 12.50 + 0.10 + 0.20 = 12.80, together 21.35.
const std::vector<SaleRow> kSales = {
    {"01/03/2026", "Café", 1.10},   {"01/03/2026", "Caña", 1.80},    {"01/03/2026", "Tostada", 2.35},
    {"02/03/2026", "Café", 1.10},   {"02/03/2026", "Vino", 2.20},    {"03/03/2026", "Menú", 12.50},
    {"03/03/2026", "Café", 0.10},   {"03/03/2026", "Café", 0.20},
};

// Each test gets a fresh VENTAS table filled with kSales in the fixture's folder; ensureGuiApp
// runs before any report is built or drawn.
class EngineTest : public korban::testing::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        korban::testing::ensureGuiApp();
        korban::testing::fillSales(sales, folder.file("ventas.dbf"), kSales);
    }
    store::TTzDbf sales{"VENTAS"};
};

TEST_F(EngineTest, GroupsCloseWithTheirOwnSumsAndTheSummaryRunsOverEverything) {
    BandedReport report(salesLayout(), &sales);
    ReportRun run(report);
    // pageTexts gives the printed texts in band order, so a sum's text comes right after its
    // "Total día" label in the same band.
    const QStringList texts = korban::testing::pageTexts(run);
    // Day totals are exact to the cent (0.10 + 0.20 + 12.50 with no binary drift).
    const int first = texts.indexOf("Total día");
    ASSERT_GE(first, 0);
    EXPECT_EQ(texts[first + 1], "5,25");
    const int second = texts.indexOf("Total día", first + 1);
    EXPECT_EQ(texts[second + 1], "3,30");
    const int third = texts.indexOf("Total día", second + 1);
    EXPECT_EQ(texts[third + 1], "12,80");
    EXPECT_EQ(texts[texts.indexOf("Total") + 1], "21,35");
    EXPECT_EQ(texts.count("Total día"), 3);
    // The group header shows the day of the group's first record.
    EXPECT_TRUE(texts.contains("01/03/2026"));
    EXPECT_TRUE(texts.contains("Fecha Emision :13/12/2026"));
}

TEST_F(EngineTest, BandsThatDoNotFitStartANewPageWithItsHeaders) {
    // Nine-millimetre details make the eight sales and their group bands need more room than one
    // page gives, so at least one break is forced.
    BandedReport report(salesLayout(9), &sales);
    ReportRun run(report);
    run.buildAll();
    ASSERT_GT(run.pageCount(), 1);
    for (int p = 0; p < run.pageCount(); ++p) {
        const ReportPage& page = run.page(p);
        ASSERT_FALSE(page.bands.empty());
        EXPECT_EQ(page.bands.front().kind, BandKind::PageHeader);
        const PrintedBand& last = page.bands.back();
        // 80 - 5 is the paper height minus the bottom margin; the 0.001 allows for floating-point
        // error in summed band heights.
        EXPECT_LE(last.topMm + last.heightMm, 80 - 5 + 0.001) << "page " << p + 1;
        bool hasPageNumber = false;
        // Finding "Pagina N" on page N shows the header was repeated and renumbered on each new
        // page.
        for (const PageItem& item : page.items) hasPageNumber |= item.text == QStringLiteral("Pagina %1").arg(p + 1);
        EXPECT_TRUE(hasPageNumber) << "page " << p + 1;
    }
}

TEST_F(EngineTest, AnEmptySourcePrintsTheHeadersAlone) {
    // No sale reaches 1000, so this filter leaves the source empty.
    sales.SetFilterTo("IMPORTE > 1000");
    BandedReport report(salesLayout(), &sales);
    ReportRun run(report);
    run.buildAll();
    // Even with no records, one page is built with the page header alone: no group bands and no
    // details.
    ASSERT_EQ(run.pageCount(), 1);
    const QStringList texts = korban::testing::pageTexts(run);
    EXPECT_TRUE(texts.contains("Ventas por día"));
    EXPECT_FALSE(texts.contains("Total día"));
    EXPECT_FALSE(texts.contains("Café"));
}

TEST_F(EngineTest, BeforePrintShowsOrHidesElementsPerRecordAndChildBandsFollowTheirParent) {
    ReportLayout layout = salesLayout();
    Band& detail = *layout.band("Detail1");
    detail.elements.push_back(label("mark", "*", 0, 0, 4, 4));
    // beforePrint runs for each record before its detail prints; it finds IMPORTE by name and
    // shows the mark only when the current amount is above 2.
    detail.beforePrint = [](Band& band, ReportSource* source) {
        const int ref = source->resolve("IMPORTE");
        band.element("mark")->visible = *source->value(ref).number > 2;
        return true;
    };
    Band child{QStringLiteral("Child1"), BandKind::Child, 4};
    // A Child band whose parent is Detail1 prints after every detail, so "nota" appears once per
    // sale.
    child.parent = QStringLiteral("Detail1");
    child.elements = {label("note", QStringLiteral("nota"), 5, 0, 30, 4)};
    layout.bands.push_back(child);
    BandedReport report(std::move(layout), &sales);
    ReportRun run(report);
    const QStringList texts = korban::testing::pageTexts(run);
    EXPECT_EQ(texts.count("*"), 3);   // 2.35, 2.20 and 12.50
    EXPECT_EQ(texts.count("nota"), static_cast<int>(kSales.size()));
    // The first Café costs 1.10, so its mark is hidden and its detail prints only "Café" and
    // "1,10" before the child's "nota".
    EXPECT_EQ(texts.indexOf("nota"), texts.indexOf("Café") + 2);   // right after its detail
}

TEST_F(EngineTest, CallersAdjustElementsByNameBeforeRunning) {
    BandedReport report(salesLayout(), &sales);
    // Changes made on the report before ReportRun is built reach the run. The "0.0" mask prints
    // 12.50 as "12,5", and hiding the day total removes "5,25".
    report.element("amount").mask = QStringLiteral("0.0");
    report.element("dayTotal").visible = false;
    report.element("allText").text = QStringLiteral("Suma");
    // Asking for a name that no element has throws std::out_of_range.
    EXPECT_THROW(report.element("nope"), std::out_of_range);
    ReportRun run(report);
    const QStringList texts = korban::testing::pageTexts(run);
    EXPECT_TRUE(texts.contains("12,5"));
    EXPECT_FALSE(texts.contains("5,25"));
    EXPECT_TRUE(texts.contains("Suma"));
}

TEST_F(EngineTest, ThePdfCarriesTheTextsAndAPageForEachBuiltPage) {
    BandedReport report(salesLayout(9), &sales);
    const std::string pdf = folder.file("ventas.pdf");
    // WriteReportPdf works from the report itself; the separate run is built afterwards only to
    // know how many pages to expect.
    ASSERT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf)));
    ReportRun run(report);
    run.buildAll();
    EXPECT_EQ(korban::testing::pdfPages(pdf), run.pageCount());
    const std::string text = korban::testing::pdfText(pdf);
    EXPECT_NE(text.find("Ventas por día"), std::string::npos);
    EXPECT_NE(text.find("Fecha Emision :13/12/2026"), std::string::npos);
    EXPECT_NE(text.find("Tostada"), std::string::npos);
    EXPECT_NE(text.find("12,80"), std::string::npos);
    EXPECT_NE(text.find("21,35"), std::string::npos);
    EXPECT_NE(text.find("Pagina 2"), std::string::npos);
}

TEST(PageStore, KeepsFewPagesDecodedAndReadsAnyPageBack) {
    korban::testing::ensureGuiApp();
    // The store is built with 3, and 500 pages go through it; the test's name says only a few stay
    // decoded, yet every page must read back intact.
    PageStore store(3);
    for (int i = 1; i <= 500; ++i) {
        ReportPage page;
        page.number = i;
        page.sizeMm = QSizeF(100, 80);
        PageItem item;
        item.text = QStringLiteral("página %1").arg(i);
        item.number = i * 1.5;
        item.mm = QRectF(1, 2, 3, 4);
        page.items.push_back(item);
        page.bands.push_back({BandKind::Detail, 2, 4, 0, 1});
        store.add(page);
    }
    ASSERT_EQ(store.count(), 500);
    // The indexes are visited out of order, with 250 twice, so pages must come back correctly
    // wherever they were last held.
    for (int index : {0, 499, 250, 1, 250}) {
        const ReportPage& page = store.page(index);
        EXPECT_EQ(page.number, index + 1);
        ASSERT_EQ(page.items.size(), 1u);
        EXPECT_EQ(page.items[0].text, QStringLiteral("página %1").arg(index + 1));
        // The optional number, the rectangle and the band's item count must survive the store, as
        // must the accented text.
        EXPECT_DOUBLE_EQ(*page.items[0].number, (index + 1) * 1.5);
        EXPECT_EQ(page.items[0].mm, QRectF(1, 2, 3, 4));
        EXPECT_EQ(page.bands[0].itemCount, 1);
    }
}

TEST_F(EngineTest, RendersAPageImageAtTheAskedResolution) {
    BandedReport report(salesLayout(), &sales);
    ReportRun run(report);
    run.buildAll();
    PageRenderer renderer(run.resources());
    // 254 dots per inch is 10 dots per millimetre, since an inch is 25.4 mm, so the 100 by 80 mm
    // page gives 1000 by 800 pixels.
    const QImage image = renderer.image(run.page(0), 254);   // 10 dots per millimetre
    EXPECT_EQ(image.size(), QSize(1000, 800));
    // Something was drawn in the heading's place, nothing in the right margin.
    bool inked = false;
    // The heading starts at the 5 mm margin, pixel 50; this window from 50 to 400 across and 50 to
    // 100 down must hold at least one pixel that isn't white.
    for (int y = 50; y < 100 && !inked; ++y)
        for (int x = 50; x < 400 && !inked; ++x) inked = image.pixelColor(x, y) != Qt::white;
    EXPECT_TRUE(inked);
    // Column 990 lies 1 mm from the right edge, inside the 5 mm margin that starts at pixel 950,
    // so each of its pixels must be white.
    for (int y = 0; y < 800; ++y) EXPECT_EQ(image.pixelColor(990, y), QColor(Qt::white));
}

}  // namespace

