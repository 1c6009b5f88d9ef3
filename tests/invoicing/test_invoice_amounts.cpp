// Amounts that add up: every ticket stores TTBASE_EU = the sum of its bases and TOTAL_EU =
// TTBASE_EU + its taxes to the cent, in both price modes, and an invoice of such tickets sums
// them class by class; the labels and the classes shown; the A5/A6 summary's base and discount.
#include "invoice_fixture.h"

#include <gmock/gmock.h>

using namespace korban;
using data::Money;
using invoicing::InvoiceBook;
using korban::testing::InvoiceTest;

namespace {

// One ticket line: its tax class (1 to 4, which picks the article), its quantity and the unit
// price typed for it.
struct Line {
    int taxClass;
    const char* quantity;
    const char* price;
};

struct SumCase {
    const char* name;
    const char* priceMode;
    std::vector<Line> lines;
    // Expected ticket figures per class (base, tax) and TOTAL_EU.
    std::array<const char*, 4> bases, taxes;
    const char* total;
};

class Sums : public InvoiceTest, public ::testing::WithParamInterface<SumCase> {
protected:
    // Calls DataTest::SetUp directly rather than InvoiceTest::SetUp. It sets the rates and the
    // case's price mode on the state before prepareYear, then adds one article per class at 1.00.
    void SetUp() override {
        DataTest::SetUp();
        state.vat_rates = {10, 21, 4, 0};
        state.price_mode = GetParam().priceMode;
        prepareYear();
        for (int t = 1; t <= 4; ++t) articles[t - 1] = addArticle("T" + std::to_string(t), "1.00", t);
    }
    std::array<std::int64_t, 4> articles{};
};

// Each case builds the same ticket twice and checks every class and both totals of each. The two
// are then reserved and issued as one invoice, whose class bases and total must be exactly double
// a ticket's.
TEST_P(Sums, TicketsAddUpToTheCentAndTheInvoiceAddsThemUp) {
    const SumCase& k = GetParam();
    std::vector<std::int64_t> tickets;
    for (int copy = 0; copy < 2; ++copy) {
        const std::int64_t n = newTicket();
        for (const Line& l : k.lines) addLine(articles[l.taxClass - 1], l.quantity, l.price);
        recalcTicket();
        Money bases, taxes;
        for (int t = 0; t < 4; ++t) {
            const std::string c = std::to_string(t + 1);
            // Odd cents with tax: 3 x 1.15 = 3.45 in class 2 gives base 2.85 and tax 0.60, and 7 x
            // 0.35 = 2.45 in class 1 gives 2.23 and 0.22; 2.85 + 0.60 + 2.23 + 0.22 = 5.90.
            EXPECT_EQ(header(("NETO" + c + "_EU").c_str()), Money::parse(k.bases[t]).text(2)) << k.name << " class " << c;
            EXPECT_EQ(header(("IVA" + c + "_EU").c_str()), Money::parse(k.taxes[t]).text(2)) << k.name << " class " << c;
            bases += Money::parse(header(("NETO" + c + "_EU").c_str()));
            taxes += Money::parse(header(("IVA" + c + "_EU").c_str()));
        }
        EXPECT_EQ(Money::parse(header("TTBASE_EU")), bases) << k.name;
        EXPECT_EQ(Money::parse(header("TOTAL_EU")), bases + taxes) << k.name;
        EXPECT_EQ(Money::parse(header("TOTAL_EU")), Money::parse(k.total)) << k.name;
        // SITUACION is set to C before reserving; the Book tests show that a ticket left at P is
        // refused as NotCharged.
        dm->TB_CDTO_CAB.Edit();
        dm->TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("C");
        dm->TB_CDTO_CAB.Post();
        tickets.push_back(n);
    }
    closeAll();
    InvoiceBook book(*dm, fiscal, state.work_year);
    book.open();
    for (std::int64_t t : tickets) ASSERT_EQ(book.reserve(t), InvoiceBook::Reserve::Done);
    const std::int64_t n = book.issue(draft(tickets));
    ASSERT_TRUE(book.seekInvoice(n));
    store::TTzDbf& f = dm->TB_FAC_CDTO;
    for (int t = 0; t < 4; ++t) {
        const std::string c = std::to_string(t + 1);
        EXPECT_EQ(Money::parse(f.FieldByName("NETO" + c + "_EU").AsString()), Money::parse(k.bases[t]) + Money::parse(k.bases[t]));
        EXPECT_EQ(f.FieldByName("IVA" + c).AsInteger(), state.vat_rates[t]) << "rates stored from the tickets";
    }
    EXPECT_EQ(Money::parse(f.FieldByName("TOTAL_EU").AsString()), Money::parse(k.total) + Money::parse(k.total));
    // The tickets carry no discount, so the invoice's printed discount is zero.
    EXPECT_EQ(invoicing::PrintedDiscount(f), Money()) << k.name;
    EXPECT_THAT(korban::testing::Audit(state).problems, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sums,
    ::testing::Values(
        SumCase{"the 12.10 ticket, prices with tax", "I", {{2, "1", "12.10"}}, {"0", "10.00", "0", "0"},
                {"0", "2.10", "0", "0"}, "12.10"},
        SumCase{"rates 10 and 21, prices with tax", "I", {{1, "1", "11.00"}, {2, "2", "12.10"}},
                {"10.00", "20.00", "0", "0"}, {"1.00", "4.20", "0", "0"}, "35.20"},
        SumCase{"odd cents, prices with tax", "I", {{2, "3", "1.15"}, {1, "7", "0.35"}}, {"2.23", "2.85", "0", "0"},
                {"0.22", "0.60", "0", "0"}, "5.90"},
        SumCase{"rate 0 with a base", "I", {{4, "2", "2.50"}, {1, "1", "1.10"}}, {"1.00", "0", "0", "5.00"},
                {"0.10", "0", "0", "0"}, "6.10"},
        SumCase{"net prices, rates 10 and 21", "N", {{1, "1", "10.00"}, {2, "1", "10.00"}}, {"10.00", "10.00", "0", "0"},
                {"1.00", "2.10", "0", "0"}, "23.10"},
        SumCase{"net prices, odd cents", "N", {{2, "3", "0.95"}, {3, "1", "0.33"}}, {"0", "2.85", "0.33", "0"},
                {"0", "0.60", "0.01", "0"}, "3.79"}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in parameter names, so every other
        // character of the case name becomes an underscore.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(InvoiceLabels, NameTheTaxByRegimeAndHideOnlyEmptyZeroClasses) {
    EXPECT_EQ(invoicing::TaxLabel("P", 21), "Iva 21%");
    EXPECT_EQ(invoicing::TaxLabel("I", 7), "IGIC 7%");
    EXPECT_EQ(invoicing::TaxLabel("C", 4), "IPSI 4%");
    EXPECT_EQ(invoicing::BaseLabel(10), "Neto 10%");
    EXPECT_FALSE(invoicing::ClassShown(0, Money()));
    EXPECT_TRUE(invoicing::ClassShown(0, Money::parse("5.00")));   // IGIC at 0 %
    EXPECT_TRUE(invoicing::ClassShown(21, Money()));
}

// Every mark written while a ticket passes through invoicing parses back to itself and starts with
// a non-digit, so none reads as an invoice number. A padded number parses as invoiced, an empty
// field as the default mark, and other text as Unknown.
TEST(InvoiceMarks, NoPassingMarkReadsAsAnInvoiceNumber) {
    using invoicing::TicketMark;
    for (const TicketMark& m : {TicketMark::reserved(7), TicketMark::adding(15), TicketMark::removing(15)}) {
        EXPECT_EQ(TicketMark::parse(m.factura()), m);
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(m.factura().front())));
        EXPECT_NE(TicketMark::parse(m.factura()).kind, TicketMark::Kind::Invoiced);
    }
    EXPECT_EQ(TicketMark::parse("  15    "), TicketMark::invoiced(15));
    EXPECT_EQ(TicketMark::parse(""), TicketMark{});
    EXPECT_EQ(TicketMark::parse("X?").kind, TicketMark::Kind::Unknown);
}

}  // namespace
