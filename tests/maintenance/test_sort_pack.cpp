// Sort and pack over the sample bar: deleted records gone for the administrator and kept for a
// restricted user, a table another workstation holds stopping the run there, a missing index
// rebuilt, the exclusive-access test refusing the run, every handle closed and shared after it,
// every table sound for korban-dbf, and a pack killed half way leaving each table as before or
// as after.
#include "maintenance/sort_pack.h"
#include "maintenance_fixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace korban;
using namespace korban::maintenance;
using korban::testing::CheckAllTables;
using korban::testing::InChild;
using korban::testing::Snapshot;
using korban::testing::TableHolder;

namespace fs = std::filesystem;

namespace {

// A .dbf as bytes: the header, the records (deletion flag first), and what follows them.
struct RawTable {
    // The first headerLength bytes, kept as read; write() changes only the record count at offset
    // 4.
    std::string header;
    // Each entry is exactly recordLength bytes; byte 0 is the deletion flag, '*' for a deleted
    // record.
    std::vector<std::string> records;
    // Whatever follows the last counted record, such as the end-of-file marker; it is empty when
    // the file is no longer than its count claims.
    std::string tail;

    // Copies the bytes into a host integer, so the value matches the little-endian .dbf field on a
    // little-endian machine.
    static std::uint32_t get32(const std::string& s, std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, s.data() + at, 4);
        return v;
    }
    static std::uint16_t get16(const std::string& s, std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, s.data() + at, 2);
        return v;
    }
    // Takes the record count from offset 4, the header length from 8 and the record length from
    // 10. Record r starts at headerLength + r * recordLength: with a 321-byte header and 50-byte
    // records, record 2 starts at byte 421.
    static RawTable read(const fs::path& path) {
        const std::string bytes = korban::testing::readAll(path.string());
        RawTable t;
        const std::uint32_t count = get32(bytes, 4);
        const std::uint16_t headerLength = get16(bytes, 8), recordLength = get16(bytes, 10);
        t.header = bytes.substr(0, headerLength);
        for (std::uint32_t r = 0; r < count; ++r) t.records.push_back(bytes.substr(headerLength + r * recordLength, recordLength));
        // The min keeps substr from throwing when the file is shorter than its count; the tail is
        // then empty.
        t.tail = bytes.substr(std::min<std::size_t>(bytes.size(), headerLength + std::size_t(count) * recordLength));
        return t;
    }
    // The count is rewritten from records.size(), so dropping entries from the vector shrinks the
    // table, while the header and record lengths stay as read.
    void write(const fs::path& path) const {
        std::string bytes = header;
        const auto count = static_cast<std::uint32_t>(records.size());
        std::memcpy(bytes.data() + 4, &count, 4);
        for (const std::string& r : records) bytes += r;
        // An empty tail is written as the single 0x1a end-of-file byte, so the file still ends
        // with a marker.
        bytes += tail.empty() ? std::string("\x1a") : tail;
        korban::testing::writeAll(path.string(), bytes);
    }
    // The records a pack should leave, in file order: every one whose flag is not '*'.
    std::vector<std::string> live() const {
        std::vector<std::string> kept;
        for (const std::string& r : records)
            if (r[0] != '*') kept.push_back(r);
        return kept;
    }
    int deleted() const { return static_cast<int>(records.size() - live().size()); }
};

}  // namespace

// Each test starts from the seeded sample bar.
class SortPackTest : public korban::testing::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        seed();
    }

    // Marks every `every`-th record of a handle's table deleted, through a bare handle of the
    // store so no record rule runs. Returns how many.
    int deleteSome(const char* handle, int every) {
        // A separate handle named DELETER on the same file, so the data module's own handle stays
        // closed; CreateIfNotFound is off so that Open does not make a new table.
        store::TTzDbf t("DELETER");
        t.DbfFileName = tables->FileOf(tables->Handle(handle)).string();
        t.CreateIfNotFound = false;
        t.Open();
        int n = 0, i = 0;
        // The count starts at 1, so with every = 5 records 5, 10, 15… are deleted; for a 12-record
        // table n is 2.
        for (t.First(); !t.Eof(); t.Next())
            if (++i % every == 0) {
                t.Delete();
                ++n;
            }
        t.Close();
        return n;
    }
    fs::path fileOf(const char* handle) { return tables->FileOf(tables->Handle(handle)); }
    // Only the handles listed in kSortHandles are checked.
    void expectAllClosedAndShared() {
        for (const char* name : kSortHandles) {
            EXPECT_FALSE(tables->Handle(name).Active()) << name;
            EXPECT_FALSE(tables->Handle(name).Exclusive()) << name;
        }
    }
};

TEST_F(SortPackTest, AdministratorPacksAndReindexesEveryTable) {
    const int articles = deleteSome("TB_ARTICULOS", 5);
    const int lines = deleteSome("TB_CDTO_DET", 4);
    ASSERT_GT(articles, 0);
    ASSERT_GT(lines, 0);
    // Read after deleteSome, so the count includes the records that are flagged deleted.
    const std::size_t articlesBefore = RawTable::read(fileOf("TB_ARTICULOS")).records.size();
    const auto linesLive = RawTable::read(fileOf("TB_CDTO_DET")).live();

    // run(false) is the administrator's run that packs; run(true), in the next test, only
    // reindexes.
    SortAndPack run(*tables, shell, probe);
    std::vector<int> steps;
    run.onStep = [&](int step) { steps.push_back(step); };
    const SortResult result = run.run(false);

    EXPECT_EQ(result.outcome, SortOutcome::Done);
    // onStep fires once per step, numbered 1 to 27, and result.steps reports the last one reached.
    EXPECT_EQ(result.steps, 27);
    ASSERT_EQ(steps.size(), 27u);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), 27);
    const RawTable a = RawTable::read(fileOf("TB_ARTICULOS"));
    EXPECT_EQ(a.records.size(), articlesBefore - articles);
    EXPECT_EQ(a.deleted(), 0);
    // The whole record vectors are compared, so a pack that reorders live lines fails here.
    EXPECT_EQ(RawTable::read(fileOf("TB_CDTO_DET")).records, linesLive) << "live lines kept, in their order";
    expectAllClosedAndShared();
    EXPECT_EQ(CheckAllTables(dataPath()), "");
}

TEST_F(SortPackTest, RestrictedUserOnlyReindexes) {
    const int deleted = deleteSome("TB_ARTICULOS", 3);
    const RawTable before = RawTable::read(fileOf("TB_ARTICULOS"));
    // The families index is removed so the run has to build it again.
    fs::remove(fs::path(fileOf("TB_FAMILIAS")).replace_extension(".mdx"));

    SortAndPack run(*tables, shell, probe);
    EXPECT_EQ(run.run(true).outcome, SortOutcome::Done);

    EXPECT_EQ(RawTable::read(fileOf("TB_ARTICULOS")).records, before.records) << "deleted records stay";
    store::TTzDbf& articles = tables->TB_ARTICULOS;
    // With deleted records hidden, iteration skips the flagged rows: visible should equal the
    // total minus deleted.
    articles.HideDeletedRecs = true;
    articles.Open();
    int visible = 0;
    for (articles.First(); !articles.Eof(); articles.Next()) ++visible;
    articles.Close();
    EXPECT_EQ(visible, static_cast<int>(before.records.size()) - deleted) << "and stay hidden";
    EXPECT_TRUE(fs::exists(fs::path(fileOf("TB_FAMILIAS")).replace_extension(".mdx"))) << "a missing index is made";
    expectAllClosedAndShared();
    EXPECT_EQ(CheckAllTables(dataPath()), "");
}

TEST_F(SortPackTest, AnotherWorkstationWithTheArticlesOpenStopsTheRunAtSix) {
    deleteSome("TB_FAMILIAS", 2);
    deleteSome("TB_ARTICULOS", 2);
    deleteSome("TB_CDTO_DET", 2);
    // Both snapshots are taken after the deletions and before the run, for the comparisons at the
    // end.
    const auto articles = Snapshot(dataPath()).at("datos_a.dbf");
    const auto lines = Snapshot(dataPath()).at("2026/datos_dl.dbf");
    {
        TableHolder other(fileOf("TB_ARTICULOS").string());
        ASSERT_TRUE(other.held());
        SortAndPack run(*tables, shell, probe);
        int gauge = 0;
        run.onStep = [&](int step) { gauge = step; };
        const SortResult result = run.run(false);
        EXPECT_EQ(result.outcome, SortOutcome::InUse);
        EXPECT_EQ(result.steps, 6);
        EXPECT_EQ(gauge, 6);
        EXPECT_EQ(result.file, "datos_a.dbf");
        expectAllClosedAndShared();
    }
    // Families are packed at step 2, which comes before the articles at step 6, so that work stays
    // done.
    EXPECT_EQ(RawTable::read(fileOf("TB_FAMILIAS")).deleted(), 0) << "step 2 was done";
    const auto after = Snapshot(dataPath());
    EXPECT_EQ(after.at("datos_a.dbf"), articles) << "the table it stopped at is untouched";
    EXPECT_EQ(after.at("2026/datos_dl.dbf"), lines) << "and so are the ones after it";
    EXPECT_EQ(CheckAllTables(dataPath()), "");
}

// Holding datos_ms1.dbf makes the exclusive-access check refuse before any table, so steps is 0
// and no byte changes.
TEST_F(SortPackTest, ExclusiveTestRefusesBeforeAnyTable) {
    deleteSome("TB_ARTICULOS", 3);
    deleteSome("TB_FAMILIAS", 2);
    const auto before = Snapshot(dataPath());
    TableHolder terminal((dataPath() / "2026" / "datos_ms1.dbf").string());
    ASSERT_TRUE(terminal.held());
    SortAndPack run(*tables, shell, probe);
    const SortResult result = run.run(false);
    EXPECT_EQ(result.outcome, SortOutcome::InUse);
    EXPECT_EQ(result.steps, 0);
    EXPECT_EQ(Snapshot(dataPath()), before);
    expectAllClosedAndShared();
}

// One handle is left open and another exclusive; closeAll must put both back to closed and shared
// before the run.
TEST_F(SortPackTest, HandlesLeftOpenOrExclusiveByACallerEndClosedAndShared) {
    tables->TB_CAJA.Open();
    tables->TB_MESAS2.SetExclusive(true);
    SortAndPack run(*tables, shell, probe);
    run.closeAll();
    expectAllClosedAndShared();
    EXPECT_EQ(run.run(false).outcome, SortOutcome::Done);
    expectAllClosedAndShared();
}

// A workstation switched off in the middle of a pack: each table must be found as it was
// before (deleted records and all) or as it is after (only the live ones, in their order),
// with an index that agrees with it.
TEST_F(SortPackTest, KilledRunLeavesEachTableAsBeforeOrAsAfter) {
    const fs::path lines = fileOf("TB_CDTO_DET");
    // A busy table: the seeded lines many times over, one in three deleted.
    {
        RawTable t = RawTable::read(lines);
        const std::vector<std::string> seeded = t.records;
        ASSERT_FALSE(seeded.empty());
        t.records.clear();
        // Cycles through the seeded lines until there are 150000; i % 3 == 0 flags records 0, 3,
        // 6…, giving 50000 deleted and 100000 live.
        for (int i = 0; t.records.size() < 150000; ++i) {
            std::string r = seeded[static_cast<std::size_t>(i) % seeded.size()];
            r[0] = i % 3 == 0 ? '*' : ' ';
            t.records.push_back(r);
        }
        t.write(lines);
        // The old index no longer matches the rewritten table, so it is dropped.
        fs::remove(fs::path(lines).replace_extension(".mdx"));
        tables->TB_CDTO_DET.Open();   // builds the index from the handle's tags
        tables->TB_CDTO_DET.Close();
    }
    // Every round starts again from this copy of the busy table, deleted records and all.
    const fs::path pristine = folder.path() / "pristine";
    fs::copy(dataPath(), pristine, fs::copy_options::recursive);
    const RawTable before = RawTable::read(lines);
    const std::vector<std::string> after = before.live();

    // A full run in a child measures how long a pack takes and checks that its result is exactly
    // the live records.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(InChild([&] {
                  SortAndPack run(*tables, shell, probe);
                  // _exit ends the child without running the test framework's exit handlers in the
                  // forked copy.
                  _exit(run.run(false).outcome == SortOutcome::Done ? 0 : 1);
              }),
              0);
    const auto whole = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(RawTable::read(lines).records, after);

    // A fixed seed makes the kill delays the same on every run of the test.
    std::mt19937 random(15);
    int sawBefore = 0, sawAfter = 0;
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(dataPath());
        fs::copy(pristine, dataPath(), fs::copy_options::recursive);
        // The delay falls between 10% and 90% of the full run; with a 2 s run and a draw of 0.5 it
        // is 0.1 + 0.4 = 0.5 of it, 1 s.
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
            whole * (0.1 + 0.8 * std::uniform_real_distribution<double>(0, 1)(random)));
        const pid_t pid = fork();
        if (pid == 0) {
            SortAndPack run(*tables, shell, probe);
            run.run(false);
            _exit(0);
        }
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        // Reaping the child ensures it is gone before the files are read.
        waitpid(pid, nullptr, 0);

        // The next workstation to open the table finds it whole.
        tables->TB_CDTO_DET.Open();
        tables->TB_CDTO_DET.Close();
        const std::vector<std::string> found = RawTable::read(lines).records;
        const bool asBefore = found == before.records, asAfter = found == after;
        EXPECT_TRUE(asBefore || asAfter) << "round " << round << ": " << found.size() << " records, before "
                                         << before.records.size() << ", after " << after.size();
        // Each bool adds 0 or 1, counting the rounds that ended in each state.
        sawBefore += asBefore;
        sawAfter += asAfter;
        EXPECT_EQ(CheckAllTables(dataPath()), "") << "round " << round;
    }
    // Printed rather than asserted, since timing decides how many rounds end before or after the
    // swap.
    std::printf("killed runs: %d found the lines as before, %d as after\n", sawBefore, sawAfter);
}
