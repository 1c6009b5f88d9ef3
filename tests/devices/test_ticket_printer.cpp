// Printing the sale ticket: which form each port gets (stream, roll or A5 report, nothing),
// every message with its title, the stream of a sale read through the data module, and the
// grouped lines written to the scratch table `temp`.
#include "devices/sale_ticket_reader.h"
#include "devices/ticket_printer.h"

#include "data/data_test_util.h"
#include "ui/message_service.h"

#include "device_test_util.h"

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::devices;
using data::Money;

namespace {

using korban::testing::RecordingWriter;

// Stands in for the report side of TicketPrinter on a "USB" port. Each call logs "<kind>
// <C_ALBARAN> <time>" in calls, keeps the rows it was handed and returns works, so a test can see
// which report ran, with which lines, and can make it fail.
class RecordingReports : public TicketReports {
public:
    bool printRoll(const SaleTicket& sale, const std::vector<TicketLine>& rows, const app::WorkstationState&,
                   const std::string& time) override {
        calls.push_back("roll " + sale.header.C_ALBARAN + " " + time);
        // Each call overwrites rows, so after several prints only the last report's lines remain.
        this->rows = rows;
        return works;
    }
    bool printA5(const SaleTicket& sale, const std::vector<TicketLine>& rows, const app::WorkstationState&,
                 const std::string& time) override {
        calls.push_back("A5 " + sale.header.C_ALBARAN + " " + time);
        this->rows = rows;
        return works;
    }
    // Set to false to make both reports report failure, which the printer turns into WriteFailed.
    bool works = true;
    std::vector<std::string> calls;
    std::vector<TicketLine> rows;
};

// Builds a ticket line described as "Articulo <code>". Both IMPORTE_EU and IMPORTEN_E get the same
// amount, so grouping checks can compare either field against one expected value.
TicketLine line(std::int64_t code, const char* quantity, const char* amount, const char* invitation = "") {
    TicketLine l;
    l.CODIGO = code;
    l.DESCRIPCIO = "Articulo " + std::to_string(code);
    l.CANTIDAD = Money::parse(quantity);
    l.IMPORTE_EU = Money::parse(amount);
    l.IMPORTEN_E = Money::parse(amount);
    l.INVITACION = invitation;
    return l;
}

// Sale number 7 at table 3 of zone "B", with two lines (code 5: 1 unit, 2.00; code 6: 2 units,
// 3.00). C_ALBARAN "7" is the text the recorded report calls and stream bytes are checked against.
SaleTicket sale() {
    SaleTicket s;
    s.header.N_ALBARAN = 7;
    s.header.C_ALBARAN = "7";
    s.header.MESA = 3;
    s.header.ZONA = "B";
    s.lines = {line(5, "1", "2.00"), line(6, "2", "3.00")};
    return s;
}

class TicketPrinterTest : public ::testing::Test {
protected:
    // Each test starts from a stream port "LPT1" with "Normal" emulation and no article grouping;
    // tests change single fields of state before calling print.
    void SetUp() override {
        state.program_folder = folder.folder();
        state.ticket_port = "LPT1";
        state.ticket_emulation = "Normal";
        state.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
        state.group_articles = "N";
        state.price_mode = "I";
    }
    // Builds a new channel and printer for each call, so changes to state (port, emulation,
    // config) made between calls take effect. writer, reports and messages are fixture members, so
    // their records build up across calls unless a test clears them.
    TicketOutcome print(const SaleTicket& s = sale()) {
        // The port map is read from the settings file that state names under the temporary program
        // folder.
        PrinterChannel channel(PortMap(state.settingsFile()), writer);
        // Readiness comes only from the fixture's ready flag, so no real port is probed.
        channel.readyCheck = [this](const PortTarget&) { return ready; };
        TicketPrinter printer(channel, messages, &reports);
        // A fixed print time makes the stream bytes and the report calls comparable; "21:05"
        // appears in both.
        printer.timeOfPrinting = [] { return std::string("21:05"); };
        return printer.print(s, state);
    }
    korban::testing::TempFolder folder;
    app::WorkstationState state;
    RecordingWriter writer;
    RecordingReports reports;
    ui::RecordingMessageService messages;
    bool ready = true;
};

// The expected bytes come from WriteSaleTicket with the same sale and a layout whose only change
// is the print time, so the printer must add nothing around the ticket stream.
TEST_F(TicketPrinterTest, StreamPortGetsTheTicketStream) {
    EXPECT_EQ(print(), TicketOutcome::Streamed);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].first, "LPT1");
    PrinterStream expected;
    TicketLayout layout;
    layout.printTime = "21:05";
    WriteSaleTicket(expected, sale(), layout);
    EXPECT_EQ(writer.writes[0].second, expected.bytes());
    EXPECT_TRUE(messages.shown().empty());
}

// One row per port case. A null title means no message may be shown.
TEST_F(TicketPrinterTest, PortsThatPrintNothing) {
    struct {
        const char* port;
        bool ready;
        bool lines;
        TicketOutcome outcome;
        const char* title;
        std::string text;
    } const cases[] = {
        {"  ", true, true, TicketOutcome::PortNotDefined, "Error de Impresora",
         "No ha definido el puerto de Impresora:\r\rVaya  a la opción del menu utilidades/parametros \ry seleccione el "
         "puerto por el que opera la Impresora de Ticket."},
        {"Nada", true, true, TicketOutcome::Nothing, nullptr, ""},
        {"LPT2", false, true, TicketOutcome::NotReady, "Error de Comunicación !! ",
         "No se detecta  conexión con la\r\nImpresora. Compruebe que esté\r\nencendida y On Line."},
        {"COM1", false, false, TicketOutcome::NotReady, "Error de Comunicación !! ",
         "No se detecta  conexión con la\r\nImpresora. Compruebe que esté\r\nencendida y On Line."},
        {"COM1", true, false, TicketOutcome::Nothing, nullptr, ""},
    };
    // writer is never cleared in this loop, so the check that writes stay empty proves that no
    // case wrote anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        messages.clear();
        state.ticket_port = c.port;
        ready = c.ready;
        SaleTicket s = sale();
        // The two COM1 rows differ only in readiness: with no lines, a port that is not ready
        // still gives NotReady, and only a ready one gives Nothing. So readiness is checked before
        // the lines are.
        if (!c.lines) s.lines.clear();
        EXPECT_EQ(print(s), c.outcome);
        EXPECT_TRUE(writer.writes.empty());
        if (!c.title) {
            EXPECT_TRUE(messages.shown().empty());
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(messages.last().text, QString::fromStdString(c.text));
    }
}

// Any failure to write shows one message whose text ends with the configured port, appended
// exactly as written in state.
TEST_F(TicketPrinterTest, WriteErrorsNameThePort) {
    const QString text = QStringLiteral(
        "No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
        "puerto seleccionado\rsea el correcto : ");
    writer.fail = true;
    state.ticket_port = "TCP:192.168.1.40";
    EXPECT_EQ(print(), TicketOutcome::WriteFailed);
    EXPECT_EQ(messages.last().title, "Error de Impresora TICKET");
    EXPECT_EQ(messages.last().text, text + "TCP:192.168.1.40");

    // A bad feed digit: what was written goes out, then the same message; the ticket is not cut.
    writer.fail = false;
    writer.writes.clear();
    // Only the last character of the config changes, to a non-digit. The existing comment calls
    // that character the feed digit.
    state.ticket_config = "SSSSSSSSSSSSSSSSSSNSx";
    EXPECT_EQ(print(), TicketOutcome::WriteFailed);
    ASSERT_EQ(writer.writes.size(), 1u);
    // The sequence is searched for anywhere in the single write. Its absence is what the comment
    // above calls the ticket not being cut.
    EXPECT_EQ(writer.writes[0].second.find("\x1Bi"), std::string::npos);
    // Two messages in total: the one from the first part plus the new one, because messages is not
    // cleared between the parts.
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.last().text, text + "TCP:192.168.1.40");
}

TEST_F(TicketPrinterTest, UsbPrintsTheRollOrTheA5Report) {
    // The blanks around "USB" still select the reports, while the error text below keeps them. The
    // port is recognised after trimming, but it is quoted untrimmed.
    state.ticket_port = " USB ";
    EXPECT_EQ(print(), TicketOutcome::Report);
    state.ticket_emulation = "A5";
    EXPECT_EQ(print(), TicketOutcome::Report);
    EXPECT_EQ(reports.calls, (std::vector<std::string>{"roll 7 21:05", "A5 7 21:05"}));
    EXPECT_TRUE(writer.writes.empty());
    EXPECT_TRUE(messages.shown().empty());

    // No printer to print on: the ticket's write error.
    reports.works = false;
    EXPECT_EQ(print(), TicketOutcome::WriteFailed);
    EXPECT_EQ(messages.last().title, "Error de Impresora TICKET");
    // "correcto : " followed by " USB ", spaces included, which gives the double blank before USB.
    EXPECT_TRUE(messages.last().text.endsWith(QStringLiteral("correcto :  USB ")));
    reports.works = true;

    // Grouped articles reach the reports; the stream never groups.
    state.group_articles = "S";
    SaleTicket s = sale();
    // With grouping on, the two code-5 lines (1 + 3 units) become one row of 4, beside code 6.
    // That gives 2 rows, and the first row's quantity is 4.
    s.lines.push_back(line(5, "3", "6.00"));
    print(s);
    ASSERT_EQ(reports.rows.size(), 2u);
    EXPECT_EQ(reports.rows[0].CANTIDAD, Money::whole(4));

    // "USB" with another emulation is opened by name: a raw device named in [Puertos], if any.
    state.ticket_emulation = "Epson";
    // Only emulations "Normal" and "A5" on a USB port went to the reports. "Epson" makes the
    // printer write a stream instead, so the writer gets its first write of this test.
    EXPECT_EQ(print(), TicketOutcome::Streamed);
    EXPECT_EQ(writer.writes.size(), 1u);
}

// Lines of the same code merge in order of first appearance. Invitation lines ("S") merge under a
// "*"-prefixed key apart from the paid ones. Code 0 lines never merge, so the two code-0 lines
// stay as separate rows of 1.00 and 1.50.
TEST(GroupLines, MergesEqualArticlesKeepingInvitationsApart) {
    const std::vector<TicketLine> lines = {
        line(5, "1", "2.00"),      line(0, "1", "1.00"), line(5, "2", "4.00"),    line(5, "1", "2.00", "S"),
        line(0, "1", "1.50"),      line(9, "1", "3.00"), line(5, "1", "2.00", "S"), line(12, "1.5", "4.50"),
    };
    const std::vector<TicketLine> rows = GroupLines(lines);
    struct {
        const char* key;
        const char* quantity;
        const char* amount;
    } const expected[] = {{"5", "3", "6.00"},  {"0", "1", "1.00"}, {"*5", "2", "2.00"},
                          {"0", "1", "1.50"}, {"9", "1", "3.00"}, {"12", "1.5", "4.50"}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].key, expected[i].key);
        EXPECT_EQ(rows[i].CANTIDAD, Money::parse(expected[i].quantity));
        EXPECT_EQ(rows[i].IMPORTE_EU, Money::parse(expected[i].amount));
        EXPECT_EQ(rows[i].IMPORTEN_E, Money::parse(expected[i].amount));
    }
}

// A sale stored through the data module, read back and printed.
class StoredSale : public korban::testing::DataTest {
protected:
    // Builds one stored sale through the data module: a control record with company fields, a
    // client, two articles, a second ticket with four lines, one of them then deleted, and a
    // header with zone, table, operator and client. station then points the printer at a plain
    // file.
    void SetUp() override {
        korban::testing::DataTest::SetUp();
        makeControl();
        store::TTzDbf& c = dm->TB_CONTROL;
        c.Open();
        // SetUp stops here unless a control record with key "2026" is found.
        ASSERT_TRUE(c.FindExact("2026"));
        c.Edit();
        c.FieldByName("EMPRESA").SetAsString("MESÓN EL CRUCE");
        c.FieldByName("COD_POSTAL").SetAsInteger(45001);
        c.FieldByName("PROVINCIA").SetAsString("Toledo");
        c.FieldByName("FINAL1").SetAsString("Gracias");
        c.FieldByName("EMP3").SetAsString("Rocío");
        c.Post();
        c.Close();
        dm->TB_CLIENTES.Open();
        dm->TB_CLIENTES.Append();
        dm->TB_CLIENTES.FieldByName("NOMBRE").SetAsString("Peña Los Amigos");
        dm->TB_CLIENTES.FieldByName("NIF").SetAsString("G45000001");
        dm->TB_CLIENTES.Post();
        // The client code is read after Post, once the record is stored, and later goes into the
        // header's CLIENTE.
        client = dm->TB_CLIENTES.FieldByName("CODIGO").AsInteger();
        dm->TB_CLIENTES.Close();

        beer = addArticle("CERVEZA", "1.80");
        wine = addArticle("VINO", "2.50");
        dm->TB_ARTICULOS.Close();
        dm->TB_CDTO_DET.HideDeletedRecs = true;   // as the terminal opens its tables
        // An earlier ticket with a 9-beer line, so reading must keep to the current ticket's
        // lines.
        newTicket();   // another sale's lines must not show
        addLine(beer, "9", "1.80");
        ticket = newTicket();
        addLine(beer, "2", "1.80");
        addLine(wine, "1", "2.50", "S");
        addLine(wine, "1", "2.50");
        addLine(beer, "1", "1.80");
        // After scoping, the last record is the first line added (2 beers). The assertion checks
        // this before deleting it.
        scopeLines();
        dm->TB_CDTO_DET.Last();
        ASSERT_EQ(dm->TB_CDTO_DET.FieldByName("CANTIDAD").AsString(), "2.00");
        // With HideDeletedRecs set above, the deleted line must not be read back, and the
        // recalculated total leaves it out.
        dm->TB_CDTO_DET.Delete();   // the first line ordered was taken back
        recalcTicket();
        dm->TB_CDTO_CAB.Edit();
        dm->TB_CDTO_CAB.FieldByName("ZONA").SetAsString("B");
        dm->TB_CDTO_CAB.FieldByName("MESA").SetAsInteger(4);
        dm->TB_CDTO_CAB.FieldByName("OPERADOR").SetAsInteger(3);
        dm->TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(client);
        dm->TB_CDTO_CAB.Post();

        station.program_folder = folder.folder();
        station.app_folder = folder.folder();
        station.work_year = 2026;
        // Zone "B" picks the second name, "TERRAZA", which ReadsHeaderLinesCompanyAndClient
        // expects as zoneName.
        station.zone_names = {"SALON", "TERRAZA", "", ""};
        // The ticket port is a file path, so the printed stream can be read back as bytes.
        station.ticket_port = folder.file("impresora");
        station.ticket_emulation = "Normal";
        station.ticket_config = "SSSSSSSSSSSSSSSSSSNS0";
        station.price_mode = "I";
        station.workstation_tag = "1";
    }
    app::WorkstationState station;
    std::int64_t client = 0, beer = 0, wine = 0, ticket = 0;
};

TEST_F(StoredSale, ReadsHeaderLinesCompanyAndClient) {
    dm->TB_CDTO_DET.First();
    // The detail table's record position is saved before reading and compared after it.
    const std::uint32_t onLine = dm->TB_CDTO_DET.RecNo();
    const SaleTicket s = ReadSaleTicket(*dm, station);
    EXPECT_EQ(dm->TB_CDTO_DET.RecNo(), onLine) << "the terminal's lines stay where they were";
    EXPECT_EQ(s.header.N_ALBARAN, ticket);
    EXPECT_EQ(s.header.ZONA, "B");
    EXPECT_EQ(s.header.MESA, 4);
    // 4.30 is 1 beer at 1.80 plus the uninvited wine at 2.50. The invited wine and the deleted
    // 2-beer line add nothing.
    EXPECT_EQ(s.header.TOTAL_EU, Money::parse("4.30"));
    EXPECT_EQ(s.zoneName, "TERRAZA");
    EXPECT_EQ(s.company.EMPRESA, "MESÓN EL CRUCE");
    EXPECT_EQ(s.company.COD_POSTAL, 45001);
    EXPECT_EQ(s.company.EMP[2], "Rocío");
    ASSERT_TRUE(s.client);
    EXPECT_EQ(s.client->NOMBRE, "Peña Los Amigos");
    // Newest first, the deleted line left out.
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].CODIGO, beer);
    EXPECT_EQ(s.lines[0].CANTIDAD, Money::whole(1));
    EXPECT_EQ(s.lines[1].CODIGO, wine);
    EXPECT_EQ(s.lines[1].INVITACION, "");
    EXPECT_EQ(s.lines[2].INVITACION, "S");

    // A client code that does not exist prints no client block.
    dm->TB_CDTO_CAB.Edit();
    dm->TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(999);
    dm->TB_CDTO_CAB.Post();
    EXPECT_FALSE(ReadSaleTicket(*dm, station).client);
}

TEST_F(StoredSale, PrintsTheCurrentSaleToItsPort) {
    // The port file is created empty first, so what is read back is only what this print wrote.
    korban::testing::writeAll(folder.file("impresora"), "");
    SystemPortWriter writer;
    PrinterChannel channel(PortMap(station.settingsFile()), writer);
    ui::RecordingMessageService messages;
    TicketPrinter printer(channel, messages);
    printer.timeOfPrinting = [] { return std::string("09:30"); };
    EXPECT_EQ(printer.printCurrentSale(*dm, station), TicketOutcome::Streamed);
    EXPECT_TRUE(messages.shown().empty());

    const std::string bytes = korban::testing::readAll(folder.file("impresora"));
    // The stream starts with a fixed two-byte sequence.
    EXPECT_EQ(bytes.substr(0, 2), "\x1B@");
    // The accented letters are checked as single bytes, not as UTF-8, so the stream carries the
    // text re-encoded.
    EXPECT_NE(bytes.find("             MES\xE0N EL CRUCE\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Cliente: \r\nPe\xA4" "a Los Amigos\r\nG45000001\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Mesa : B/4\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n      Importe Total (Euros)..       4.30\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" LE ATENDIO Roc\xA1o\r\n\x1Bi"), std::string::npos);
    // The last sequence in the stream is the two-byte one found after the operator line, and
    // nothing follows it.
    EXPECT_EQ(bytes.size() - 2, bytes.rfind("\x1Bi"));
}

// FillGroupedLines groups through the data module's scratch table temp. It returns one row per key
// in line order (beer, wine, then the invited wine as "*" + code) and closes the table.
TEST_F(StoredSale, GroupedLinesGoThroughTheScratchTable) {
    const SaleTicket s = ReadSaleTicket(*dm, station);
    const std::vector<TicketLine> rows = FillGroupedLines(*dm, s.header.C_ALBARAN, s.lines);
    EXPECT_FALSE(dm->temp.Active()) << "the scratch table is closed after use";
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, std::to_string(beer));
    EXPECT_EQ(rows[1].key, std::to_string(wine));
    EXPECT_EQ(rows[2].key, "*" + std::to_string(wine));
    // The "*" belongs only to the key; CODIGO keeps the plain article code.
    EXPECT_EQ(rows[2].CODIGO, wine);

    // The table holds the rows until its next opening empties it.
    store::TTzDbf check;
    check.DbfFileName = dm->FileOf(dm->temp).string();
    check.Open();
    EXPECT_EQ(check.RecordCount(), 3u);
    check.Close();
}

}  // namespace
