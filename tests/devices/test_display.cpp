// The customer display: the exact bytes of every message and of the amounts, the port kept
// open between messages and closed after an error or with the terminal, "Nada" opening
// nothing; and the real serial port (Qt SerialPort) on a pseudo-terminal, read back with its
// line settings.
#include "devices/customer_display.h"

#include "common/test_files.h"
#include "device_test_util.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace korban::devices;
using korban::data::Money;
using korban::store::Date;
using korban::testing::TempFolder;

namespace {

// Fake serial line that records every device path passed to open and every byte written. openWorks
// and writeWorks decide whether the next open or write succeeds, so a test can make the port fail
// at a chosen step.
class RecordingLine : public SerialLine {
public:
    bool isOpen() const override { return open_; }
    bool open(const std::string& device) override {
        opens.push_back(device);
        open_ = openWorks;
        return open_;
    }
    // A refused write appends nothing, so written holds only the bytes that went through. The
    // write does not look at the open state.
    bool write(std::string_view bytes) override {
        if (!writeWorks) return false;
        written += bytes;
        return true;
    }
    // Counts a close only when the line was open, so closing twice counts once.
    void close() override {
        if (open_) ++closes;
        open_ = false;
    }
    std::vector<std::string> opens;
    std::string written;
    int closes = 0;
    bool openWorks = true;
    bool writeWorks = true;

private:
    bool open_ = false;
};

Money m(const char* text) { return Money::parse(text); }

// Each display message except Clear starts with this prefix, as the cases below show. Clear is its
// last byte alone, and close also sends that byte.
const std::string kStart = "\x1B@\x0C";

// Change is given the paid and returned texts padded with blanks and shows them trimmed: " 20 "
// and "    7,50" become 20 and 7,50. The total goes on a second A line before the B line.
TEST(DisplayMessages, ExactBytes) {
    struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } const cases[] = {
        {"opening", display::Opening(Date::fromYmd(2026, 3, 5)), kStart + "\x1BQAVENTA DE CREDITO\r\x1BQB05/03/2026\r"},
        {"new sale", display::NewSale(41, m("0")), kStart + "\x1BQANUEVA VENTA :41\r\x1BQBTOTAL OP->0\r"},
        {"line change", display::LineChange(42, m("12.50")), kStart + "\x1BQAOPERACION :42\r\x1BQBIMPORTE -> 12,5\r"},
        {"change", display::Change(42, m("12.50"), " 20 ", "    7,50"),
         kStart + "\x1BQAOPERACION :42\r\x1BQATOTAL :12,5\r\x1BQBEN->20/DV->7,50\r"},
        {"close", display::Clear(), "\x0C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes, c.expected);
    }
}

// Amounts use a comma and drop trailing zeros but keep every significant decimal: 12.50 shows
// 12,5, 12.00 shows 12 and 7.125 keeps all three. -0.00001 shows as 0 with no sign.
TEST(DisplayMessages, AmountsWithoutTrailingZeros) {
    struct {
        const char* value;
        const char* shown;
    } const cases[] = {{"12.50", "12,5"}, {"12.00", "12"}, {"0", "0"},        {"0.05", "0,05"},
                       {"-3.5", "-3,5"},  {"1234.5", "1234,5"}, {"-0.00001", "0"}, {"7.125", "7,125"}};
    for (const auto& c : cases) EXPECT_EQ(display::Amount(m(c.value)), c.shown) << c.value;
}

class DisplayTest : public ::testing::Test {
protected:
    // Hands ownership of a new RecordingLine to the display and keeps a raw pointer in line. That
    // pointer is valid only while the returned display lives, and each call replaces it. The port
    // map reads KORBAN.INI in the temporary folder, which stays absent unless a test writes it.
    std::unique_ptr<CustomerDisplay> make(const std::string& port) {
        auto owned = std::make_unique<RecordingLine>();
        line = owned.get();
        return std::make_unique<CustomerDisplay>(port, PortMap(folder.file("KORBAN.INI")), std::move(owned));
    }
    TempFolder folder;
    RecordingLine* line = nullptr;
};

// Nada, an empty name and a blank name all disable the display. No message opens the line, and
// close writes nothing either.
TEST_F(DisplayTest, NadaOrEmptyOpensNothing) {
    for (const char* port : {"Nada", "", "  "}) {
        auto d = make(port);
        EXPECT_FALSE(d->enabled());
        d->showOpening(Date::fromYmd(2026, 3, 5));
        d->showLineChange(1, m("2"));
        d->close();
        EXPECT_TRUE(line->opens.empty()) << port;
        EXPECT_TRUE(line->written.empty());
    }
}

// Three messages share one open of COM2's default device, and close then sends the clearing byte
// before shutting the port.
TEST_F(DisplayTest, PortStaysOpenAndClosesWithTheTerminal) {
    auto d = make("COM2");
    d->showNewSale(41, m("0"));
    d->showLineChange(42, m("12.50"));
    d->showChange(42, m("12.50"), "20", "7,50");
    EXPECT_EQ(line->opens, std::vector<std::string>{"/dev/ttyS1"});
    EXPECT_TRUE(d->portOpen());
    d->close();
    EXPECT_FALSE(d->portOpen());
    EXPECT_EQ(line->written, display::NewSale(41, m("0")) + display::LineChange(42, m("12.50")) +
                                 display::Change(42, m("12.50"), "20", "7,50") + "\x0C");
}

// A failed write closes the port without showing anything. The next message opens the port again,
// giving two opens, and written keeps only the second message because the refused write added
// nothing.
TEST_F(DisplayTest, ErrorsCloseThePortSilentlyAndTheNextMessageTriesAgain) {
    auto d = make("COM1");
    line->writeWorks = false;
    d->showLineChange(1, m("1"));
    EXPECT_FALSE(d->portOpen());
    EXPECT_EQ(line->closes, 1);
    line->writeWorks = true;
    d->showLineChange(1, m("2"));
    EXPECT_TRUE(d->portOpen());
    EXPECT_EQ(line->opens.size(), 2u);
    EXPECT_EQ(line->written, display::LineChange(1, m("2")));

    // Closing the line behind the display makes it open again on the next message. With openWorks
    // false that open fails, so written stays unchanged.
    line->close();
    line->openWorks = false;
    d->showLineChange(1, m("3"));   // a port that does not open: the message is lost
    EXPECT_EQ(line->written, display::LineChange(1, m("2")));
}

// The ini maps COM3 to a USB device while COM1 keeps its default mapping. setPort takes effect at
// the next message, which opens the new path.
TEST_F(DisplayTest, ChangedPortSettingCountsAtTheNextMessage) {
    korban::testing::writeAll(folder.file("KORBAN.INI"), "[Puertos]\nCOM3=/dev/ttyUSB0\n");
    auto d = make("COM1");
    d->showLineChange(1, m("1"));
    d->setPort("COM3");
    d->showLineChange(1, m("1"));
    EXPECT_EQ(line->opens, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
}

// The display is given the slave's path as its port name, and its bytes are read back on the
// master side.
TEST(SerialDisplay, PseudoTerminalReceivesTheMessagesAt9600_8N1) {
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);   // as in the program, where the port lives beside the event loop
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    TempFolder folder;
    {
        // The display lives in this block so that it is destroyed before both ends of the
        // pseudo-terminal are closed.
        CustomerDisplay d(name, PortMap(folder.file("KORBAN.INI")), MakeSerialLine());
        d.showLineChange(42, m("12.50"));
        const std::string expected = display::LineChange(42, m("12.50"));
        EXPECT_EQ(korban::testing::readFrom(master, expected.size()), expected);
        ASSERT_TRUE(d.portOpen());

        // The line settings are read from the slave after the first message has configured the
        // port: 9600 baud, eight data bits, no parity, one stop bit, no hardware or software flow
        // control and no output processing.
        termios t{};
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), B9600);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_FALSE(t.c_cflag & PARENB);
        EXPECT_FALSE(t.c_cflag & CSTOPB);
        EXPECT_FALSE(t.c_cflag & CRTSCTS);
        EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
        EXPECT_FALSE(t.c_oflag & OPOST) << "bytes leave unchanged (no CR LF translation)";

        // The clearing byte from close reaches the master before the port is shut.
        d.close();
        EXPECT_EQ(korban::testing::readFrom(master, 1), "\x0C");
        EXPECT_FALSE(d.portOpen());
    }
    ::close(slave);
    ::close(master);

    // A serial port that does not exist: nothing happens, nothing is thrown.
    CustomerDisplay missing(folder.file("ttyS9"), PortMap(folder.file("KORBAN.INI")), MakeSerialLine());
    // Opening fails for this path, so portOpen stays false after the message.
    missing.showOpening(Date::fromYmd(2026, 3, 5));
    EXPECT_FALSE(missing.portOpen());
}

}  // namespace
