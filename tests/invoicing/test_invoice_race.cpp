// Several workstations and stops: two processes issuing at once on one data folder, racing
// for the same tickets; and a process killed at each write of an issue, a change and an
// annulment, after which the next opening's repair leaves all of the step or none of it.
#include "invoice_fixture.h"

#include "store/file_io.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using invoicing::InvoiceBook;
using korban::testing::Audit;
using korban::testing::InvoiceTest;
using korban::testing::RecordingFiscal;

namespace {

// One workstation: `rounds` invoices of up to three tickets picked at random from `pool`.
int invoiceAtRandom(data::PlainWorkstationState state, std::vector<std::int64_t> pool, std::int64_t client,
                    unsigned seed, int rounds) {
    try {
        data::TDM_TABLAS dm(state);
        RecordingFiscal fiscal;
        InvoiceBook book(dm, fiscal, state.work_year);
        book.open();
        std::mt19937 random(seed);
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(pool.begin(), pool.end(), random);
            invoicing::InvoiceDraft d;
            d.client = client;
            d.date = state.work_date;
            for (std::size_t i = 0; i < 3 && i < pool.size(); ++i)
                if (book.reserve(pool[i]) == InvoiceBook::Reserve::Done) d.tickets.push_back(pool[i]);
            if (!d.tickets.empty()) book.issue(d);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %u: %s\n", seed, e.what());
        return 1;
    }
}

class Race : public InvoiceTest {};

TEST_F(Race, TwoWorkstationsIssuingAtOnceNeverShareATicketOrANumber) {
    // Each run races for a pool of its own, more tickets than both workstations take.
    std::vector<std::vector<std::int64_t>> pools(3);
    for (auto& pool : pools)
        for (int i = 0; i < 30; ++i) pool.push_back(chargedTicket(1 + i % 3, i % 2));
    closeAll();
    std::size_t carriedBefore = 0;
    for (int run = 0; run < 3; ++run) {
        const std::vector<std::int64_t>& pool = pools[run];
        std::vector<pid_t> children;
        for (unsigned seed : {11u + run, 23u + run}) {
            const pid_t pid = fork();
            if (pid == 0) _exit(invoiceAtRandom(state, pool, client, seed, 8));
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const auto audit = Audit(state);
        EXPECT_THAT(audit.problems, ::testing::IsEmpty()) << "run " << run;
        std::size_t carried = 0;
        for (const auto& [n, list] : audit.tickets) carried += list.size();
        EXPECT_GT(carried, carriedBefore) << "run " << run;
        EXPECT_LE(carried - carriedBefore, pool.size());
        carriedBefore = carried;
    }
}

// A step run in a child process that is killed at its k-th write; the parent then opens
// the folder (the repair) and checks that the step happened whole or not at all.
class KilledStep : public InvoiceTest {
protected:
    // Copies the prepared folder, runs `step` in a child killed at write `k`; true when the
    // child finished before its k-th write.
    bool runKilled(int k, const std::function<void(InvoiceBook&)>& step, std::filesystem::path& folderOut) {
        const std::filesystem::path copy = folder.path() / ("run" + std::to_string(k));
        std::filesystem::create_directories(copy);
        std::filesystem::copy(base, copy, std::filesystem::copy_options::recursive);
        data::PlainWorkstationState s = state;
        s.setAppFolder(copy);
        folderOut = copy;
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                data::TDM_TABLAS dm(s);
                RecordingFiscal fiscal;
                InvoiceBook book(dm, fiscal, s.work_year);
                book.open();
                store::File::failWriteAfter(k, store::File::Fault::Kill);
                step(book);
                store::File::failWriteAfter(0);
                _exit(0);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "step: %s\n", e.what());
                _exit(3);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Opens the copy as the next workstation would (the repair runs) and audits it.
    korban::testing::AuditResult repairAndAudit(const std::filesystem::path& copy) {
        data::PlainWorkstationState s = state;
        s.setAppFolder(copy);
        {
            data::TDM_TABLAS dm(s);
            RecordingFiscal fiscal;
            InvoiceBook book(dm, fiscal, s.work_year);
            book.open();
        }
        return Audit(s);
    }

    void prepareBase() {
        closeAll();
        base = folder.path() / "base";
        std::filesystem::create_directories(base);
        for (const auto& entry : std::filesystem::directory_iterator(state.appFolder()))
            if (entry.path().filename() != "base")
                std::filesystem::copy(entry.path(), base / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
    }

    void everyWrite(const std::function<void(InvoiceBook&)>& step,
                    const std::function<void(const korban::testing::AuditResult&)>& check) {
        prepareBase();
        int k = 1;
        for (; k < 400; ++k) {
            std::filesystem::path copy;
            const bool finished = runKilled(k, step, copy);
            const auto audit = repairAndAudit(copy);
            EXPECT_THAT(audit.problems, ::testing::IsEmpty()) << "killed at write " << k;
            check(audit);
            std::filesystem::remove_all(copy);
            if (finished) break;
        }
        EXPECT_GT(k, 3);
        EXPECT_LT(k, 400);
    }

    std::filesystem::path base;
};

TEST_F(KilledStep, IssueLeavesTheWholeInvoiceOrNone) {
    const std::int64_t a = chargedTicket(1, 0), b = chargedTicket(0, 2), c = chargedTicket(3, 1);
    const auto d = draft({a, b, c});
    everyWrite(
        [&](InvoiceBook& book) {
            for (std::int64_t t : d.tickets) book.reserve(t);
            book.issue(d);
        },
        [&](const korban::testing::AuditResult& audit) {
            if (audit.numbers.empty()) return;   // none of it
            ASSERT_EQ(audit.numbers, std::vector<std::int64_t>{1});
            EXPECT_EQ(audit.tickets.at(1), d.tickets);   // all of it
        });
}

TEST_F(KilledStep, ChangeLeavesTheOldInvoiceOrTheNewOne) {
    const std::int64_t a = chargedTicket(1, 0), b = chargedTicket(0, 2), c = chargedTicket(3, 1);
    closeAll();
    {
        InvoiceBook book(*dm, fiscal, state.work_year);
        book.open();
        book.reserve(a);
        book.reserve(b);
        book.issue(draft({a, b}));
    }
    everyWrite(
        [&](InvoiceBook& book) {
            book.reserve(c);
            book.change(1, draft({b, c}));
        },
        [&](const korban::testing::AuditResult& audit) {
            ASSERT_EQ(audit.numbers, std::vector<std::int64_t>{1});
            const auto& now = audit.tickets.at(1);
            EXPECT_TRUE(now == (std::vector<std::int64_t>{a, b}) || now == (std::vector<std::int64_t>{b, c}));
        });
}

TEST_F(KilledStep, AnnulLeavesTheInvoiceLiveOrAnnulledWithItsTicketsFree) {
    const std::int64_t a = chargedTicket(1, 0), b = chargedTicket(0, 2);
    closeAll();
    {
        InvoiceBook book(*dm, fiscal, state.work_year);
        book.open();
        book.reserve(a);
        book.reserve(b);
        book.issue(draft({a, b}));
    }
    everyWrite([&](InvoiceBook& book) { book.annul(1); },
               [&](const korban::testing::AuditResult& audit) {
                   ASSERT_EQ(audit.numbers, std::vector<std::int64_t>{1});
                   if (audit.tickets.count(1)) {
                       EXPECT_EQ(audit.tickets.at(1), (std::vector<std::int64_t>{a, b}));
                   }
               });
}

}  // namespace
