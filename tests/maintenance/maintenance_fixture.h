// Fixture of the maintenance tests: an application folder with the sample bar's data (seeded
// through the data module), the data module over it, the shell's workstation state for the
// same folders, the message-box double and the exclusive-access test of the menu. Helpers
// check every table of a folder with korban-dbf, take a snapshot of a folder's files, and run
// another "workstation" (a child process) that holds a table open.
#pragma once

#include "korban_test_paths.h"
#include "app/exclusive_access.h"
#include "app/workstation_state.h"
#include "common/test_files.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korban::testing {

namespace fs = std::filesystem;

// Relative path -> bytes of every file under a folder.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = readAll(e.path().string());
    return files;
}

// korban-dbf check of every table under a folder: "" when all are sound, else the complaints.
inline std::string CheckAllTables(const fs::path& root) {
    std::string problems;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!e.is_regular_file() || ext != ".dbf") continue;
        int status = -1;
        const std::string out =
            run(std::string(KORBAN_BIN_DIR) + "/korban-dbf check '" + e.path().string() + "' 2>&1", &status);
        if (status != 0 || (out != "ok\n" && out != "no production index\n"))
            problems += e.path().lexically_relative(root).generic_string() + ": " + out;
    }
    return problems;
}

// Another workstation: a child process with the table open (shared) until the holder ends.
class TableHolder {
public:
    explicit TableHolder(const std::string& dbf) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            store::setErrorMode(store::ErrorMode::Catch);
            store::TTzDbf table("HOLDER");
            table.DbfFileName = dbf;
            table.CreateIfNotFound = false;
            try {
                table.Open();
            } catch (...) {
                _exit(3);
            }
            const char ok = 'y';
            if (write(ready[1], &ok, 1) != 1) _exit(4);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        held_ = read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
    }
    ~TableHolder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// Runs body in a child process and returns how it ended: the exit status, or -signal.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setErrorMode(store::ErrorMode::Catch);
        store::setTodaySource([] { return store::Date::fromYmd(2026, 3, 14); });
        data.setAppFolder(folder.path());
        data.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        data.vat_rates = {10, 21, 4, 0};
        data.clock = [] { return std::string("13:45:10"); };
        shell.program_folder = shell.app_folder = folder.folder();
        shell.data_folder = folder.folder() + "Datos";
        shell.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        shell.copy_password = "zbt4710";
        fs::create_directories(shell.dailyCopyFolder());
        fs::create_directories(shell.copyFolder());
    }
    void TearDown() override {
        tables.reset();
        store::setTodaySource(nullptr);
    }

    // The sample bar with `days` days of tickets, and the data module over it.
    void seed(int days = 4, int ticketsPerDay = 6) {
        data::SeedOptions options;
        options.dataFolder = data.dataFolder();
        options.year = 2026;
        options.days = days;
        options.ticketsPerDay = ticketsPerDay;
        data::seedDataFolder(options);
        tables = std::make_unique<data::TDM_TABLAS>(data);
    }
    fs::path dataPath(const std::string& name = "") const { return fs::path(shell.data_folder) / name; }

    TempFolder folder;
    data::PlainWorkstationState data;
    app::WorkstationState shell;
    std::unique_ptr<data::TDM_TABLAS> tables;
    ui::RecordingMessageService messages;
    app::DbfExclusiveAccessProbe probe;
};

}  // namespace korban::testing
