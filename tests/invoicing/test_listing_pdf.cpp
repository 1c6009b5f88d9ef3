// The sales and invoice listings as PDF, read back with pdftotext and pdfinfo: A4 landscape,
// the document titles, headings and column titles with the year's tax labels, the issue date
// and page, the rows and sums as printed, and a listing long enough to take several pages.
#include "invoicing/listing_fixture.h"

#include "invoicing/listing_pending.h"
#include "reports/report_output.h"

#include <regex>

using namespace korban;
using namespace korban::invoicing;
using korban::testing::ListingFixture;
using korban::testing::OpenForTest;

namespace {

using Kind = ListingDialogModel::Kind;

class ListingPdfTest : public ListingFixture {
protected:
    // Writes the report to the same listado.pdf on every call, captures pdfinfo's output when
    // asked, records the page count in pages and returns the extracted text.
    std::string pdfOf(reports::BandedReport& report, std::string* info = nullptr) {
        const std::string pdf = folder.file("listado.pdf");
        EXPECT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
        if (info) *info = korban::testing::run("pdfinfo '" + pdf + "'");
        pages = korban::testing::pdfPages(pdf);
        return korban::testing::pdfText(pdf);
    }
    // Each part must appear somewhere in the text; a miss prints the part and the whole text.
    static void expectAll(const std::string& text, std::initializer_list<const char*> parts) {
        for (const char* part : parts) EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\n" << text;
    }
    // regex_search matches anywhere, so a pattern need not cover a whole line; callers match the
    // gaps between cells with " +" because the extracted spacing varies.
    static bool hasLine(const std::string& text, const std::string& pattern) {
        return std::regex_search(text, std::regex(pattern));
    }
    int pages = 0;
};

TEST_F(ListingPdfTest, SalesListing) {
    auto model = listing(Kind::Sales);
    model->chooseMode(ListingBy::Date);
    model->from = QStringLiteral("01/03/2026");
    model->to = QStringLiteral("31/03/2026");
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    std::string info;
    const std::string text = pdfOf(*report, &info);
    // pdfinfo's Title line must end with the report's title, the next line being Creator, so the
    // title set on the report reaches the PDF's metadata.
    EXPECT_NE(info.find(" Relación de Tickets de ventas\nCreator:"), std::string::npos) << info;
    // 841.89 by 595.28 points is A4 with the width greater than the height, that is landscape.
    EXPECT_NE(info.find(" 841.89 x 595.28 pts (A4)"), std::string::npos) << info;
    expectAll(text, {"Relación de Facturas Simplificadas", "Fecha Emision :13/12/2026", "Pagina 1", "Nº Fact.", "Fecha",
                     "Mesa", "Base", "Iva 10%", "Iva 21%", "Iva 4%", "Iva 0%", "Total", "F.Cob.", "Operador", "Estado",
                     "Prestamo", "Anticipo", "Totales :"});
    EXPECT_TRUE(hasLine(text, R"(4 +14/03/2026 +6 +10,00 +0,00 +2,10 +0,00 +0,00 +12,10 +1 +2 +CF)")) << text;
    // Worked: only March sales are listed, so the full listing's 82,00 base, 7,20 tax and 91,30
    // total lose the 7,00, 0,70 and 7,70 of the sales dated outside March.
    EXPECT_TRUE(hasLine(text, R"(Totales : +75,00 +6,50 +2,10 +0,00 +0,00 +83,60)")) << text;
    EXPECT_EQ(text.find("01/04/2026"), std::string::npos);
}

TEST_F(ListingPdfTest, IssuedInvoicesByDate) {
    auto model = listing(Kind::Invoices);
    model->chooseMode(ListingBy::Date);
    model->from = QStringLiteral("01/03/2026");
    model->to = QStringLiteral("31/03/2026");
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    std::string info;
    const std::string text = pdfOf(*report, &info);
    EXPECT_NE(info.find(" Relación de Facturas de Crédito\nCreator:"), std::string::npos) << info;
    EXPECT_NE(info.find(" 841.89 x 595.28 pts (A4)"), std::string::npos) << info;
    expectAll(text, {"Relación de Facturas Emitidas", "Nº Factura", "Cliente", "Iva 10%"});
    // [^]* spans the line breaks between rows, so the four invoices must appear in this date
    // order, the last with ANULADA instead of amounts.
    const std::regex order(R"(2026/2 +BAR LA ESQUINA SL +10/03/2026[^]*2026/4 +HOTEL RIO +12/03/2026[^]*)"
                           R"(2026/1 +HOTEL RIO +14/03/2026[^]*2026/3 +BAR LA ESQUINA SL +16/03/2026 +ANULADA)");
    EXPECT_TRUE(std::regex_search(text, order)) << text;
    // The annulled invoice is printed but left out of the sums.
    EXPECT_TRUE(hasLine(text, R"(Totales : +50,00 +4,00 +2,10 +0,00 +0,00 +56,10)")) << text;
}

// A month of a busy bar: the pages break under their headers and the sums cover every page.
TEST_F(ListingPdfTest, AMonthTakesSeveralPagesAndSumsThemAll) {
    {
        OpenForTest control(dm->TB_CONTROL);
        OpenForTest headers(dm->TB_CDTO_CAB);
        // 300 sales are appended in May, cycling through days 1 to 31: days 1 to 21 get ten sales
        // each and days 22 to 31 get nine.
        for (int i = 0; i < 300; ++i) {
            store::TTzDbf& h = dm->TB_CDTO_CAB;
            h.Append();
            h.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 5, 1 + i % 31));
            h.FieldByName("SITUACION").SetAsString("C");
            h.FieldByName("IVA1_EU").SetAsString("0.10");
            // Only the first tax and the total are set, 0,10 and 1,10, so the base of 1,00 per
            // sale is derived from them.
            h.FieldByName("TOTAL_EU").SetAsString("1.10");
            ASSERT_TRUE(h.Post());
        }
    }
    auto model = listing(Kind::Sales);
    model->chooseMode(ListingBy::Date);
    model->from = QStringLiteral("01/05/2026");
    model->to = QStringLiteral("31/05/2026");
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    const std::string text = pdfOf(*report);
    // More than three pages, and the last page number printed is the one pdfinfo counts.
    EXPECT_GT(pages, 3);
    EXPECT_NE(text.find("Pagina " + std::to_string(pages)), std::string::npos);
    // The sample sales all fall before April, as the empty April-to-December listing shows, so
    // these sums are the 300 new sales alone: 300 × 1,00, 300 × 0,10 and 300 × 1,10.
    EXPECT_TRUE(hasLine(text, R"(Totales : +300,00 +30,00 +0,00 +0,00 +0,00 +330,00)")) << text;
}

TEST_F(ListingPdfTest, SalesNotInvoiced) {
    PendingInvoiceModel pending(*dm, settings("I"), boxes);
    ASSERT_TRUE(pending.open());
    auto report = pending.printReport(ListingBy::Number);
    const std::string text = pdfOf(*report);
    // The print order is restored once the PDF is written.
    pending.restorePrintOrder();
    expectAll(text, {"Relación de Albaranes de Credito Ptes. Facturar", "IGIC 10%", "IGIC 21%"});
    // Ticket 4, dated 14/03/2026, is invoiced and must not start a line.
    EXPECT_FALSE(hasLine(text, R"(\n *4 +14/03/2026)")) << text;
    // Worked: the full sales sums less ticket 4's 10,00 base, 2,10 tax and 12,10 total give 72,00,
    // a zero second tax and 79,20.
    EXPECT_TRUE(hasLine(text, R"(Totales : +72,00 +7,20 +0,00 +0,00 +0,00 +79,20)")) << text;
}

}  // namespace
