// The send queue against a scripted agency: each answer ends the queue right (accepted,
// accepted with errors, rejected, duplicates, a SOAP fault, no answer, a new waiting time),
// records go oldest first, at most 1,000 a message, late ones with Incidencia, a failed message
// is sent again unchanged, and one sender at a time.
#include "fake_agency.h"
#include "fiscal_fixture.h"
#include "fiscal/message.h"
#include "fiscal/sender.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;

namespace {

// Answers each message with what the test's script returns.
class ScriptedAgency : public Transport {
public:
    // Gets each message body and returns the answer to give; tests replace it between sends.
    std::function<HttpAnswer(const std::string& body)> script;
    // Every posted body in order, failed attempts included, so retries can be compared byte for
    // byte.
    std::vector<std::string> messages;
    // The address is ignored; only the body reaches the script.
    HttpAnswer post(const std::string&, const std::string& message) override {
        messages.push_back(message);
        return script(message);
    }
};

// A reachable agency answering HTTP 200 with the given body wrapped in a SOAP envelope and no
// transport error.
HttpAnswer ok(const std::string& xml) { return {true, 200, soapAnswer(xml), {}}; }

class SenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is what is tested here, not the disk: thousands of records go quicker
        // without a flush each.
        FiscalChain::flushToDisk = false;
        writeSettings(folder.folder());
        // By default the agency answers Correcto for every record.
        agency.script = [](const std::string& m) {
            return ok(agencyAnswer(bodyOf(m), [](const SubmittedRecord&) { return "Correcto"; }));
        };
    }
    void issue(int from, int to) {
        // A new Verifactu per call over the same folder, so later calls continue one chain; both
        // from and to are issued.
        Verifactu vf(folder.folder(), 2026, clock.source());
        for (int n = from; n <= to; ++n) vf.issueTicket(ticket(n, "10.00", "1.00", "11.00"));
    }
    std::vector<SendState> states() {
        std::vector<SendState> out;
        // A chain opened anew on the folder sees the states the sender stored.
        FiscalChain(folder.folder()).forEach([&](const ChainEntry& e) {
            out.push_back(e.state);
            return true;
        }, 1, false);
        return out;
    }
    void TearDown() override { FiscalChain::flushToDisk = true; }
    // Each call builds a separate Sender over the same folder, agency and clock.
    Sender sender() { return Sender(folder.folder(), agency, clock.source()); }

    korban::testing::TempFolder folder;
    TestClock clock;
    ScriptedAgency agency;
};

}  // namespace

TEST_F(SenderTest, SendsOldestFirstThenWaitsTheAgencysTime) {
    issue(1, 3);
    EXPECT_EQ(UnsentNotice(folder.folder()), "VERI*FACTU: 3 sin enviar");
    Sender s = sender();
    // All three pending records go in one message and all are accepted.
    const Sender::Result r = s.runOnce();
    ASSERT_EQ(r.outcome, Sender::Outcome::Sent);
    EXPECT_EQ(r.accepted, 3u);
    ASSERT_EQ(agency.messages.size(), 1u);
    const std::string& m = agency.messages[0];
    // Oldest first: each number must appear before the next in the message.
    EXPECT_LT(m.find("T2026-000001"), m.find("T2026-000002"));
    EXPECT_LT(m.find("T2026-000002"), m.find("T2026-000003"));
    EXPECT_EQ(m.find("Incidencia"), std::string::npos);
    EXPECT_EQ(states(), std::vector<SendState>(3, SendState::Accepted));
    EXPECT_EQ(UnsentNotice(folder.folder()), "") << "the status bar says nothing once all are sent";
    FiscalChain chain(folder.folder());
    EXPECT_EQ(chain.at(2)->csv, "A-YSHLD2KV4QZ8R7");
    // sentAt is the test clock's time written with its UTC offset.
    EXPECT_EQ(chain.at(2)->sentAt, "2026-03-14T21:30:00+01:00");

    issue(4, 4);
    // One second short of the wait the send is not due and the new record stays unsent; at 60
    // seconds it goes alone.
    clock.advance(59);
    EXPECT_EQ(s.runOnce().outcome, Sender::Outcome::NotDue);
    EXPECT_EQ(s.counts().unsent, 1u);
    clock.advance(1);
    EXPECT_EQ(s.runOnce().outcome, Sender::Outcome::Sent);
    EXPECT_EQ(agency.messages.size(), 2u);
    const auto second = recordsOf(bodyOf(agency.messages[1]));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].numSerie, "T2026-000004");
    // With nothing pending the outcome is Nothing.
    EXPECT_EQ(s.runOnce(true).outcome, Sender::Outcome::Nothing);
}

TEST_F(SenderTest, EachLineTakesItsOwnState) {
    issue(1, 4);
    agency.script = [](const std::string& m) {
        return ok(agencyAnswer(bodyOf(m), [](const SubmittedRecord& r) {
            return r.numSerie == "T2026-000001" ? "Correcto"
                   : r.numSerie == "T2026-000002" ? "AceptadoConErrores"
                   : r.numSerie == "T2026-000003" ? "Incorrecto" : "Duplicado";
        }, 30));
    };
    Sender s = sender();
    const Sender::Result r = s.runOnce();
    // Duplicado counts as accepted, giving two accepted, one with errors and one rejected.
    EXPECT_EQ(r.accepted, 2u);
    EXPECT_EQ(r.withErrors, 1u);
    EXPECT_EQ(r.rejected, 1u);
    EXPECT_EQ(states(), (std::vector<SendState>{SendState::Accepted, SendState::AcceptedWithErrors, SendState::Rejected,
                                                SendState::Accepted}));
    FiscalChain chain(folder.folder());
    // The rejected entry keeps the agency's error text, beginning with its code.
    EXPECT_EQ(chain.at(3)->error.substr(0, 5), "1100 ");
    EXPECT_EQ(s.state().waitSeconds, 30);
    // The answer's 30 seconds set both the stored wait and the next send time.
    EXPECT_EQ(s.state().nextSendAt, clock.now.epochSeconds() + 30);
    EXPECT_EQ(s.counts(true).rejected, 1u);
    EXPECT_EQ(s.counts(true).acceptedWithErrors, 1u);

    // The rejected ticket answered with its follow-up: the same number, Subsanacion and
    // RechazoPrevio X, at the head of the chain; sent with the next message.
    Verifactu vf(folder.folder(), 2026, clock.source());
    const ChainEntry follow = vf.followUp(3);
    // The follow-up lands at position 5, after the four entries already sent.
    EXPECT_EQ(follow.position, 5u);
    EXPECT_EQ(follow.record.numSerie, "T2026-000003");
    EXPECT_NE(follow.xml.find("<sum1:Subsanacion>S</sum1:Subsanacion><sum1:RechazoPrevio>X</sum1:RechazoPrevio>"),
              std::string::npos);
    // The original points to its follow-up; a second follow-up of it, or one of an accepted
    // ticket, throws.
    EXPECT_EQ(FiscalChain(folder.folder()).at(3)->followUp, 5u);
    EXPECT_THROW(vf.followUp(3), ChainError);
    EXPECT_THROW(vf.followUp(1), ChainError);
    // Once answered by a follow-up, the rejected ticket no longer counts as rejected.
    EXPECT_EQ(s.counts(true).rejected, 0u);
}

TEST_F(SenderTest, FailuresKeepTheRecordsAndRetryWithGrowingWaits) {
    issue(1, 2);
    const struct {
        const char* what;
        HttpAnswer answer;
        int retry;
    } failures[] = {
        {"no answer", {false, 0, {}, "No se ha podido conectar"}, 60},
        {"server fault", {true, 500, soapFault("env:Server", "Error interno"), {}}, 120},
        {"not SOAP", {true, 502, "<html>Bad gateway</html>", {}}, 240},
    };
    Sender s = sender();
    // Each failure doubles the wait, 60, then 120, then 240 seconds, and the records stay Pending
    // throughout.
    for (const auto& f : failures) {
        // The script captures the current case by reference and is only called inside this
        // iteration's runOnce.
        agency.script = [&](const std::string&) { return f.answer; };
        const Sender::Result r = s.runOnce(true);
        EXPECT_EQ(r.outcome, Sender::Outcome::Failed) << f.what;
        EXPECT_FALSE(r.error.empty()) << f.what;
        EXPECT_EQ(s.state().nextSendAt, clock.now.epochSeconds() + f.retry) << f.what;
        EXPECT_EQ(states(), std::vector<SendState>(2, SendState::Pending)) << f.what;
    }
    // The message of the records never changes: the same bytes go again.
    EXPECT_EQ(agency.messages[0], agency.messages[2]);
    agency.script = [](const std::string&) { return HttpAnswer{true, 500, soapFault("env:Client", "Mal formado"), {}}; };
    EXPECT_EQ(s.runOnce(true).outcome, Sender::Outcome::Failed);
    // A fourth failure, this time a client fault, waits 3600 seconds instead of the doubled 480.
    EXPECT_EQ(s.state().nextSendAt, clock.now.epochSeconds() + 3600);   // still at least hourly

    agency.script = [](const std::string& m) {
        return ok(agencyAnswer(bodyOf(m), [](const SubmittedRecord&) { return "Correcto"; }));
    };
    EXPECT_EQ(s.runOnce(true).outcome, Sender::Outcome::Sent);
    // A successful send clears the failure count.
    EXPECT_EQ(s.state().failures, 0);
    EXPECT_EQ(states(), std::vector<SendState>(2, SendState::Accepted));
}

TEST_F(SenderTest, LateRecordsGoWithIncidencia) {
    issue(1, 1);
    // 241 seconds after issue, the record counts as late and carries Incidencia S.
    clock.advance(241);
    sender().runOnce(true);
    ASSERT_EQ(agency.messages.size(), 1u);
    EXPECT_NE(agency.messages[0].find("<sum1:RemisionVoluntaria><sum1:Incidencia>S</sum1:Incidencia>"), std::string::npos);
}

TEST_F(SenderTest, AThousandAtMostPerMessageAndAFullQueueDoesNotWait) {
    issue(1, 1001);
    Sender s = sender();
    ASSERT_EQ(s.runOnce().outcome, Sender::Outcome::Sent);
    // The first message takes the 1,000 oldest and leaves one, and that one alone must wait.
    EXPECT_EQ(recordsOf(bodyOf(agency.messages[0])).size(), 1000u);
    EXPECT_EQ(s.counts().unsent, 1u);
    EXPECT_EQ(s.runOnce().outcome, Sender::Outcome::NotDue);
    // Adding 1,000 makes 1,001 pending, so the send goes at once, starting with the one left over.
    issue(1002, 2001);   // a thousand waiting again: no need to wait
    ASSERT_EQ(s.runOnce().outcome, Sender::Outcome::Sent);
    EXPECT_NE(agency.messages[1].find("T2026-001001"), std::string::npos);
}

TEST_F(SenderTest, OneSenderAtATime) {
    issue(1, 1);
    Sender first = sender();
    agency.script = [&](const std::string& m) {
        // While the first sender is inside post, a second sender on the same folder gets Busy and
        // sends nothing.
        EXPECT_EQ(sender().runOnce(true).outcome, Sender::Outcome::Busy);
        return ok(agencyAnswer(bodyOf(m), [](const SubmittedRecord&) { return "Correcto"; }));
    };
    EXPECT_EQ(first.runOnce(true).outcome, Sender::Outcome::Sent);
    EXPECT_EQ(agency.messages.size(), 1u);
}

TEST_F(SenderTest, OffSendsNothing) {
    issue(1, 1);
    // Settings rewritten with the service off stop the sender before any message is built.
    writeSettings(folder.folder(), false);
    EXPECT_EQ(sender().runOnce(true).outcome, Sender::Outcome::Off);
    EXPECT_TRUE(agency.messages.empty());
}
