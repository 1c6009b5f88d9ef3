// The chain in the data folder: issuing a ticket's record, idempotent on the ticket, a
// correction for a ticket charged again with other amounts, no record for what is not a sale,
// refusals, and several processes issuing at once on one folder.
#include "fiscal_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;
using korban::data::Money;
using korban::store::Date;

namespace {

// Each test gets a fresh temporary folder with the records switched on. `make()` builds a new
// Verifactu on every call over the same folder and clock, so whatever one call sees of an earlier
// one was read back from the folder.
class ChainTest : public ::testing::Test {
protected:
    void SetUp() override { writeSettings(folder.folder()); }
    Verifactu make() { return Verifactu(folder.folder(), 2026, clock.source()); }

    korban::testing::TempFolder folder;
    TestClock clock;
};

}  // namespace

TEST_F(ChainTest, FirstTicketStartsTheChainAndNextOnePointsAtIt) {
    Verifactu vf = make();
    // An empty readiness text means the folder and settings allow issuing.
    EXPECT_EQ(vf.readiness(), "");
    const IssueResult first = vf.issueTicket(ticket(1, "10.00", "1.00", "11.00"));
    ASSERT_EQ(first.outcome, IssueOutcome::Issued);
    ASSERT_TRUE(first.record);
    const FiscalRecord& r = first.record->record;
    EXPECT_EQ(r.numSerie, "T2026-000001");
    EXPECT_EQ(r.issueDate, "14-03-2026");
    EXPECT_EQ(r.type, InvoiceType::F2);
    EXPECT_EQ(r.cuotaTotal, "1.00");
    EXPECT_EQ(r.importeTotal, "11.00");
    // The clock's 21:30:00 with an offset of 3600 seconds is written as +01:00.
    EXPECT_EQ(r.generatedAt, "2026-03-14T21:30:00+01:00");
    EXPECT_TRUE(r.first());
    EXPECT_EQ(r.hash, ComputeHash(r));
    EXPECT_EQ(first.qrUrl, "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B12345678&numserie=T2026-000001"
                           "&fecha=14-03-2026&importe=11.00");
    EXPECT_NE(first.record->xml.find("<sum1:PrimerRegistro>S</sum1:PrimerRegistro>"), std::string::npos);

    clock.advance(5);
    // This goes through a fresh object five seconds later, so the link to the first record has to
    // come from the stored chain.
    const IssueResult second = make().issueTicket(ticket(2, "20.00", "2.00", "22.00"));
    ASSERT_TRUE(second.record);
    EXPECT_EQ(second.record->position, 2u);
    EXPECT_EQ(second.record->record.previousHash, r.hash);
    // The second record's own number is T2026-000002, so finding the first number in its XML shows
    // the reference to the record before it.
    EXPECT_NE(second.record->xml.find("<sum1:NumSerieFactura>T2026-000001</sum1:NumSerieFactura>"), std::string::npos);
    EXPECT_EQ(second.alarm, "");
}

TEST_F(ChainTest, ChargingTheSameTicketAgainGivesItsRecordBack) {
    const IssueResult first = make().issueTicket(ticket(7, "10.00", "1.00", "11.00"));
    clock.advance(60);
    // Same number and same amounts a minute later: the stored record comes back unchanged (same
    // hash), not a new one stamped with the later time.
    const IssueResult again = make().issueTicket(ticket(7, "10.00", "1.00", "11.00"));
    EXPECT_EQ(again.outcome, IssueOutcome::AlreadyIssued);
    ASSERT_TRUE(again.record);
    EXPECT_EQ(again.record->record.hash, first.record->record.hash);
    EXPECT_EQ(again.qrUrl, first.qrUrl);
    EXPECT_EQ(make().chain().count(), 1u);
    EXPECT_EQ(make().ticketRecord(ticket(7, "10.00", "1.00", "11.00")).qrUrl, first.qrUrl);
}

// A re-opened table charged with more items: the ticket's number is never issued twice; the
// difference is a correction under its own number that names the ticket.
TEST_F(ChainTest, ReopenedTicketWithOtherAmountsGetsACorrection) {
    make().issueTicket(ticket(9, "10.00", "1.00", "11.00"));
    TicketDocument more = ticket(9, "30.00", "3.00", "33.00");
    more.taxes.push_back({21, Money::parse("10.00"), Money::parse("2.10")});
    more.total = Money::parse("45.10");
    // Amounts are the difference from the first charge: total 45.10 - 11.00 = 34.10, tax (3.00 +
    // 2.10) - 1.00 = 4.10; at 10% the base is 30.00 - 10.00 = 20.00 with tax 2.00, and the 21%
    // line is new, so it is taken whole.
    const IssueResult r5 = make().issueTicket(more);
    ASSERT_EQ(r5.outcome, IssueOutcome::Corrected);
    const FiscalRecord& r = r5.record->record;
    EXPECT_EQ(r.type, InvoiceType::R5);
    EXPECT_EQ(r.numSerie, "T2026-000009-R1");
    EXPECT_EQ(r.importeTotal, "34.10");
    EXPECT_EQ(r.cuotaTotal, "4.10");
    ASSERT_EQ(r.taxes.size(), 2u);
    EXPECT_EQ(BreakdownText(r.taxes), "10|20.00|2.00;21|10.00|2.10");
    EXPECT_NE(r5.record->xml.find("<sum1:TipoRectificativa>I</sum1:TipoRectificativa><sum1:FacturasRectificadas>"
                                  "<sum1:IDFacturaRectificada><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura>"
                                  "<sum1:NumSerieFactura>T2026-000009</sum1:NumSerieFactura>"),
              std::string::npos);
    // The corrected ticket charged once more with the same amounts: nothing new.
    EXPECT_EQ(make().issueTicket(more).outcome, IssueOutcome::AlreadyIssued);
    // Taking items off again: a second correction, negative.
    const IssueResult less = make().issueTicket(ticket(9, "10.00", "1.00", "11.00"));
    // The second correction goes back from 45.10 to 11.00, so 11.00 - 45.10 = -34.10, under the
    // next suffix.
    EXPECT_EQ(less.record->record.numSerie, "T2026-000009-R2");
    EXPECT_EQ(less.record->record.importeTotal, "-34.10");
    // The original record plus two corrections.
    EXPECT_EQ(make().chain().count(), 3u);
}

TEST_F(ChainTest, WhatIsNotASaleOrIsOffGetsNoRecord) {
    // A ticket with all amounts zero gets no record.
    EXPECT_EQ(make().issueTicket(ticket(3, "0", "0", "0")).outcome, IssueOutcome::NotASale);
    writeSettings(folder.folder(), false);
    const IssueResult off = make().issueTicket(ticket(4, "10.00", "1.00", "11.00"));
    EXPECT_EQ(off.outcome, IssueOutcome::Disabled);
    EXPECT_FALSE(off.printsQr());
    // Neither the zero ticket nor the ticket issued while switched off left anything in the chain.
    EXPECT_EQ(make().chain().count(), 0u);
}

TEST_F(ChainTest, RefusalsLeaveTheChainAsItWas) {
    const struct {
        const char* what;
        TicketDocument doc;
        const char* words;
    } cases[] = {
        {"date after today", ticket(5, "10", "1", "11", Date::fromYmd(2026, 3, 15)), "posterior a la de hoy"},
        {"no date", ticket(5, "10", "1", "11", Date()), "no tiene fecha"},
    };
    for (const auto& c : cases) {
        try {
            make().issueTicket(c.doc);
            // Reached only when no ChainError was thrown.
            ADD_FAILURE() << c.what;
        } catch (const ChainError& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // Rewrites the settings with the name and the other keys left out.
    std::ofstream(folder.file("verifactu.ini")) << "[VeriFactu]\nActivo=S\nNIF=B12345678\n";
    Verifactu incomplete = make();
    EXPECT_NE(incomplete.readiness().find("nombre"), std::string::npos);
    EXPECT_THROW(incomplete.issueTicket(ticket(6, "10", "1", "11")), ChainError);
    EXPECT_EQ(make().chain().count(), 0u);
}

TEST_F(ChainTest, AlarmsOnAClockBehindTheChainButStillIssues) {
    make().issueTicket(ticket(1, "10.00", "1.00", "11.00"));
    // From 21:30:00 back to 21:28:00, two minutes before the first record's time.
    clock.advance(-120);
    const IssueResult late = make().issueTicket(ticket(2, "10.00", "1.00", "11.00"));
    ASSERT_TRUE(late.record);
    EXPECT_NE(late.alarm.find("Ponga en hora"), std::string::npos);
    clock.advance(30);   // within a minute of the head: no alarm
    EXPECT_EQ(make().issueTicket(ticket(3, "10.00", "1.00", "11.00")).alarm, "");
}

TEST_F(ChainTest, CancellationChainsAndIsNotRepeated) {
    make().issueTicket(ticket(1, "10.00", "1.00", "11.00"));
    const auto cancel = make().cancel("T2026-000001", "14-03-2026");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->record.kind, RecordKind::Anulacion);
    EXPECT_NE(cancel->xml.find("<sum1:NumSerieFacturaAnulada>T2026-000001</sum1:NumSerieFacturaAnulada>"),
              std::string::npos);
    // A second cancellation of the same number returns an empty result instead of chaining again.
    EXPECT_FALSE(make().cancel("T2026-000001", "14-03-2026"));
    // A number with no record in the chain is refused.
    EXPECT_THROW(make().cancel("T2026-000099", "14-03-2026"), ChainError);
    // The ticket's record and its cancellation.
    EXPECT_EQ(make().chain().count(), 2u);
}

TEST_F(ChainTest, ABusyLockIsReportedInSpanish) {
    Verifactu holder = make();
    Verifactu other = make();
    const auto saved = FiscalChain::lockTimeout;
    // The timeout is static and shared by every FiscalChain, so it is shortened here so the waits
    // below end quickly, and it is put back afterwards for the other tests.
    FiscalChain::lockTimeout = std::chrono::milliseconds(50);
    holder.chain().withLock([&] {
        EXPECT_NE(other.readiness().find("ocupada por otro puesto"), std::string::npos);
        EXPECT_THROW(other.issueTicket(ticket(1, "10", "1", "11")), ChainError);
    });
    FiscalChain::lockTimeout = saved;
    // Once `withLock` has returned, the lock is free again.
    EXPECT_EQ(other.readiness(), "");
}

// Four processes issue the same tickets at once (each ticket charged by two of them): one
// unbroken chain, every ticket with exactly one record.
TEST_F(ChainTest, ProcessesIssuingAtOnceKeepOneChain) {
    constexpr int kTickets = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < 4; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kTickets; ++i) {
                    // Even-numbered processes issue 1 to 40 and odd ones issue 40 down to 1, so
                    // each of the four issues every number, meeting the others from both ends.
                    const int number = (p % 2 == 0) ? i + 1 : kTickets - i;
                    Verifactu vf(folder.folder(), 2026);
                    vf.issueTicket(ticket(number, "10.00", "1.00", "11.00"));
                }
            } catch (...) {
                status = 1;
            }
            // `_exit` ends the child without running exit handlers or flushing stdio buffers
            // inherited from the test process.
            _exit(status);
        }
        children.push_back(pid);
    }
    EXPECT_TRUE(allSucceeded(children));
    FiscalChain chain(folder.folder());
    // Exactly 40 records means no ticket was recorded twice, even though each number was issued by
    // four processes.
    EXPECT_EQ(chain.count(), static_cast<std::uint32_t>(kTickets));
    // Starts empty, so the first entry must have an empty previous hash; each later entry must
    // point at the hash just before it.
    std::string previous;
    std::set<std::string> numbers;
    chain.forEach([&](const ChainEntry& e) {
        EXPECT_EQ(e.record.previousHash, previous) << e.position;
        EXPECT_EQ(ComputeHash(e.record), e.record.hash) << e.position;
        previous = e.record.hash;
        numbers.insert(e.record.numSerie);
        return true;
    });
    // Forty distinct numbers: every ticket has a record.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kTickets));
}
