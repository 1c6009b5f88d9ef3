// Two workstations (two processes) on one data folder serve and charge different tables of the
// same zone at the same moment: one state record holds every table of the zone, so each
// charge's mark and freeing must never write back another workstation's table. At the end
// every sale is charged, every table free, every ticket number used once, and the stock of
// the article sold went down by exactly what both sold.
#include "charge_fixture.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::ChargeTest;

namespace {

constexpr int kTablesEach = 8;

// One workstation: serves, then charges, tables first..first+kTablesEach-1; short payments on
// the odd ones.
int runWorkstation(const std::string& folder, const std::string& tag, int first, std::int64_t article, int go) {
    try {
        korban::testing::ChildWorkstation w(folder, tag, "21:00:00");
        if (!w.created) return 3;
        sales::TerminalModel& t = *w.terminal;
        ui::RecordingMessageService& messages = w.messages;
        char cue = 0;
        if (read(go, &cue, 1) != 1) return 4;
        for (int n = first; n < first + kTablesEach; ++n) {
            t.touchTable(1, n);
            if (t.mode() != "A") return 10;
            t.touchArticle(article);
            t.touchArticle(article);
            t.setFocus(sales::Field::Quantity);
            t.key(sales::Key::Final);
        }
        for (int n = first; n < first + kTablesEach; ++n) {
            t.closeClick();
            t.touchTable(1, n);
            t.setFieldText(sales::Field::Entrega, n % 2 ? QStringLiteral("1") : QStringLiteral("20"));
            t.key(sales::Key::Final);
            if (n % 2) {
                t.charging().setPendingClient(QStringLiteral("MESA %1").arg(n));
                t.charging().acceptPending();
            }
            if (t.screen() != sales::TerminalModel::Screen::Tables) return 11;
        }
        if (!messages.shown().empty()) return 12;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %s: %s\n", tag.c_str(), e.what());
        return 1;
    }
}

using TwoWorkstations = ChargeTest;

TEST_F(TwoWorkstations, ServeAndChargeTablesOfOneZoneAtOnce) {
    open();
    const std::int64_t cana = articleNamed("Caña");
    const std::string before = stockOf(cana);
    terminal->close();
    terminal.reset();
    for (store::TTzDbf* h : dm->Handles()) h->Close();

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            _exit(runWorkstation(folder.folder(), std::to_string(w + 1), 1 + w * kTablesEach, cana, go[0]));
        }
        children.push_back(pid);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);   // both start now
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    close(go[1]);

    open();
    std::set<std::int64_t> numbers;
    store::TTzDbf& headers = dm->TB_CDTO_CAB;
    int count = 0;
    for (headers.First(); !headers.Eof(); headers.Next(), ++count) {
        const std::int64_t n = headers.FieldByName("N_ALBARAN").AsInteger();
        numbers.insert(n);
        const int table = static_cast<int>(headers.FieldByName("MESA").AsInteger());
        EXPECT_EQ(headers.FieldByName("SITUACION").AsString(), table % 2 ? "I" : "C") << "table " << table;
        if (table % 2) {
            EXPECT_EQ(pendingOf(n).size(), 1u) << "table " << table;
        }
    }
    EXPECT_EQ(count, 2 * kTablesEach);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(count));
    for (int n = 1; n <= 2 * kTablesEach; ++n) {
        EXPECT_EQ(letter(1, n), "N") << n;
        EXPECT_EQ(ticketOn(1, n), 0) << n;
    }
    EXPECT_EQ(stockOf(cana), (data::Money::parse(before) - data::Money::whole(4 * kTablesEach)).text(2));
}

}  // namespace
