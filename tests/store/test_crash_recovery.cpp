// Workstations that die in the middle of a write: a child process appends, edits key fields,
// deletes and recalls and rewrites memos, and is killed at every one of its writes in turn (a
// fault switch; also with the write cut at a page boundary) and at random moments. After each
// kill another process opens the table, `korban-dbf check` finds nothing, and the table holds
// every committed change, plus at most the one change in flight, whole.
#include "korban_test_paths.h"
#include "read_paths.h"
#include "store/file_io.h"
#include "store/tzdbf.h"
#include "store_test_util.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sys/wait.h>

using namespace korban::store;
using korban::testing::readAll;
using korban::testing::StoreTest;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFields = {"ID, N, 6, 0", "TICKET, C, 6, 0", "CODIGO, N, 6, 0", "IMPORTE, N, 9, 2",
                                          "NOTA, M, 10, 0"};
// A descending ticket tag as the sale lines have, a unique tag, and a condition on the
// deletion mark, so that deleting and recalling move keys too.
const std::vector<std::string> kTags = {"ID,F,F,ID", "", "TICKET,T,F,TICKET+STR(CODIGO,6)", "",
                                        "CODU,F,T,CODIGO", "", "VIVOS,F,F,CODIGO", ".NOT. DELETED()"};

struct Row {
    std::string ticket;
    std::int64_t codigo = 0;
    std::int64_t cents = 0;
    std::string nota;
    bool deleted = false;
    friend bool operator==(const Row&, const Row&) = default;
};
using Rows = std::map<std::int64_t, Row>;  // by ID

enum class Kind { Append, EditKey, EditMemo, EditAmount, Delete, Recall };

struct Step {
    Kind kind = Kind::Append;
    std::int64_t id = 0;
    Row row;  // the record after the step
};

std::string memoText(std::mt19937& random) {
    const std::size_t length = random() % 3 == 0 ? 0 : random() % 1500;
    std::string text(length, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

// The same steps for a seed in every process: appends, key and memo edits, deletions and
// recalls over the records that exist at each point.
std::vector<Step> script(const Rows& start, int count, unsigned seed) {
    std::mt19937 random(seed);
    Rows rows = start;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        Step step;
        const int pick = static_cast<int>(random() % 10);
        if (pick < 3 || rows.empty()) {
            step.kind = Kind::Append;
            step.id = rows.empty() ? 1 : rows.rbegin()->first + 1;
            step.row = {std::to_string(100 + random() % 20), static_cast<std::int64_t>(1 + random() % 60),
                        static_cast<std::int64_t>(random() % 100000), memoText(random), false};
        } else {
            auto it = rows.begin();
            std::advance(it, random() % rows.size());
            step.id = it->first;
            step.row = it->second;
            switch (pick) {
                case 3:
                case 4:
                    step.kind = Kind::EditKey;
                    step.row.codigo = static_cast<std::int64_t>(1 + random() % 60);
                    if (random() % 2) step.row.ticket = std::to_string(100 + random() % 20);
                    break;
                case 5:
                case 6:
                    step.kind = Kind::EditMemo;
                    step.row.nota = memoText(random);
                    break;
                case 7:
                    step.kind = Kind::EditAmount;
                    step.row.cents = static_cast<std::int64_t>(random() % 100000);
                    break;
                default:
                    step.kind = step.row.deleted ? Kind::Recall : Kind::Delete;
                    step.row.deleted = !step.row.deleted;
                    break;
            }
        }
        rows[step.id] = step.row;
        steps.push_back(std::move(step));
    }
    return steps;
}

Rows applied(Rows rows, const std::vector<Step>& steps, int upTo) {
    for (int i = 0; i < upTo; ++i) rows[steps[i].id] = steps[i].row;
    return rows;
}

std::unique_ptr<TTzDbf> table(const std::string& path) {
    auto t = std::make_unique<TTzDbf>("TB_LINEAS");
    t->DbfFileName = path;
    t->DbfFields = kFields;
    t->IndexList = kTags;
    return t;
}

void setRow(TTzDbf& t, std::int64_t id, const Row& row) {
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("TICKET").SetAsString(row.ticket);
    t.FieldByName("CODIGO").SetAsInteger(row.codigo);
    t.FieldByName("IMPORTE").SetAsFloat(static_cast<double>(row.cents) / 100);
    t.FieldByName("NOTA").SetAsString(row.nota);
}

void perform(TTzDbf& t, const Step& step) {
    if (step.kind == Kind::Append) {
        t.Append();
        setRow(t, step.id, step.row);
        if (!t.Post()) throw std::runtime_error("append refused");
        return;
    }
    t.SetOrderToTag("ID");
    if (!t.FindExact(std::to_string(step.id))) throw std::runtime_error("record " + std::to_string(step.id) + " not found");
    switch (step.kind) {
        case Kind::Delete: t.Delete(); return;
        case Kind::Recall: t.Recall(); return;
        default:
            t.Edit();
            setRow(t, step.id, step.row);
            if (!t.Post()) throw std::runtime_error("post refused");
    }
}

Rows contents(TTzDbf& t) {
    Rows rows;
    t.SetOrderToTag("");
    for (t.First(); !t.Eof(); t.Next()) {
        Row row{t.FieldByName("TICKET").AsString(), t.FieldByName("CODIGO").AsInteger(),
                static_cast<std::int64_t>(t.FieldByName("IMPORTE").AsFloat() * 100 + 0.5), t.FieldByName("NOTA").AsString(),
                t.Deleted()};
        rows[t.FieldByName("ID").AsInteger()] = row;
    }
    return rows;
}

std::string describe(const Rows& rows) {
    std::string out;
    for (const auto& [id, r] : rows)
        out += std::to_string(id) + ":" + r.ticket + "/" + std::to_string(r.codigo) + "/" + std::to_string(r.cents) + "/" +
               std::to_string(r.nota.size()) + (r.deleted ? "*" : "") + " ";
    return out;
}

struct ChildRun {
    int begun = 0;   // steps started
    int ended = 0;   // steps whose call returned
    bool killed = false;
};

class CrashRecovery : public StoreTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        File::setMappedReads(GetParam());
        start = script({}, 30, 7);
        initial = applied({}, start, 30);
        fs::create_directories(folder.file("template"));
        auto t = table(folder.file("template/lineas.dbf"));
        t->Open();
        for (const Step& s : start) perform(*t, s);
    }
    void TearDown() override {
        File::setMappedReads(true);
        StoreTest::TearDown();
    }

    std::string fresh() {
        const fs::path work = folder.file("work");
        fs::remove_all(work);
        fs::copy(folder.file("template"), work);
        return (work / "lineas.dbf").string();
    }

    // Runs the steps in a child process that the fault (or the parent, after `killAfterUs`)
    // kills; the child reports each step's start and end through a pipe.
    ChildRun runChild(const std::string& path, const std::vector<Step>& steps, int failingWrite, File::Fault fault,
                      int killAfterUs = 0) {
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            int status = 0;
            try {
                auto t = table(path);
                t->Open();
                if (failingWrite > 0) File::failWriteAfter(failingWrite, fault);
                for (std::size_t i = 0; i < steps.size(); ++i) {
                    (void)!write(report[1], "B", 1);
                    perform(*t, steps[i]);
                    (void)!write(report[1], "E", 1);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
                status = 3;
            }
            _exit(status);
        }
        close(report[1]);
        if (killAfterUs > 0) {
            usleep(static_cast<useconds_t>(killAfterUs));
            kill(pid, SIGKILL);
        }
        ChildRun run;
        char c = 0;
        while (read(report[0], &c, 1) == 1) (c == 'B' ? run.begun : run.ended)++;
        close(report[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "child status " << status;
        return run;
    }

    // Another process opens the table and finds every committed step, and the step in flight
    // whole or not at all; then the table tool checks it.
    void expectRecovered(const std::string& path, const std::vector<Step>& steps, const ChildRun& run,
                         const std::string& label) {
        const Rows committed = applied(initial, steps, run.ended);
        const Rows withFlight = applied(initial, steps, run.begun);
        {
            auto t = table(path);
            t->Open();
            const Rows now = contents(*t);
            EXPECT_TRUE(now == committed || now == withFlight)
                << label << "\n found     " << describe(now) << "\n committed " << describe(committed);
            EXPECT_THAT(t->CheckIndex(), ::testing::IsEmpty()) << label;
            // The table goes on working.
            t->Append();
            setRow(*t, 999999, Row{"1", 61, 100, "after", false});
            EXPECT_TRUE(t->Post()) << label;
        }
        int status = -1;
        const std::string out = korban::testing::run(std::string(KORBAN_BIN_DIR) + "/korban-dbf check '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << label << ": " << out;
        EXPECT_EQ(out, "ok\n") << label;
    }

    std::vector<Step> start;
    Rows initial;
};

INSTANTIATE_TEST_SUITE_P(Reads, CrashRecovery, ::testing::Bool(), BothReadPaths::name);

// Every write of the steps, in turn, is the one the workstation dies at: before it, or (when
// the write crosses a page boundary of the file) after its first page.
TEST_P(CrashRecovery, AKillAtAnyWriteLosesNothingCommitted) {
    const std::vector<Step> steps = script(initial, 24, 11);
    for (File::Fault fault : {File::Fault::Kill, File::Fault::KillTorn}) {
        for (int failing = 1;; ++failing) {
            const std::string path = fresh();
            const ChildRun run = runChild(path, steps, failing, fault);
            const std::string label = std::string(fault == File::Fault::Kill ? "kill" : "torn") + " at write " +
                                      std::to_string(failing) + ", in step " + std::to_string(run.begun);
            expectRecovered(path, steps, run, label);
            if (::testing::Test::HasFailure() || !run.killed) break;
        }
    }
}

// Pack, zap and reindex rewrite whole files, and so does opening a table whose index is
// damaged: a stop at any of their writes or renames leaves the table as it was before or as it
// is after, never half written.
TEST_P(CrashRecovery, APackZapOrReindexKilledAnywhereLeavesBeforeOrAfter) {
    Rows packed;
    for (const auto& [id, row] : initial)
        if (!row.deleted) packed[id] = row;
    ASSERT_LT(packed.size(), initial.size()) << "the template should hold deleted records";
    const std::vector<std::pair<const char*, Rows>> operations = {
        {"pack", packed}, {"zap", {}}, {"reindex", initial}, {"rebuild on opening", initial}};
    for (const auto& [operation, after] : operations) {
        for (int failing = 1;; ++failing) {
            const std::string path = fresh();
            const std::string name = operation;
            const bool damaged = name == "rebuild on opening";
            if (damaged) fs::resize_file(fs::path(path).replace_extension(".mdx"), 3000);
            const pid_t pid = fork();
            if (pid == 0) {
                auto t = table(path);
                t->SetExclusive(!damaged);
                File::failWriteAfter(failing, File::Fault::Kill);
                t->Open();
                if (name == "pack") t->Pack();
                else if (name == "zap") t->Zap();
                else if (name == "reindex") t->Reindex();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const bool killed = WIFSIGNALED(status);
            const std::string label = name + " killed at write " + std::to_string(failing);
            {
                auto t = table(path);
                t->Open();
                const Rows now = contents(*t);
                EXPECT_TRUE(now == initial || now == after) << label << "\n found " << describe(now);
                EXPECT_TRUE(killed || now == after) << label;
                EXPECT_THAT(t->CheckIndex(), ::testing::IsEmpty()) << label;
            }
            int checked = -1;
            const std::string out = korban::testing::run(std::string(KORBAN_BIN_DIR) + "/korban-dbf check '" + path + "' 2>&1", &checked);
            EXPECT_EQ(out, "ok\n") << label;
            if (::testing::Test::HasFailure() || !killed) break;
        }
    }
}

// Kills at moments nobody chose, while the child works through many steps.
TEST_P(CrashRecovery, AKillAtARandomMomentLosesNothingCommitted) {
    const std::vector<Step> steps = script(initial, 400, 23);
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        const std::string path = fresh();
        const ChildRun run = runChild(path, steps, 0, File::Fault::Kill, 2000 + static_cast<int>(random() % 40000));
        expectRecovered(path, steps, run, "round " + std::to_string(round) + ", in step " + std::to_string(run.begun));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
