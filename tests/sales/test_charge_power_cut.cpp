// A charge cut off at each of its writes, in full and short, then the terminal started again:
// the table and the sale always agree. A free table's sale is charged ("C") or unpaid with its
// pending item ("I"); an open table's sale is still open ("P") and owes nothing pending; the
// fiscal seam issued exactly the tickets that ended charged. Once inside one process (the
// charge throws at the write), once with a second process killed (SIGKILL) at the write, and
// once repaired by a touch on the table instead of a start.
#include "charge_fixture.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::ChargeTest;

namespace {

struct CutOff {};

class RecordingIssuer : public sales::TicketIssuer {
public:
    void issue(data::TDM_TABLAS&, const sales::IssuedSale& sale) override { issued.insert(sale.ticket); }
    std::set<std::int64_t> issued;
};

struct Cut {
    bool shortPaid;
    int step;
    const char* situation;   // what the sale ends as after the restart
};

// Steps (charge_store.h): 1 payment method, 2 mark, 3/4 pending item and state, 5 issue,
// 6 note, 7 table freed. A full charge is kept from its mark on; a short one from its
// pending item on.
const Cut kCuts[] = {{false, 1, "P"}, {false, 2, "P"}, {false, 3, "C"}, {false, 4, "C"}, {false, 5, "C"},
                     {false, 6, "C"}, {false, 7, "C"}, {true, 1, "P"},  {true, 2, "P"},  {true, 3, "P"},
                     {true, 4, "I"},  {true, 5, "I"},  {true, 6, "I"},  {true, 7, "I"}};

class PowerCut : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        auto printers = moreServices;
        moreServices = [this, printers](sales::TerminalServices& s) {
            printers(s);
            s.issuer = &issuer;
        };
        open();
    }
    // Every table of kCuts sold (table k for cut k).
    std::vector<std::int64_t> sellAll() {
        std::vector<std::int64_t> tickets;
        for (std::size_t k = 0; k < std::size(kCuts); ++k)
            tickets.push_back(sellAmount(1, static_cast<int>(k) + 1, "42.30"));
        return tickets;
    }
    // The charge of table n as far as the "final" key (short: to the client's acceptance).
    void startCharge(const Cut& c, int n) {
        charge(1, n, c.shortPaid ? QStringLiteral("20") : QStringLiteral("50"));
        if (c.shortPaid) {
            charging().setPendingClient(QStringLiteral("Cliente %1").arg(n));
            charging().acceptPending();
        }
    }
    // A new terminal on the same folder, as after switching the workstation on again.
    void restart(bool activate = true) {
        try {
            if (terminal) terminal->close();
        } catch (...) {
        }
        terminal.reset();
        dm = std::make_unique<data::TDM_TABLAS>(dataState);
        sales::TerminalServices services;
        services.messages = &messages;
        services.issuer = &issuer;
        services.timeOfDay = [] { return std::string("13:50:00"); };
        terminal = std::make_unique<sales::TerminalModel>(*dm, workstation, services, false);
        ASSERT_TRUE(terminal->create());
        if (activate) terminal->activate();
    }
    // The table and its sale agree.
    void expectAgree(const Cut& c, int n, std::int64_t ticket) {
        SCOPED_TRACE(std::string(c.shortPaid ? "short" : "full") + " cut at write " + std::to_string(c.step));
        const std::string situation = sale(ticket, "SITUACION");
        EXPECT_EQ(situation, c.situation);
        if (situation == "P") {
            EXPECT_EQ(letter(1, n), "S");
            EXPECT_EQ(ticketOn(1, n), ticket);
            EXPECT_TRUE(pendingOf(ticket).empty());
            EXPECT_EQ(note(1, n), "MESA " + std::to_string(n));
            EXPECT_FALSE(issuer.issued.count(ticket)) << "an open sale has no fiscal record";
        } else {
            EXPECT_EQ(letter(1, n), "N");
            EXPECT_EQ(ticketOn(1, n), 0);
            EXPECT_EQ(note(1, n), "");
            EXPECT_EQ(pendingOf(ticket).size(), situation == "I" ? 1u : 0u);
            EXPECT_TRUE(issuer.issued.count(ticket)) << "a charged sale has its fiscal record";
        }
    }

    RecordingIssuer issuer;
};

TEST_F(PowerCut, ACutAtEveryWriteEndsInAgreementAfterTheNextStart) {
    const std::vector<std::int64_t> tickets = sellAll();
    for (std::size_t k = 0; k < std::size(kCuts); ++k) {
        const Cut& c = kCuts[k];
        const int n = static_cast<int>(k) + 1;
        charging().store().beforeWrite = [&c](int step) {
            if (step == c.step) throw CutOff{};
        };
        EXPECT_THROW(startCharge(c, n), CutOff);
        restart();
        expectAgree(c, n, tickets[k]);
        messages.clear();
    }
}

TEST_F(PowerCut, ATouchOnAMarkedTableRepairsIt) {
    const std::vector<std::int64_t> tickets = sellAll();
    const Cut& c = kCuts[4];   // full, cut before the fiscal record
    charging().store().beforeWrite = [&c](int step) {
        if (step == c.step) throw CutOff{};
    };
    EXPECT_THROW(startCharge(c, 5), CutOff);
    EXPECT_EQ(letter(1, 5), "C");
    restart(false);   // this workstation goes on without starting again
    terminal->touchTable(1, 5);
    EXPECT_EQ(sale(tickets[4], "SITUACION"), "C");
    EXPECT_EQ(ticketOn(1, 5), 0) << "the table the touch found is a free one";
    EXPECT_TRUE(issuer.issued.count(tickets[4]));
}

TEST_F(PowerCut, AProcessKilledAtEveryWriteLeavesTableAndSaleAgreeing) {
    const std::vector<std::int64_t> tickets = sellAll();
    terminal->close();
    terminal.reset();
    for (store::TTzDbf* h : dm->Handles()) h->Close();
    for (std::size_t k = 0; k < std::size(kCuts); ++k) {
        const Cut& c = kCuts[k];
        const int n = static_cast<int>(k) + 1;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The workstation that charges and dies at the write.
            restart();
            charging().store().beforeWrite = [&c](int step) {
                if (step == c.step) raise(SIGKILL);
            };
            startCharge(c, n);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // What the killed process issued stayed in its memory: here counts what the repair
        // issues (a charge kept from its mark on is issued again, which the seam ignores).
        issuer.issued.clear();
        restart();
        expectAgree(c, n, tickets[k]);
        terminal->close();
        terminal.reset();
        for (store::TTzDbf* h : dm->Handles()) h->Close();
    }
}

}  // namespace
