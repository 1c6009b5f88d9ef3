// Restoring an archive over the sample bar's data folder: the tables come back, files the
// archive does not hold stay, the data as it was is saved first, and nothing is changed when
// the archive is wrong (another password, names that climb out, a damaged file), when another
// workstation has a table open, or when the process is killed half way (the next start puts
// back whatever the swap had begun). Every restored table opens and passes korban-dbf check,
// and archives are read back with unzip.
#include "app/daily_copy.h"
#include "maintenance/restore.h"
#include "maintenance/zip_reader.h"
#include "maintenance_fixture.h"

#include <csignal>

using namespace korban;
using namespace korban::maintenance;
using korban::testing::CheckAllTables;
using korban::testing::InChild;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::Snapshot;
using korban::testing::TableHolder;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

// 14 March 2026, 13:45:10 local time.
std::time_t fixedMoment() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_sec = 10;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// An unencrypted archive written by Python's zipfile, which stores names exactly as given.
void craftArchive(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string script = "import zipfile\nz = zipfile.ZipFile('" + archive.string() + "', 'w')\n";
    for (const auto& [name, text] : entries) script += "z.writestr(" + std::string("r'") + name + "', '" + text + "')\n";
    script += "z.close()\n";
    writeAll(archive.string() + ".py", script);
    int status = -1;
    run("/usr/bin/python3 '" + archive.string() + ".py' 2>&1", &status);
    ASSERT_EQ(status, 0);
}

}  // namespace

class RestoreTest : public korban::testing::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        seed();
    }

    RestoreRequest request(const std::string& archive) {
        RestoreRequest r;
        r.archive = archive;
        r.dataFolder = shell.data_folder;
        r.password = "zbt4710";
        r.undoFolder = shell.dailyCopyFolder();
        r.now = fixedMoment;
        return r;
    }
    std::string dailyCopy() {
        const std::string archive = (fs::path(shell.dailyCopyFolder()) / "2026-3-10.zip").string();
        EXPECT_TRUE(app::ZipFolder(shell.data_folder, archive, "zbt4710"));
        return archive;
    }
    // A change made through the data module after the copy: an article renamed.
    void renameArticle(int code, const std::string& name) {
        store::TTzDbf& a = tables->TB_ARTICULOS;
        a.Open();
        ASSERT_TRUE(a.FindExact(std::to_string(code)));
        a.Edit();
        a.FieldByName("DESCRIPCIO").SetAsString(name);
        a.Post();
        a.Close();
    }
    std::string articleName(int code) {
        store::TTzDbf& a = tables->TB_ARTICULOS;
        a.Open();
        const std::string name = a.FindExact(std::to_string(code)) ? a.FieldByName("DESCRIPCIO").AsString() : "?";
        a.Close();
        return name;
    }
    // Every handle of the data module opens on the restored folder.
    void openEveryHandle() {
        for (store::TTzDbf* h : tables->Handles()) {
            if (h == &tables->temp) continue;
            EXPECT_NO_THROW({
                h->Open();
                h->Close();
            }) << h->Name();
        }
    }
    void expectNoLeftovers() {
        EXPECT_FALSE(fs::exists(StagingFolderOf(shell.data_folder)));
        EXPECT_FALSE(fs::exists(fs::path(shell.dailyCopyFolder()) / UndoArchiveName(fixedMoment())));
    }
};

TEST_F(RestoreTest, EarlierCopyComesBackAndNewerFilesStay) {
    const std::string archive = dailyCopy();
    const auto copied = Snapshot(dataPath());
    const std::string original = articleName(21);
    renameArticle(21, "CAMBIADO DESPUES");
    writeAll(dataPath("2027/notas.txt").string(), "a newer year");
    const auto changed = Snapshot(dataPath());

    int last = -1;
    const RestoreResult result = RestoreArchive(request(archive), [&](int p) {
        EXPECT_GE(p, last);
        last = p;
    });

    ASSERT_EQ(result.outcome, RestoreOutcome::Restored) << result.reason;
    EXPECT_EQ(last, 100);
    EXPECT_EQ(articleName(21), original);
    auto now = Snapshot(dataPath());
    EXPECT_EQ(now.at("2027/notas.txt"), "a newer year") << "files the archive does not hold stay";
    now.erase("2027/notas.txt");
    EXPECT_EQ(now, copied);
    EXPECT_FALSE(fs::exists(StagingFolderOf(shell.data_folder)));
    openEveryHandle();
    EXPECT_EQ(CheckAllTables(dataPath()), "");

    // The data as it was before the restore, in the daily copies folder, for unzip too.
    const fs::path undo = fs::path(shell.dailyCopyFolder()) / "Antes de restaurar 2026-03-14 13.45.10.zip";
    EXPECT_EQ(result.undoArchive, undo.string());
    const fs::path out = folder.path() / "undo";
    int status = -1;
    run("unzip -q -P zbt4710 '" + undo.string() + "' -d '" + out.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Snapshot(out), changed);
}

TEST_F(RestoreTest, AnotherPasswordFailsAndChangesNothing) {
    const std::string archive = (folder.path() / "otra.zip").string();
    ASSERT_TRUE(app::ZipFolder(shell.data_folder, archive, "otra"));
    renameArticle(21, "CAMBIADO DESPUES");
    const auto before = Snapshot(dataPath());
    const RestoreResult result = RestoreArchive(request(archive));
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_NE(result.reason.find("clave"), std::string::npos) << result.reason;
    EXPECT_EQ(Snapshot(dataPath()), before);
    expectNoLeftovers();
}

TEST_F(RestoreTest, UnsafeOrDamagedArchivesChangeNothing) {
    const fs::path outside = folder.path() / "fuera.txt";
    const struct {
        const char* label;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    } cases[] = {
        {"climbs out", {{"control.dbf", "x"}, {"../fuera.txt", "x"}}, "no permitido"},
        {"climbs out of a year folder", {{"2026/../../fuera.txt", "x"}}, "no permitido"},
        {"absolute", {{"/tmp/korban-absoluto.txt", "x"}}, "no permitido"},
        {"drive letter", {{"C:\\fuera.txt", "x"}}, "no permitido"},
        {"backslashes climb", {{"2026\\..\\..\\fuera.txt", "x"}}, "no permitido"},
    };
    const auto before = Snapshot(dataPath());
    for (const auto& c : cases) {
        const fs::path archive = folder.path() / "crafted.zip";
        fs::remove(archive);
        craftArchive(archive, c.entries);
        const RestoreResult result = RestoreArchive(request(archive.string()));
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed) << c.label;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.label << ": " << result.reason;
        EXPECT_FALSE(fs::exists(outside)) << c.label;
        EXPECT_FALSE(fs::exists("/tmp/korban-absoluto.txt")) << c.label;
        EXPECT_EQ(Snapshot(dataPath()), before) << c.label;
        expectNoLeftovers();
    }

    // A cut archive and one that is no archive at all.
    const std::string good = dailyCopy();
    const std::string bytes = readAll(good);
    writeAll((folder.path() / "cut.zip").string(), bytes.substr(0, bytes.size() / 2));
    writeAll((folder.path() / "text.zip").string(), "not an archive");
    for (const char* name : {"cut.zip", "text.zip", "missing.zip"}) {
        EXPECT_EQ(RestoreArchive(request((folder.path() / name).string())).outcome, RestoreOutcome::Failed) << name;
        EXPECT_EQ(Snapshot(dataPath()), before) << name;
        expectNoLeftovers();
    }
}

TEST_F(RestoreTest, FlippedByteInsideAnEntryIsCaughtBeforeAnythingChanges) {
    const std::string archive = dailyCopy();
    std::string bytes = readAll(archive);
    // Somewhere in the middle of the data of the biggest entry (the lines' table).
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeAll(archive, bytes);
    renameArticle(21, "CAMBIADO DESPUES");
    const auto before = Snapshot(dataPath());
    const RestoreResult result = RestoreArchive(request(archive));
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_NE(result.reason.find("dañada"), std::string::npos) << result.reason;
    EXPECT_EQ(Snapshot(dataPath()), before);
    expectNoLeftovers();
}

TEST_F(RestoreTest, AnotherWorkstationWithATableOpenStopsIt) {
    const std::string archive = dailyCopy();
    renameArticle(21, "CAMBIADO DESPUES");
    const auto before = Snapshot(dataPath());
    TableHolder other((dataPath() / "2026" / "datos_dl.dbf").string());
    ASSERT_TRUE(other.held());
    const RestoreResult result = RestoreArchive(request(archive));
    EXPECT_EQ(result.outcome, RestoreOutcome::InUse);
    EXPECT_EQ(result.reason, "2026/datos_dl.dbf");
    EXPECT_EQ(Snapshot(dataPath()), before);
    expectNoLeftovers();
}

TEST_F(RestoreTest, ArchivesOfZipToolsAndWindowsNamesRestoreOntoTheTablesFiles) {
    // Info-ZIP's zip with its own encryption (its check byte comes from the time).
    const fs::path made = folder.path() / "zip-tool.zip";
    int status = -1;
    run("cd '" + shell.data_folder + "' && zip -q -r -1 -P zbt4710 '" + made.string() + "' . 2>&1", &status);
    ASSERT_EQ(status, 0);
    const auto copied = Snapshot(dataPath());
    renameArticle(21, "CAMBIADO DESPUES");
    ASSERT_EQ(RestoreArchive(request(made.string())).outcome, RestoreOutcome::Restored);
    EXPECT_EQ(Snapshot(dataPath()), copied);

    // Upper-case names from a Windows copy replace the files the tables open, not beside them.
    const std::string families = readAll(dataPath("datos_f.dbf").string());
    const fs::path windows = folder.path() / "windows.zip";
    craftArchive(windows, {{"DATOS_FP.DBF", "replaced"}});
    ASSERT_EQ(RestoreArchive(request(windows.string())).outcome, RestoreOutcome::Restored);
    EXPECT_EQ(readAll(dataPath("datos_fp.dbf").string()), "replaced");
    EXPECT_FALSE(fs::exists(dataPath("DATOS_FP.DBF")));
    EXPECT_EQ(readAll(dataPath("datos_f.dbf").string()), families);
}

TEST_F(RestoreTest, FirstRestoreOnAnEmptyMachine) {
    const std::string archive = dailyCopy();
    const auto copied = Snapshot(dataPath());
    tables.reset();
    fs::remove_all(dataPath());
    const RestoreResult result = RestoreArchive(request(archive));
    ASSERT_EQ(result.outcome, RestoreOutcome::Restored) << result.reason;
    EXPECT_TRUE(result.undoArchive.empty()) << "nothing to save";
    EXPECT_EQ(Snapshot(dataPath()), copied);
}

TEST_F(RestoreTest, KilledWhileUnpackingLeavesTheDataIntact) {
    const std::string archive = dailyCopy();
    renameArticle(21, "CAMBIADO DESPUES");
    const auto before = Snapshot(dataPath());
    const int ended = InChild([&] {
        RestoreArchive(request(archive), [](int percent) {
            if (percent >= 40) raise(SIGKILL);
        });
    });
    ASSERT_EQ(ended, -SIGKILL);
    EXPECT_EQ(Snapshot(dataPath()), before);
    EXPECT_FALSE(RepairInterruptedRestore(shell.data_folder)) << "nothing had been swapped";
    EXPECT_FALSE(fs::exists(StagingFolderOf(shell.data_folder)));
    EXPECT_EQ(Snapshot(dataPath()), before);
}

// Killed after the k-th file was swapped in: the next start (or the next restore) puts every
// file back as it was, and a restore run afterwards completes.
TEST_F(RestoreTest, KilledWhileSwappingIsRolledBackAtTheNextStart) {
    const std::string archive = dailyCopy();
    const auto copied = Snapshot(dataPath());
    renameArticle(21, "CAMBIADO DESPUES");
    writeAll(dataPath("2027/nuevo.txt").string(), "a newer year");
    const auto before = Snapshot(dataPath());
    std::size_t files = 0;
    {
        ArchiveReader reader(archive, "zbt4710");
        files = reader.entries().size();
    }
    ASSERT_GT(files, 4u);
    for (std::size_t k : {std::size_t{1}, std::size_t{2}, files / 2, files}) {
        RestoreRequest r = request(archive);
        r.onSwapped = [k](std::size_t swapped) {
            if (swapped == k) raise(SIGKILL);
        };
        ASSERT_EQ(InChild([&] { RestoreArchive(r); }), -SIGKILL) << k;
        EXPECT_TRUE(RepairInterruptedRestore(shell.data_folder)) << k << ": the kill left a swap half done";
        EXPECT_EQ(Snapshot(dataPath()), before) << k;
        EXPECT_FALSE(fs::exists(StagingFolderOf(shell.data_folder))) << k;
        EXPECT_FALSE(RepairInterruptedRestore(shell.data_folder)) << k << ": a second repair has nothing to do";
    }
    // A restore stopped during the swap is also repaired by the next restore before it starts.
    RestoreRequest r = request(archive);
    r.onSwapped = [](std::size_t swapped) {
        if (swapped == 3) raise(SIGKILL);
    };
    ASSERT_EQ(InChild([&] { RestoreArchive(r); }), -SIGKILL);
    ASSERT_EQ(RestoreArchive(request(archive)).outcome, RestoreOutcome::Restored);
    auto now = Snapshot(dataPath());
    EXPECT_EQ(now.at("2027/nuevo.txt"), "a newer year");
    now.erase("2027/nuevo.txt");
    EXPECT_EQ(now, copied);
    EXPECT_EQ(CheckAllTables(dataPath()), "");
}
