// Fixture of the terminal tests: a private application folder with the sample bar (zones of 20
// and 12 tables, the payment methods, families, articles, waiters), a workstation state of its
// own, the data module over it, the message double, a customer display writing to a recording
// line, and a terminal model with dialogs answered by the test.
#pragma once

#include "sales/terminal_model.h"
#include "sales/touch_grids.h"

#include "app/data_bridge.h"
#include "common/test_files.h"
#include "data/sample_data.h"
#include "devices/customer_display.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace korban::testing {

class TestWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// A serial line that keeps what the display sent.
class RecordingLine : public devices::SerialLine {
public:
    explicit RecordingLine(std::string& sink) : sink_(sink) {}
    bool isOpen() const override { return open_; }
    bool open(const std::string&) override { return open_ = true; }
    bool write(std::string_view bytes) override {
        sink_.append(bytes);
        return true;
    }
    void close() override { open_ = false; }

private:
    std::string& sink_;
    bool open_ = false;
};

// Sets up the sample bar's workstation state on `folder` for 14 March 2026, single shift.
inline void barState(app::WorkstationState& s, const std::string& folder) {
    s.program_folder = folder;
    s.app_folder = folder;
    s.data_folder = folder + "Datos";
    s.setWorkDate(store::Date::fromYmd(2026, 3, 14));
    s.shift_code = "U";
    s.operator_number = 1;
    s.operator_fixed = "S";
    s.fixed_prices = "S";
    s.auto_kitchen = s.auto_bar = s.auto_ticket = "N";
    s.ticket_port = s.kitchen_port = s.bar_port = s.display_port = "Nada";
    s.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
    s.sales_screen = "0";
    s.zone_tables = {"20", "12", "0", "0"};
    s.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
    s.zone_increase = {"0", "10", "0", "0"};
    s.vat_rates = {10, 21, 4, 0};
    s.price_mode = "I";
    s.workstation_tag = "1";
    s.startup_complete = true;
}

inline void seedBar(const std::string& folder) {
    data::SeedOptions options;
    options.dataFolder = folder + "Datos";
    options.year = 2026;
    data::seedDataFolder(options);
}

// One workstation of a test's child process on the sample bar's folder: its own workstation
// state (tag `tag`), data module, message double and terminal model, created and activated.
struct ChildWorkstation {
    ChildWorkstation(const std::string& folder, const std::string& tag, const std::string& time) {
        barState(ws.state_, folder);
        ws.state_.workstation_tag = tag;
        view.attach(&ws);
        dm = std::make_unique<data::TDM_TABLAS>(view);
        sales::TerminalServices services;
        services.messages = &messages;
        services.timeOfDay = [time] { return time; };
        terminal = std::make_unique<sales::TerminalModel>(*dm, ws, services, false);
        created = terminal->create();
        if (created) terminal->activate();
    }
    ~ChildWorkstation() {
        if (created) terminal->close();
    }
    TestWorkstation ws;
    app::DataStateView view;
    std::unique_ptr<data::TDM_TABLAS> dm;
    ui::RecordingMessageService messages;
    std::unique_ptr<sales::TerminalModel> terminal;
    bool created = false;
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setErrorMode(store::ErrorMode::Catch);
        store::setTodaySource([] { return store::Date::fromYmd(2026, 3, 14); });
        seedBar(folder.folder());
        barState(workstation.state_, folder.folder());
        dataState.attach(&workstation);
        dm = std::make_unique<data::TDM_TABLAS>(dataState);
        dm->OnInformation = [this](const std::string& text) { messages.information("Información", QString::fromStdString(text)); };
        workstation.state_.display_port = "COM1";
        display = std::make_unique<devices::CustomerDisplay>("COM1", devices::PortMap(folder.file("KORBAN.INI")),
                                                             std::make_unique<RecordingLine>(displayBytes));
    }
    void TearDown() override {
        if (terminal) terminal->close();
        terminal.reset();
        dm.reset();
        store::setTodaySource(nullptr);
    }

    // A terminal created and activated, on the tables screen.
    sales::TerminalModel& open(bool large = false) {
        sales::TerminalServices services;
        services.messages = &messages;
        services.display = display.get();
        services.askAmount = [this](const QString& caption) {
            captions.push_back(caption);
            const data::Money amount = amounts.empty() ? data::Money() : amounts.front();
            if (!amounts.empty()) amounts.pop_front();
            return amount;
        };
        services.askUnlockPassword = [this] { return unlockPassword; };
        services.timeOfDay = [] { return std::string("13:45:10"); };
        if (moreServices) moreServices(services);
        terminal = std::make_unique<sales::TerminalModel>(*dm, workstation, services, large);
        EXPECT_TRUE(terminal->create());
        terminal->activate();
        return *terminal;
    }

    // Article codes of the sample bar (codes 1 and 2 are the free-sale ones; 21.. the others).
    std::int64_t articleNamed(const std::string& description) {
        store::TTzDbf& a = dm->TEMP_ARTICULOS;
        const bool wasOpen = a.Active();
        if (!wasOpen) a.Open();
        const std::string filter = a.Filter();
        a.SetFilterTo("");
        std::int64_t code = 0;
        for (a.First(); !a.Eof(); a.Next())
            if (a.FieldByName("DESCRIPCIO").AsString() == description) code = a.FieldByName("CODIGO").AsInteger();
        a.SetFilterTo(filter);
        if (!wasOpen) a.Close();
        return code;
    }
    std::string stockOf(std::int64_t code) {
        store::TTzDbf reader("stock");
        reader.DbfFileName = dm->FileOf(dm->TB_ARTICULOS).string();
        reader.ReadOnly = true;
        reader.Open();
        reader.SetOrderToTag("DATOS_A1");
        return reader.FindExact(std::to_string(code)) ? reader.FieldByName("EXISTENCIA").AsString() : "";
    }
    // Letter of table n of zone z as stored now.
    std::string letter(int zone, int n) { return terminal->states().letter(zone, n); }
    std::int64_t ticketOn(int zone, int n) { return terminal->states().ticket(zone, n); }
    QStringList shown() {
        QStringList out;
        for (const ui::Message& m : messages.shown()) out << m.title + " / " + QString(m.text).replace('\r', '|');
        messages.clear();
        return out;
    }
    std::string header(const char* field) { return dm->TB_CDTO_CAB.FieldByName(field).AsString(); }
    // The stored lines of the sale on screen, newest first: "quantity description price colour".
    std::vector<std::string> lines();

    TempFolder folder;
    TestWorkstation workstation;
    app::DataStateView dataState;
    std::unique_ptr<data::TDM_TABLAS> dm;
    ui::RecordingMessageService messages;
    std::string displayBytes;
    std::unique_ptr<devices::CustomerDisplay> display;
    std::deque<data::Money> amounts;
    std::vector<QString> captions;
    QString unlockPassword;
    // Services a test adds before the terminal is made (printers, the fiscal seam).
    std::function<void(sales::TerminalServices&)> moreServices;
    std::unique_ptr<sales::TerminalModel> terminal;
};

// Read through a handle of the test's own, so the terminal's lines handle never moves.
inline std::vector<std::string> TerminalTest::lines() {
    std::vector<std::string> out;
    const std::string key = dm->TB_CDTO_CAB.KeyText("C_ALBARAN");
    store::TTzDbf l("lines");
    l.DbfFileName = dm->FileOf(dm->TB_CDTO_DET).string();
    l.ReadOnly = true;
    l.HideDeletedRecs = true;
    l.Open();
    l.SetOrderToTag("DATOS_1");
    if (!l.Find(key)) return out;
    for (; !l.Eof() && l.KeyText("N_ALBARAN") == key; l.Next()) {
        const QColor c = sales::TerminalModel::lineColor(l);
        const char* colour = !c.isValid() ? "" : c.red() > 150 ? " red" : c.green() > 100 ? " green" : " blue";
        out.push_back(l.FieldByName("CANTIDAD").AsString() + " " + l.FieldByName("DESCRIPCIO").AsString() + " " +
                      l.FieldByName("PVP_EU").AsString() + colour);
    }
    return out;
}

}  // namespace korban::testing
