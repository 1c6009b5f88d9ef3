// The invoice book: issuing, numbering, reservations, changes, annulment, refusals, the
// fiscal seam (one call per event, none for "Cobrada") and tickets frozen while invoiced.
#include "invoice_fixture.h"

#include "common/test_files.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace korban;
using invoicing::FiscalEvent;
using invoicing::InvoiceBook;
using invoicing::InvoiceRefused;
using korban::testing::InvoiceTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Three charged tickets, a, b and c, are made before the book opens. Issuing a and b together
// gives a base of 10.00 at 10 % and 10.00 at 21 %: 10.00 + 1.00 + 10.00 + 2.10 = 23.10.
class Book : public InvoiceTest {
protected:
    void SetUp() override {
        InvoiceTest::SetUp();
        a = chargedTicket(1, 0);
        b = chargedTicket(0, 1);
        c = chargedTicket(2, 1, "I");
        closeAll();
        book = std::make_unique<InvoiceBook>(*dm, fiscal, state.work_year);
        book->open();
    }
    // The book works on the fixture's tables, so it is destroyed before the base teardown runs.
    void TearDown() override {
        book.reset();
        InvoiceTest::TearDown();
    }
    // Reserves each ticket before issuing, as every issue in these tests does. A failed
    // reservation is reported, but the issue still runs.
    std::int64_t issue(const std::vector<std::int64_t>& tickets) {
        for (std::int64_t t : tickets) EXPECT_EQ(book->reserve(t), InvoiceBook::Reserve::Done);
        return book->issue(draft(tickets));
    }
    // Returns the text of an InvoiceRefused thrown by the step, or an empty string if the step
    // finished; any other exception passes through.
    std::string refusalOf(const std::function<void()>& step) {
        try {
            step();
        } catch (const InvoiceRefused& e) {
            return e.what();
        }
        return {};
    }

    std::int64_t a = 0, b = 0, c = 0;
    std::unique_ptr<InvoiceBook> book;
};

// Numbers run 1, 2 in issue order and each ticket's FACTURA holds its invoice number. The counter
// ends at the last number, and the audit lists a and b under invoice 1.
TEST_F(Book, IssuesConsecutiveNumbersAndStampsTheTickets) {
    EXPECT_EQ(issue({a, b}), 1);
    EXPECT_EQ(issue({c}), 2);
    EXPECT_EQ(facturaOf(a), "1");
    EXPECT_EQ(facturaOf(c), "2");
    EXPECT_EQ(counter("N_FACT_CR"), 2);
    const auto audit = korban::testing::Audit(state);
    EXPECT_THAT(audit.problems, ::testing::IsEmpty());
    EXPECT_THAT(audit.tickets.at(1), ElementsAre(a, b));
}

// The next number is one above the larger of the counter and the highest stored invoice. Counter
// 10 gives 11; after the counter is put back to 3, the stored 11 wins, so 12 follows and the
// counter is moved up to 12.
TEST_F(Book, TakesTheHighestOfCounterAndStoredInvoices) {
    setCounter("N_FACT_CR", 10);
    EXPECT_EQ(issue({a}), 11);
    setCounter("N_FACT_CR", 3);   // a counter put back by hand never gives a number twice
    EXPECT_EQ(issue({b}), 12);
    EXPECT_EQ(counter("N_FACT_CR"), 12);
}

// A refused empty draft leaves the numbering untouched, so the first real invoice is still 1.
TEST_F(Book, AnIssueOfNoTicketsConsumesNoNumber) {
    EXPECT_THAT(refusalOf([&] { book->issue(draft({})); }), HasSubstr("No ha seleccionado"));
    EXPECT_EQ(issue({a}), 1);
}

// A reservation marks the ticket with an R mark. The same session gets Mine on a repeat, and
// another session gets Elsewhere until the first book is destroyed; after that the reservation can
// be taken over. Releasing it empties FACTURA.
TEST_F(Book, ReservationsBelongToOneSessionAndDieWithIt) {
    ASSERT_EQ(book->reserve(a), InvoiceBook::Reserve::Done);
    EXPECT_EQ(facturaOf(a).front(), 'R');   // never a number
    EXPECT_EQ(invoicing::TicketMark::parse(facturaOf(a)).kind, invoicing::TicketMark::Kind::Reserved);
    EXPECT_EQ(book->reserve(a), InvoiceBook::Reserve::Mine);

    data::TDM_TABLAS otherTables(state);
    korban::testing::RecordingFiscal otherFiscal;
    {
        InvoiceBook other(otherTables, otherFiscal, state.work_year);
        other.open();
        EXPECT_EQ(other.reserve(a), InvoiceBook::Reserve::Elsewhere);
        // The first workstation stops: its slot is free, so its reservation is taken over.
        book.reset();
        EXPECT_EQ(other.reserve(a), InvoiceBook::Reserve::Done);
        other.release({a});
    }
    EXPECT_EQ(facturaOf(a), "");
}

// Opening a book frees and counts the reservations left by a session that no longer exists, one
// here.
TEST_F(Book, ARepairFreesReservationsOfAStoppedWorkstation) {
    ASSERT_EQ(book->reserve(a), InvoiceBook::Reserve::Done);
    book.reset();   // closing drops the session slot, as a killed process does
    EXPECT_THAT(facturaOf(a), ::testing::StartsWith("R"));
    data::TDM_TABLAS otherTables(state);
    InvoiceBook other(otherTables, fiscal, state.work_year);
    const auto report = other.open();
    EXPECT_EQ(report.released, 1);
    EXPECT_EQ(facturaOf(a), "");
}

// The answers for tickets that cannot be taken: already invoiced, not in the file (999), or left
// with situation P, whose FACTURA stays empty.
TEST_F(Book, RefusesTicketsThatAreNotFree) {
    issue({a});
    EXPECT_EQ(book->reserve(a), InvoiceBook::Reserve::Invoiced);
    EXPECT_EQ(book->reserve(999), InvoiceBook::Reserve::Missing);
    book.reset();
    const std::int64_t open = chargedTicket(1, 0, "P");
    closeAll();
    book = std::make_unique<InvoiceBook>(*dm, fiscal, state.work_year);
    book->open();
    EXPECT_EQ(book->reserve(open), InvoiceBook::Reserve::NotCharged);
    EXPECT_EQ(facturaOf(open), "");
}

// Changing invoice 1 from a and b to b and c, with another client, frees a and stamps c with
// number 1. It makes exactly one Change call carrying the new client's NIF, and c must be reserved
// before the change.
TEST_F(Book, ChangesTicketsClientAndDateWithOneFiscalEvent) {
    const std::int64_t n = issue({a, b});
    const std::int64_t other = addClient("OTRO S.A.", "A87654321");
    ASSERT_EQ(book->reserve(c), InvoiceBook::Reserve::Done);
    fiscal.calls.clear();
    book->change(n, draft({b, c}, other));
    EXPECT_EQ(facturaOf(a), "");
    EXPECT_EQ(facturaOf(c), "1");
    ASSERT_EQ(fiscal.calls.size(), 1u);
    EXPECT_EQ(fiscal.calls[0].event, FiscalEvent::Change);
    EXPECT_EQ(fiscal.calls[0].invoice.clientNif, "A87654321");
    EXPECT_THAT(korban::testing::Audit(state).problems, ::testing::IsEmpty());
}

// Marking an invoice paid stores PAGADA without any fiscal call.
TEST_F(Book, CobradaAloneIsNoFiscalEvent) {
    const std::int64_t n = issue({a});
    fiscal.calls.clear();
    auto d = draft({a});
    d.paid = true;
    book->change(n, d);
    EXPECT_TRUE(fiscal.calls.empty());
    ASSERT_TRUE(book->seekInvoice(n));
    EXPECT_TRUE(dm->TB_FAC_CDTO.FieldByName("PAGADA").AsBoolean());
}

// Annulling sets SITUACION to A, frees both tickets and makes one Annul call. Annulling again or
// changing the invoice is refused, and number 1 stays taken, so a is issued again as 2.
TEST_F(Book, AnnulKeepsTheNumberFreesTheTicketsAndRefusesChanges) {
    const std::int64_t n = issue({a, b});
    fiscal.calls.clear();
    book->annul(n);
    EXPECT_EQ(facturaOf(a), "");
    EXPECT_EQ(facturaOf(b), "");
    ASSERT_TRUE(book->seekInvoice(n));
    EXPECT_EQ(dm->TB_FAC_CDTO.FieldByName("SITUACION").AsString(), "A");
    ASSERT_EQ(fiscal.calls.size(), 1u);
    EXPECT_EQ(fiscal.calls[0].event, FiscalEvent::Annul);
    EXPECT_THAT(refusalOf([&] { book->annul(n); }), HasSubstr("ya está anulada"));
    EXPECT_THAT(refusalOf([&] { book->change(n, draft({a})); }), HasSubstr("anulada"));
    // The freed tickets can be invoiced again, under the next number.
    EXPECT_EQ(issue({a}), 2);
    EXPECT_THAT(korban::testing::Audit(state).problems, ::testing::IsEmpty());
}

// The fiscal call carries the invoice as stored: the series as year/number, the issuer and client,
// the work date, and one tax entry per class used, in class order. It also carries the total and
// the tickets in draft order.
TEST_F(Book, OneFiscalCallPerIssueWithTheInvoiceAsIssued) {
    const std::int64_t n = issue({a, b});
    ASSERT_EQ(fiscal.calls.size(), 1u);
    const auto& call = fiscal.calls[0];
    EXPECT_EQ(call.event, FiscalEvent::Issue);
    EXPECT_EQ(call.invoice.series, "2026/" + std::to_string(n));
    EXPECT_EQ(call.invoice.issuerNif, "B11111111");
    EXPECT_EQ(call.invoice.clientName, "CLIENTE S.L.");
    EXPECT_EQ(call.invoice.date, state.work_date);
    ASSERT_EQ(call.invoice.taxes.size(), 2u);
    EXPECT_EQ(call.invoice.taxes[0].rate, 10);
    EXPECT_EQ(call.invoice.taxes[0].base, data::Money::parse("10.00"));
    EXPECT_EQ(call.invoice.taxes[1].tax, data::Money::parse("2.10"));
    EXPECT_EQ(call.invoice.total, data::Money::parse("23.10"));
    ASSERT_EQ(call.invoice.tickets.size(), 2u);
    EXPECT_EQ(call.invoice.tickets[0].number, a);
    EXPECT_EQ(call.invoice.tickets[0].date, state.work_date);
}

// When the fiscal call fails, issue throws FiscalPending after the invoice is stored. The next
// book opened on the folder makes the call and reports it finished. The failed attempt left no
// entry in fiscal.calls, so exactly one Issue call is seen.
TEST_F(Book, AFiscalRecordThatFailsIsMadeByTheNextOpening) {
    fiscal.fail = true;
    for (std::int64_t t : {a}) ASSERT_EQ(book->reserve(t), InvoiceBook::Reserve::Done);
    EXPECT_THROW(book->issue(draft({a})), invoicing::FiscalPending);
    EXPECT_EQ(facturaOf(a), "1");   // stored all the same
    fiscal.fail = false;
    book.reset();
    data::TDM_TABLAS again(state);
    InvoiceBook next(again, fiscal, state.work_year);
    const auto report = next.open();
    EXPECT_EQ(report.finished, 1);
    ASSERT_EQ(fiscal.calls.size(), 1u);
    EXPECT_EQ(fiscal.calls[0].event, FiscalEvent::Issue);
    EXPECT_THAT(korban::testing::Audit(state).problems, ::testing::IsEmpty());
}

// A refusal from the fiscal side comes back as InvoiceRefused before anything is written: the
// ticket keeps its R mark and no invoice number exists.
TEST_F(Book, ARefusingFiscalSeamStopsBeforeAnythingIsWritten) {
    fiscal.refuse = "Faltan datos de VERI*FACTU.";
    ASSERT_EQ(book->reserve(a), InvoiceBook::Reserve::Done);
    EXPECT_THAT(refusalOf([&] { book->issue(draft({a})); }), HasSubstr("Faltan datos"));
    EXPECT_THAT(facturaOf(a), ::testing::StartsWith("R"));
    EXPECT_TRUE(korban::testing::Audit(state).numbers.empty());
}

// What another program reads from the files: python3-dbfread on the invoice and sale files.
TEST_F(Book, AnIndependentReaderSeesTheInvoicesAndTheirTickets) {
    // The test is skipped where the dbfread module cannot be imported.
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    issue({a, b});
    const std::int64_t second = issue({c});
    book->annul(second);
    const std::string script = (folder.path() / "reader.py").string();
    // The script prints one F row per invoice (FACTURA, C_FACTURA, situation or -, base, total and
    // the class 1 and 2 rates). It prints one T row per ticket (number, invoice or -, invoiced
    // flag or -), reading both files as cp850.
    std::ofstream(script) << R"PY(
import sys, dbfread
for rec in dbfread.DBF(sys.argv[1] + "/datos_fd.dbf", encoding="cp850"):
    print("F", rec["FACTURA"], rec["C_FACTURA"].strip(), (rec["SITUACION"] or "").strip() or "-",
          "%.2f" % rec["IMPORTE_EU"], "%.2f" % rec["TOTAL_EU"], rec["IVA1"], rec["IVA2"])
for rec in dbfread.DBF(sys.argv[1] + "/datos_dc.dbf", encoding="cp850"):
    print("T", rec["N_ALBARAN"], (rec["FACTURA"] or "").strip() or "-", (rec["FACTURADO"] or "").strip() or "-")
)PY";
    const std::string out =
        korban::testing::run("/usr/bin/python3 '" + script + "' '" + state.yearFolder().string() + "'");
    // Invoice 2 was annulled, yet it keeps its figures with situation A. Its ticket c shows no
    // invoice and no flag, while a shows invoice 1 flagged S.
    EXPECT_THAT(out, HasSubstr("F 1 1 - 20.00 23.10 10 21\n"));
    EXPECT_THAT(out, HasSubstr("F 2 2 A 30.00 34.10 10 21\n"));
    EXPECT_THAT(out, HasSubstr("T " + std::to_string(a) + " 1 S\n"));
    EXPECT_THAT(out, HasSubstr("T " + std::to_string(c) + " - -\n"));
}

// Each case spoils an otherwise valid draft; change also receives the code of a client without a
// NIF. The message is a phrase the refusal must contain.
struct DraftCase {
    const char* name;
    std::function<void(invoicing::InvoiceDraft&, std::int64_t noNif)> change;
    const char* message;
};

// Invoice 1 is first moved to 20 March so the date rules have a previous invoice to compare with.
// A draft for b dated 25 March is spoiled by each case and must be refused with its message.
// refusal with 0 checks a new invoice; with a number, it checks a change to that invoice.
TEST_F(Book, RefusesDraftsWithClearMessages) {
    const std::int64_t first = issue({a});
    book->change(first, [&] {
        auto d = draft({a});
        d.date = store::Date::fromYmd(2026, 3, 20);
        return d;
    }());
    const std::vector<DraftCase> cases = {
        {"no client", [](auto& d, auto) { d.client = 0; }, "Indique el cliente"},
        {"unknown client", [](auto& d, auto) { d.client = 77; }, "No existe el cliente 77"},
        {"client without NIF", [](auto& d, auto nn) { d.client = nn; }, "no tiene NIF"},
        {"another year", [](auto& d, auto) { d.date = store::Date::fromYmd(2025, 12, 31); }, "año de trabajo (2026)"},
        {"before its ticket", [](auto& d, auto) { d.date = store::Date::fromYmd(2026, 3, 1); }, "anterior a la del albaran"},
        {"before the previous invoice", [](auto& d, auto) { d.date = store::Date::fromYmd(2026, 3, 19); },
         "anterior a la de la factura 2026/1 (20/03/2026)"},
    };
    ASSERT_EQ(book->reserve(b), InvoiceBook::Reserve::Done);
    for (const DraftCase& k : cases) {
        auto d = draft({b});
        d.date = store::Date::fromYmd(2026, 3, 25);
        k.change(d, noNif);
        EXPECT_THAT(book->refusal(d, 0).toStdString(), HasSubstr(k.message)) << k.name;
    }
    // Invoice 1 may not move past invoice 2.
    const std::int64_t second = book->issue([&] {
        auto d = draft({b});
        d.date = store::Date::fromYmd(2026, 3, 25);
        return d;
    }());
    auto late = draft({a});
    late.date = store::Date::fromYmd(2026, 3, 26);
    EXPECT_THAT(book->refusal(late, first).toStdString(), HasSubstr("posterior a la de la factura 2026/2"));
    EXPECT_EQ(second, 2);
}

TEST_F(Book, RefusesATicketTaxedAtAnotherRateInTheSameClass) {
    book.reset();
    // Class 1 now taxes at 5 %, so a ticket made now cannot share an invoice with a, taxed at 10
    // %. The refusal names the 5 % rate and a keeps its R mark.
    state.vat_rates = {5, 21, 4, 0};   // the rate of class 1 changed within the year
    const std::int64_t later = chargedTicket(1, 0);
    closeAll();
    book = std::make_unique<InvoiceBook>(*dm, fiscal, state.work_year);
    book->open();
    ASSERT_EQ(book->reserve(a), InvoiceBook::Reserve::Done);
    ASSERT_EQ(book->reserve(later), InvoiceBook::Reserve::Done);
    EXPECT_THAT(refusalOf([&] { book->issue(draft({a, later})); }), HasSubstr("al 5 %"));
    EXPECT_EQ(facturaOf(a).front(), 'R');   // nothing written
}

// Once a ticket is invoiced, the data module itself throws InvoicedTicket on adding or deleting a
// line, posting changed amounts or deleting the ticket. Each refused post is followed by Cancel
// before the next step. A change to FPAGO alone still posts.
TEST_F(Book, InvoicedTicketsAreFrozenInTheDataModule) {
    issue({a});
    book.reset();
    closeAll();
    dm->TB_CDTO_CAB.Open();
    dm->TB_CDTO_DET.Open();
    dm->TB_CDTO_CAB.SetOrderToTag("DATOS_1");
    ASSERT_TRUE(dm->TB_CDTO_CAB.FindExact(std::to_string(a)));
    scopeLines();
    // A line added (a re-opened table), a line removed, the amounts changed, the ticket deleted.
    dm->TB_CDTO_DET.Append();
    dm->TB_CDTO_DET.FieldByName("CODIGO").SetAsInteger(food);
    dm->TB_CDTO_DET.FieldByName("REFERENCIA").SetAsString("CAFE");
    dm->TB_CDTO_DET.FieldByName("CANTIDAD").SetAsString("1");
    try {
        dm->TB_CDTO_DET.Post();
        ADD_FAILURE() << "line posted";
    } catch (const data::InvoicedTicket& e) {
        EXPECT_THAT(e.what(), HasSubstr("está en la factura 1"));
    }
    dm->TB_CDTO_DET.Cancel();
    dm->TB_CDTO_DET.First();
    EXPECT_THROW(dm->TB_CDTO_DET.Delete(), data::InvoicedTicket);
    dm->TB_CDTO_CAB.Edit();
    dm->RecalcTicketTotals();
    dm->TB_CDTO_CAB.FieldByName("TOTAL_EU").SetAsString("1.00");
    EXPECT_THROW(dm->TB_CDTO_CAB.Post(), data::InvoicedTicket);
    dm->TB_CDTO_CAB.Cancel();
    EXPECT_THROW(dm->TB_CDTO_CAB.Delete(), data::InvoicedTicket);
    // What invoicing itself writes stays free: the payment method of the ticket too.
    dm->TB_CDTO_CAB.Edit();
    dm->TB_CDTO_CAB.FieldByName("FPAGO").SetAsInteger(2);
    EXPECT_TRUE(dm->TB_CDTO_CAB.Post());
}

}  // namespace
