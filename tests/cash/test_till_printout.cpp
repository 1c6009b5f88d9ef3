// The till printouts: the exact bytes of both printouts with and without a count on a receipt
// printer (golden streams), the same pairs on the roll report of a "USB" port read back with
// pdftotext, and what each ticket port does (not defined, "Nada", COM, network, a device path,
// a printer that is not ready or fails).
#include "cash_test_util.h"

#include "cash/till_output.h"
#include "cash/till_printout.h"
#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "reports/roll_layouts.h"

#include <gmock/gmock.h>

#include <QString>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::box;
using korban::testing::m;

namespace {

// A till of 10/03/2014 "M" with every figure set, as a refresh leaves it.
cash::Till sampleTill() {
    // The figures fit together: 40 closed, 2 open and 1 unpaid operation make N_OP 43. The day's
    // 1.199,25 equals 1.234,50 - 12,50 + 7,25 - 30,00.
    cash::Till t;
    t.recno = 1;
    t.FECHA = store::Date::fromYmd(2014, 3, 10);
    t.TURNO = "M";
    t.CLAVE = "10/03/2014M";
    t.totals.CREDITO_EU = m("1234.50");
    t.totals.P_COBRO_EU = m("12.50");
    t.totals.COBRADO_EU = m("7.25");
    t.totals.PAGOS_EU = m("30");
    t.totals.TARJETA_EU = m("200");
    t.totals.ANTICIPO = m("5");
    t.totals.PRESTAMO = m("20");
    t.totals.N_OP_C = 40;
    t.totals.N_OP_P = 2;
    t.totals.N_OP_I = 1;
    t.N_OP = 43;
    t.CAMBIO_EU = m("150");
    t.CAJA_EU = t.totals.CAJA_EU();   // 1.199,25
    t.CERRADA = "N";
    return t;
}

// Methods and waiters each add up to the 1.234,50 of sales: 34,50 + 1.000 + 200, and 734,50 + 500.
// CHEQUE RESTAURANTE is the only entry carrying false.
cash::TillFigures sampleFigures() {
    cash::TillFigures f;
    f.totals = sampleTill().totals;
    f.methods = {{0, "Contado", true, m("34.50")}, {1, "EFECTIVO", true, m("1000")}, {25, "CHEQUE RESTAURANTE", false, m("200")}};
    f.waiters = {{1, "ANA", m("734.50")}, {3, "Operador 3", m("500")}};
    return f;
}

// The counted cash is 3 × 20 + 7 × 0,50 = 63,50. The 45,00 of vouchers is listed but not added to
// it, and the box set to "0" prints no line.
cash::TillCount sampleCount(bool manager) {
    cash::TillCount c(manager);
    c.setText(4, "3");      // 20 €
    c.setText(9, "7");      // 0,50 €
    c.setText(3, "0");      // 50 €: not printed
    c.setText(cash::kVoucherBox, "45,00");
    return c;
}

// Runs of blanks as one, without blanks at the ends: the text as a PDF reader lays it out.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
        if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Renders a printout as the raw bytes sent to a receipt printer, by default with the euro as a
// code page 858 byte.
std::string stream(const cash::TillPrintout& p, devices::EuroMode euro = devices::EuroMode::CodePage858) {
    devices::PrinterStream out(euro);
    cash::WriteTillStream(out, p);
    return out.bytes();
}


// Eight blank lines then ESC i: the tail of every golden stream.
std::string feedAndCut() {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "\r\n";
    return s + "\x1Bi";
}

// Start of every printout with a euro sign: initialise as a line, code page 858 selected.
const std::string kStart = std::string("\x1B@\x1Bt\x13\r\n");

// The comparison is byte-exact, so each label, every padding and the \xD5 where the euro sits are
// checked. The waiter body has no sales line and says "Otras F.Cobro", while the manager body has
// "Otros" and "Dia" without the accent byte.
const std::string kWaiterBody =
    "     ARQUEO CAJA\r\n"
    "10/03/2014M a las [23:59:10]\r\n"
    "     Pendientes de Cobro :     12,50 \xD5\r\n"
    "     Pendientes Cobrados :      7,25 \xD5\r\n"
    "          Pagos por Caja :     30,00 \xD5\r\n"
    "     Cambio D\xA1" "a Anterior :    150,00 \xD5\r\n"
    "            Caja del D\xA1" "a :  1.199,25 \xD5\r\n"
    "        Efectivo en Caja :  1.149,25 \xD5\r\n"
    "           Otras F.Cobro :    200,00 \xD5\r\n"
    "     ==================== =========\r\n"
    "          N\xA7 Operaciones :  43\r\n"
    "                Abiertas :  2\r\n"
    "                Cerradas :  40\r\n"
    "               Impagadas :  1\r\n"
    "     ==================== =========\r\n"
    "               Anticipos :      5,00 \xD5\r\n"
    "          Prestamos Caja :     20,00 \xD5\r\n";

// The manager body repeats the waiter figures under RESUMEN CAJA with the sales first. It then
// gives one line per payment method and per waiter, in the order the figures hold them.
const std::string kManagerBody =
    "     RESUMEN CAJA\r\n"
    "10/03/2014M a las [23:59:10]\r\n"
    "       VENTAS REALIZADAS :  1.234,50 \xD5\r\n"
    "     Pendientes de Cobro :     12,50 \xD5\r\n"
    "     Pendientes Cobrados :      7,25 \xD5\r\n"
    "          Pagos por Caja :     30,00 \xD5\r\n"
    "     Cambio Dia Anterior :    150,00 \xD5\r\n"
    "            Caja del D\xA1" "a :  1.199,25 \xD5\r\n"
    "        Efectivo en Caja :  1.149,25 \xD5\r\n"
    "           Otros F.Cobro :    200,00 \xD5\r\n"
    "     ==================== =========\r\n"
    "          N\xA7 Operaciones :  43\r\n"
    "                Abiertas :  2\r\n"
    "                Cerradas :  40\r\n"
    "               Impagadas :  1\r\n"
    "     ==================== =========\r\n"
    "               Anticipos :      5,00 \xD5\r\n"
    "          Prestamos Caja :     20,00 \xD5\r\n"
    "     ==================== =========\r\n"
    "       FORMAS DE COBRO        \r\n"
    "                 Contado :     34,50 \xD5\r\n"
    "                EFECTIVO :  1.000,00 \xD5\r\n"
    "      CHEQUE RESTAURANTE :    200,00 \xD5\r\n"
    "     ==================== =========\r\n"
    "        VENTAS OPERADORES        \r\n"
    "                     ANA :    734,50 \xD5\r\n"
    "              Operador 3 :    500,00 \xD5\r\n";

// Without a count, nothing follows the body but the feed and cut.
TEST(TillStreams, WaiterWithoutACount) {
    const cash::TillPrintout p = cash::WaiterPrintout(sampleTill(), cash::TillCount(false), "23:59:10");
    EXPECT_EQ(stream(p), kStart + kWaiterBody + feedAndCut());
}

// The count lists vouchers first, then each nonzero box, then compares. 63,50 counted against
// 1.149,25 expected cash leaves -1.085,75. The 1.149,25 is 1.199,25 - 200,00 of other methods +
// 150,00 of change.
TEST(TillStreams, WaiterWithACountSetsTheCashAgainstTheExpectedCash) {
    const cash::TillPrintout p = cash::WaiterPrintout(sampleTill(), sampleCount(false), "23:59:10");
    EXPECT_EQ(stream(p), kStart + kWaiterBody +
                             "     ==================== =========\r\n"
                             "RECUENTO CAJA        \r\n"
                             "      Tarjetas :  45,00\r\n"
                             "   Billetes  20 \xD5 :  3\r\n"
                             "   Monedas 0.50 \xD5 :  7\r\n"
                             "     ==================== =========\r\n"
                             "         RECUENTO DE CAJA :     63,50 \xD5\r\n"
                             "           TOTAL EFECTIVO :  1.149,25 \xD5\r\n"
                             "           ARQUEO DE CAJA :  -1.085,75 \xD5\r\n" +
                             feedAndCut());
}

TEST(TillStreams, ManagerWithoutACount) {
    const cash::TillPrintout p = cash::ManagerPrintout(sampleTill(), sampleFigures(), cash::TillCount(true), "23:59:10");
    EXPECT_EQ(stream(p), kStart + kManagerBody + feedAndCut());
}

// The manager's count has its own headings and extra separators but reaches the same -1.085,75.
TEST(TillStreams, ManagerWithACountListsVouchersAndComparesCashAlone) {
    const cash::TillPrintout p = cash::ManagerPrintout(sampleTill(), sampleFigures(), sampleCount(true), "23:59:10");
    EXPECT_EQ(stream(p), kStart + kManagerBody +
                             "     ==================== =========\r\n"
                             "        RECUENTO MONEDAS        \r\n"
                             "      Tarjetas :  45,00\r\n"
                             "   Billetes  20 \xD5 :  3\r\n"
                             "   Monedas 0.50 \xD5 :  7\r\n"
                             "     ==================== =========\r\n"
                             "         RECUENTO MONEDAS :     63,50 \xD5\r\n"
                             "     ==================== =========\r\n"
                             "         EFECTIVO EN CAJA :  1.149,25 \xD5\r\n"
                             "     ==================== =========\r\n"
                             "           ARQUEO DE CAJA :  -1.085,75 \xD5\r\n" +
                             feedAndCut());
}

// With Letters the stream starts with ESC @ and a line end, without the code page command, and
// writes "EUR". With Byte80 the euro is 0x80 and no 0xD5 byte appears anywhere.
TEST(TillStreams, TheEuroSignFollowsThePrinter) {
    const cash::TillPrintout p = cash::WaiterPrintout(sampleTill(), cash::TillCount(false), "23:59:10");
    const std::string letters = stream(p, devices::EuroMode::Letters);
    EXPECT_EQ(letters.substr(0, 4), "\x1B@\r\n");
    EXPECT_THAT(letters, ::testing::HasSubstr("    12,50 EUR\r\n"));
    const std::string byte80 = stream(p, devices::EuroMode::Byte80);
    EXPECT_THAT(byte80, ::testing::HasSubstr("    12,50 \x80\r\n"));
    EXPECT_EQ(byte80.find('\xD5'), std::string::npos);
}

using TillPorts = CashTest;

// An empty port and " Nada " with blanks around it both count as not defined: nothing is written
// and one box explains where to set the port. Parallel, serial, network and device-path ports each
// receive exactly the bytes of stream(), with no box.
TEST_F(TillPorts, EachPortPrintsOrSaysWhy) {
    const cash::TillPrintout p = cash::WaiterPrintout(sampleTill(), cash::TillCount(false), "23:59:10");
    const std::string notDefined =
        "No ha definido el puerto de Impresora:\r\rVaya  a la opción del menu utilidades/parametros \ry seleccione el "
        "puerto por el que opera la Impresora de Ticket.";
    const struct {
        const char* port;
        cash::PrintOutcome outcome;
        bool written;
        const char* title;
    } cases[] = {
        {"", cash::PrintOutcome::PortNotDefined, false, "Error de Impresora"},
        {"  Nada ", cash::PrintOutcome::PortNotDefined, false, "Error de Impresora"},
        {"LPT1", cash::PrintOutcome::Printed, true, nullptr},
        {"COM2", cash::PrintOutcome::Printed, true, nullptr},
        {"TCP:192.168.1.60", cash::PrintOutcome::Printed, true, nullptr},
        {"/dev/usb/lp0", cash::PrintOutcome::Printed, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // The writer and the boxes belong to the fixture, so each case clears them before
        // printing.
        writer.writes.clear();
        boxes.clear();
        station.ticket_port = c.port;
        cash::TillPrinter printer(*channel, boxes);
        EXPECT_EQ(printer.print(p, station), c.outcome);
        EXPECT_EQ(!writer.writes.empty(), c.written);
        if (c.written) {
            EXPECT_EQ(lastPrintout(), stream(p));
        }
        if (c.title) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().title, c.title);
            EXPECT_EQ(boxes.last().text.toStdString(), notDefined);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
    }
}

// The same printer is used twice with only the channel changed. A port that is not ready stops
// before writing. A failed write reports the port name at the end of its message.
TEST_F(TillPorts, APrinterThatIsNotReadyOrFailsIsReported) {
    const cash::TillPrintout p = cash::WaiterPrintout(sampleTill(), cash::TillCount(false), "23:59:10");
    cash::TillPrinter printer(*channel, boxes);
    station.ticket_port = "LPT2";
    channel->readyCheck = [](const devices::PortTarget&) { return false; };
    EXPECT_EQ(printer.print(p, station), cash::PrintOutcome::NotReady);
    EXPECT_EQ(boxes.last().title, "Error de Comunicación !! ");
    EXPECT_TRUE(writer.writes.empty());
    channel->readyCheck = [](const devices::PortTarget&) { return true; };
    writer.fail = true;
    EXPECT_EQ(printer.print(p, station), cash::PrintOutcome::WriteFailed);
    EXPECT_EQ(boxes.last().title, "Error de Impresora TICKET");
    EXPECT_THAT(boxes.last().text.toStdString(), ::testing::EndsWith("sea el correcto : LPT2"));
}

// "USB" goes through the banded roll report instead of the raw writer. printReport is replaced to
// keep the chosen printer name and write the page as a PDF.
TEST_F(TillPorts, UsbPrintsTheRollReportOnTheTicketPrinter) {
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "pdftotext is not installed";
    korban::testing::ensureGuiApp();
    station.ticket_port = "USB";
    station.ticket_printer = "TICKETS";
    station.ticket_printer_index = "1";
    cash::TillPrinter printer(*channel, boxes);
    // TICKETS is both the configured name and the entry at index 1 of this list, and it is the
    // printer the report goes to.
    printer.printerNames = [] { return std::vector<std::string>{"OFICINA", "TICKETS"}; };
    QString printerName;
    const std::string pdf = folder.file("arqueo.pdf");
    printer.printReport = [&](reports::BandedReport& report) {
        printerName = report.printerName;
        return reports::WriteReportPdf(report, QString::fromStdString(pdf));
    };
    const cash::TillPrintout p = cash::ManagerPrintout(sampleTill(), sampleFigures(), sampleCount(true), "23:59:10");
    ASSERT_EQ(printer.print(p, station), cash::PrintOutcome::Printed);
    EXPECT_EQ(printerName, "TICKETS");
    EXPECT_TRUE(writer.writes.empty());
    // Squeezing both sides lets a label and its value be found as "label value", whatever column
    // widths the roll layout uses.
    const std::string text = squeezed(korban::testing::run("pdftotext -layout '" + pdf + "' - 2>&1"));
    // Every pair on one line of the roll, its label and then its value.
    for (const auto& pair : p.pairs) {
        const std::string label = squeezed(pair.label), value = squeezed(pair.value);
        // Empty halves and separator pairs have nothing to find on a line of their own.
        if (label.empty() || value.empty() || value == "=========") continue;
        EXPECT_THAT(text, ::testing::HasSubstr(label + " " + value)) << label;
    }
    EXPECT_THAT(text, ::testing::HasSubstr("RESUMEN CAJA"));
    EXPECT_THAT(text, ::testing::HasSubstr("10/03/2014M a las [23:59:10]"));
    // In the PDF the euro is the € sign itself, not a code page byte.
    EXPECT_THAT(text, ::testing::HasSubstr("ARQUEO DE CAJA : -1.085,75 €"));
    EXPECT_THAT(text, ::testing::HasSubstr("CHEQUE RESTAURANTE : 200,00 €"));

    // No printer at all: the write error, nothing lost silently.
    printer.printReport = [](reports::BandedReport&) { return false; };
    EXPECT_EQ(printer.print(p, station), cash::PrintOutcome::WriteFailed);
    EXPECT_EQ(boxes.last().title, "Error de Impresora TICKET");
}

}  // namespace
