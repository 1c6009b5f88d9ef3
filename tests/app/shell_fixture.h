// A shell on a temporary application folder with a fixed clock, the message-box double, a
// splash that does not wait and a form launcher that records which forms were opened (and
// runs what a test gives it in place of a form).
#pragma once

#include "app/shell_model.h"
#include "common/test_files.h"

#include <gtest/gtest.h>
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <functional>
#include <map>

namespace korban::testing {

class FakeForms : public app::FormLauncher {
public:
    bool open(app::FormId form) override {
        opened.push_back(form);
        const auto it = actions.find(form);
        if (it == actions.end()) return false;
        it->second();
        return true;
    }
    std::vector<app::FormId> opened;
    std::map<app::FormId, std::function<void()>> actions;
};

class FakeSplash : public app::SplashScreen {
public:
    void show() override { ++shown; }
    void finish() override { ++finished; }
    int shown = 0;
    int finished = 0;
};

class FakeProbe : public app::ExclusiveAccessProbe {
public:
    bool tryExclusive(const app::WorkstationState&) override {
        ++calls;
        return allow;
    }
    bool allow = true;
    int calls = 0;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setErrorMode(store::ErrorMode::Catch);
        store::setTodaySource([this] { return clock.today(); });
    }
    void TearDown() override { store::setTodaySource(nullptr); }

    std::unique_ptr<app::ShellModel> makeShell(std::vector<std::string> arguments = {}) {
        app::ShellServices services;
        services.clock = &clock;
        services.messages = &messages;
        services.forms = &forms;
        services.splash = &splash;
        services.exclusive = &probe;
        services.controlStore = [](const std::string& data) {
            return std::make_unique<app::DbfControlRecordStore>(data);
        };
        services.printerNames = [this] { return printers; };
        services.drawerReport = [this](const app::WorkstationState&) { ++drawerReports; };
        if (customise) customise(services);
        return std::make_unique<app::ShellModel>(
            app::ShellSetup{folder.folder(), std::move(arguments), "test-machine", "1.2.3.4"}, services);
    }
    std::unique_ptr<app::ShellModel> startShell(std::vector<std::string> arguments = {}) {
        auto shell = makeShell(std::move(arguments));
        shell->start();
        return shell;
    }
    std::string ini() const { return folder.file("KORBAN.INI"); }
    std::string data(const std::string& name = "") const { return folder.folder() + "Datos" + (name.empty() ? "" : "/" + name); }
    // Appends a control record straight into the data folder's control table.
    void addControlRecord(const app::ControlRecord& record) {
        std::filesystem::create_directories(data());
        app::DbfControlRecordStore store(data());
        app::ControlRecordScope scope(store);
        store.append(record);
    }
    std::optional<app::ControlRecord> controlRecord(int year) {
        app::DbfControlRecordStore store(data());
        app::ControlRecordScope scope(store);
        return store.find(year);
    }

    TempFolder folder;
    app::FixedClock clock{store::Date::fromYmd(2026, 3, 1)};
    ui::RecordingMessageService messages;
    FakeForms forms;
    FakeSplash splash;
    FakeProbe probe;
    std::vector<std::string> printers;
    int drawerReports = 0;
    // Changes the services before the shell is made (the data module's store, for example).
    std::function<void(app::ShellServices&)> customise;
};

}  // namespace korban::testing
