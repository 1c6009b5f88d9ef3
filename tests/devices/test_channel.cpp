// The printer output channel against real endpoints: a file, a FIFO, a pseudo-terminal and a
// local TCP listener as printers, read back byte for byte; and the printers that fail — a
// missing device, a FIFO nobody reads, a device that refuses writes, a reader that never
// reads, a host that refuses or never answers — each ending in a failure, never a hang.
#include "devices/port.h"
#include "devices/port_writer.h"
#include "devices/printer_channel.h"

#include "common/test_files.h"
#include "device_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace korban::devices;
using korban::testing::readAll;
using korban::testing::readFrom;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace {

const Timeouts kShort{400, 300};

// A listening socket on 127.0.0.1 with a port chosen by the system.
struct Listener {
    Listener(int receiveBuffer = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

const std::string kTicket = std::string("\x1B@") + "Mesa : A/12\r\n" + "\x1BM" + "\x1Bi";

TEST(PortMapTest, PortTextsAndTheirDevices) {
    TempFolder folder;
    writeAll(folder.file("KORBAN.INI"),
             "[Puertos]\nLPT2=/dev/usb/lp0\nusb=/dev/usb/lp1\n[Euro]\nlpt1=EUR\nTCP:10.0.0.9=0x80\n");
    const PortMap ports(folder.file("KORBAN.INI"));
    struct {
        const char* text;
        PortKind kind;
        const char* device;
        EuroMode euro;
    } const cases[] = {
        {"", PortKind::Undefined, "", EuroMode::CodePage858},
        {"  ", PortKind::Undefined, "", EuroMode::CodePage858},
        {"Nada", PortKind::Nothing, "", EuroMode::CodePage858},
        {" LPT1 ", PortKind::Parallel, "/dev/lp0", EuroMode::Letters},
        {"LPT2", PortKind::Parallel, "/dev/usb/lp0", EuroMode::CodePage858},
        {"lpt4", PortKind::Parallel, "/dev/lp3", EuroMode::CodePage858},
        {"LPT5", PortKind::Path, "LPT5", EuroMode::CodePage858},
        {"COM1", PortKind::Serial, "/dev/ttyS0", EuroMode::CodePage858},
        {"USB", PortKind::Usb, "/dev/usb/lp1", EuroMode::CodePage858},
        {"TCP:10.0.0.9", PortKind::Network, "", EuroMode::Byte80},
        {"/dev/ttyUSB0", PortKind::Path, "/dev/ttyUSB0", EuroMode::CodePage858},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PortTarget t = ports.resolve(c.text);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.device, c.device);
        EXPECT_EQ(t.euro, c.euro);
    }
    EXPECT_TRUE(ports.resolve("COM2").hasReadyCheck());
    EXPECT_FALSE(ports.resolve("TCP:1.2.3.4").hasReadyCheck());
    // Without a [Puertos] entry "USB" has no raw device.
    EXPECT_EQ(PortMap(folder.file("none.ini")).resolve("USB").device, "");
}

TEST(PortMapTest, NetworkPortTexts) {
    struct {
        const char* text;
        const char* host;
        int port;
    } const cases[] = {
        {"TCP:192.168.1.50", "192.168.1.50", 9100}, {"tcp:caja-1:9101", "caja-1", 9101},
        {"TCP:[fe80::1]:515", "fe80::1", 515},      {"TCP:[::1]", "::1", 9100},
        {"TCP:fe80::2", "fe80::2", 9100},           {"TCP:host:0", "host", 0},
        {"TCP:host:70000", "host", 0},              {"TCP:host:91a", "host", 0},
        {"TCP:", "", 0},                            {"TCP:[::1", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        int port = -1;
        ParseTcpPort(c.text, host, port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(SystemWriter, FileIsWrittenFromItsStart) {
    TempFolder folder;
    const std::string path = folder.file("impresora.txt");
    writeAll(path, std::string(500, 'x'));
    ASSERT_TRUE(WriteToDevice(path, kTicket, kShort).ok);
    EXPECT_EQ(readAll(path), kTicket);
}

TEST(SystemWriter, FifoWithAReader) {
    TempFolder folder;
    const std::string path = folder.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteToDevice(path, kTicket, kShort).ok);
    EXPECT_EQ(readFrom(reader, kTicket.size()), kTicket);
    ::close(reader);
}

TEST(SystemWriter, PseudoTerminalAsASerialPrinter) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    const std::string bytes = kTicket + std::string("\x80\xD5\x00\xFF", 4);
    EXPECT_TRUE(WriteToDevice(name, bytes, kShort).ok);
    EXPECT_EQ(readFrom(master, bytes.size()), bytes);
    ::close(slave);
    ::close(master);
}

TEST(SystemWriter, TcpPrinterGetsTheStream) {
    Listener listener;
    std::string received;
    std::thread server([&] {
        const int client = ::accept(listener.fd, nullptr, nullptr);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(client, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
        ::close(client);
    });
    const std::string big = kTicket + std::string(200000, 'A');
    const WriteResult result = WriteToHost("127.0.0.1", listener.port, big, kShort);
    server.join();
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(received, big);

    TempFolder folder;
    writeAll(folder.file("KORBAN.INI"), "");
    SystemPortWriter writer(kShort);
    PrinterChannel channel(PortMap(folder.file("KORBAN.INI")), writer);
    std::thread again([&] {
        const int client = ::accept(listener.fd, nullptr, nullptr);
        received = [&] {
            std::string out;
            char buffer[256];
            ssize_t n;
            while ((n = ::read(client, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
            return out;
        }();
        ::close(client);
    });
    const PortTarget target = channel.target("TCP:127.0.0.1:" + std::to_string(listener.port));
    PrinterStream out = channel.begin(target);
    out.line("Total 3,50 €");
    EXPECT_TRUE(channel.send(target, out).ok);
    again.join();
    EXPECT_EQ(received, "\x1Bt\x13Total 3,50 \xD5\r\n");
}

// Printers that fail: each write ends with a reason and returns; none hangs.
TEST(SystemWriter, FailingPrintersEndInAFailure) {
    TempFolder folder;
    const std::string lonely = folder.file("fifo-sin-lector");
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    const std::string stuck = folder.file("fifo-lleno");
    ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
    const int idleReader = ::open(stuck.c_str(), O_RDONLY | O_NONBLOCK);
    ::fcntl(idleReader, F_SETPIPE_SZ, 4096);
    Listener full(4096);
    const int refused = [] {
        Listener closed;
        return closed.port;   // nothing listens there once it is closed
    }();
    const std::string huge(4 << 20, 'x');

    struct {
        const char* name;
        std::function<WriteResult()> write;
        const char* reason;
    } const cases[] = {
        {"missing device", [&] { return WriteToDevice(folder.file("no-existe/lp0"), kTicket, kShort); }, "no existe"},
        {"no device for the port", [&] { return WriteToDevice("", kTicket, kShort); }, "[Puertos]"},
        {"a folder", [&] { return WriteToDevice(folder.folder(), kTicket, kShort); }, "carpeta"},
        {"FIFO without a reader", [&] { return WriteToDevice(lonely, kTicket, kShort); }, "ningún aparato"},
        {"device that refuses writes", [&] { return WriteToDevice("/dev/full", kTicket, kShort); }, "/dev/full"},
        {"reader that never reads", [&] { return WriteToDevice(stuck, huge, kShort); }, "no admite datos"},
        {"host that refuses", [&] { return WriteToHost("127.0.0.1", refused, kTicket, kShort); }, "rechazado"},
        {"host that never reads", [&] { return WriteToHost("127.0.0.1", full.port, huge, kShort); }, "no admite datos"},
        {"unknown host", [&] { return WriteToHost("impresora.invalid", 9100, kTicket, kShort); }, "no se encuentra"},
        {"invalid network port", [&] { return WriteToHost("127.0.0.1", 0, kTicket, kShort); }, "no es válida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const WriteResult result = c.write();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        // A generous bound: the timeouts are a fraction of a second.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
    ::close(idleReader);
}

TEST(SystemWriter, ReaderThatGoesAwayDoesNotEndTheProgram) {
    TempFolder folder;
    const std::string path = folder.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(reader);
    });
    const WriteResult result = WriteToDevice(path, std::string(1 << 20, 'x'), Timeouts{400, 2000});
    closer.join();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("se ha cerrado"), std::string::npos) << result.reason;
}

TEST(Channel, ReadyCheckOnlyAsksParallelPrinters) {
    TempFolder folder;
    writeAll(folder.file("KORBAN.INI"), "[Puertos]\nLPT1=" + folder.file("lp") + "\n");
    writeAll(folder.file("lp"), "");
    SystemPortWriter writer(kShort);
    PrinterChannel channel(PortMap(folder.file("KORBAN.INI")), writer);
    // A file answers no status: the check passes, as on any port that cannot tell.
    EXPECT_TRUE(channel.ready(channel.target("LPT1")));
    EXPECT_TRUE(channel.ready(channel.target("COM1")));
    std::vector<std::string> asked;
    channel.readyCheck = [&](const PortTarget& t) {
        asked.push_back(t.text);
        return false;
    };
    EXPECT_FALSE(channel.ready(channel.target("LPT1")));
    EXPECT_EQ(asked, std::vector<std::string>{"LPT1"});
}

TEST(DumpWriter, AppendsEveryPrintout) {
    TempFolder folder;
    DumpPortWriter dump(folder.file("salida.bin"));
    EXPECT_TRUE(dump.write(PortTarget{}, "uno").ok);
    EXPECT_TRUE(dump.write(PortTarget{}, "dos").ok);
    EXPECT_EQ(readAll(folder.file("salida.bin")), "unodos");
    EXPECT_FALSE(DumpPortWriter(folder.file("no/hay/carpeta")).write(PortTarget{}, "x").ok);
}

}  // namespace
