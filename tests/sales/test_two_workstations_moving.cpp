// Two workstations (two processes) on one data folder: one keeps joining and moving tables
// while the other keeps serving the same tables. Whatever order the two fall into, no line is
// lost, every sale with lines stays open on a table, every open table's sale is open and adds
// up, and a join or move never lands on a table the other workstation holds.
#include "table_ops_fixture.h"

#include "sales/unifica_model.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::ChildWorkstation;
using korban::testing::TableOpsTest;
using Page = sales::UnificaModel::Page;
using Which = sales::UnificaModel::Which;

namespace {

constexpr int kRounds = 25;

// Serves tables 3 and 7 of the first zone in turn, one line each time it gets the table; writes
// how many lines it stored.
int runServer(const std::string& folder, std::int64_t article, int go, int out) {
    try {
        ChildWorkstation w(folder, "1", "20:00:00");
        if (!w.created) return 3;
        sales::TerminalModel& t = *w.terminal;
        char cue = 0;
        if (read(go, &cue, 1) != 1) return 4;
        int stored = 0;
        for (int r = 0; r < kRounds; ++r) {
            for (int table : {3, 7}) {
                t.touchTable(1, table);
                if (t.mode() != "A" && t.mode() != "S") continue;   // taken by the other: "MESA BLOQUEADA"
                t.touchArticle(article);
                ++stored;
                t.setFocus(sales::Field::Quantity);
                t.key(sales::Key::Final);
                if (t.screen() != sales::TerminalModel::Screen::Tables) return 10;
            }
        }
        return write(out, &stored, sizeof stored) == sizeof stored ? 0 : 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server: %s\n", e.what());
        return 1;
    }
}

// Joins table 3 into 7, moves 7 to table 1 of the terrace and back, as often as it can.
int runMover(const std::string& folder, int go, int out) {
    try {
        ChildWorkstation w(folder, "2", "20:00:00");
        if (!w.created) return 3;
        char cue = 0;
        if (read(go, &cue, 1) != 1) return 4;
        int done = 0;
        const auto attempt = [&](Page page, int z1, const char* n1, int z2, const char* n2) {
            sales::UnificaModel m(*w.terminal);
            m.setNumber(page, Which::First, n1);
            m.chooseZone(page, Which::First, z1);
            m.setNumber(page, Which::Second, n2);
            m.chooseZone(page, Which::Second, z2);
            if (m.check(page)) {
                usleep(500);   // the other workstation may act between the check and the accept
                if (m.accept(page)) ++done;
            }
        };
        for (int r = 0; r < kRounds; ++r) {
            attempt(Page::Join, 1, "3", 1, "7");
            attempt(Page::Move, 1, "7", 2, "1");
            attempt(Page::Move, 2, "1", 1, "7");
        }
        // On a loaded machine the server may hold the tables at every one of those attempts;
        // it lets them go when its rounds end, so keep trying for a while until one move lands.
        for (int extra = 0; done == 0 && extra < 400; ++extra) {
            usleep(5000);
            attempt(Page::Move, 1, "7", 2, "1");
            attempt(Page::Move, 2, "1", 1, "7");
        }
        for (const ui::Message& m : w.messages.shown())
            if (m.title == QStringLiteral("MesaS no Unidas") || m.title == QStringLiteral("Mesa no Movida")) return 11;
        return write(out, &done, sizeof done) == sizeof done ? 0 : 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mover: %s\n", e.what());
        return 1;
    }
}

using TwoWorkstations = TableOpsTest;

TEST_F(TwoWorkstations, OneJoinsAndMovesWhileTheOtherServesTheSameTables) {
    open();
    const std::int64_t first3 = serve(1, 3, {cana, tortilla});
    serve(1, 7, {bravas});
    terminal->close();
    terminal.reset();
    for (store::TTzDbf* h : dm->Handles()) h->Close();

    int go[2], out[2][2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(pipe(out[w]), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            close(out[w][0]);
            _exit(w == 0 ? runServer(folder.folder(), cana, go[0], out[w][1]) : runMover(folder.folder(), go[0], out[w][1]));
        }
        close(out[w][1]);
        children.push_back(pid);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    int stored = 0, moved = 0;
    EXPECT_EQ(read(out[0][0], &stored, sizeof stored), static_cast<ssize_t>(sizeof stored));
    EXPECT_EQ(read(out[1][0], &moved, sizeof moved), static_cast<ssize_t>(sizeof moved));
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    close(go[1]);
    EXPECT_GT(stored, 0);
    EXPECT_GT(moved, 0) << "the mover got the tables at least once";

    open();
    // Which sale each table holds now.
    std::map<std::int64_t, int> onTables;
    for (int zone : {1, 2})
        for (int n = 1; n <= 12; ++n) {
            const std::string l = letter(zone, n);
            EXPECT_TRUE(l.empty() || l == "N" || l == "S") << "zone " << zone << " table " << n << " left " << l;
            if (l == "S") ++onTables[ticketOn(zone, n)];
        }
    // Every line still belongs to a sale; every sale with lines is open on exactly one table and
    // adds up; every sale on a table is open.
    int lines = 0;
    auto headers = reader("TB_CDTO_CAB");
    for (headers->First(); !headers->Eof(); headers->Next()) {
        const std::int64_t ticket = headers->FieldByName("N_ALBARAN").AsInteger();
        const auto saleLinesNow = saleLines(ticket);
        lines += static_cast<int>(saleLinesNow.size());
        const std::string situation = headers->FieldByName("SITUACION").AsString();
        if (!saleLinesNow.empty()) {
            EXPECT_EQ(situation, "P") << "sale " << ticket;
            EXPECT_EQ(onTables[ticket], 1) << "sale " << ticket << " is on one table";
            EXPECT_EQ(data::Money::parse(headers->FieldByName("TOTAL_EU").AsString()), sumOfLines(ticket)) << ticket;
        } else {
            EXPECT_EQ(onTables.count(ticket) ? onTables[ticket] : 0, 0) << "empty sale " << ticket << " on a table";
        }
    }
    EXPECT_EQ(lines, 3 + stored) << "no line lost";
    (void)first3;
}

}  // namespace
