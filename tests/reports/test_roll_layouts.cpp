// The four roll-paper reports: their paper and geometry, the rows their lists feed, the
// 24-line report's band, the printer choice, and the PDF a roll list gives.
#include "report_test_util.h"

#include "reports/report_output.h"
#include "reports/roll_layouts.h"

using namespace korban;
using namespace korban::reports;

namespace {

class RollTest : public korban::testing::StoreTest {
protected:
    // Each test gets the store fixture's setup first, then the GUI application.
    void SetUp() override {
        StoreTest::SetUp();
        korban::testing::ensureGuiApp();
    }
};

// Compares all four millimetre edges within 1e-9 and names the element when one fails.
void expectRect(const Element& e, double left, double top, double width, double height) {
    EXPECT_NEAR(e.mm.left(), left, 1e-9) << e.name.toStdString();
    EXPECT_NEAR(e.mm.top(), top, 1e-9) << e.name.toStdString();
    EXPECT_NEAR(e.mm.width(), width, 1e-9) << e.name.toStdString();
    EXPECT_NEAR(e.mm.height(), height, 1e-9) << e.name.toStdString();
}

// Checks the four roll reports together: one roll length each, no page header or footer bands, and
// Arial at 11 pixels for every element.
TEST_F(RollTest, EveryRollReportUsesThe76MillimetreRoll) {
    TPRN_TICKET_VARIOS lines;
    TPRN_TICKET_VARIOS1 two;
    TPRN_TICKET_VARIOS2 three;
    TPRN_TICKET_VARIOS3 threeB;
    for (BandedReport* report : std::initializer_list<BandedReport*>{&lines, &two, &three, &threeB}) {
        const PageSetup& page = report->layout().page;
        EXPECT_EQ(page.pageMm(), QSizeF(76, 297));
        // Top margin 2.5 and bottom margin 10 leave 284.5 mm of printable height on each 297 mm
        // length.
        EXPECT_EQ(page.marginsMm, QMarginsF(0, 2.5, 0, 10));
        for (const Band& band : report->layout().bands) {
            EXPECT_NE(band.kind, BandKind::PageHeader);
            EXPECT_NE(band.kind, BandKind::PageFooter);
            for (const Element& e : band.elements) {
                EXPECT_EQ(e.font.family, "Arial");
                EXPECT_EQ(e.font.pixels, 11);
            }
        }
    }
    EXPECT_EQ(lines.title(), "Emisión de Tickets");
    // The three list reports share the cash-summary title.
    for (BandedReport* report : std::initializer_list<BandedReport*>{&two, &three, &threeB})
        EXPECT_EQ(report->title(), "Resumen de Caja (Cuadre)");
}

TEST_F(RollTest, TheTwentyFourLinesStandWhereTheTicketExpectsThem) {
    // Top edges in millimetres, about 4.2 mm apart, indexed by line number minus one.
    const double tops[24] = {1.3,  5.6,  9.8,  13.5, 17.7, 21.7, 25.4, 29.6, 33.6, 37.8, 42.1, 46.3,
                             50.5, 54.8, 58.7, 63.0, 67.2, 71.2, 75.4, 79.6, 83.9, 87.8, 92.2, 96.4};
    TPRN_TICKET_VARIOS report;
    EXPECT_EQ(report.band("TitleBand1").kind, BandKind::Title);
    EXPECT_DOUBLE_EQ(report.band("TitleBand1").heightMm, 92.1);
    for (int n = 1; n <= 24; ++n) {
        const Element& e = report.line(n);
        EXPECT_EQ(e.name, QStringLiteral("linea_%1").arg(n, 2, 10, QChar('0')));
        expectRect(e, 1.3, tops[n - 1], n >= 23 ? 66.6 : 61.4, 4.5);
        EXPECT_EQ(e.align, n <= 4 ? HAlign::Center : HAlign::Right) << n;
    }
    // The title band's height can be changed after construction.
    report.setBandHeight(28.8);
    EXPECT_DOUBLE_EQ(report.band("TitleBand1").heightMm, 28.8);
}

TEST_F(RollTest, TheListCellsStandWhereTheCashPrintoutsExpectThem) {
    // For each report: the detail band height and its cells in element order, each as name, left
    // edge, width and alignment.
    struct CellCase {
        BandedReport* report;
        double detailHeight;
        std::vector<std::tuple<const char*, double, double, HAlign>> cells;
    };
    TPRN_TICKET_VARIOS1 two;
    TPRN_TICKET_VARIOS2 three;
    TPRN_TICKET_VARIOS3 threeB;
    const CellCase cases[] = {
        {&two, 5.3, {{"label_det_a", 1.3, 38.1, HAlign::Right}, {"label_det_a1", 40.7, 21.4, HAlign::Right}}},
        {&three, 4.0, {{"label_det_a", 1.3, 9.5, HAlign::Right}, {"label_det_a1", 12.2, 4.4, HAlign::Right},
                       {"label_det_a2", 17.7, 44.7, HAlign::Left}}},
        {&threeB, 4.0, {{"label_det_a", 1.3, 11.9, HAlign::Right}, {"label_det_a1", 13.6, 36.2, HAlign::Left},
                        {"label_det_a2", 50.7, 11.9, HAlign::Right}}},
    };
    for (const CellCase& c : cases) {
        const Band& title = c.report->band("TitleBand1");
        // All three reports share an 11.9 mm title band with two centred 61.4 mm titles.
        EXPECT_DOUBLE_EQ(title.heightMm, 11.9);
        EXPECT_NEAR(c.report->element("label_titulo").mm.top(), 1.6, 1e-9);
        EXPECT_NEAR(c.report->element("label_titulo1").mm.top(), 6.6, 1e-9);
        for (const char* name : {"label_titulo", "label_titulo1"}) {
            EXPECT_NEAR(c.report->element(name).mm.width(), 61.4, 1e-9);
            EXPECT_EQ(c.report->element(name).align, HAlign::Center);
        }
        const Band& detail = c.report->band("DetailBand1");
        EXPECT_DOUBLE_EQ(detail.heightMm, c.detailHeight);
        ASSERT_EQ(detail.elements.size(), c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const auto& [name, left, width, align] = c.cells[i];
            EXPECT_EQ(detail.elements[i].name, name);
            EXPECT_NEAR(detail.elements[i].mm.left(), left, 1e-9) << name;
            EXPECT_NEAR(detail.elements[i].mm.width(), width, 1e-9) << name;
            EXPECT_EQ(detail.elements[i].align, align) << name;
            // No cell may reach below the bottom of its detail band.
            EXPECT_LE(detail.elements[i].mm.bottom(), c.detailHeight + 1e-9) << name;
        }
    }
}

TEST_F(RollTest, ThreeListsOfFiveEntriesPrintTheTitleAndFiveRows) {
    TPRN_TICKET_VARIOS3 report;
    report.setTitles("RESUMEN Z", "14/03/2026");
    for (int i = 1; i <= 5; ++i)
        report.addRow(QString::number(i), QStringLiteral("Concepto %1").arg(i), QStringLiteral("%1,00").arg(i * 10));
    ReportRun run(report);
    run.buildAll();
    ASSERT_EQ(run.pageCount(), 1);
    const ReportPage& page = run.page(0);
    ASSERT_EQ(page.bands.size(), 6u);
    EXPECT_EQ(page.bands[0].kind, BandKind::Title);
    EXPECT_NEAR(page.bands[0].topMm, 2.5, 1e-9);
    for (int row = 1; row <= 5; ++row) {
        const PrintedBand& band = page.bands[row];
        EXPECT_EQ(band.kind, BandKind::Detail);
        // The top of row r is 2.5 (margin) + 11.9 (title) + (r - 1) × 4.0. For example, row 1 is
        // at 14.4 and row 5 at 30.4.
        EXPECT_NEAR(band.topMm, 2.5 + 11.9 + (row - 1) * 4.0, 1e-9);
        ASSERT_EQ(band.itemCount, 3);
        // firstItem indexes the page's flat list of items. Each detail band owns three consecutive
        // items, one per cell in column order.
        EXPECT_EQ(page.items[band.firstItem].text, QString::number(row));
        EXPECT_EQ(page.items[band.firstItem + 1].text, QStringLiteral("Concepto %1").arg(row));
        EXPECT_EQ(page.items[band.firstItem + 2].text, QStringLiteral("%1,00").arg(row * 10));
    }
    // After the run, rowCounter equals the five rows added.
    EXPECT_EQ(report.rowCounter, 5);
}

TEST_F(RollTest, AnEmptyFirstListPrintsTheTitleBandAlone) {
    TPRN_TICKET_VARIOS1 report;
    // With no rows and an empty second title, only the title band is printed.
    report.setTitles("CAJA", "");
    ReportRun run(report);
    run.buildAll();
    ASSERT_EQ(run.pageCount(), 1);
    ASSERT_EQ(run.page(0).bands.size(), 1u);
    EXPECT_EQ(run.page(0).bands[0].kind, BandKind::Title);
}

TEST_F(RollTest, ALongListGoesOnToAnotherLengthOfRoll) {
    TPRN_TICKET_VARIOS2 report;
    for (int i = 0; i < 100; ++i) report.addRow(QString::number(i), "u", QStringLiteral("línea %1").arg(i));
    ReportRun run(report);
    // The page count is read after pageTexts has gone through the run.
    const QStringList texts = korban::testing::pageTexts(run);
    EXPECT_EQ(run.pageCount(), 2);   // (297 - 12.5 - 11.9) / 4 = 68 rows on the first length
    // Every row's middle cell is "u", so 100 of them means no row was lost at the page break.
    EXPECT_EQ(texts.count("u"), 100);
    EXPECT_TRUE(texts.contains("línea 99"));
}

TEST_F(RollTest, TwentyFourEmptyLinesPrintABlankBandOnce) {
    TPRN_TICKET_VARIOS blank;
    ReportRun run(blank);
    run.buildAll();
    ASSERT_EQ(run.pageCount(), 1);
    // A ticket with every line empty still prints its band once, with no items at all.
    ASSERT_EQ(run.page(0).bands.size(), 1u);
    EXPECT_EQ(run.page(0).items.size(), 0u);

    TPRN_TICKET_VARIOS ticket;
    ticket.setLine(1, "BAR EL PUERTO");
    ticket.setLine(24, "Gracias");
    // Changing the alignment of an empty line adds no text.
    ticket.line(5).align = HAlign::Left;
    ReportRun filled(ticket);
    const QStringList texts = korban::testing::pageTexts(filled);
    // Only lines with text appear, in line order.
    EXPECT_EQ(texts, QStringList({"BAR EL PUERTO", "Gracias"}));
}

TEST_F(RollTest, TheTicketPrinterIndexPicksThePrinterOrLeavesTheDefault) {
    const std::vector<std::string> printers = {"Oficina", "Ticket-USB", "PDF"};
    struct Case {
        const char* index;
        const char* expected;
    };
    // The index counts from zero into the list. Negative, out of range (3), non-numeric or
    // trailing-text values all leave an empty name.
    for (const Case& c : {Case{"1", "Ticket-USB"}, Case{"0", "Oficina"}, Case{"", ""}, Case{"-1", ""},
                          Case{"3", ""}, Case{"x", ""}, Case{"1x", ""}}) {
        TPRN_TICKET_VARIOS1 report;
        // Starting from "previous" shows that each case overwrites the name rather than keeping
        // it.
        report.printerName = "previous";
        SelectTicketPrinter(report, c.index, printers);
        EXPECT_EQ(report.printerName.toStdString(), c.expected) << "index '" << c.index << "'";
    }
}

TEST_F(RollTest, ARollListAsPdfIsOneRollLengthWithItsTexts) {
    TPRN_TICKET_VARIOS1 report;
    report.setTitles("CUADRE DE CAJA", "Turno Mañana");
    report.addRow("Efectivo", "1.234,50");
    report.addRow("Tarjeta", "86,20");
    const std::string pdf = folder.file("caja.pdf");
    ASSERT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf)));
    // The path is single-quoted for the shell that runs pdfinfo.
    const std::string info = korban::testing::run("pdfinfo '" + pdf + "'");
    // 76 x 297 mm in points.
    EXPECT_NE(info.find(" 215.43 x 841.89 pts"), std::string::npos) << info;
    const std::string text = korban::testing::pdfText(pdf);
    EXPECT_NE(text.find("CUADRE DE CAJA"), std::string::npos);
    EXPECT_NE(text.find("Turno Mañana"), std::string::npos);
    EXPECT_NE(text.find("1.234,50"), std::string::npos);
    EXPECT_NE(text.find("Tarjeta"), std::string::npos);
}

}  // namespace
