// The table handle with its production index: order after opening, seeks and their found
// flag, scopes through the index, unique and descending tags, index upkeep on every change
// (checked against a model and by CheckIndex), rebuilding, damage and foreign files.
#include "korban_test_paths.h"
#include "read_paths.h"
#include "store/file_io.h"
#include "store/tzdbf.h"
#include "store_test_util.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <sys/wait.h>

using namespace korban::store;
using korban::testing::StoreTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A sale-lines table: the detail lines of tickets, with a descending numeric tag.
const std::vector<std::string> kFields = {
    "N_ALBARAN, C, 10, 0", "CODIGO, N, 6, 0", "REFERENCIA, C, 13, 0",
    "FECHA, D, 8, 0",      "CANTIDAD, N, 8, 2",
};
const std::vector<std::string> kTags = {
    "DATOS_1,T,F,VAL(N_ALBARAN)", "",
    "CODIGO,F,F,CODIGO",          "",
    "REF,F,T,REFERENCIA",         "REFERENCIA <> ' '",
    "FECHA,F,F,DTOS(FECHA)+N_ALBARAN", "",
    "VIVOS,F,F,CODIGO",           ".NOT. DELETED()",
};

class IndexTest : public StoreTest {
protected:
    std::unique_ptr<TTzDbf> table(CreateIndexMode mode = CreateIndexMode::ciNotFound) {
        auto t = std::make_unique<TTzDbf>("TB_LINEAS");
        t->DbfFileName = folder.file("lineas.dbf");
        t->DbfFields = kFields;
        t->IndexList = kTags;
        t->CreateIndex = mode;
        return t;
    }
    void add(TTzDbf& t, int ticket, int code, const std::string& ref, const std::string& date = "01/12/2026") {
        t.Append();
        t.FieldByName("N_ALBARAN").SetAsString(std::to_string(ticket));
        t.FieldByName("CODIGO").SetAsInteger(code);
        t.FieldByName("REFERENCIA").SetAsString(ref);
        t.FieldByName("FECHA").SetAsString(date);
        ASSERT_TRUE(t.Post());
    }
    std::vector<int> walk(TTzDbf& t, const char* field = "CODIGO") {
        std::vector<int> out;
        for (t.First(); !t.Eof(); t.Next()) out.push_back(static_cast<int>(t.FieldByName(field).AsInteger()));
        return out;
    }
    // Codes 5, 12, 1, 12, 30, 100 on tickets 1, 1, 2, 2, 3, 3.
    void fill(TTzDbf& t) {
        const int codes[] = {5, 12, 1, 12, 30, 100};
        const char* refs[] = {"B1", "A7", "", "A7", "1X", "10"};
        for (int i = 0; i < 6; ++i) add(t, i / 2 + 1, codes[i], refs[i]);
    }
};

// Workstations sharing the table, on both read paths: a local disk's shared mapping and a
// network share's pread and locks.
class IndexSharing : public IndexTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        IndexTest::SetUp();
        File::setMappedReads(GetParam());
    }
    void TearDown() override {
        File::setMappedReads(true);
        IndexTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Reads, IndexSharing, ::testing::Bool(), BothReadPaths::name);

TEST_F(IndexTest, OpeningBuildsEveryTagAndTheFirstTagIsTheOrder) {
    std::vector<std::string> made;
    {
        auto t = table();
        t->OnAfterMakeIndex = [&](TTzDbf&, const std::string& f) { made.push_back(f); };
        t->Open();
        fill(*t);
        EXPECT_THAT(t->TagNames(), ElementsAre("DATOS_1", "CODIGO", "REF", "FECHA", "VIVOS"));
        EXPECT_EQ(t->ActiveTag(), "DATOS_1");
    }
    EXPECT_THAT(made, ElementsAre(folder.file("lineas.mdx")));
    auto t = table();
    t->Open();  // the index exists now: no build
    EXPECT_EQ(made.size(), 1u);
    // Descending ticket order, the lines of one ticket in record order; cursor on the first.
    EXPECT_EQ(t->FieldByName("CODIGO").AsInteger(), 30);
    EXPECT_THAT(walk(*t), ElementsAre(30, 100, 1, 12, 5, 12));
    t->SetOrderToTag("codigo");
    EXPECT_THAT(walk(*t), ElementsAre(1, 5, 12, 12, 30, 100));
    t->SetOrderToTag("");
    EXPECT_THAT(walk(*t), ElementsAre(5, 12, 1, 12, 30, 100));
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
}

TEST_F(IndexTest, SeeksSetTheFoundFlagAndResynchronise) {
    auto t = table();
    t->Open();
    fill(*t);
    struct Case {
        const char* tag;
        int mode;  // 0 Find, 1 FindExact, 2 FindNear
        const char* key;
        bool found;
        int code;  // the record the cursor is on afterwards
    } cases[] = {
        {"CODIGO", 1, "12", true, 12},
        {"CODIGO", 1, "13", false, 100},   // failed: the last record in the order
        {"CODIGO", 2, "13", false, 30},    // near: the following key
        {"CODIGO", 2, "12", true, 12},
        {"CODIGO", 0, "999", false, 100},
        {"REF", 0, "1", true, 100},        // first key beginning with "1": "10"
        {"REF", 0, "A", true, 12},
        {"REF", 1, "1", false, 5},         // "1" is not a whole key: the last in REF order, B1
        {"REF", 1, "1X", true, 30},
        {"REF", 2, "1Y", false, 12},       // REF holds 10, 1X, A7, B1: A7 follows "1Y"
        {"DATOS_1", 1, "2", true, 1},
        {"FECHA", 0, "20261201", true, 5},
    };
    for (const auto& c : cases) {
        t->SetOrderToTag(c.tag);
        const bool found = c.mode == 0 ? t->Find(c.key) : c.mode == 1 ? t->FindExact(c.key) : t->FindNear(c.key);
        EXPECT_EQ(found, c.found) << c.tag << " " << c.mode << " " << c.key;
        EXPECT_EQ(t->Found(), c.found);
        EXPECT_FALSE(t->Eof()) << c.key;
        EXPECT_EQ(t->FieldByName("CODIGO").AsInteger(), c.code) << c.tag << " " << c.mode << " " << c.key;
    }
}

TEST_F(IndexTest, UniqueTagsListEachValueOnceAndConditionsLeaveRecordsOut) {
    auto t = table();
    t->Open();
    fill(*t);
    t->SetOrderToTag("REF");
    std::vector<std::string> refs;
    for (t->First(); !t->Eof(); t->Next()) refs.push_back(t->FieldByName("REFERENCIA").AsString());
    EXPECT_THAT(refs, ElementsAre("10", "1X", "A7", "B1"));  // blank left out, A7 once
    // The first record with A7 (record 2) is the one the tag keeps; when it leaves the key,
    // record 4 takes its place.
    t->FindExact("A7");
    EXPECT_EQ(t->RecNo(), 2u);
    t->Edit();
    t->FieldByName("REFERENCIA").SetAsString("ZZ");
    t->Post();
    t->FindExact("A7");
    EXPECT_EQ(t->RecNo(), 4u);
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
}

TEST_F(IndexTest, ScopesThroughTheIndexStopAtTheFirstRecordOutside) {
    auto t = table();
    t->Open();
    fill(*t);
    add(*t, 2, 77, "Z");  // ticket 2 again, at the end of the file
    t->SetOrderToTag("FECHA");
    ASSERT_TRUE(t->Find("20261201" + std::string("2")));
    t->SetWhileTo("N_albaran==\"2         \"");
    EXPECT_THAT(walk(*t), ElementsAre(1, 12, 77));
    EXPECT_EQ(t->GetFilteredCount(), 3u);
    // In record order the scope ends at record 5, before the later line of ticket 2.
    t->SetWhileTo("");
    t->SetOrderToTag("");
    t->Go(3);
    t->SetWhileTo("N_albaran==\"2         \"");
    EXPECT_THAT(walk(*t), ElementsAre(1, 12));
}

TEST_F(IndexTest, DeletedRecordsHiddenFromSeeksAndWalks) {
    auto t = table();
    t->Open();
    fill(*t);
    t->SetOrderToTag("CODIGO");
    t->FindExact("12");
    const auto first12 = t->RecNo();
    t->Delete();
    t->HideDeletedRecs = true;
    EXPECT_TRUE(t->FindExact("12"));
    EXPECT_NE(t->RecNo(), first12);
    t->Delete();
    EXPECT_FALSE(t->FindExact("12"));
    EXPECT_THAT(walk(*t), ElementsAre(1, 5, 30, 100));
    t->SetOrderToTag("VIVOS");
    t->HideDeletedRecs = false;
    EXPECT_THAT(walk(*t), ElementsAre(1, 5, 30, 100));  // the condition leaves them out
    t->SetOrderToTag("CODIGO");
    t->FindExact("12");
    t->Recall();
    t->SetOrderToTag("VIVOS");
    EXPECT_THAT(walk(*t), ElementsAre(1, 5, 12, 30, 100));
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
}

TEST_F(IndexTest, UnknownTagMessage) {
    auto t = table();
    t->Open();
    try {
        t->SetOrderToTag("Nada");
        FAIL();
    } catch (const DbfError& e) {
        EXPECT_EQ(e.context(), "SET_ORDER_TO. [SetOrderToTag(Nada)] (DBF=" + folder.file("lineas.dbf") + ")");
    }
}

// Random inserts, edits, deletes, recalls and packs against a model of the table; after
// every step batch the index must agree with the records and walk in key order.
TEST_F(IndexTest, RandomChangesKeepEveryTagRight) {
    auto t = table();
    t->Open();
    std::mt19937 rng(20261213);
    std::map<std::uint32_t, std::pair<int, bool>> model;  // recno -> code, deleted
    for (int step = 0; step < 600; ++step) {
        const int op = rng() % 10;
        if (op < 4 || model.empty()) {
            add(*t, rng() % 40, rng() % 50, "R" + std::to_string(rng() % 30));
            model[t->RecNo()] = {static_cast<int>(t->FieldByName("CODIGO").AsInteger()), false};
        } else {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            t->SetOrderToTag("");
            ASSERT_TRUE(t->Go(it->first));
            if (op < 7) {
                t->Edit();
                const int code = rng() % 50;
                t->FieldByName("CODIGO").SetAsInteger(code);
                t->FieldByName("REFERENCIA").SetAsString(rng() % 4 ? "R" + std::to_string(rng() % 30) : "");
                t->Post();
                it->second.first = code;
            } else if (op < 9) {
                t->Delete();
                it->second.second = true;
            } else {
                t->Recall();
                it->second.second = false;
            }
        }
        if (step % 150 == 149) {
            ASSERT_THAT(t->CheckIndex(), IsEmpty()) << "step " << step;
            t->SetOrderToTag("CODIGO");
            std::multiset<int> codes;
            for (auto& [r, v] : model) codes.insert(v.first);
            EXPECT_EQ(walk(*t), std::vector<int>(codes.begin(), codes.end()));
        }
    }
    t->SetExclusive(true);
    t->Pack();
    std::multiset<int> live;
    for (auto& [r, v] : model)
        if (!v.second) live.insert(v.first);
    t->SetOrderToTag("CODIGO");
    EXPECT_EQ(walk(*t), std::vector<int>(live.begin(), live.end()));
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
    t->Zap();
    EXPECT_TRUE(walk(*t).empty());
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
}

TEST_F(IndexTest, CreateIndexModes) {
    { auto t = table(); t->Open(); fill(*t); }
    // Another tag list: ciNotFound keeps the file, ciVerifyHeader rebuilds it.
    auto t = table();
    t->IndexList = {"SOLO,F,F,CODIGO", ""};
    t->Open();
    EXPECT_EQ(t->TagNames().size(), 5u);
    t->Close();
    t->CreateIndex = CreateIndexMode::ciVerifyHeader;
    t->Open();
    EXPECT_THAT(t->TagNames(), ElementsAre("SOLO"));
    t->Close();
    // ciNever with no file opens without an index; OnBeforeMakeIndex may forbid a build.
    std::filesystem::remove(folder.file("lineas.mdx"));
    t->CreateIndex = CreateIndexMode::ciNever;
    t->Open();
    EXPECT_TRUE(t->TagNames().empty());
    t->Close();
    t->CreateIndex = CreateIndexMode::ciNotFound;
    t->OnBeforeMakeIndex = [](TTzDbf&, const std::string&, bool& may) { may = false; };
    t->Open();
    EXPECT_TRUE(t->TagNames().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("lineas.mdx")));
    t->Close();
    // ciAlways rebuilds, reporting progress with the file's name.
    t->OnBeforeMakeIndex = nullptr;
    t->CreateIndex = CreateIndexMode::ciAlways;
    t->ShowProgress = true;
    std::vector<int> percents;
    t->OnProgress = [&](const std::string& caption, int p) {
        EXPECT_EQ(caption, "Indexing lineas.mdx...");
        percents.push_back(p);
    };
    t->Open();
    EXPECT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(walk(*t).size(), 6u);
}

TEST_F(IndexTest, DamagedIndexIsRebuiltOrRefused) {
    { auto t = table(); t->Open(); fill(*t); }
    const std::string good = korban::testing::readAll(folder.file("lineas.mdx"));
    std::vector<std::string> damaged;
    damaged.push_back(good.substr(0, 100));                          // truncated
    damaged.push_back(std::string(good.size(), '\x55'));             // garbage
    std::string loop = good;
    for (std::size_t i = 2048; i < loop.size(); ++i) loop[i] = static_cast<char>(i * 31);  // scrambled pages
    damaged.push_back(loop);
    for (const std::string& bytes : damaged) {
        korban::testing::writeAll(folder.file("lineas.mdx"), bytes);
        auto t = table(CreateIndexMode::ciNever);
        bool refused = false;
        try {
            t->Open();
            t->SetOrderToTag("CODIGO");
            (void)walk(*t);
            (void)t->FindExact("12");
        } catch (const DbfError& e) {
            refused = true;
            EXPECT_EQ(e.code(), ErrorCode::UnreadableIndex) << e.what();
        }
        // Either refused cleanly or, when the damage was only in pages, found by the check.
        if (!refused) {
            EXPECT_THAT(t->CheckIndex(), ::testing::Not(IsEmpty()));
        }
        t.reset();
        korban::testing::writeAll(folder.file("lineas.mdx"), bytes);
        auto r = table(CreateIndexMode::ciNotFound);
        try {
            r->Open();
        } catch (const DbfError& e) {
            ADD_FAILURE() << "not rebuilt: " << e.what();
            continue;
        }
        if (refused) {
            EXPECT_THAT(r->CheckIndex(), IsEmpty());
        }
    }
}

// A post that fails at any of its writes (disk full, a lost share) leaves a change the next
// opener finishes: the table checks clean without a reindex, an edit or a deletion is undone
// and an append is either whole or absent.
TEST_F(IndexTest, AFailedWriteIsFinishedByTheNextOpener) {
    enum class Op { EditKey, Append, Delete };
    for (Op op : {Op::EditKey, Op::Append, Op::Delete}) {
        for (int failing = 1; failing <= 8; ++failing) {
            const std::string label = "op " + std::to_string(static_cast<int>(op)) + ", write " + std::to_string(failing);
            std::filesystem::remove_all(folder.file("lineas.dbf"));
            std::filesystem::remove_all(folder.file("lineas.mdx"));
            auto t = table();
            t->Open();
            fill(*t);
            t->SetOrderToTag("CODIGO");
            t->FindExact("30");
            File::failWriteAfter(failing);
            bool failed = false;
            try {
                if (op == Op::EditKey) {
                    t->Edit();
                    t->FieldByName("CODIGO").SetAsInteger(31);
                    t->Post();
                } else if (op == Op::Append) {
                    add(*t, 4, 44, "Z9");
                } else {
                    t->Delete();
                }
            } catch (const DbfError&) {
                failed = true;
            }
            File::failWriteAfter(0);
            if (t->State() != DataSetState::Browse) t->Cancel();
            t.reset();
            auto again = table();
            again->Open();
            EXPECT_THAT(again->CheckIndex(), IsEmpty()) << label;
            again->SetOrderToTag("CODIGO");
            if (op == Op::EditKey) {
                EXPECT_EQ(again->FindExact("30"), failed) << label;
                EXPECT_EQ(again->FindExact("31"), !failed) << label;
            } else if (op == Op::Append) {
                EXPECT_TRUE(again->RecordCount() == 6u || (again->RecordCount() == 7u && again->FindExact("44"))) << label;
                EXPECT_TRUE(failed || again->RecordCount() == 7u) << label;
            } else {
                again->SetOrderToTag("VIVOS");
                EXPECT_EQ(again->FindExact("30"), failed) << label;
            }
        }
    }
}

// Both processes also find the table missing and create it at the same moment: one
// creation wins, the other opens what it made, and the index is built once.
TEST_P(IndexSharing, TwoProcessesAppendUnderTheAppendLockAndLoseNothing) {
    constexpr int kPerChild = 150;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                auto t = table();
                t->OnALockFailedOnInsert = [](TTzDbf& d, bool& retry) {
                    d.Refresh();  // inside the post: re-reads the count, keeps the new record
                    retry = true;
                };
                t->Open();
                for (int i = 0; i < kPerChild; ++i) {
                    t->Append();
                    t->FieldByName("N_ALBARAN").SetAsString(std::to_string(c));
                    t->FieldByName("CODIGO").SetAsInteger(c * 1000 + i);
                    if (!t->Post()) status = 2;
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    auto t = table();
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2u * kPerChild);
    EXPECT_THAT(t->CheckIndex(), IsEmpty());
    t->SetOrderToTag("CODIGO");
    EXPECT_TRUE(t->FindExact("1149"));
}

// Another workstation holds a record: the post waits in 100 ms steps through its retry
// handler and goes through once the lock is released; exclusive opening fails meanwhile.
TEST_P(IndexSharing, APostWaitsForAnotherProcessesRecordLock) {
    { auto t = table(); t->Open(); fill(*t); }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        auto t = table();
        t->Open();
        t->Go(1);
        const bool locked = t->RLock();
        char c = locked ? 'L' : 'x';
        (void)!write(ready[1], &c, 1);
        usleep(400 * 1000);
        t->UnLock();
        usleep(200 * 1000);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    auto exclusive = table();
    exclusive->SetExclusive(true);
    EXPECT_THROW(exclusive->Open(), DbfError);

    auto t = table();
    int waits = 0;
    t->OnRLockFailedOnPost = [&](TTzDbf&, bool& retry) {
        ++waits;
        usleep(100 * 1000);
        retry = true;
    };
    t->Open();
    t->SetOrderToTag("");
    t->Go(1);
    t->Edit();
    t->FieldByName("CODIGO").SetAsInteger(55);
    EXPECT_TRUE(t->Post());
    EXPECT_GE(waits, 2);
    int status = 0;
    waitpid(pid, &status, 0);
    t->Refresh();
    EXPECT_EQ(t->FieldByName("CODIGO").AsInteger(), 55);
    t->Close();
    exclusive->Open();  // alone now
}

TEST_P(IndexSharing, ASecondHandleSeesPostedRecordsAtItsNextRead) {
    auto a = table();
    auto b = table();
    a->Open();
    b->Open();
    fill(*a);
    b->SetOrderToTag("CODIGO");
    EXPECT_TRUE(b->FindExact("100"));
    a->SetOrderToTag("CODIGO");
    a->FindExact("100");
    a->Edit();
    a->FieldByName("CODIGO").SetAsInteger(101);
    a->Post();
    EXPECT_FALSE(b->FindExact("100"));
    EXPECT_TRUE(b->FindExact("101"));
    b->Last();
    EXPECT_EQ(b->FieldByName("CODIGO").AsInteger(), 101);
}

// A walk's steps meet what another workstation changed on their way: a record whose key moved
// is met where its key now puts it, a deleted one is passed over. A record added ahead of the
// walk is met at once on a local disk; on a share, where a walk's steps take the entries read
// by one call, once the walk comes back after a pause.
TEST_P(IndexSharing, AWalkMeetsOtherWorkstationsChangesOnItsWay) {
    auto a = table();
    auto b = table();
    a->Open();
    b->Open();
    b->HideDeletedRecs = true;
    for (int code : {10, 20, 30, 40, 50, 60}) add(*a, 1, code, "");
    a->SetOrderToTag("CODIGO");
    b->SetOrderToTag("CODIGO");
    std::vector<int> seen;
    const auto at = [&] { return static_cast<int>(b->FieldByName("CODIGO").AsInteger()); };
    for (b->First(); !b->Eof(); b->Next()) {
        seen.push_back(at());
        if (at() != 20) continue;
        ASSERT_TRUE(a->FindExact("30"));
        a->Edit();
        a->FieldByName("CODIGO").SetAsInteger(65);
        ASSERT_TRUE(a->Post());
        ASSERT_TRUE(a->FindExact("40"));
        a->Delete();
    }
    EXPECT_THAT(seen, ElementsAre(10, 20, 50, 60, 65));
    EXPECT_THAT(a->CheckIndex(), IsEmpty());

    ASSERT_TRUE(b->FindExact("50"));
    b->Next();
    ASSERT_EQ(at(), 60);
    add(*a, 2, 62, "");
    usleep(150 * 1000);
    b->Next();
    EXPECT_EQ(at(), 62);
    b->Next();
    EXPECT_EQ(at(), 65);
}

// Tables and indexes written by other dBase-family software open, walk in key order, seek and
// pass the check.
TEST_F(IndexTest, ForeignIndexesOpenSeekAndCheck) {
    const std::filesystem::path fixtures = std::filesystem::path(KORBAN_FIXTURES_DIR) / "dbase";
    if (!std::filesystem::exists(fixtures)) GTEST_SKIP() << "no fixtures";
    int opened = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        if (entry.path().extension() != ".MDX") continue;
        const std::filesystem::path copy = folder.path() / entry.path().parent_path().filename();
        std::filesystem::create_directories(copy);
        for (const auto& f : std::filesystem::directory_iterator(entry.path().parent_path()))
            std::filesystem::copy_file(f.path(), copy / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
        TTzDbf t("FOREIGN");
        std::filesystem::path dbf = copy / entry.path().filename();
        dbf.replace_extension(".DBF");
        t.DbfFileName = dbf.string();
        t.CreateIfNotFound = false;
        t.CreateIndex = CreateIndexMode::ciNever;
        t.ReadOnly = true;
        t.Open();
        SCOPED_TRACE(dbf.string());
        ASSERT_FALSE(t.TagNames().empty());
        EXPECT_THAT(t.CheckIndex(), IsEmpty());
        for (const std::string& tag : t.TagNames()) {
            t.SetOrderToTag(tag);
            std::vector<std::uint32_t> seen;
            for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.RecNo());
            EXPECT_LE(seen.size(), t.RecordCount());
        }
        ++opened;
    }
    EXPECT_GE(opened, 4);

    TTzDbf t("TEST");
    std::filesystem::create_directories(folder.path() / "jdbf");
    for (const char* f : {"TEST.DBF", "TEST.MDX"})
        std::filesystem::copy_file(fixtures / "jdbfdriver" / f, folder.path() / "jdbf" / f);
    t.DbfFileName = (folder.path() / "jdbf" / "test.dbf").string();  // case differs, as from Windows
    t.CreateIfNotFound = false;
    t.Open();
    t.SetOrderToTag("test2");
    EXPECT_TRUE(t.FindExact("20"));
    EXPECT_EQ(t.FieldByName("TEST1").AsString(), "test2");
    t.SetOrderToTag("TEST1");
    EXPECT_TRUE(t.Find("test"));
    EXPECT_EQ(t.RecNo(), 1u);
    // Our own change to a foreign index keeps it sound.
    t.Append();
    t.FieldByName("TEST1").SetAsString("!first");
    t.FieldByName("TEST2").SetAsInteger(5);
    t.Post();
    t.First();
    EXPECT_EQ(t.FieldByName("TEST1").AsString(), "!first");
    EXPECT_THAT(t.CheckIndex(), IsEmpty());
}

}  // namespace
