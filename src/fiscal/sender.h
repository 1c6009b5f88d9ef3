// Sends the chain's unsent records to the tax agency, oldest first, at most 1,000 per message,
// waiting the time the agency last asked for (TiempoEsperaEnvio, 60 s at first) between messages
// unless 1,000 records are waiting. Records older than 240 s go with Incidencia=S. A failed
// message is sent again, unchanged, after 1, 2, 4... minutes, at most an hour apart. One sender
// at a time across workstations: a workstation that finds another sending leaves it be. The
// waiting time and the retry state are kept beside the chain ("verifactu.env"), so whichever
// workstation sends next respects them.
#pragma once

#include "fiscal/chain.h"
#include "fiscal/settings.h"
#include "fiscal/transport.h"

#include <cstdint>
#include <string>

namespace korban::fiscal {

struct SenderState {
    std::int64_t nextSendAt = 0;      // epoch seconds: no message before it
    int waitSeconds = 60;             // the agency's last TiempoEsperaEnvio
    int failures = 0;                 // messages in a row that got no usable answer
    std::uint32_t firstPending = 1;   // no unsent record before this position
    std::string lastError;
};

// How the chain's records stand.
struct ChainCounts {
    std::uint32_t unsent = 0;
    std::uint32_t rejected = 0;            // rejected and not yet answered with a follow-up
    std::uint32_t acceptedWithErrors = 0;  // accepted with errors, not yet answered
};

// The records of a data folder's chain not yet sent, and (with `whole`) the rejected and
// accepted-with-errors ones still waiting for their follow-up.
ChainCounts CountRecords(const std::string& dataFolder, bool whole = false);
SenderState ReadSenderState(const std::string& dataFolder);

// The status bar's warning: "VERI*FACTU: 12 sin enviar"; empty when all are sent or
// the records are off.
std::string UnsentNotice(const std::string& dataFolder);

class Sender {
public:
    enum class Outcome { Off, Nothing, NotDue, Busy, Sent, Failed };
    struct Result {
        Outcome outcome = Outcome::Nothing;
        std::uint32_t sent = 0, accepted = 0, withErrors = 0, rejected = 0;
        std::string error;
    };

    Sender(std::string dataFolder, Transport& transport, TimeSource clock = SystemLocalTime);

    // One step of the queue: sends one message when one is due. `force` ignores the waiting
    // time (the owner's "send now"), never the one-sender rule.
    Result runOnce(bool force = false);

    // Another address for the agency's service (a local test server); empty: the real one.
    void setServiceUrl(std::string url) { serviceUrl_ = std::move(url); }

    SenderState state() const;
    // The unsent records (from the first unsent one on); with `whole`, the whole chain, so the
    // rejected and accepted-with-errors counts cover every record.
    ChainCounts counts(bool whole = false);

private:
    bool tryLock();
    void unlock();
    void saveState(const SenderState& state) const;

    std::string dataFolder_;
    Transport& transport_;
    TimeSource clock_;
    FiscalChain chain_;
    int lockFd_ = -1;
    std::string serviceUrl_;
};

}  // namespace korban::fiscal
