// korban-print, run as the installer runs it: with a workstation's KORBAN.INI and --dump, the
// exact bytes of the test ticket, the display message and the drawer pulse; a port that does
// not answer gives the printer's message and a failing exit status.
#include "korban_test_paths.h"
#include "common/test_files.h"

#include <gtest/gtest.h>

using korban::testing::readAll;
using korban::testing::run;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace {

// Runs the korban-print tool against a workstation ini kept in a temporary folder.
class KorbanPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The ini sets the ticket port, the display port, operator 2 and the ticket flags. The
        // final 3 gives the three blank lines before the cut that the first test expects.
        writeAll(folder.file("KORBAN.INI"),
                 "[Opciones]\nPto. Impresora Ticket=LPT1\nPto. Visor=COM1\nOperador_Asignado=2\n"
                 "[Ticket]\nConfig_Impresion=SSSSSSSSSSSSSSSSSSNS3\n");
    }
    std::string tool(const std::string& arguments, int* status) {
        // The offscreen platform lets the tool start without a screen. stderr is joined to the
        // output so error texts can be searched, and status receives the exit code.
        return run("QT_QPA_PLATFORM=offscreen " KORBAN_BIN_DIR "/korban-print --ini " + folder.file("KORBAN.INI") + " " +
                       arguments + " 2>&1",
                   status);
    }
    TempFolder folder;
};

TEST_F(KorbanPrint, DumpsTheTestTicketTheDisplayMessageAndThePulse) {
    int status = -1;
    // With --dump the bytes go to the named file instead of the port.
    tool("--dump " + folder.file("ticket.bin") + " ticket", &status);
    EXPECT_EQ(status, 0);
    const std::string ticket = readAll(folder.file("ticket.bin"));
    // The footer holds a euro sign: code page 858 is selected after the initialisation.
    EXPECT_EQ(ticket.substr(0, 5), "\x1B@\x1Bt\x13");
    EXPECT_NE(ticket.find("          PRUEBA DE IMPRESORA\r\n"), std::string::npos);
    EXPECT_NE(ticket.find("Euro: 6,80 \xD5"), std::string::npos);
    EXPECT_NE(ticket.find("Operador: 2\r\n"), std::string::npos);
    // The waiter line's own line end is followed by the three feed lines and then the cut.
    EXPECT_NE(ticket.find(" LE ATENDIO T\x82" "cnico\r\n\r\n\r\n\r\n\x1Bi"), std::string::npos);
    // The cut is the stream's last two bytes.
    EXPECT_EQ(ticket.size() - 2, ticket.rfind("\x1Bi"));

    tool("--dump " + folder.file("visor.bin") + " visor", &status);
    EXPECT_EQ(status, 0);
    const std::string display = readAll(folder.file("visor.bin"));
    // The first 23 bytes are the display prefix plus the opening message's first line (3 + 3 + 16
    // + 1); the date line starts right after.
    EXPECT_EQ(display.substr(0, 23), "\x1B@\x0C\x1BQAVENTA DE CREDITO\r");
    EXPECT_EQ(display.substr(23, 3), "\x1BQB");

    tool("--dump " + folder.file("cajon.bin") + " cajon", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(folder.file("cajon.bin")), std::string("\x1B\x70\x00\x3C\xF0\r\n", 7));
}

// --puerto overrides the ini's ticket port. USB turns the ticket into a PDF page, whose text
// carries the euro sign as a real character.
TEST_F(KorbanPrint, UsbTicketIsAPageReport) {
    int status = -1;
    tool("--puerto USB --dump " + folder.file("ticket.pdf") + " ticket", &status);
    EXPECT_EQ(status, 0);
    const std::string text = run("pdftotext " + folder.file("ticket.pdf") + " - 2>/dev/null");
    EXPECT_NE(text.find("PRUEBA DE IMPRESORA"), std::string::npos) << text;
    EXPECT_NE(text.find("Total Factura :"), std::string::npos) << text;
    EXPECT_NE(text.find("Euro: 6,80 €"), std::string::npos) << text;
}

// A port path that does not exist exits with 1 and the printer error, and Nada has no drawer and
// also exits with 1. An unknown command exits with 2.
TEST_F(KorbanPrint, PortThatDoesNotAnswerFails) {
    int status = -1;
    const std::string out = tool("--puerto " + folder.file("no-existe") + " ticket", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("[Error de Impresora TICKET]"), std::string::npos) << out;
    EXPECT_NE(out.find("no existe"), std::string::npos) << out;

    const std::string nothing = tool("--puerto Nada cajon", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(nothing.find("no hay caj"), std::string::npos) << nothing;
    tool("imprime", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
