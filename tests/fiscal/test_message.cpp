// Every kind of record the program generates (follow-ups included), in a submission, validated by xmllint against the
// agency's schema; the answers of the agency read back (each state, duplicates, faults).
#include "fake_agency.h"
#include "fiscal_fixture.h"
#include "korban_test_paths.h"
#include "fiscal/message.h"

#include <gtest/gtest.h>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;
using korban::data::Money;

namespace {

// Schemas are read from the source tree, not the build folder, and the trailing slash lets a bare
// file name such as SuministroLR.xsd be appended directly.
const std::string kSchemas = std::string(KORBAN_SOURCE_DIR) + "/tests/fiscal/schemas/";

// xmllint's verdict on a document against a schema: empty when valid, its complaints otherwise.
std::string schemaErrors(korban::testing::TempFolder& folder, const std::string& xml, const std::string& schema) {
    // Every call writes the same file name, so each check in a test overwrites the document of the
    // one before.
    const std::string path = folder.file("message.xml");
    korban::testing::writeAll(path, xml);
    // The status starts non-zero, so unless run reports a zero exit status the captured output is
    // returned as complaints.
    int status = -1;
    // Both paths are single-quoted for the shell, and 2>&1 folds xmllint's stderr, where its
    // verdict goes, into the captured text.
    const std::string out =
        korban::testing::run("xmllint --noout --schema '" + kSchemas + schema + "' '" + path + "' 2>&1", &status);
    // On success the output is dropped, so a valid document compares equal to the empty string and
    // a failing one shows xmllint's text in the assertion.
    return status == 0 ? std::string() : out;
}

// The pointers address the elements of entries, so they stay usable only while that vector lives
// and is not resized.
std::vector<const ChainEntry*> pointers(const std::vector<ChainEntry>& entries) {
    std::vector<const ChainEntry*> out;
    for (const ChainEntry& e : entries) out.push_back(&e);
    return out;
}

}  // namespace

// The chain built here ends with eight entries: tickets at positions 1 to 4, the cancellation at
// 5, the F3 at 6, and the follow-ups of 6 and 3 at 7 and 8.
TEST(Submission, EveryKindOfRecordIsValidAgainstTheSchema) {
    korban::testing::TempFolder folder;
    writeSettings(folder.folder());
    TestClock clock;
    Verifactu vf(folder.folder(), 2026, clock.source());
    vf.issueTicket(ticket(1, "10.00", "1.00", "11.00"));                      // first record
    TicketDocument two = ticket(2, "100.00", "10.00", "131.00");
    // Ticket two gets a 21 % line and a zero-rate line with no quota, so one record carries three
    // breakdown lines.
    two.taxes.push_back({21, Money::parse("10.00"), Money::parse("2.10")});
    two.taxes.push_back({0, Money::parse("8.90"), Money()});                 // outside the tax
    // The total is set again after the lines are added; with a first line of 100.00 plus 10.00 it
    // is 110.00 + 12.10 + 8.90 = 131.00.
    two.total = Money::parse("131.00");
    vf.issueTicket(two);
    vf.issueTicket(ticket(2, "50.00", "5.00", "55.00"));                      // R5 with negative amounts
    vf.issueTicket(ticket(3, "-10.00", "-1.00", "-11.00"));                   // money given back
    // Cancels the first ticket, named by its number and its day-month-year date; this becomes the
    // anulación at position 5.
    vf.cancel("T2026-000001", "14-03-2026");
    InvoiceDocument f3;
    // The F3 names a recipient and lists the ticket it replaces by issuer, number and date.
    f3.type = InvoiceType::F3;
    f3.numSerie = "F2026/000001";
    f3.date = korban::store::Date::fromYmd(2026, 3, 14);
    f3.taxes = {{10, Money::parse("10.00"), Money::parse("1.00")}};
    f3.total = Money::parse("11.00");
    f3.recipients = {{"CLIENTE & HIJOS S.L.", "B87654321"}};
    f3.replaced = {{"B12345678", "T2026-000001", "14-03-2026"}};
    vf.issue(f3);
    // Follow-ups of a rejected invoice and a rejected correction repeat the whole document:
    // the recipients, the tickets replaced, the ticket corrected.
    for (std::uint32_t rejected : {6u, 3u}) {
        // Marking the entry Rejected first gives followUp a rejected record to answer.
        vf.chain().setSendState(rejected, SendState::Rejected, "", "", "1100 Valor o tipo incorrecto");
        const ChainEntry follow = vf.followUp(rejected);
        const ChainEntry original = *vf.chain().at(rejected);
        for (const char* part : {"<sum1:Destinatarios>", "<sum1:FacturasSustituidas>", "<sum1:FacturasRectificadas>",
                                 "<sum1:TipoRectificativa>", "<sum1:DescripcionOperacion>"}) {
            // from returns the text from the opening tag up to, not including, its closing tag, or
            // empty when the tag is absent, so a part neither record has still compares equal.
            const auto from = [&](const std::string& xml) {
                const std::string open = part, close = "</" + open.substr(1);
                const std::size_t at = xml.find(open);
                return at == std::string::npos ? std::string() : xml.substr(at, xml.find(close, at) - at);
            };
            EXPECT_EQ(from(follow.xml), from(original.xml)) << rejected << " " << part;
        }
    }
    // Position 7 is the F3's follow-up, so the ampersand in the recipient's name must come out
    // escaped exactly once.
    EXPECT_NE(vf.chain().at(7)->xml.find("<sum1:NombreRazon>CLIENTE &amp; HIJOS S.L.</sum1:NombreRazon>"),
              std::string::npos);

    std::vector<ChainEntry> entries;
    // The callback keeps a copy of each entry and returns true every time; the size check then
    // expects all eight.
    vf.chain().forEach([&](const ChainEntry& e) {
        entries.push_back(e);
        return true;
    });
    ASSERT_EQ(entries.size(), 8u);
    // The body is built once without and once with the late-sending flag, and both must pass the
    // schema.
    for (bool incidencia : {false, true}) {
        const std::string body = SubmissionBody({"B12345678", "BAR PEPE S.L.", incidencia}, pointers(entries));
        EXPECT_EQ(schemaErrors(folder, body, "SuministroLR.xsd"), "") << body;
        // The Incidencia element appears exactly when the flag is set.
        EXPECT_EQ(body.find("<sum1:Incidencia>S</sum1:Incidencia>") != std::string::npos, incidencia);
        // Wrapping the body in a SOAP envelope and taking it out again must give back the same
        // text.
        EXPECT_EQ(bodyOf(SoapEnvelope(body)), body);
    }
}

TEST(Answer, FakeAgencyAnswersAreValidAgainstTheSchema) {
    korban::testing::TempFolder folder;
    // The request holds only the identifying fields of one alta and one anulación; agencyAnswer
    // reads the submitted records from it and the callback picks each one's state.
    const std::string request =
        "<sum:RegistroFactura><sum1:RegistroAlta><sum1:IDVersion>1.0</sum1:IDVersion><sum1:IDFactura>"
        "<sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>T2026-000001</sum1:NumSerieFactura>"
        "<sum1:FechaExpedicionFactura>14-03-2026</sum1:FechaExpedicionFactura></sum1:IDFactura>"
        "<sum:RegistroFactura><sum1:RegistroAnulacion><sum1:IDVersion>1.0</sum1:IDVersion><sum1:IDFactura>"
        "<sum1:IDEmisorFacturaAnulada>B12345678</sum1:IDEmisorFacturaAnulada><sum1:NumSerieFacturaAnulada>T2026-000002"
        "</sum1:NumSerieFacturaAnulada><sum1:FechaExpedicionFacturaAnulada>14-03-2026</sum1:FechaExpedicionFacturaAnulada>";
    // Every state the fake agency can give must produce an answer the agency's answer schema
    // accepts.
    for (const char* state : {"Correcto", "AceptadoConErrores", "Incorrecto", "Duplicado"}) {
        const std::string answer = agencyAnswer(request, [&](const SubmittedRecord&) { return state; });
        EXPECT_EQ(schemaErrors(folder, answer, "RespuestaSuministro.xsd"), "") << state;
    }
}

TEST(Answer, ReadsEachLineAndTheWaitingTime) {
    const std::string request =
        "<sum:RegistroFactura><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>T1"
        "</sum1:NumSerieFactura><sum1:FechaExpedicionFactura>14-03-2026</sum1:FechaExpedicionFactura>"
        "<sum:RegistroFactura><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>T2"
        "</sum1:NumSerieFactura><sum1:FechaExpedicionFactura>14-03-2026</sum1:FechaExpedicionFactura>"
        "<sum:RegistroFactura><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>T3"
        "</sum1:NumSerieFactura><sum1:FechaExpedicionFactura>14-03-2026</sum1:FechaExpedicionFactura>"
        "<sum:RegistroFactura><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>T4"
        "</sum1:NumSerieFactura><sum1:FechaExpedicionFactura>14-03-2026</sum1:FechaExpedicionFactura>";
    // T1 to T4 get one state each, and the answer carries a waiting time of 120 seconds, wrapped
    // in SOAP for ParseAnswer.
    const SubmissionAnswer a = ParseAnswer(soapAnswer(agencyAnswer(
        request,
        [](const SubmittedRecord& r) {
            return r.numSerie == "T1" ? "Correcto" : r.numSerie == "T2" ? "AceptadoConErrores"
                                                 : r.numSerie == "T3" ? "Incorrecto" : "Duplicado";
        },
        120)));
    ASSERT_TRUE(a.understood);
    EXPECT_FALSE(a.fault);
    EXPECT_EQ(a.csv, "A-YSHLD2KV4QZ8R7");
    EXPECT_EQ(a.waitSeconds, 120);
    // With lines accepted, accepted with errors and rejected, the message as a whole is
    // ParcialmenteCorrecto.
    EXPECT_EQ(a.sendState, "ParcialmenteCorrecto");
    ASSERT_EQ(a.lines.size(), 4u);
    // A Duplicado line whose earlier record is Correcta counts as Accepted, so the fourth line
    // maps to the same state as the first.
    const SendState expected[] = {SendState::Accepted, SendState::AcceptedWithErrors, SendState::Rejected,
                                  SendState::Accepted};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.lines[i].numSerie, "T" + std::to_string(i + 1));
        EXPECT_EQ(StateOfLine(a.lines[i]), expected[i]) << i;
    }
    EXPECT_EQ(a.lines[2].code, "1100");
    EXPECT_NE(a.lines[2].description.find("TipoImpositivo"), std::string::npos);
    EXPECT_EQ(a.lines[3].duplicateState, "Correcta");
}

TEST(Answer, FaultsAndNonsense) {
    // A SOAP fault is understood, with its code and text kept; an HTML error page or an empty body
    // is not understood at all, so the caller can tell a fault from nonsense.
    const SubmissionAnswer fault = ParseAnswer(soapFault("env:Server", "Error interno"));
    EXPECT_TRUE(fault.understood);
    EXPECT_TRUE(fault.fault);
    EXPECT_EQ(fault.faultCode, "env:Server");
    EXPECT_EQ(fault.faultText, "Error interno");
    EXPECT_FALSE(ParseAnswer("<html><body>Bad gateway</body></html>").understood);
    EXPECT_FALSE(ParseAnswer("").understood);
}
