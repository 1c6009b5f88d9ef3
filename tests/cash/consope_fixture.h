// Fixture of the operations query tests: the sale history of SaleHistoryTest, and a second
// data module that reads the workstation state the shell would own (app::WorkstationState
// through DataStateView), as the window does, so that switching the working year to show
// another year's ticket reaches the handles' file names.
#pragma once

#include "sale_history.h"

#include "app/data_bridge.h"
#include "cash/consope_model.h"
#include "devices/port.h"
#include "reports/banded_report.h"
#include "ui/message_service.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korban::testing {

class TestWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return s; }
    app::WorkstationState& editState() override { return s; }
    void stateChanged() override {}
    app::WorkstationState s;
};

// Every printout the channel sends, by port; fails on request.
class PrintoutsWriter : public devices::PortWriter {
public:
    devices::WriteResult write(const devices::PortTarget& target, std::string_view bytes) override {
        writes.push_back({target.text, std::string(bytes)});
        return fail ? devices::WriteResult::failure("apagada") : devices::WriteResult{};
    }
    std::vector<std::pair<std::string, std::string>> writes;
    bool fail = false;
};

class ConsopeTest : public SaleHistoryTest {
protected:
    void SetUp() override {
        SaleHistoryTest::SetUp();
        station.s.app_folder = folder.folder();
        station.s.data_folder = state.dataFolder().string();
        station.s.setWorkDate(day(14));
        station.s.vat_rates = {10, 21, 4, 0};
        station.s.price_mode = "I";
        station.s.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
        station.s.ticket_port = "LPT1";
        station.s.ticket_emulation = "Normal";
        station.s.workstation_tag = "2";
        station.s.zone_names = {"SALON", "TERRAZA", "", ""};
        view.attach(&station);
        channel.readyCheck = [this](const devices::PortTarget&) { return ready; };
    }
    void TearDown() override {
        model.reset();
        tables.reset();
        SaleHistoryTest::TearDown();
    }

    // The window's model over its own data module, created as the window creates it.
    cash::ConsopeModel& open(const std::string& ticket = {}, int year = 0) {
        closeSales();
        dm->TB_CONTROL.Close();
        model.reset();
        tables.reset();
        tables = std::make_unique<data::TDM_TABLAS>(view);
        model = std::make_unique<cash::ConsopeModel>(
            cash::ConsopeServices{*tables, station, messages, channel, nullptr});
        model->ticketPrinter().timeOfPrinting = [] { return std::string("13:45"); };
        model->summaryPrinter().printReport = [this](reports::BandedReport& report) {
            rolls.push_back(report.title());
            return onRoll ? onRoll(report) : true;
        };
        model->summaryPrinter().printerNames = [] { return std::vector<std::string>{}; };
        EXPECT_TRUE(model->create());
        if (!ticket.empty()) model->setTicketToShow(ticket, year);
        model->show();
        return *model;
    }

    int shownTicket() { return static_cast<int>(model->headers().FieldByName("N_ALBARAN").AsInteger()); }
    // The lines of the header in view, as "quantity description" from the first.
    std::vector<std::string> shownLines() {
        std::vector<std::string> out;
        store::TTzDbf& l = model->lines();
        if (l.IsEmpty()) return out;
        for (l.First(); !l.Eof(); l.Next())
            out.push_back(l.FieldByName("CANTIDAD").AsString() + " " + l.FieldByName("DESCRIPCIO").AsString());
        l.First();
        return out;
    }

    using ConsopeModel = cash::ConsopeModel;
    TestWorkstation station;
    app::DataStateView view;
    ui::RecordingMessageService messages;
    PrintoutsWriter writer;
    devices::PrinterChannel channel{devices::PortMap(""), writer};
    bool ready = true;
    std::vector<QString> rolls;   // the document titles of the roll reports printed
    std::function<bool(reports::BandedReport&)> onRoll;
    std::unique_ptr<data::TDM_TABLAS> tables;
    std::unique_ptr<ConsopeModel> model;
};

}  // namespace korban::testing
