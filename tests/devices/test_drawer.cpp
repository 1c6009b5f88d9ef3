// The cash drawer: the pulse bytes on stream ports, the report for "USB", the messages of a
// printer that is off or not ready, the end-of-sale opening, and the main menu's drawer button
// wired to it.
#include "devices/cash_drawer.h"
#include "devices/shell_devices.h"

#include "app/shell_fixture.h"
#include "ui/message_service.h"

#include "device_test_util.h"

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::devices;

namespace {

// The length is given because the pulse bytes include a NUL, which would otherwise end the string
// early.
const std::string kPulse("\x1B\x70\x00\x3C\xF0\r\n", 7);
// Start of the message for an unreachable ticket printer; the tests append the port name to it.
const QString kDrawerError = QStringLiteral(
    "No se puede acceder a la impresora:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
    "puerto seleccionado\rsea el correcto : ");

using korban::testing::RecordingWriter;

// Members are built in declaration order. folder therefore exists before channel reads its ini
// path, and channel and messages exist before drawer takes references to them.
class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.program_folder = folder.folder();
        // readyCheck answers with the ready flag and printReport only counts its calls, so no real
        // port is probed and no report is printed.
        channel.readyCheck = [this](const PortTarget&) { return ready; };
        drawer.printReport = [this](const app::WorkstationState&, const std::vector<std::string>&) { ++reports; };
    }
    korban::testing::TempFolder folder;
    app::WorkstationState state;
    RecordingWriter writer;
    PrinterChannel channel{PortMap(folder.file("KORBAN.INI")), writer};
    ui::RecordingMessageService messages;
    CashDrawer drawer{channel, messages};
    int reports = 0;
    bool ready = true;
};

// Every stream port, a raw device path included, gets exactly one pulse. " USB " is trimmed and
// prints one report instead, Nada and an empty name do nothing, and none of them shows a message.
TEST_F(DrawerTest, ButtonPulsesTheTicketPortOrPrintsTheReportForUsb) {
    struct {
        const char* port;
        bool pulse;
        int reports;
    } const cases[] = {
        {"LPT1", true, 0}, {"COM2", true, 0}, {"TCP:10.1.1.7", true, 0}, {"/dev/usb/lp0", true, 0},
        {" USB ", false, 1}, {"Nada", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        writer.writes.clear();
        reports = 0;
        state.ticket_port = c.port;
        drawer.open(state, {});
        EXPECT_EQ(reports, c.reports);
        if (c.pulse) {
            ASSERT_EQ(writer.writes.size(), 1u);
            EXPECT_EQ(writer.writes[0].second, kPulse);
        } else {
            EXPECT_TRUE(writer.writes.empty());
        }
    }
    EXPECT_TRUE(messages.shown().empty());
}

// A failing write shows the printer error with the port appended. A printer that is not ready gets
// the communication message instead, and the writer still holds only the one earlier failed
// attempt.
TEST_F(DrawerTest, PrinterOffOrNotReadyShowsTheDrawerMessage) {
    writer.fail = true;
    EXPECT_FALSE(drawer.pulse("COM1"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "Error de Impresora");
    EXPECT_EQ(messages.last().text, kDrawerError + "COM1");

    ready = false;
    EXPECT_FALSE(drawer.pulse("LPT1"));
    EXPECT_EQ(messages.last().title, QString::fromUtf8("Error de Comunicación !! "));
    EXPECT_EQ(messages.last().text, QString::fromUtf8("No se detecta  conexión con el\r\nCajón.   Compruebe   que  esté\r\n"
                                                      "encendido y On Line."));
    EXPECT_EQ(writer.writes.size(), 1u) << "nothing is written to a printer that is not ready";
}

// After a sale, USB with no [Puertos] entry prints the report. Once the ini maps USB to a raw
// device the pulse goes there and the report count stays at one, and LPT1 then pulses as well.
TEST_F(DrawerTest, AfterASaleUsbPulsesItsRawDeviceOrPrintsTheReport) {
    state.ticket_port = "USB";
    drawer.openAfterSale(state, {});
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(writer.writes.empty());

    korban::testing::writeAll(folder.file("KORBAN.INI"), "[Puertos]\nUSB=/dev/usb/lp0\n");
    drawer.openAfterSale(state, {});
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].second, kPulse);

    state.ticket_port = "LPT1";
    drawer.openAfterSale(state, {});
    EXPECT_EQ(writer.writes.size(), 2u);
}

class MenuDrawer : public korban::testing::ShellTest {};

// An existing empty file used as the ticket port receives the pulse bytes. A path under a missing
// folder shows the printer error with that path, and the shell's drawer report count stays at
// zero.
TEST_F(MenuDrawer, MainMenuButtonOpensTheDrawerThroughTheDevices) {
    // The data folder for the year is created before the shell starts.
    std::filesystem::create_directories(data("2026"));
    auto shell = startShell();
    AttachToShell(*shell, messages);
    // Messages shown while the shell started are cleared, so only the drawer's messages are
    // counted.
    messages.clear();

    korban::testing::writeAll(folder.file("cajon"), "");
    shell->editState().ticket_port = folder.file("cajon");
    shell->openDrawer();
    EXPECT_EQ(korban::testing::readAll(folder.file("cajon")), kPulse);
    EXPECT_TRUE(messages.shown().empty());

    shell->editState().ticket_port = folder.file("desenchufada/lp0");
    shell->openDrawer();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, kDrawerError + QString::fromStdString(folder.file("desenchufada/lp0")));
    EXPECT_EQ(drawerReports, 0) << "the shell's own report is no longer used";
}

}  // namespace
