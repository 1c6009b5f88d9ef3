// The fiscal record of a charged ticket, driven through the terminal as a waiter charges: the
// record chained in the data folder with the sale's own amounts, the ticket printed with its
// QR code, a re-opened table charged again giving its correction, what stops a charge before
// it stores anything (settings incomplete, a ticket over what a simplified invoice allows), a
// record that cannot be made leaving the charge to be finished by a touch on the table, and the
// recovery at the terminal's start, which never reaches back before the records were turned on.
#include "charge_fixture.h"
#include "fiscal/fiscal_fixture.h"

#include "fiscal/fiscal_services.h"
#include "fiscal/verifactu.h"
#include "sales/fiscal_issuer.h"
#include "sales/split_model.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace korban;
using korban::testing::ChargeTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ChargeFiscal : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        workstation.state_.ticket_port = "ticket.prn";
        workstation.state_.auto_ticket = "S";
        fiscal::testing::writeSettings(dataFolder());
        fiscal::InstallTicketQrLookup();
    }
    std::string dataFolder() const { return workstation.state_.data_folder + "/"; }

    // The chain's records of a ticket (its own and its corrections), oldest first.
    std::vector<fiscal::ChainEntry> recordsOf(std::int64_t ticket) {
        fiscal::Verifactu vf(dataFolder(), 2026);
        return vf.chain().findBySerie(vf.ticketSerie(2026, ticket), true);
    }
    fiscal::ChainVerdict verify() {
        fiscal::FiscalChain chain(dataFolder());
        return fiscal::VerifyChain(chain, true);
    }
    std::string ticketPrinted() {
        std::string bytes = printed["ticket.prn"];
        printed["ticket.prn"].clear();
        return bytes;
    }
    static std::string serie(std::int64_t ticket) {
        char text[32];
        std::snprintf(text, sizeof text, "T2026-%06lld", static_cast<long long>(ticket));
        return text;
    }
    static std::string qr(const std::string& numSerie, const char* amount) {
        return "numserie=" + numSerie + "&fecha=14-03-2026&importe=" + amount;
    }
};

}  // namespace

TEST_F(ChargeFiscal, EveryChargedTicketHasItsChainedRecordAndPrintsItsQr) {
    open();
    const std::int64_t first = sellAmount(1, 5, "42.30");
    charge(1, 5, "50");
    const std::int64_t second = sellAmount(1, 6, "7.50");
    charge(1, 6, "10");
    EXPECT_EQ(letter(1, 6), "N");

    const auto a = recordsOf(first), b = recordsOf(second);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].record.type, fiscal::InvoiceType::F2);
    EXPECT_EQ(a[0].record.numSerie, serie(first));
    EXPECT_EQ(a[0].record.importeTotal, "42.30");
    EXPECT_EQ(a[0].record.issueDate, "14-03-2026");
    EXPECT_EQ(b[0].record.importeTotal, "7.50");
    EXPECT_EQ(b[0].record.previousHash, a[0].record.hash) << "the second ticket is chained to the first";
    const fiscal::ChainVerdict verdict = verify();
    EXPECT_TRUE(verdict.sound()) << verdict.reason;
    EXPECT_EQ(verdict.records, 2u);

    // Both tickets printed, each with its own record's QR, the date and number it was issued with.
    const std::string bytes = ticketPrinted();
    EXPECT_THAT(bytes, HasSubstr("QR tributario:"));
    EXPECT_THAT(bytes, HasSubstr(qr(serie(first), "42.30")));
    EXPECT_THAT(bytes, HasSubstr(qr(serie(second), "7.50")));
    EXPECT_THAT(bytes, HasSubstr("Factura simplificada " + serie(second)));
    EXPECT_TRUE(shown().isEmpty());

    // "Ticket" on the charged sale prints the same record again and makes no other.
    ASSERT_TRUE(terminal->positionOnTicket(first));
    terminal->printTicket();
    EXPECT_THAT(ticketPrinted(), HasSubstr(qr(serie(first), "42.30")));
    EXPECT_EQ(verify().records, 2u);
}

TEST_F(ChargeFiscal, AReopenedTableChargedAgainGivesItsCorrection) {
    open();
    const std::int64_t ticket = sellAmount(1, 5, "20.00");
    charge(1, 5, "20");
    ASSERT_EQ(recordsOf(ticket).size(), 1u);
    ticketPrinted();

    // Re-opened and charged with nothing changed: the record it has, no other.
    terminal->states().storeSale(1, 5, ticket);
    charge(1, 5, "20");
    EXPECT_EQ(recordsOf(ticket).size(), 1u);
    EXPECT_THAT(ticketPrinted(), HasSubstr(qr(serie(ticket), "20.00")));

    // Re-opened, a line added, charged again: a correction by differences under a new number,
    // and the ticket prints the correction's QR.
    terminal->states().storeSale(1, 5, ticket);
    amounts.push_back(data::Money::parse("5.50"));
    sell(1, 5, {1});
    charge(1, 5, "30");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    const auto records = recordsOf(ticket);
    ASSERT_EQ(records.size(), 2u);
    const fiscal::FiscalRecord& r5 = records[1].record;
    EXPECT_EQ(r5.type, fiscal::InvoiceType::R5);
    EXPECT_EQ(r5.numSerie, serie(ticket) + "-R1");
    EXPECT_EQ(r5.importeTotal, "5.50");
    EXPECT_THAT(records[1].xml, HasSubstr("<sum1:FacturasRectificadas><sum1:IDFacturaRectificada><sum1:IDEmisorFactura>"
                                          "B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>" +
                                          serie(ticket) + "</sum1:NumSerieFactura>"));
    EXPECT_EQ(r5.previousHash, records[0].record.hash);
    const std::string bytes = ticketPrinted();
    EXPECT_THAT(bytes, HasSubstr(qr(serie(ticket) + "-R1", "5.50")));
    EXPECT_THAT(bytes, Not(HasSubstr(qr(serie(ticket), "20.00"))));
    EXPECT_TRUE(verify().sound());
}

// What stops a charge before it writes anything: the sale stays on the screen, open, with no
// record; the waiter reads why.
TEST_F(ChargeFiscal, ChargesTheRecordsCannotCoverStoreNothing) {
    struct Case {
        const char* name;
        const char* amount;
        const char* settings;   // replaces verifactu.ini ("" keeps the complete one)
        const char* message;
    };
    const Case cases[] = {
        {"settings without the system's producer", "12.00", "[VeriFactu]\nActivo=S\nEntorno=Pruebas\n",
         "Faltan el nombre y el NIF del productor del sistema."},
        {"a ticket over 3,000 euros", "3000.01", "",
         "El ticket suma 3000,01 €: un ticket (factura simplificada) no puede pasar de 3.000,00 €."},
    };
    open();
    int table = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.settings) std::ofstream(dataFolder() + "verifactu.ini") << c.settings;
        else fiscal::testing::writeSettings(dataFolder());
        const std::int64_t ticket = sellAmount(1, table, c.amount);
        charge(1, table, "5000");
        EXPECT_EQ(sale(ticket, "SITUACION"), "P");
        EXPECT_EQ(terminal->screen(), sales::TerminalModel::Screen::Order) << "the sale stays on the screen";
        const QStringList said = shown();
        ASSERT_EQ(said.size(), 1);
        EXPECT_THAT(said[0].toStdString(), HasSubstr("VERI*FACTU / "));
        EXPECT_THAT(said[0].toStdString(), HasSubstr(c.message));
        EXPECT_TRUE(ticketPrinted().empty());
        terminal->escapeTable();
        ++table;
    }
    EXPECT_EQ(fiscal::FiscalChain(dataFolder()).count(), 0u);
    // 3,000.00 exactly is still a ticket.
    fiscal::testing::writeSettings(dataFolder());
    const std::int64_t ticket = sellAmount(1, 9, "3000.00");
    charge(1, 9, "3000");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_EQ(recordsOf(ticket).size(), 1u);
}

// The record could not be made once the sale was stored (here: this workstation's clock is a
// day behind the ticket's date). Nothing prints; the table keeps its charge mark; a touch on it
// once the clock is right makes the record and frees the table.
TEST_F(ChargeFiscal, ARecordThatCannotBeMadeLeavesTheChargeToFinishLater) {
    fiscal::testing::TestClock clock;
    clock.now.day = 13;
    sales::FiscalIssuer issuer(workstation, messages, clock.source());
    moreServices = [this, &issuer](sales::TerminalServices& s) {
        s.portWriter = [this] { return std::make_unique<korban::testing::RecordingWriter>(printed, failing); };
        s.issuer = &issuer;
    };
    open();
    const std::int64_t ticket = sellAmount(1, 5, "12.00");
    charge(1, 5, "12");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C") << "the money was taken: the sale is charged";
    EXPECT_EQ(letter(1, 5), "C") << "the charge waits for its record";
    EXPECT_TRUE(recordsOf(ticket).empty());
    EXPECT_TRUE(ticketPrinted().empty());
    const QStringList said = shown();
    ASSERT_EQ(said.size(), 1);
    EXPECT_THAT(said[0].toStdString(), HasSubstr("VERI*FACTU / La venta " + std::to_string(ticket) +
                                                 " está cobrada, pero no se ha podido generar su registro fiscal:"));
    EXPECT_THAT(said[0].toStdString(), HasSubstr("es posterior a la de hoy"));

    // Touched again with the clock still wrong: the same reason, the table still waits.
    terminal->touchTable(1, 5);
    EXPECT_EQ(letter(1, 5), "C");
    EXPECT_EQ(shown().size(), 1);

    clock.now.day = 14;
    terminal->closeClick();
    terminal->touchTable(1, 5);
    EXPECT_EQ(recordsOf(ticket).size(), 1u);
    EXPECT_EQ(letter(1, 5), "N");
    EXPECT_EQ(sale(ticket, "SITUACION"), "C");
    EXPECT_TRUE(shown().isEmpty());
}

// At the terminal's start: a counter sale a power cut left charged without its record gets it;
// sales charged before the records were turned on never do.
TEST_F(ChargeFiscal, TheStartGivesTheirRecordOnlyToSalesChargedSinceTheRecordsBegan) {
    std::string hour = "12:10:00";
    const auto printers = moreServices;
    moreServices = [&](sales::TerminalServices& s) {
        printers(s);
        s.timeOfDay = [&] { return hour; };
    };
    fiscal::testing::writeSettings(dataFolder(), false);
    open();
    const std::int64_t before = sellAmount(1, 5, "10.00");
    charge(1, 5, "10");
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "verifactu.dbf")) << "records off: none";

    // The same day, at 13:00, the records are turned on.
    fiscal::testing::writeSettings(dataFolder());
    fiscal::FiscalSettings settings = fiscal::SettingsStore(dataFolder()).load();
    settings.activeSince = "2026-03-14 13:00:00";
    ASSERT_TRUE(fiscal::SettingsStore(dataFolder()).save(settings));

    // A counter sale cut off between its charge and its record: charged, no record, no table.
    hour = "13:45:10";
    const std::int64_t cut = sellAmount(1, 6, "8.00");
    ASSERT_TRUE(terminal->positionOnTicket(cut));
    store::TTzDbf& h = dm->TB_CDTO_CAB;
    h.Edit();
    h.FieldByName("SITUACION").SetAsString("C");
    h.Post();
    terminal->states().free(1, 6);
    terminal->close();
    terminal.reset();

    open();
    EXPECT_EQ(recordsOf(cut).size(), 1u);
    EXPECT_TRUE(recordsOf(before).empty()) << "charged before the records were on";
    const QStringList said = shown();
    ASSERT_EQ(said.size(), 1);
    EXPECT_THAT(said[0].toStdString(), HasSubstr("Se ha generado el registro fiscal de una venta"));
}

// "Ticket" on a charged sale that has no record: the record is made first, as the repair makes
// it, and the ticket prints with its QR; when it cannot be made nothing prints. A sale charged
// before the records were turned on prints as it did then, without a record or a QR.
TEST_F(ChargeFiscal, AReprintMakesTheMissingRecordFirstOrPrintsNothing) {
    fiscal::testing::TestClock clock;
    std::string hour = "12:10:00";
    sales::FiscalIssuer issuer(workstation, messages, clock.source());
    moreServices = [&](sales::TerminalServices& s) {
        s.portWriter = [this] { return std::make_unique<korban::testing::RecordingWriter>(printed, failing); };
        s.issuer = &issuer;
        s.timeOfDay = [&] { return hour; };
    };
    fiscal::testing::writeSettings(dataFolder(), false);
    open();
    const std::int64_t before = sellAmount(1, 4, "10.00");
    charge(1, 4, "10");
    fiscal::testing::writeSettings(dataFolder());
    fiscal::FiscalSettings settings = fiscal::SettingsStore(dataFolder()).load();
    settings.activeSince = "2026-03-14 13:00:00";
    ASSERT_TRUE(fiscal::SettingsStore(dataFolder()).save(settings));
    ticketPrinted();

    ASSERT_TRUE(terminal->positionOnTicket(before));
    terminal->printTicket();
    EXPECT_THAT(ticketPrinted(), Not(HasSubstr("QR tributario:")));
    EXPECT_TRUE(recordsOf(before).empty()) << "charged before the records were on";

    hour = "13:45:10";
    clock.now.day = 13;
    const std::int64_t ticket = sellAmount(1, 5, "12.00");
    charge(1, 5, "12");
    ASSERT_EQ(sale(ticket, "SITUACION"), "C");
    ASSERT_TRUE(recordsOf(ticket).empty());
    shown();
    ASSERT_TRUE(terminal->positionOnTicket(ticket));
    terminal->printTicket();
    EXPECT_TRUE(ticketPrinted().empty()) << "never a ticket without the QR it should carry";
    const QStringList said = shown();
    ASSERT_EQ(said.size(), 1);
    EXPECT_THAT(said[0].toStdString(), HasSubstr("VERI*FACTU / La venta " + std::to_string(ticket) +
                                                 " no tiene su registro fiscal y no se ha podido generar ahora:"));

    clock.now.day = 14;
    terminal->printTicket();
    ASSERT_EQ(recordsOf(ticket).size(), 1u);
    EXPECT_THAT(ticketPrinted(), HasSubstr(qr(serie(ticket), "12.00")));
    EXPECT_TRUE(shown().isEmpty());
    terminal->printTicket();
    EXPECT_EQ(recordsOf(ticket).size(), 1u) << "printed again: the same record";
}

// A split bill's part is charged through the same charge: its own F2 with its own amount and
// QR; the rest gets its own when the table is charged.
TEST_F(ChargeFiscal, ASplitBillsPartHasItsOwnRecord) {
    open();
    const std::int64_t table = sellAmount(1, 5, "20.00");
    terminal->closeClick();
    terminal->touchTable(1, 5);
    terminal->split().open();
    terminal->split().setMode(sales::SplitModel::Mode::Even);
    ASSERT_TRUE(terminal->split().accept());
    const std::int64_t part = terminal->ticketNumber();
    terminal->setFieldText(sales::Field::Entrega, QStringLiteral("10"));
    terminal->key(sales::Key::Final);
    ASSERT_EQ(recordsOf(part).size(), 1u);
    EXPECT_EQ(recordsOf(part)[0].record.importeTotal, "10.00");
    EXPECT_THAT(ticketPrinted(), HasSubstr(qr(serie(part), "10.00")));
    EXPECT_TRUE(recordsOf(table).empty()) << "the rest is still open on the table";
    charge(1, 5, "10");
    ASSERT_EQ(recordsOf(table).size(), 1u);
    EXPECT_EQ(recordsOf(table)[0].record.importeTotal, "10.00");
    EXPECT_TRUE(verify().sound());
}
