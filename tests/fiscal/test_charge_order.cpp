// The charge's order with the fiscal record, on a real data folder: the sale header stored as
// charged, then the record, then the ticket. Two processes charging at once leave one sound
// chain (checked by korban-verifactu) with exactly one record per ticket; a process killed
// between the header and the record, or between the record and the print, leaves a state the
// restart puts right: the missing record is generated, a reprint carries the QR, a second
// charge adds nothing.
#include "data/data_test_util.h"
#include "fiscal_fixture.h"
#include "korban_test_paths.h"

#include "devices/port_writer.h"
#include "devices/printer_channel.h"
#include "devices/ticket_printer.h"
#include "fiscal/fiscal_services.h"
#include "fiscal/sale_recovery.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using namespace korban::fiscal;

namespace {

class ChargeOrder : public korban::testing::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        makeControl();
        article = addArticle("CANA", "11.00", 1, "1000");
        fiscal::testing::writeSettings(dataFolder() + "/");
        for (store::TTzDbf* t : {&dm->TB_CDTO_CAB, &dm->TB_CDTO_DET}) t->Open();
        for (store::TTzDbf* t : dm->Handles()) t->Close();
    }
    std::string dataFolder() const { return state.dataFolder().string(); }

    // A sale of one line, then steps 1 (header charged) and, unless stopped before, 2 (the record).
    std::int64_t charge(data::TDM_TABLAS& dm, const std::string& dataFolder, bool record) {
        store::TTzDbf& h = dm.TB_CDTO_CAB;
        if (!h.Active()) h.Open();
        h.Append();
        h.Post();
        store::TTzDbf& line = dm.TB_CDTO_DET;
        if (!line.Active()) line.Open();
        line.Append();
        line.FieldByName("CODIGO").SetAsInteger(article);
        line.FieldByName("REFERENCIA").SetAsString("CANA");
        line.FieldByName("CANTIDAD").SetAsInteger(1);
        line.FieldByName("PVP_EU").SetAsString("11.00");
        line.Post();
        h.Edit();
        h.FieldByName("IVA1").SetAsInteger(10);
        h.FieldByName("NETO1_EU").SetAsString("10.00");
        h.FieldByName("IVA1_EU").SetAsString("1.00");
        h.FieldByName("TOTAL_EU").SetAsString("11.00");
        h.FieldByName("SITUACION").SetAsString("C");
        h.Post();
        const std::int64_t number = h.FieldByName("N_ALBARAN").AsInteger();
        if (record) {
            Verifactu vf(dataFolder, 2026);
            vf.issueTicket(TicketFromSaleHeader(h));
        }
        return number;
    }

    std::vector<ChainEntry> recordsOf(std::int64_t number) {
        Verifactu vf(dataFolder(), 2026);
        return vf.chain().findBySerie(vf.ticketSerie(2026, number), true);
    }

    // Step 3: the ticket of the sale current in the header, as the terminal prints it.
    std::string print() {
        InstallTicketQrLookup();
        app::WorkstationState station;
        station.program_folder = station.app_folder = folder_.folder();
        station.data_folder = dataFolder();
        station.work_year = 2026;
        station.ticket_port = folder_.file("impresora");
        station.ticket_emulation = "Normal";
        station.price_mode = "I";
        korban::testing::writeAll(folder_.file("impresora"), "");
        devices::SystemPortWriter writer;
        devices::PrinterChannel channel(devices::PortMap(station.settingsFile()), writer);
        ui::RecordingMessageService messages;
        devices::TicketPrinter printer(channel, messages);
        printer.printCurrentSale(*dm, station);
        return korban::testing::readAll(folder_.file("impresora"));
    }

    korban::testing::TempFolder folder_;
    std::int64_t article = 0;
};

// Runs `body` in a child process; returns its exit status.
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(ChargeOrder, TwoWorkstationsChargingAtOnceKeepOneChain) {
    constexpr int kEach = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                data::TDM_TABLAS own(state);
                for (int i = 0; i < kEach; ++i) charge(own, dataFolder(), true);
                _exit(0);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                _exit(1);
            }
        }
        children.push_back(pid);
    }
    EXPECT_TRUE(fiscal::testing::allSucceeded(children));
    for (int n = 1; n <= 2 * kEach; ++n) EXPECT_EQ(recordsOf(n).size(), 1u) << n;
    int status = -1;
    const std::string out = korban::testing::run(std::string(KORBAN_BIN_DIR) + "/korban-verifactu --datos '" + dataFolder() +
                                                 "' verificar --xml", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Cadena correcta: 30 registros.\n");
}

TEST_F(ChargeOrder, KilledBetweenHeaderAndRecord) {
    ASSERT_EQ(inChild([&] {
        data::TDM_TABLAS own(state);
        charge(own, dataFolder(), false);
        return 0;   // the power goes here: charged, no record, no ticket
    }), 0);
    EXPECT_TRUE(recordsOf(1).empty());
    // The restart gives the sale its record, once.
    Verifactu vf(dataFolder(), 2026);
    EXPECT_EQ(RecoverUnrecordedSales(*dm, 2026, vf), 1);
    EXPECT_EQ(RecoverUnrecordedSales(*dm, 2026, vf), 0);
    ASSERT_EQ(recordsOf(1).size(), 1u);
    dm->TB_CDTO_CAB.Open();
    dm->TB_CDTO_CAB.Last();
    const std::string ticket = print();
    EXPECT_NE(ticket.find("QR tributario:"), std::string::npos);
    EXPECT_NE(ticket.find("numserie=T2026-000001&fecha=14-03-2026&importe=11.00"), std::string::npos);
    EXPECT_NE(ticket.find("Factura simplificada T2026-000001"), std::string::npos);
}

TEST_F(ChargeOrder, KilledBetweenRecordAndPrint) {
    ASSERT_EQ(inChild([&] {
        data::TDM_TABLAS own(state);
        charge(own, dataFolder(), true);
        return 0;   // the power goes here: charged, recorded, not printed
    }), 0);
    ASSERT_EQ(recordsOf(1).size(), 1u);
    Verifactu vf(dataFolder(), 2026);
    EXPECT_EQ(RecoverUnrecordedSales(*dm, 2026, vf), 0);
    dm->TB_CDTO_CAB.Open();
    dm->TB_CDTO_CAB.Last();
    // The charge run again gives the same record; the reprint carries its QR.
    EXPECT_EQ(vf.issueTicket(TicketFromSaleHeader(dm->TB_CDTO_CAB)).outcome, IssueOutcome::AlreadyIssued);
    EXPECT_NE(print().find("numserie=T2026-000001&fecha=14-03-2026&importe=11.00"), std::string::npos);
    EXPECT_EQ(vf.chain().count(), 1u);
}

TEST_F(ChargeOrder, OpenSalesAndRecordsOffGetNothing) {
    dm->TB_CDTO_CAB.Open();
    dm->TB_CDTO_CAB.Append();
    dm->TB_CDTO_CAB.Post();   // an open sale ("P"): not charged
    Verifactu vf(dataFolder(), 2026);
    EXPECT_EQ(RecoverUnrecordedSales(*dm, 2026, vf), 0);
    fiscal::testing::writeSettings(dataFolder() + "/", false);
    charge(*dm, dataFolder(), true);
    EXPECT_EQ(print().find("QR tributario"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/verifactu.dbf"));
}
