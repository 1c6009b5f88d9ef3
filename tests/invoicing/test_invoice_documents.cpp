// The three invoice documents written as PDF and read back with pdftotext: what each layout
// prints, the lines left out, the 12.10 ticket's base and discount on A5 and A6, the classes
// shown, and the fiscal QR's legend on the first page.
#include "invoice_fixture.h"

#include "common/test_files.h"
#include "invoicing/invoice_documents.h"
#include "reports/report_output.h"

#include <gmock/gmock.h>

using namespace korban;
using invoicing::InvoiceBook;
using invoicing::InvoiceLayout;
using korban::testing::InvoiceTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Four tax classes, the last two at 0 %, so each layout can be checked for printing only the
// classes that carry a base.
class Documents : public InvoiceTest {
protected:
    void SetUp() override {
        korban::testing::TestApplication();
        DataTest::SetUp();
        state.vat_rates = {10, 21, 0, 0};
        prepareYear();
    }
    // Builds the report for invoice `number` in `layout`, writes it to the same PDF file in the
    // test folder (each call overwrites the last one), and returns the text that `pdftotext
    // -layout` prints to standard output. A failed write is recorded as a test failure, but the
    // text is still read.
    std::string pdfText(InvoiceBook& book, std::int64_t number, InvoiceLayout layout) {
        auto report = invoicing::MakeInvoiceReport(invoicing::ReadInvoiceDocument(book, number), layout);
        const std::string pdf = (folder.path() / "factura.pdf").string();
        EXPECT_TRUE(reports::WriteReportPdf(*report, QString::fromStdString(pdf)));
        return korban::testing::run("pdftotext -layout '" + pdf + "' -");
    }
    // Every ticket is reserved before the draft is issued, and each reservation is expected to
    // answer Done. The result is the number that `issue` gives.
    std::int64_t invoiceOf(InvoiceBook& book, const std::vector<std::int64_t>& tickets) {
        for (std::int64_t t : tickets) EXPECT_EQ(book.reserve(t), InvoiceBook::Reserve::Done);
        return book.issue(draft(tickets));
    }
};

TEST_F(Documents, EveryLayoutPrintsTheInvoiceAndLeavesOutWhatIsNotASale) {
    const std::int64_t first = newTicket();
    addLine(food, "2", "11.00");
    addLine(food, "1", "11.00", "S");          // an invitation
    addLine(food, "1", "5.00", "A");           // an advance
    addLine(food, "1", "17.00", "", "S");      // a loan
    // Recalculates the ticket now that its five lines are in, before its header is edited and the
    // tables are closed.
    recalcTicket();
    dm->TB_CDTO_CAB.Edit();
    dm->TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("C");
    dm->TB_CDTO_CAB.Post();
    // The second ticket is the 12.10 one: a 10.00 base at the 21 % class.
    const std::int64_t second = chargedTicket(0, 1);
    closeAll();
    InvoiceBook book(*dm, fiscal, state.work_year);
    book.open();
    const std::int64_t n = invoiceOf(book, {first, second});
    // The same checks run on all three layouts. SCOPED_TRACE tags each failure with the layout's
    // integer value.
    for (InvoiceLayout layout : {InvoiceLayout::FullPage, InvoiceLayout::A5, InvoiceLayout::A6}) {
        const std::string text = pdfText(book, n, layout);
        SCOPED_TRACE(static_cast<int>(layout));
        EXPECT_THAT(text, HasSubstr("Factura nº 2026/1"));
        // pdftotext gives one blank where the heading has three.
        EXPECT_THAT(text, ::testing::ContainsRegex("Ticket de Venta nº : " + std::to_string(first) + " +del 14/03/2026"));
        EXPECT_THAT(text, HasSubstr("CLIENTE S.L."));
        EXPECT_THAT(text, HasSubstr("B12345678"));
        EXPECT_THAT(text, HasSubstr("Madrid a sábado, 14 de marzo"));
        EXPECT_THAT(text, HasSubstr("Iva 10%"));
        EXPECT_THAT(text, HasSubstr("Iva 21%"));
        EXPECT_THAT(text, Not(HasSubstr("Iva 0%")));   // two tax lines only
        EXPECT_THAT(text, Not(HasSubstr("17,00")));    // the loan
        EXPECT_THAT(text, Not(HasSubstr("5,00")));     // the advance
        // 22.00 is the two normal units at 11.00. The invitation, the advance and the loan add
        // nothing, so 22.00 + 12.10 gives 34,10.
        EXPECT_THAT(text, HasSubstr("34,10"));         // 22.00 + 12.10
        // The business heading is printed on the full page and on A5, but not on A6.
        EXPECT_EQ(text.find("BAR KORBAN") != std::string::npos, layout != InvoiceLayout::A6);
    }
    // Each call writes the PDF again: the discount heading is looked for on A5 and the TOTAL word
    // on the full page.
    EXPECT_THAT(pdfText(book, n, InvoiceLayout::A5), HasSubstr("%Dto."));
    EXPECT_THAT(pdfText(book, n, InvoiceLayout::FullPage), HasSubstr("TOTAL"));
}

TEST_F(Documents, TheTwelveTenTicketShowsItsBaseAndNoDiscountOnA5AndA6) {
    const std::int64_t t = chargedTicket(0, 1);
    closeAll();
    InvoiceBook book(*dm, fiscal, state.work_year);
    book.open();
    const std::int64_t n = invoiceOf(book, {t});
    for (InvoiceLayout layout : {InvoiceLayout::A5, InvoiceLayout::A6}) {
        const std::string text = pdfText(book, n, layout);
        // The regexes allow any run of blanks between a label and its amount, because pdftotext
        // spaces the columns out.
        EXPECT_THAT(text, ::testing::ContainsRegex("Importe Base :\\s+10,00"));
        EXPECT_THAT(text, ::testing::ContainsRegex("Imp\\. Dto\\.:\\s+0,00"));
        // This accepts one or two blanks between TOTAL and FACTURA. The 12,10 total is the 10,00
        // base plus 21 % with a 0,00 discount.
        EXPECT_THAT(text, ::testing::ContainsRegex("TOTAL  ?FACTURA :\\s+12,10"));
    }
}

TEST_F(Documents, TheFiscalQrAndLegendHeadTheFirstPage) {
    const std::int64_t t = chargedTicket(1, 0);
    closeAll();
    // The stamp is set before the invoice is issued, so the issued invoice carries the stamped
    // series F2026/1 and its QR data.
    fiscal.stamped = {"F2026/1", "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B11111111", "F1"};
    InvoiceBook book(*dm, fiscal, state.work_year);
    book.open();
    const std::int64_t n = invoiceOf(book, {t});
    const std::string text = pdfText(book, n, InvoiceLayout::FullPage);
    // This is an ASSERT because, if the legend were missing, the position comparison below would
    // be made on a missing text.
    ASSERT_THAT(text, HasSubstr("VERI*FACTU"));
    EXPECT_LT(text.find("QR tributario:"), text.find("CLIENTE :"));   // above the invoice and the client
    EXPECT_THAT(text, HasSubstr("Factura F2026/1"));
    // After the annulment the same invoice number is read again, and even the smallest layout
    // marks it as annulled.
    book.annul(n);
    EXPECT_THAT(pdfText(book, n, InvoiceLayout::A6), HasSubstr("ANULADA"));
}

}  // namespace
