// Two workstations (two processes) selling on one data folder at the same time: ticket
// numbers stay unique and consecutive, every line is stored, stock equals the start minus
// everything sold, and every table and index checks clean afterwards.
#include "korban_test_paths.h"
#include "data_test_util.h"
#include "store/read_paths.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <numeric>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::DataTest;
using store::TTzDbf;

namespace {

constexpr int kTicketsEach = 40;
constexpr int kLinesPerTicket = 3;
constexpr int kStartStock = 5000;

// One workstation's selling, run in a child process: returns the exit status.
int sell(data::PlainWorkstationState state, const std::vector<std::int64_t>& articles, unsigned seed) {
    try {
        data::TDM_TABLAS dm(state);
        dm.OnInformation = [](const std::string& text) { throw std::runtime_error(text); };
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> anyArticle(0, articles.size() - 1);
        dm.TB_CDTO_CAB.Open();
        dm.TB_CDTO_DET.Open();
        for (int t = 0; t < kTicketsEach; ++t) {
            dm.TB_CDTO_CAB.Append();
            if (!dm.TB_CDTO_CAB.Post()) return 10;
            const std::string key = dm.TB_CDTO_CAB.KeyText("C_ALBARAN");
            for (int l = 0; l < kLinesPerTicket; ++l) {
                TTzDbf& line = dm.TB_CDTO_DET;
                line.Append();
                line.FieldByName("CODIGO").SetAsInteger(articles[anyArticle(random)]);
                line.FieldByName("REFERENCIA").SetAsString("R");
                line.FieldByName("CANTIDAD").SetAsInteger(1 + static_cast<int>(random() % 3));
                line.FieldByName("PVP_EU").SetAsString("1.50");
                if (!line.Post()) return 11;
            }
            dm.TB_CDTO_DET.SetWhileTo("");
            dm.TB_CDTO_DET.Find(key);
            dm.TB_CDTO_DET.SetWhileTo("N_albaran==\"" + key + "\"");
            dm.TB_CDTO_CAB.Edit();
            dm.RecalcTicketTotals();
            dm.TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("C");
            if (!dm.TB_CDTO_CAB.Post()) return 12;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %s: %s\n", state.workstation_tag.c_str(), e.what());
        return 1;
    }
}

// On both read paths: a data folder on the local disk, and one on a network share.
class TwoWorkstations : public DataTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        store::File::setMappedReads(GetParam());
        DataTest::SetUp();
    }
    void TearDown() override {
        DataTest::TearDown();
        store::File::setMappedReads(true);
    }
};
INSTANTIATE_TEST_SUITE_P(Reads, TwoWorkstations, ::testing::Bool(), store::BothReadPaths::name);

TEST_P(TwoWorkstations, SellAtTheSameTimeWithoutLosingNumbersLinesOrStock) {
    makeControl();
    std::vector<std::int64_t> articles;
    for (const char* ref : {"A", "B", "C", "D"}) articles.push_back(addArticle(ref, "1.50", 1, std::to_string(kStartStock)));
    // The year's files exist before the workstations start (creating a file is not shared
    // work), and a child must not share our open files.
    for (TTzDbf* t : {&dm->TB_CDTO_CAB, &dm->TB_CDTO_DET}) t->Open();
    for (TTzDbf* t : dm->Handles()) t->Close();

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) != 1) _exit(20);
            data::PlainWorkstationState mine = state;
            mine.workstation_tag = "W" + std::to_string(w);
            _exit(sell(mine, articles, 17u + static_cast<unsigned>(w)));
        }
        children.push_back(pid);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "GO", 2), 2);   // both start together
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    TTzDbf& headers = dm->TB_CDTO_CAB;
    headers.Open();
    std::vector<std::int64_t> numbers;
    for (headers.First(); !headers.Eof(); headers.Next()) numbers.push_back(headers.FieldByName("N_ALBARAN").AsInteger());
    std::vector<std::int64_t> expected(2 * kTicketsEach);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected);   // the first tag orders by number
    EXPECT_EQ(counter("N_CREDITO"), 2 * kTicketsEach);

    TTzDbf& lines = dm->TB_CDTO_DET;
    lines.Open();
    std::map<std::int64_t, int> sold;
    std::map<std::int64_t, int> perTicket;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        sold[lines.FieldByName("CODIGO").AsInteger()] += static_cast<int>(lines.FieldByName("CANTIDAD").AsInteger());
        ++perTicket[lines.FieldByName("N_ALBARAN").AsInteger()];
    }
    EXPECT_EQ(perTicket.size(), numbers.size());
    for (const auto& [ticket, count] : perTicket) EXPECT_EQ(count, kLinesPerTicket) << "ticket " << ticket;
    for (std::int64_t code : articles)
        EXPECT_EQ(stockOf(code), std::to_string(kStartStock - sold[code]) + ".00") << "article " << code;

    for (TTzDbf* t : {&dm->TB_CONTROL, &dm->TB_ARTICULOS, &dm->TB_CDTO_CAB, &dm->TB_CDTO_DET}) {
        if (!t->Active()) t->Open();
        EXPECT_THAT(t->CheckIndex(), ::testing::IsEmpty()) << t->Name();
        t->Close();
    }
    const std::string tool = std::string(KORBAN_BIN_DIR) + "/korban-dbf";
    if (!std::filesystem::exists(tool)) return;
    for (const auto& file : {state.dataFolder() / "control.dbf", state.dataFolder() / "datos_a.dbf",
                             state.yearFolder() / "datos_dc.dbf", state.yearFolder() / "datos_dl.dbf"}) {
        int status = -1;
        const std::string out = korban::testing::run("'" + tool + "' check '" + file.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << file << ": " << out;
    }
}

TEST_P(TwoWorkstations, WritesWaitForTheOtherWorkstationsRecordLock) {
    makeControl();
    dm->TB_MESAS1.Open();
    dm->TB_MESAS1.Append();
    dm->TB_MESAS1.FieldByName("FECHA").SetAsString("14/03/2026U");
    dm->TB_MESAS1.Post();
    dm->TB_MESAS1.Close();

    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other workstation holds the table state record and the control record a while.
        data::TDM_TABLAS other(state);
        other.TB_MESAS1.Open();
        other.TB_CONTROL.Open();
        const bool held = other.TB_MESAS1.RLock() && other.TB_CONTROL.FindExact("2026") && other.TB_CONTROL.RLock();
        if (write(locked[1], held ? "Y" : "N", 1) != 1) _exit(2);
        usleep(300000);
        other.TB_MESAS1.UnLock();
        usleep(300000);
        other.TB_CONTROL.UnLock();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(locked[0], &held, 1), 1);
    ASSERT_EQ(held, 'Y');
    const auto start = std::chrono::steady_clock::now();
    TTzDbf& tables = dm->TB_MESAS1;
    tables.Open();
    tables.Edit();
    tables.FieldByName("MS_3").SetAsString("A");
    EXPECT_TRUE(tables.Post());                  // waits in 100 ms steps, then writes
    dm->TB_FAMILIAS.Open();
    dm->TB_FAMILIAS.Append();                   // the counter waits for the control record
    EXPECT_EQ(dm->TB_FAMILIAS.FieldByName("CODIGO_F").AsString(), "1");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    tables.Refresh();
    EXPECT_EQ(tables.FieldByName("MS_3").AsString(), "A");
    EXPECT_TRUE(messages.empty());               // no "Lock failed" message: the change was kept
}

}  // namespace
