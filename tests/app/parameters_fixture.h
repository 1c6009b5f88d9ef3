// A workstation on a seeded data folder (2026: "BAR LA PLAZA", zones of 20 and 15 tables,
// articles 1 and 2 for free sales) with its data module, the message double and the readers
// the parameters tests check the stores with: our own handles and python3-dbfread.
#pragma once

#include "app/control_record.h"
#include "app/data_bridge.h"
#include "app/ini_file.h"
#include "app/settings.h"
#include "common/test_files.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace korban::testing {

class TestWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override { ++changes; }
    app::WorkstationState state_;
    int changes = 0;
};

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setTodaySource([] { return store::Date::fromYmd(2026, 3, 14); });
        data::SeedOptions seed;
        seed.dataFolder = folder.file("Datos");
        seed.year = 2026;
        data::seedDataFolder(seed);
        app::WorkstationState& s = ws.state_;
        s.program_folder = folder.folder();
        app::ReadStartupSettings(app::IniFile(s.settingsFile()), s);
        s.network_folder.clear();
        s.resolveFolders();
        s.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        s.help_enabled = s.daily_copy_enabled = true;
        {
            app::DbfControlRecordStore control(s.data_folder);
            app::ControlRecordScope scope(control);
            app::FillStateFromControl(*control.find(2026), s);
        }
        view.attach(&ws);
        tables = std::make_unique<data::TDM_TABLAS>(view);
    }
    void TearDown() override {
        tables.reset();
        store::setTodaySource(nullptr);
    }

    std::string ini() const { return ws.state_.settingsFile(); }
    std::string iniValue(const char* section, const char* key) const {
        return app::IniFile(ini()).read(section, key, "<ausente>");
    }
    app::ControlRecord control() {
        app::DbfControlRecordStore store(ws.state_.data_folder);
        app::ControlRecordScope scope(store);
        return *store.find(2026);
    }
    // The zone's table list, table number -> caption + "|" + mark, as python3-dbfread reads it.
    std::map<int, std::string> tableList(int zone) {
        const std::string file = ws.state_.yearFolder() + "/datos_ms" + std::to_string(zone) + ".dbf";
        const std::string out = run("/usr/bin/python3 -c \"import dbfread,sys\n"
                                    "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                                    "    print(r['N_MESA'].strip() + '|' + (r['NT_MESA'] or '').rstrip() + '|' + "
                                    "(r['RS_MESA'] or '').strip())\" " +
                                    file);
        std::map<int, std::string> list;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            at = end == std::string::npos ? out.size() : end + 1;
            const std::size_t bar = line.find('|');
            if (bar != std::string::npos) list[std::stoi(line.substr(0, bar))] = line.substr(bar + 1);
        }
        return list;
    }
    // The year's control record as python3-dbfread reads it: field -> value ("None" when blank).
    std::map<std::string, std::string> controlByPython() {
        const std::string out = run("/usr/bin/python3 -c \"import dbfread,sys\n"
                                    "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                                    "    if r['REFERENCIA'].strip() == '2026':\n"
                                    "        for k, v in r.items(): print(k + '=' + str(v))\" " +
                                    ws.state_.data_folder + "/control.dbf");
        std::map<std::string, std::string> fields;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            at = end == std::string::npos ? out.size() : end + 1;
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return fields;
    }
    std::string controlField(const std::string& field) { return controlByPython()[field]; }

    TempFolder folder;
    TestWorkstation ws;
    app::DataStateView view;
    std::unique_ptr<data::TDM_TABLAS> tables;
    ui::RecordingMessageService messages;
};

}  // namespace korban::testing
