// The road of one sale, end to end: the program starts on a seeded data folder, "Mesas" opens
// the terminal, table 5 of the first zone is opened, four articles go on it (one for the
// kitchen, one invited), the kitchen slip goes to a file port, the service ends, the table is
// charged in cash with change. Then every record written is read back by python3-dbfread (a
// reader that is not ours) and every byte printed is compared: the slip, the drawer pulse and
// the ticket (through a FIFO, as a printer would take them) and the customer display (through a
// pseudo-terminal behind the serial port).
#include "korban_test_paths.h"
#include "app/shell_fixture.h"
#include "terminal_fixture.h"

#include "app/data_bridge.h"
#include "devices/device_set.h"
#include "devices/ticket_text.h"
#include "sales/charge_model.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace korban;
using ::testing::HasSubstr;

namespace {

// Everything written to a file descriptor so far (read without waiting).
std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// The records of a .dbf as python3-dbfread sees them, one JSON object per live record.
std::vector<QJsonObject> independentRead(const std::filesystem::path& dbf) {
    int status = 0;
    const std::string out = korban::testing::run("/usr/bin/python3 '" KORBAN_SOURCE_DIR "/tests/store/dbfread_check.py' '" +
                                                     dbf.string() + "' cp850 2>&1",
                                                 &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<QJsonObject> records;
    std::size_t start = out.find('\n') + 1;   // the first line describes the file
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(start, end - start))).object();
        if (!o.value("_deleted").toBool()) records.push_back(o);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return records;
}

QString text(const QJsonObject& o, const char* field) { return o.value(field).toVariant().toString().trimmed(); }

class RoadOfASale : public korban::testing::ShellTest {};

TEST_F(RoadOfASale, FromStartUpToThePrintedTicket) {
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    static int argc = 1;
    static char name[] = "road";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);   // the display's serial port lives beside the event loop

    clock.set(store::Date::fromYmd(2026, 3, 14));
    korban::testing::seedBar(folder.folder());
    // The printers: the kitchen on a file, the ticket printer (and its drawer) on a FIFO; the
    // display on a pseudo-terminal.
    const std::string kitchenFile = folder.file("cocina.prn");
    const std::string ticketFifo = folder.file("ticket.fifo");
    ASSERT_EQ(::mkfifo(ticketFifo.c_str(), 0600), 0);
    const int ticketReader = ::open(ticketFifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(ticketReader, 0);
    korban::testing::writeAll(kitchenFile, "");
    int master = -1, slave = -1;
    char pty[256];
    ASSERT_EQ(::openpty(&master, &slave, pty, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    korban::testing::writeAll(ini(), "[Opciones]\nPto. Impresora Ticket=" + ticketFifo + "\nPto. Impresora Cocina=" +
                                          kitchenFile + "\nPto. Impresora Barra=Nada\nPto. Visor=COM1\n"
                                          "Imp_ Automatica=S\nApertura_Cajon=S\nPantalla=0\nOperador_Fijo=S\n"
                                          "[Operativa]\nTurno=U\n[Copias]\nActivar Copias=No\n[Puertos]\nCOM1=" +
                                          std::string(pty) + "\n");
    auto shell = startShell();
    ASSERT_TRUE(shell->state().startup_complete);
    messages.clear();   // the start's own announcements

    std::int64_t ticket = 0;
    QString lastCharge;
    forms.actions[app::FormId::TerminalSmall] = [&] {
        app::DataStateView view;
        view.attach(shell.get());
        data::TDM_TABLAS dm(view);
        std::unique_ptr<devices::CustomerDisplay> display = devices::Devices(shell->state(), messages).makeDisplay();
        sales::TerminalServices services;
        services.messages = &messages;
        services.display = display.get();
        services.timeOfDay = [] { return std::string("13:45:10"); };
        sales::TerminalModel t(dm, *shell, services, false);
        ASSERT_TRUE(t.create());
        t.activate();
        const auto article = [&](const char* description) {
            for (const sales::TouchItem& family : t.grids().families()) {
                t.touchFamily(family.code);
                for (const sales::TouchItem& a : t.grids().articles())
                    if (a.caption == QString::fromUtf8(description)) return a.code;
            }
            return std::int64_t{0};
        };
        const std::int64_t tortilla = article("Tortilla"), cana = article("Caña"), tinto = article("Tinto"),
                           cola = article("Cola");
        ASSERT_TRUE(tortilla && cana && tinto && cola);

        t.touchTable(1, 5);
        ticket = t.ticketNumber();
        t.touchArticle(tortilla);
        t.touchArticle(cana);
        t.touchArticle(tinto);
        t.invitation();   // the next article is on the house
        t.touchArticle(cola);
        t.setFocus(sales::Field::Quantity);
        t.key(sales::Key::Final);   // the service ends
        t.hooksForParts().printKitchen(t);

        t.closeClick();
        t.touchTable(1, 5);
        t.setFieldText(sales::Field::Entrega, QStringLiteral("10"));
        t.key(sales::Key::Final);
        lastCharge = t.charging().lastCharge();
        t.close();
    };
    shell->chooseGroup(4);   // Operaciones
    EXPECT_EQ(shell->touchSubButton(1), app::TouchResult::Opened);   // Mesas
    EXPECT_TRUE(messages.shown().empty()) << messages.last().title.toStdString() << " " << messages.last().text.toStdString();
    EXPECT_EQ(lastCharge, QStringLiteral("ULTIMO CIERRE :     6,10        ENTREGA : 10        CAMBIO :     3,90"));

    // Records, read by another reader.
    const std::filesystem::path data = folder.folder() + "Datos", year = data / "2026";
    const std::vector<QJsonObject> headers = independentRead(year / "datos_dc.dbf");
    ASSERT_EQ(headers.size(), 1u);
    const QJsonObject& h = headers[0];
    EXPECT_EQ(h.value("N_ALBARAN").toInt(), ticket);
    EXPECT_EQ(text(h, "ZONA"), "A");
    EXPECT_EQ(h.value("MESA").toInt(), 5);
    EXPECT_EQ(text(h, "SITUACION"), "C");
    EXPECT_EQ(h.value("FPAGO").toInt(), 0);
    EXPECT_EQ(h.value("OPERADOR").toInt(), 1);
    EXPECT_EQ(text(h, "FECHA"), "2026-03-14");
    EXPECT_EQ(text(h, "HORA"), "13:45:10");
    EXPECT_DOUBLE_EQ(h.value("TOTAL_EU").toDouble(), 6.10);
    EXPECT_DOUBLE_EQ(h.value("IVA1_EU").toDouble(), 0.55);

    std::map<QString, QJsonObject> lines;
    for (const QJsonObject& l : independentRead(year / "datos_dl.dbf")) lines[text(l, "DESCRIPCIO")] = l;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(text(lines["Tortilla"], "IMPRESO"), "S") << "sent to the kitchen";
    EXPECT_EQ(text(lines["Caña"], "IMPRESO"), "");
    EXPECT_EQ(text(lines["Cola"], "INVITACION"), "S");
    EXPECT_EQ(text(lines["Cola"], "CON_PROPIO"), "S");
    for (const auto& [description, l] : lines) EXPECT_EQ(text(l, "N_ALBARAN"), QString::number(ticket)) << description.toStdString();

    for (const QJsonObject& a : independentRead(data / "datos_a.dbf")) {
        const QString d = text(a, "DESCRIPCIO");
        if (lines.count(d)) {
            EXPECT_DOUBLE_EQ(a.value("EXISTENCIA").toDouble(), 399.0) << d.toStdString();
        }
    }
    const std::vector<QJsonObject> states = independentRead(year / "DATOS_M1.dbf");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(text(states[0], "FECHA"), "14/03/2026U");
    EXPECT_EQ(text(states[0], "MS_5"), "N");
    EXPECT_EQ(states[0].value("TK_5").toInt(), 0);
    for (const QJsonObject& table : independentRead(year / "datos_ms1.dbf"))
        if (text(table, "N_MESA") == "5") {
            EXPECT_EQ(text(table, "NT_MESA"), "") << "the charge clears the note";
            EXPECT_EQ(text(table, "RS_MESA"), "N");
        }
    for (const QJsonObject& c : independentRead(data / "control.dbf"))
        if (text(c, "REFERENCIA") == "2026") {
            EXPECT_EQ(c.value("N_CREDITO").toInt(), ticket);
        }
    EXPECT_TRUE(independentRead(data / "datos_i.dbf").empty()) << "paid in full: nothing pending";

    // Bytes.
    const std::string dashes(40, '-');
    std::string slip;
    {
        std::ifstream in(kitchenFile, std::ios::binary);
        slip.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(slip, "\x1B@Mesa     : A/5\r\nOperador : 1 / 13:45\r\nNota     : MESA 5\r\n" + dashes + "\r\n\x1BM     1 " +
                        devices::FitText("Tortilla", 32) + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x1Bi");
    const std::string printed = drain(ticketReader);
    EXPECT_EQ(printed.substr(0, 7), std::string("\x1Bp\x00\x3C\xF0\r\n", 7)) << "the drawer opens after the sale";
    const std::string ticketBytes = printed.substr(7);
    EXPECT_EQ(ticketBytes.substr(0, 2), "\x1B@");
    for (const char* expected : {"Fact.Simp.: ", "Mesa : A/5\r\n", "sábado, 14 de marzo de 2026", "13:45\r\n",
                                 "      Importe Total (Euros)..       6.10\r\n", " LE ATENDIO ANA\r\n"})
        EXPECT_THAT(ticketBytes, HasSubstr(devices::PrinterStream().printerText(expected))) << expected;
    EXPECT_THAT(ticketBytes, HasSubstr("     1 " + devices::FitText("Tortilla", 24) + "\r\n      "));
    EXPECT_EQ(ticketBytes.find("Cola"), std::string::npos) << "an invitation is not on the ticket";
    EXPECT_EQ(ticketBytes.substr(ticketBytes.size() - 2), "\x1Bi");

    QCoreApplication::processEvents();
    const std::string shownOnDisplay = drain(master);
    EXPECT_THAT(shownOnDisplay, HasSubstr("\x1B@\x0C\x1BQAVENTA DE CREDITO\r\x1BQB14/03/2026\r"));
    EXPECT_THAT(shownOnDisplay, HasSubstr("\x1BQAOPERACION :" + std::to_string(ticket) + "\r\x1BQBIMPORTE -> 6,1\r"));
    EXPECT_THAT(shownOnDisplay, HasSubstr("\x1BQATOTAL :6,1\r\x1BQBEN->10/DV->3,90\r"));
    ::close(ticketReader);
    ::close(slave);
    ::close(master);
}

}  // namespace
