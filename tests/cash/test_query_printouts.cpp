// The printouts of the sales queries, byte for byte on a receipt printer and through
// pdftotext on paper: the Z (day, range, no CIF, a long description, a figure wider than its
// column), the ticket printed again from the operations query, and its day summary.
#include "consope_fixture.h"

#include "cash/tprn_z.h"
#include "cash/z_printout.h"
#include "cash/z_query.h"

#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "reports/roll_layouts.h"

#include <gtest/gtest.h>

namespace {

using namespace korban;
using cash::Money;
using cash::ZResult;
using cash::ZRow;
using korban::testing::advance;
using korban::testing::consumption;
using korban::testing::invitation;
using korban::testing::loan;
using korban::testing::sale;
using store::Date;

// Every line of a printer stream ends with these two bytes.
const std::string CRLF = "\r\n";
// A 40-column line: 14 spaces, 12 dashes, 14 spaces.
const std::string kShort = "              ------------              ";
const std::string kFull(40, '-');

// Appends CRLF after each text, the last one included, so an expected stream body can be assembled
// from its lines.
std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + CRLF;
    return out;
}

// The text pdftotext reads from the report written as PDF, blanks squeezed; empty when the
// tool is missing.
std::string pdfText(reports::BandedReport& report) {
    korban::testing::ensureGuiApp();   // the report measures its texts with the fonts
    korban::testing::TempFolder folder;
    const std::string pdf = folder.file("report.pdf");
    // EXPECT rather than ASSERT, so a failed write is recorded and the text comes back empty.
    EXPECT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
    int status = 0;
    // Stderr is discarded. A non-zero status returns an empty string, so every later search fails
    // instead of matching stale text.
    std::string text = korban::testing::run("pdftotext -layout '" + pdf + "' - 2>/dev/null", &status);
    if (status != 0) return {};
    std::string squeezed;
    // Each run of spaces becomes one space. The padded row "  3.00 CAFE CON LECHE ...  4.50" then
    // reads as "3,00 CAFE CON LECHE 4,50" on paper, whatever the column widths.
    for (char c : text)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    return squeezed;
}

// True only when running the tool exits with status zero. The paper tests use it to skip or to
// fall back.
bool havePdftotext() {
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    return status == 0;
}

// R_CODIGO is the code as text. Units and amount are parsed from decimal text into Money.
ZRow row(std::int64_t code, const char* reference, const char* description, const char* units, const char* amount) {
    ZRow r;
    r.CODIGO = code;
    r.R_CODIGO = std::to_string(code);
    r.REFERENCIA = reference;
    r.DESCRIPCIO = description;
    r.UDS_CDTO = Money::parse(units);
    r.TT_CDTO_EU = Money::parse(amount);
    return r;
}

// The sales total equals the sum of the row amounts: 4.50 + 6.00 + 0 + 2469.00 = 2479.50. The
// invitations figure is not part of that sum.
ZResult sampleZ(Date first, Date last) {
    ZResult z;
    z.period = {first, last};
    z.rows = {row(2, "8410001", "CAFE CON LECHE", "3", "4.50"),
              row(4, "8410003", "BOCADILLO DE JAMON IBERICO CON TOMATE", "1", "6.00"),
              row(5, "8410004", "AGUA MINERAL", "0", "0"),   // only given away
              row(7, "8410006", "CAÑA DE CERVEZA", "1234.50", "2469.00")};
    z.sales = Money::parse("2479.50");
    z.invitations = Money::parse("1.20");
    return z;
}

// An empty cif is how the tests ask for a company block without the CIF line.
devices::TicketCompany company(const char* cif) {
    devices::TicketCompany c;
    c.EMPRESA = "BAR LA PLAZA";
    c.DOMICILIO = "C/ MAYOR, 1";
    c.POBLACION = "BARCELONA";
    c.COD_POSTAL = 8001;
    c.PROVINCIA = "BARCELONA";
    c.CIF = cif;
    return c;
}

// A row is units right-aligned in 6 columns, a space, a 24-column description, then the amount in
// 9: for example 6+1+24+9 = 40 for the cut "BOCADILLO DE JAMON IBERI". The last line totals the
// units, 3+1+0+1234.50 = 1238.50, against the 2479.50 of sales.
const std::vector<std::string> kZArticles = {
    "  3.00 CAFE CON LECHE               4.50",
    "  1.00 BOCADILLO DE JAMON IBERI     6.00",
    "  0.00 AGUA MINERAL                 0.00",
    "1234.50 CA\xA5" "A DE CERVEZA          2469.00",   // seven digits: the description gives one column
    kFull,
    "1238.50                          2479.50",
};

// The company lines are centred, and the postal code is padded to five digits (8001 becomes
// "08001"). A blank line comes next, then the underlined title, then a date line naming one day
// for a one-day Z.
TEST(ZStream, DayWithTheWholeCompanyBlock) {
    devices::PrinterStream out;
    cash::WriteZStream(out, sampleZ(Date::fromYmd(2026, 3, 14), Date::fromYmd(2026, 3, 14)), false, company("B08000001"));
    std::vector<std::string> expected = {"              BAR LA PLAZA",
                                         "              C/ MAYOR, 1",
                                         "                BARCELONA",
                                         "             08001 BARCELONA",
                                         "             CIF:  B08000001",
                                         "",
                                         "         Resumen de Ventas",
                                         "         -----------------",
                                         "Fecha   : s\xA0" "bado, 14 de marzo de 2026",
                                         kFull};
    expected.insert(expected.end(), kZArticles.begin(), kZArticles.end());
    expected.push_back("");
    expected.push_back("");
    // Compared byte for byte: the two leading bytes, every line with CRLF, and two empty lines
    // after the article block.
    EXPECT_EQ(out.bytes(), "\x1B@" + lines(expected));
}

TEST(ZStream, RangeWithoutCifOrWithoutAnyCompany) {
    const ZResult z = sampleZ(Date::fromYmd(2026, 3, 14), Date::fromYmd(2026, 3, 15));
    devices::PrinterStream out;
    // Passing true writes the range form: the date line reads "<first> al <last>". With an empty
    // CIF the CIF line is dropped entirely, and the blank line follows the postal line directly.
    cash::WriteZStream(out, z, true, company(""));
    const std::string bytes = out.bytes();
    EXPECT_EQ(bytes.find("CIF"), std::string::npos);
    EXPECT_NE(bytes.find("             08001 BARCELONA\r\n\r\n         Resumen de Ventas"), std::string::npos);
    EXPECT_NE(bytes.find("Fecha   : s\xA0" "bado, 14 de marzo de 2026 al domingo, 15 de marzo de 2026\r\n"), std::string::npos);

    devices::PrinterStream bare;
    cash::WriteZStream(bare, z, true, std::nullopt);   // an unreadable control table
    // With no company at all the stream starts with the two leading bytes and an empty line, yet
    // each article line, total included, is still written.
    EXPECT_EQ(bare.bytes().substr(0, 4), "\x1B@\r\n");
    for (const std::string& line : kZArticles) EXPECT_NE(bare.bytes().find(line + CRLF), std::string::npos) << line;
}

// On paper the figures use decimal commas and thousands dots, so 1234.50 appears as "1.234,50".
// The stream keeps plain dots.
TEST(ZPaper, RollListAndPageReport) {
    if (!havePdftotext()) GTEST_SKIP() << "pdftotext is not installed";
    const ZResult day = sampleZ(Date::fromYmd(2026, 3, 14), Date::fromYmd(2026, 3, 14));
    reports::TPRN_TICKET_VARIOS3 roll;
    cash::FillZRoll(roll, day, false);
    // The title is checked before any PDF is written, so it holds even without the tool.
    EXPECT_EQ(roll.title(), "Resumen(Z)");
    const std::string rollText = pdfText(roll);
    for (const char* expected : {"(Z) RESUMEN DEL DIA", "14/03/2026", "3,00 CAFE CON LECHE 4,50",
                                 "1.234,50 CAÑA DE CERVEZA 2.469,00", "------------------", "2.479,50"})
        EXPECT_NE(rollText.find(expected), std::string::npos) << expected << "\n" << rollText;

    reports::TPRN_TICKET_VARIOS3 rangeRoll;
    // The true flag turns the roll into the range form: a "_Fechas" title and a "Del ... al ..."
    // line.
    cash::FillZRoll(rangeRoll, sampleZ(Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31)), true);
    EXPECT_EQ(rangeRoll.title(), "Resumen(Z)_Fechas");
    const std::string rangeText = pdfText(rangeRoll);
    EXPECT_NE(rangeText.find("(Z) ENTRE FECHAS"), std::string::npos);
    EXPECT_NE(rangeText.find("Del 01/03/2026 al 31/03/2026"), std::string::npos);

    // Tprn_z is the full-page form. Its range variant is checked for the "Código" heading.
    cash::Tprn_z page(day, false);
    EXPECT_EQ(page.title(), "Resumen del Dia (Z");
    const std::string pageText = pdfText(page);
    for (const char* expected : {"Resumen de dia (Z) : 14/03/2026", "Referencia", "Artículo", "Unidades", "Importes",
                                 "8410001 CAFE CON LECHE 3,00 4,50", "8410006 CAÑA DE CERVEZA 1.234,50 2.469,00",
                                 "1.238,50 2.479,50", "Fecha Emision :", "Pagina 1"})
        EXPECT_NE(pageText.find(expected), std::string::npos) << expected << "\n" << pageText;
    cash::Tprn_z rangePage(sampleZ(Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31)), true);
    const std::string rangePageText = pdfText(rangePage);
    EXPECT_NE(rangePageText.find("Resumen entre fechas(Z) : 01/03/2026 y 31/03/2026"), std::string::npos);
    EXPECT_NE(rangePageText.find("Código"), std::string::npos);
}

// The Z's ticket button by port.
class ZTicket : public korban::testing::ConsopeTest {
protected:
    // One ticket: code 2, quantity 2 at 1.50, so the Z line later reads 2.00 units for 3.00.
    void SetUp() override {
        ConsopeTest::SetUp();
        ticket(day(14), {sale(2, "2", "1.50")});
        closeSales();
    }
    // Each call builds a fresh ZQuery for 14/03/2026 in both boxes. The printReport hook only
    // records the roll title and reports success, and the printer list is empty. The rolls and the
    // writer's record persist across calls, so later checks see what earlier calls left.
    cash::PrintOutcome print(const char* port, cash::ZMode mode = cash::ZMode::Day) {
        station.s.ticket_port = port;
        cash::ZQuery q(mode, *dm, station.s, messages, channel);
        q.printer().printReport = [this](reports::BandedReport& report) {
            rolls.push_back(report.title());
            return true;
        };
        q.printer().printerNames = [] { return std::vector<std::string>{}; };
        q.run("14/03/2026", "14/03/2026");
        return q.printTicket();
    }
};

TEST_F(ZTicket, EachPort) {
    // "Nada" and a blank port both count as no port.
    EXPECT_EQ(print("Nada"), cash::PrintOutcome::PortNotDefined);
    EXPECT_EQ(messages.last().title, "Error de Impresora");
    EXPECT_EQ(print(" "), cash::PrintOutcome::PortNotDefined);

    // A USB port prints through printReport as a roll, not through the writer. That is why rolls
    // holds both titles and the writer stays empty until the TCP port.
    EXPECT_EQ(print("USB"), cash::PrintOutcome::Printed);
    EXPECT_EQ(print("USB", cash::ZMode::Range), cash::PrintOutcome::Printed);
    EXPECT_EQ(rolls, (std::vector<QString>{QStringLiteral("Resumen(Z)"), QStringLiteral("Resumen(Z)_Fechas")}));

    // With the fixture's ready flag false, LPT1 stops before writing.
    ready = false;
    EXPECT_EQ(print("LPT1"), cash::PrintOutcome::NotReady);
    EXPECT_EQ(messages.last().title, "Error de Comunicación !! ");
    ready = true;
    // A TCP port streams through the writer, with the port text as the destination.
    EXPECT_EQ(print("TCP:192.0.2.7"), cash::PrintOutcome::Printed);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].first, "TCP:192.0.2.7");
    EXPECT_NE(writer.writes[0].second.find("  2.00 Articulo 8410001             3.00\r\n"), std::string::npos);

    // A failed write shows exactly one message, and its text ends with the port that was used.
    writer.fail = true;
    messages.clear();
    EXPECT_EQ(print("COM2"), cash::PrintOutcome::WriteFailed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "Error de Impresora TICKET");
    EXPECT_TRUE(messages.last().text.endsWith(QStringLiteral("sea el correcto : COM2")));
}

// The ticket printed again from the operations query.
class Reprint : public korban::testing::ConsopeTest {};

TEST_F(Reprint, NamesTheTicketAndLeavesTheAdvanceAndLoanOut) {
    // The expected total 3.00 is the sale alone (2 × 1.50). The 20.00 loan and the -5.00 advance
    // are printed as lines but left out of the total. Lines run newest first: loan, advance, sale.
    const std::int64_t number = ticket(day(14), {sale(2, "2", "1.50"), advance("5.00"), loan("20.00")}, 3, 3);
    open();
    EXPECT_EQ(model->reprint(), devices::TicketOutcome::Streamed);
    ASSERT_EQ(writer.writes.size(), 1u);
    const std::string expected =
        "\x1B@" + lines({kShort, "Ticket  : " + std::to_string(number), "Operador: 3", kShort, "Mesa : A/3",
                         "s\xA0" "bado, 14 de marzo de 2026", "13:45", kFull}) +
        "\x1BM" +
        lines({"     1 Articulo VARIOS         ", "           1 x     20.00 ......    20.00",
               "    -1 Articulo VARIOS         ", "          -1 x      5.00 ......    -5.00",
               "     2 Articulo 8410001        ", "           2 x      1.50 ......     3.00", kFull,
               "      Importe Total (Euros)..       3.00", kFull, "", "", "", "", ""}) +
        "\x1Bi";
    EXPECT_EQ(writer.writes[0].second, expected);
}

TEST_F(Reprint, ErrorsAndEmptyTickets) {
    // A ticket without lines is Nothing, and nothing is written.
    ticket(day(14), {});
    open();
    EXPECT_EQ(model->reprint(), devices::TicketOutcome::Nothing);   // a ticket without lines
    EXPECT_TRUE(writer.writes.empty());
    ticket(day(14), {sale(2, "1", "1.50")});
    open();
    writer.fail = true;
    EXPECT_EQ(model->reprint(), devices::TicketOutcome::WriteFailed);
    EXPECT_EQ(messages.last().title, "Error de Impresora");
    EXPECT_EQ(messages.last().text,
              "No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que "
              "el puerto seleccionado\rsea el correcto.");
    // writer.fail is still set here, yet the outcome is PortNotDefined, so the port is checked
    // before any write is tried.
    station.s.ticket_port = "";
    EXPECT_EQ(model->reprint(), devices::TicketOutcome::PortNotDefined);
}

// The day summary of the operations query.
class DaySummary : public korban::testing::ConsopeTest {
protected:
    void SetUp() override {
        ConsopeTest::SetUp();
        // One internal-consumption line and one invitation line, both for waiter 3, who appears in
        // the summary rows.
        ticket(day(14), {consumption(2, "1", "1.50", "S"), invitation(4, "2", "3.00")}, 3);
    }
};

TEST_F(DaySummary, RowsAsFortyColumnTextOnAStreamPort) {
    open();
    EXPECT_EQ(model->printDaySummary(), cash::PrintOutcome::Printed);
    ASSERT_EQ(writer.writes.size(), 1u);
    const std::string blank(40, ' ');
    // Each block has a centred bracketed heading, a 39-column rule plus a space, rows of quantity,
    // waiter and a 28-column description (12+28 = 40), and two 40-space lines. Eight empty lines
    // end the stream.
    const std::string expected =
        "\x1B@" +
        lines({"          RESUMEN OPERACIONES", "               14/03/2026", "",
               "            [CONSUMO INTERNO]           ", "======== == ===========================" " ",
               "    1,00  3 Articulo 8410001            ", blank, blank,
               "            [INVITACIONES]              ", "======== == ===========================" " ",
               "    2,00  3 BOCADILLO DE JAMON IBERICO C", blank, blank, "", "", "", "", "", "", "", ""}) +
        "\x1Bi";
    EXPECT_EQ(writer.writes[0].second, expected);
}

TEST_F(DaySummary, BlocksOnPaperAndTheEmptyCases) {
    station.s.ticket_port = "USB";
    std::string text;
    onRoll = [&](reports::BandedReport& report) {
        // "-" marks that the tool is missing, so the text checks below are skipped rather than
        // failed.
        text = havePdftotext() ? pdfText(report) : std::string("-");
        return true;
    };
    open();
    model->dayBack();   // a day with nothing: nothing printed, nothing said
    EXPECT_EQ(model->printDaySummary(), cash::PrintOutcome::Nothing);
    EXPECT_TRUE(rolls.empty());
    EXPECT_TRUE(messages.shown().empty());
    model->dayForward();
    EXPECT_EQ(model->printDaySummary(), cash::PrintOutcome::Printed);
    // With a USB port the summary goes out as one roll titled "Resumen Operaciones".
    EXPECT_EQ(rolls, (std::vector<QString>{QStringLiteral("Resumen Operaciones")}));
    if (text != "-") {
        for (const char* expected : {"RESUMEN OPERACIONES", "14/03/2026", "[CONSUMO INTERNO]", "1,00 3 Articulo 8410001",
                                     "[INVITACIONES]", "2,00 3 BOCADILLO DE JAMON IBERI"})   // the roll elides what does not fit
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        // 1,50 is the consumption amount. Its absence shows the roll carries quantities and
        // waiters only.
        EXPECT_EQ(text.find("1,50"), std::string::npos);   // quantities and waiters, no amounts
    }

    // The day lists are copied with consumption emptied. The rows left are the invitations block
    // alone, five rows, the same number of lines that block has on the stream. Its heading carries
    // a trailing space.
    const std::vector<cash::SummaryRow> onlyInvitations = [&] {
        cash::DayLists lists = model->dayLists();
        lists.consumption.assign({});
        return cash::DaySummaryRows(lists);
    }();
    ASSERT_EQ(onlyInvitations.size(), 5u);
    EXPECT_EQ(onlyInvitations[0].description, "[INVITACIONES] ");

    station.s.ticket_port = "Nada";
    EXPECT_EQ(model->printDaySummary(), cash::PrintOutcome::PortNotDefined);
    EXPECT_EQ(messages.last().title, "Error de Impresora");
}

}  // namespace
