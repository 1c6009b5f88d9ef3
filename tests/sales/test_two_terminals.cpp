// Two terminals (two processes) on one data folder touch the same free table at the same
// moment, table after table: each time exactly one opens it and the other is told "MESA
// BLOQUEADA"; the ticket numbers of the sales never collide; and at its next refresh the other
// terminal shows the table open.
#include "terminal_fixture.h"

#include <gmock/gmock.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::TerminalTest;

namespace {

constexpr int kRounds = 15;

struct Outcome {
    int round = 0;
    bool opened = false;
    bool refused = false;   // told "MESA BLOQUEADA"
    std::int64_t ticket = 0;
};

bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One workstation: touches table r of the first zone when told, sells a line when it got the
// table, and looks at the table again when told to refresh.
int runTerminal(const std::string& folder, const std::string& tag, std::int64_t article, int go, int out) {
    try {
        korban::testing::ChildWorkstation w(folder, tag, "13:00:00");
        if (!w.created) return 3;
        sales::TerminalModel& t = *w.terminal;
        ui::RecordingMessageService& messages = w.messages;
        for (int r = 1; r <= kRounds; ++r) {
            char cue = 0;
            if (!readAll(go, &cue, 1)) return 4;
            messages.clear();
            Outcome o;
            o.round = r;
            t.touchTable(1, r);
            o.opened = t.mode() == "A";
            o.refused = !messages.shown().empty() && messages.last().title == QStringLiteral("MESA BLOQUEADA");
            if (o.opened) o.ticket = t.ticketNumber();
            if (write(out, &o, sizeof o) != sizeof o) return 5;
            if (!readAll(go, &cue, 1)) return 4;   // both have touched: the one serving ends
            if (o.opened) {
                t.touchArticle(article);
                t.key(sales::Key::Final);
            }
            if (write(out, "e", 1) != 1) return 5;
            if (!readAll(go, &cue, 1)) return 4;   // both have touched: look again
            t.refresh();
            const std::string letter = t.zoneButtons(1)[static_cast<std::size_t>(r - 1)].letter;
            const char seen = letter.empty() ? ' ' : letter[0];
            if (write(out, &seen, 1) != 1) return 5;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "terminal %s: %s\n", tag.c_str(), e.what());
        return 1;
    }
}

using TwoTerminals = TerminalTest;

TEST_F(TwoTerminals, TouchTheSameFreeTableAtOnceAndOnlyOneOpensIt) {
    const std::int64_t cana = articleNamed("Caña");
    ASSERT_NE(cana, 0);
    {
        // The day's state records and the year's files exist before the workstations start.
        sales::TerminalServices services;
        services.messages = &messages;
        sales::TerminalModel t(*dm, workstation, services, false);
        ASSERT_TRUE(t.create());
        t.activate();
        t.close();
    }
    for (store::TTzDbf* h : dm->Handles()) h->Close();

    int go[2][2], results[2];
    std::vector<pid_t> children;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(pipe(go[w]), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[w][1]);
            close(out[0]);
            _exit(runTerminal(folder.folder(), std::to_string(w + 1), cana, go[w][0], out[1]));
        }
        close(go[w][0]);
        children.push_back(pid);
    }
    close(out[1]);
    results[0] = results[1] = 0;

    std::set<std::int64_t> tickets;
    for (int r = 1; r <= kRounds; ++r) {
        for (int w = 0; w < 2; ++w) ASSERT_EQ(write(go[w][1], "g", 1), 1);   // both touch now
        Outcome a, b;
        ASSERT_TRUE(readAll(out[0], &a, sizeof a));
        ASSERT_TRUE(readAll(out[0], &b, sizeof b));
        for (int w = 0; w < 2; ++w) ASSERT_EQ(write(go[w][1], "e", 1), 1);   // the winner sells and ends
        char ended[2] = {};
        ASSERT_TRUE(readAll(out[0], ended, 2));
        for (int w = 0; w < 2; ++w) ASSERT_EQ(write(go[w][1], "r", 1), 1);   // then both refresh
        char seen[2] = {};
        ASSERT_TRUE(readAll(out[0], seen, 2));
        SCOPED_TRACE("table " + std::to_string(r));
        EXPECT_EQ(a.round, r);
        EXPECT_EQ(b.round, r);
        EXPECT_NE(a.opened, b.opened) << "exactly one terminal opens the table";
        EXPECT_EQ(a.refused, !a.opened) << "the other is told the table is taken";
        EXPECT_EQ(b.refused, !b.opened);
        const std::int64_t ticket = a.opened ? a.ticket : b.ticket;
        EXPECT_TRUE(tickets.insert(ticket).second) << "ticket " << ticket << " given twice";
        EXPECT_EQ(seen[0], 'S') << "both terminals show the table open at their next refresh";
        EXPECT_EQ(seen[1], 'S');
        results[a.opened ? 0 : 1] += 1;
    }
    for (int w = 0; w < 2; ++w) close(go[w][1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    close(out[0]);

    // Each table holds its own sale and every sale its own number.
    std::set<std::int64_t> onTables;
    store::TTzDbf& state = dm->TB_MESAS1;
    state.Open();
    ASSERT_TRUE(state.FindExact(workstation.state_.work_date.dmy() + "U"));
    for (int r = 1; r <= kRounds; ++r) {
        EXPECT_EQ(state.FieldByName("MS_" + std::to_string(r)).AsString(), "S");
        onTables.insert(state.FieldByName("TK_" + std::to_string(r)).AsInteger());
    }
    EXPECT_EQ(onTables, tickets);
    store::TTzDbf& headers = dm->TB_CDTO_CAB;
    headers.Open();
    std::set<std::int64_t> numbers;
    int count = 0;
    for (headers.First(); !headers.Eof(); headers.Next(), ++count) numbers.insert(headers.FieldByName("N_ALBARAN").AsInteger());
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(count)) << "no two sales share a number";
}

}  // namespace
