// Kitchen and bar slips: the stream byte for byte (a table of golden streams), which lines go
// to which printer and only once, the marks that move no stock, the "USB" report that marks
// every line for its role, the messages of a port not defined and of a printer that fails
// (nothing marked), the "USB" report as printed (read back from its PDF), and the automatic
// slips at the end of a table's service.
#include "charge_fixture.h"

#include "devices/ticket_text.h"
#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "sales/slip_report.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::ChargeTest;
using data::Money;
using sales::SlipLine;
using sales::SlipStream;
using ::testing::ElementsAre;

namespace {

// Item text on a slip fills 32 columns, and the golden rows below are built with the same
// devices::FitText call, so they follow whatever padding it gives short text.
std::string fit(const std::string& text) { return devices::FitText(text, 32); }
// The 40-dash rule that ends every header in these streams, just before ESC M opens the item rows.
const std::string kDashes(40, '-');

// One golden case: a name for the failure trace, the slip handed to sales::WriteSlip, and the
// exact bytes it must produce.
struct GoldenSlip {
    const char* name;
    SlipStream slip;
    std::string bytes;
};

// The cases show these rules. The fourth field prints the Nota line, even when it is empty, as in
// the third case. The seventh field switches quantities from whole numbers, right-aligned in six
// columns, to two decimals. An empty table prints as Venta Directa, and each item row is followed
// by a blank line. In the first case the closing 5 of the flag string adds five more line feeds
// before ESC i, so seven CRLFs follow Bravas.
TEST(SlipStreamTest, GoldenStreams) {
    // In the second case the long description loses its last words to fit the row, and accented
    // letters go out as single bytes, so the expected strings spell them with escapes.
    const GoldenSlip cases[] = {
        {"kitchen slip of a table, whole quantities, five lines fed",
         {"A/5", 1, "13:45", true, "MESA 5", "SSSSSSSSSSSSSSSSSSNS5", false,
          {{Money::whole(2), "Tortilla"}, {Money::whole(1), "Bravas"}}},
         "\x1B@Mesa     : A/5\r\nOperador : 1 / 13:45\r\nNota     : MESA 5\r\n" + kDashes + "\r\n\x1BM" +
             "     2 " + fit("Tortilla") + "\r\n\r\n     1 " + fit("Bravas") + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x1Bi"},
        {"bar slip of a counter sale with decimals: one, then another quantity",
         {"", 2, "09:05", false, "", "SSSSSSSSSSSSSSSSSSNS0", true,
          {{Money::whole(1), "Caña"}, {Money::parse("2.5"), "Café con leche y una descripción muy larga"}}},
         "\x1B@Mesa     : Venta Directa\r\nOperador : 2 / 09:05\r\n" + kDashes + "\r\n\x1BM" + "  1.00 " +
             "Ca\xA4" "a" + std::string(28, ' ') + "\r\n\r\n  2.50     Caf\x82 con leche y una descripci\xA2n\r\n\r\n\x1Bi"},
        {"an S in position 21 emphasises and feeds nothing",
         {"B/12", 3, "22:00", true, "", "NNNNNNNNNNNNNNNNNNNNS", false, {{Money::whole(3), "Flan"}}},
         "\x1B@\x1B" "E\r\nMesa     : B/12\r\nOperador : 3 / 22:00\r\nNota     : \r\n" + kDashes + "\r\n\x1BM" +
             "     3 " + fit("Flan") + "\r\n\r\n\x1Bi"},
    };
    for (const GoldenSlip& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream per case, so one case's bytes never run into the next.
        devices::PrinterStream out;
        sales::WriteSlip(out, c.slip);
        // Compared whole: any extra or missing control byte or padding space fails the case.
        EXPECT_EQ(out.bytes(), c.bytes);
    }
}

// Kitchen and bar go to files named as ports, read back through printed[port]; the report hook
// records every USB slip with its printer instead of printing it.
class Slips : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        workstation.state_.kitchen_port = "cocina.prn";
        workstation.state_.bar_port = "barra.prn";
        // The hook already installed is copied by value into the new one, which calls it first;
        // capturing moreServices itself would make the new hook call itself.
        auto printers = moreServices;
        moreServices = [this, printers](sales::TerminalServices& s) {
            printers(s);
            s.slipReport = [this](const sales::SlipReportData& data, const std::string& printer) {
                reports.push_back(data);
                reportPrinters.push_back(printer);
                // Returning true reports the slip as printed, so its lines get marked, as the USB
                // test checks.
                return true;
            };
        };
        open();
        tortilla = articleNamed("Tortilla");
        bravas = articleNamed("Bravas");
        cana = articleNamed("Caña");
    }
    // Each call prints the pending lines of one role for the sale on the terminal.
    void kitchen() { terminal->hooksForParts().printKitchen(*terminal); }
    void bar() { terminal->hooksForParts().printBar(*terminal); }
    // "IMPRESO/IMPRESOB description" of every line of the sale on screen, newest first.
    std::vector<std::string> marks() {
        std::vector<std::string> out;
        // Reads the data module's own TB_CDTO_DET handle; an empty mark shows as nothing beside
        // the slash, so S/ Bravas is kitchen-printed and not bar-printed.
        store::TTzDbf& l = dm->TB_CDTO_DET;
        for (l.First(); !l.Eof(); l.Next())
            out.push_back(l.FieldByName("IMPRESO").AsString() + "/" + l.FieldByName("IMPRESOB").AsString() + " " +
                          l.FieldByName("DESCRIPCIO").AsString());
        return out;
    }
    // The item lines of a slip: the non-empty lines between ESC M and the cut.
    std::size_t lineCount(const std::string& bytes) {
        // Header lines come before ESC M and are never counted; with no ESC M nothing was printed,
        // giving 0.
        const std::size_t from = bytes.find("\x1BM");
        if (from == std::string::npos) return 0;
        std::size_t n = 0, at = from + 2;
        // Each CRLF ends a segment; blank and feed lines are empty and skipped, and the trailing
        // ESC i has no CRLF after it. Example: ESC M, one row, CRLF, CRLF, ESC i counts 1.
        for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            if (end > at) ++n;
        return n;
    }

    std::vector<sales::SlipReportData> reports;
    std::vector<std::string> reportPrinters;
    // Article ids looked up by name in SetUp after open(); 0 until then.
    std::int64_t tortilla = 0, bravas = 0, cana = 0;
};

TEST_F(Slips, EachLineGoesToItsPrinterOnceAndMarkingMovesNoStock) {
    // Sold as tortilla, caña, bravas on table 5 of room 1; marks() lists them backwards.
    sell(1, 5, {tortilla, cana, bravas});
    // Stock is taken after the sale, so any change made by printing or marking would show below.
    const std::string stock = stockOf(tortilla);
    kitchen();
    // The kitchen slip marks only its two lines in IMPRESO; Caña, a bar article, stays unmarked.
    EXPECT_THAT(marks(), ElementsAre("S/ Bravas", "/ Caña", "S/ Tortilla"));
    const std::string& k = printed["cocina.prn"];
    EXPECT_NE(k.find("Mesa     : A/5\r\nOperador : 1 / 13:45\r\nNota     : MESA 5"), std::string::npos);
    EXPECT_NE(k.find("     1 " + fit("Bravas") + "\r\n\r\n     1 " + fit("Tortilla")), std::string::npos)
        << "newest first";
    EXPECT_EQ(k.find("Caña"), std::string::npos);
    bar();
    // The bar marks IMPRESOB on Caña alone and keeps the kitchen marks.
    EXPECT_THAT(marks(), ElementsAre("S/ Bravas", "/S Caña", "S/ Tortilla"));
    EXPECT_EQ(stockOf(tortilla), stock);

    // Served again: only the new kitchen line goes; a second press prints nothing.
    printed.clear();
    // The same table again with one more tortilla: the earlier kitchen lines are marked, so only
    // the new one prints.
    sell(1, 5, {tortilla});
    kitchen();
    EXPECT_EQ(lineCount(printed["cocina.prn"]), 1u);
    printed.clear();
    // Every kitchen line is now marked, so no stream is written and no message is shown.
    kitchen();
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Slips, ASaleOfBarLinesOnlyPrintsNothingInTheKitchen) {
    // Two Caña lines and nothing for the kitchen: the kitchen press writes nothing, not even a
    // header, while the bar slip carries both lines.
    sell(1, 6, {cana, cana});
    kitchen();
    EXPECT_TRUE(printed.empty());
    bar();
    EXPECT_EQ(lineCount(printed["barra.prn"]), 2u);
}

TEST_F(Slips, AUsbKitchenReportMarksEveryLineForTheKitchenOnly) {
    // A kitchen port of USB sends the slip to the report hook, with the printer index as the
    // printer name, instead of writing to a port.
    workstation.state_.kitchen_port = "USB";
    workstation.state_.kitchen_printer_index = "2";
    sell(1, 7, {tortilla, cana});
    kitchen();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].table, QStringLiteral("SALON/7"));
    EXPECT_EQ(reports[0].waiter, QStringLiteral("ANA"));
    EXPECT_EQ(reports[0].note, QStringLiteral("MESA 7"));
    // Only Tortilla is a kitchen item, yet every line below ends with S in IMPRESO, Caña too.
    ASSERT_EQ(reports[0].lines.size(), 1u);
    EXPECT_EQ(reports[0].lines[0].description, "Tortilla");
    EXPECT_EQ(reportPrinters[0], "2");
    EXPECT_THAT(marks(), ElementsAre("S/ Caña", "S/ Tortilla"));
    bar();
    // Caña's IMPRESOB is still empty, so the bar slip prints it despite the kitchen mark.
    EXPECT_EQ(lineCount(printed["barra.prn"]), 1u) << "the bar slip looks at its own mark";
}

// The "USB" slip on paper: what the pass reads, every word of a long item (it goes on under
// itself, never cut), the quantity only on an item's first row, and no note on the bar's slip.
TEST(SlipReportTest, PrintsTheTableTheItemsAndLongItemsWhole) {
    korban::testing::ensureGuiApp();
    const std::string longItem = "Entrecot de ternera a la pimienta verde con patatas panaderas";
    sales::SlipReportData data;
    data.table = QStringLiteral("SALON/7");
    data.waiter = QStringLiteral("ANA");
    data.printed = QStringLiteral("14/03/2026 13:45");
    data.note = QStringLiteral("MESA 7 sin sal");
    data.lines = {{Money::whole(2), "Tortilla"}, {Money::whole(1), longItem}};
    QTemporaryDir dir;
    // Both roles render the same data; the role changes the heading word and whether the note
    // prints.
    for (const sales::SlipRole role : {sales::SlipRole::Kitchen, sales::SlipRole::Bar}) {
        SCOPED_TRACE(role == sales::SlipRole::Kitchen ? "kitchen" : "bar");
        data.role = role;
        sales::SlipReport report(data);
        // At least three rows: one for Tortilla and two or more for the long item, which wraps.
        ASSERT_GE(report.rows().size(), 3u);
        EXPECT_EQ(report.rows()[0].quantity, QStringLiteral("2"));
        EXPECT_EQ(report.rows()[1].quantity, QStringLiteral("1"));
        QStringList words;
        // From row 1 on, every row belongs to the long item. Joining their texts with single
        // spaces must rebuild it exactly, so wrapping breaks only at spaces and drops or cuts no
        // word.
        for (std::size_t i = 1; i < report.rows().size(); ++i) {
            if (i > 1) {
                EXPECT_EQ(report.rows()[i].quantity, QString()) << "a long item goes on without a quantity";
            }
            words << report.rows()[i].text;
        }
        EXPECT_EQ(words.join(QLatin1Char(' ')).toStdString(), longItem);

        // The same file is written for each role; the second role overwrites the first.
        const std::string pdf = dir.filePath(QStringLiteral("slip.pdf")).toStdString();
        ASSERT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
        const std::string text = korban::testing::pdfText(pdf);
        for (const char* expected : {"Mesa : SALON/7", "Camarero : ANA", "14/03/2026 13:45", "Tortilla", "panaderas"})
            EXPECT_THAT(text, ::testing::HasSubstr(expected));
        // Five stars, with or without a single space between them.
        EXPECT_THAT(text, ::testing::ContainsRegex("\\* ?\\* ?\\* ?\\* ?\\*")) << "the closing stars";
        EXPECT_THAT(text, ::testing::HasSubstr(role == sales::SlipRole::Kitchen ? "COCINA" : "BARRA"));
        // The note prints on the kitchen slip only.
        EXPECT_EQ(text.find("Nota : MESA 7 sin sal") != std::string::npos, role == sales::SlipRole::Kitchen);
        EXPECT_EQ(text.find("…"), std::string::npos) << "nothing is cut";
    }
    // With quantityDecimals set, 2.5 shows as 2,50: two decimals with a comma.
    data.quantityDecimals = true;
    data.lines = {{Money::parse("2.5"), "Boquerones"}};
    EXPECT_EQ(sales::SlipReport(data).rows()[0].quantity, QStringLiteral("2,50"));
}

TEST_F(Slips, PortsNotDefinedAndFailingPrintersMarkNothing) {
    sell(1, 8, {tortilla, cana});
    // An empty port and Nada both count as not defined for the kitchen, while the bar shows its
    // printer error.
    for (const char* port : {"", "Nada"}) {
        workstation.state_.kitchen_port = workstation.state_.bar_port = port;
        kitchen();
        bar();
        const QStringList said = shown();
        // Exactly two messages each round, one per press.
        ASSERT_EQ(said.size(), 2);
        // Checked with startsWith, so the kitchen message may go on after this text.
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("Puerto Imp. Cocina no definido / No ha definido el puerto de "
                                                      "Impresora:||Vaya  a la opción del menu utilidades/parametros |y "
                                                      "seleccione el puerto por el que opera la Impresora de Cocina.")));
        EXPECT_EQ(said[1], QStringLiteral("Error de Impresora / No se puede imprimir el Ticket:||Compruebe que la "
                                          "impresora de Barra este |conectada, encendida y que el puerto "
                                          "seleccionado|sea el correcto."));
    }
    workstation.state_.kitchen_port = "cocina.prn";
    // The port is defined but its output is made to fail; the message then names the port.
    failing.insert("cocina.prn");
    kitchen();
    EXPECT_EQ(shown(), QStringList{"Error de Impresora COCINA / No se puede imprimir el Ticket de Cocina:||Compruebe que "
                                   "la impresora de Cocina este |conectada, encendida y que el puerto "
                                   "seleccionado|sea el correcto : cocina.prn"});
    EXPECT_THAT(marks(), ElementsAre("/ Caña", "/ Tortilla")) << "the order stays pending for the next slip";
}

TEST_F(Slips, TheEndOfAServicePrintsTheAutomaticSlips) {
    workstation.state_.auto_kitchen = "S";
    workstation.state_.auto_bar = "S";
    sell(2, 3, {tortilla, cana});
    // Room 2 prints as B, as room 1 printed as A above.
    EXPECT_NE(printed["cocina.prn"].find("Mesa     : B/3"), std::string::npos);
    EXPECT_NE(printed["barra.prn"].find("Ca\xA4" "a"), std::string::npos);
    // The automatic slips mark each line for its own role only, unlike the USB report.
    EXPECT_THAT(marks(), ElementsAre("/S Caña", "S/ Tortilla"));
}

}  // namespace
