/*
 * Carries out one step of the send queue. Under a byte lock on the chain file, it collects the
 * pending records from the first unsent position, decides whether a message is due, and posts up
 * to kMaxRecordsPerMessage of them in one SOAP message. It then writes each answered record's
 * state back into the chain. Between runs, the next allowed send time, the agency's wait, the
 * failure count, the first pending position and the last error are kept in a name=value file
 * beside the chain. CountRecords and UnsentNotice read that same file to count records without
 * sending.
 */
#include "fiscal/sender.h"

#include "app/control_record.h"
#include "fiscal/message.h"
#include "store/file_io.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

namespace korban::fiscal {

namespace {

// One sender at a time: a byte beside the chain lock.
constexpr std::uint64_t kSenderLock = kSenderLockByte;
constexpr const char* kStateFile = "verifactu.env";
// When any record was generated more than this many seconds before the send, the whole message
// header is marked with incidencia.
constexpr int kLateSeconds = 240;
// Upper bound on the retry delay. The backoff 60 << failures reaches it at six failures: 60 × 64 =
// 3840, cut to 3600.
constexpr int kMaxRetrySeconds = 3600;

// Matches an answer line to a sent record. The suffix keeps an alta and a cancellation of the same
// invoice apart, so a cancellation of "T-12" gives "T-12|dd-mm-yyyy|N".
std::string key(const std::string& numSerie, const std::string& date, bool cancellation) {
    return numSerie + "|" + date + (cancellation ? "|N" : "|A");
}

}  // namespace

Sender::Sender(std::string dataFolder, Transport& transport, TimeSource clock)
    : dataFolder_(std::move(dataFolder)), transport_(transport), clock_(clock), chain_(dataFolder_, clock) {
    // A trailing slash lets file names be appended directly, as saveState and state do.
    if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_ += '/';
}

// A missing file or unknown lines leave the SenderState defaults. atoi and atoll turn a malformed
// value into 0, and Primero is raised to at least 1.
SenderState ReadSenderState(const std::string& dataFolder) {
    SenderState s;
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::ifstream in(folder + kStateFile);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "Proximo") s.nextSendAt = std::atoll(value.c_str());
        else if (name == "Espera") s.waitSeconds = std::atoi(value.c_str());
        else if (name == "Fallos") s.failures = std::atoi(value.c_str());
        else if (name == "Primero") s.firstPending = static_cast<std::uint32_t>(std::max(1LL, std::atoll(value.c_str())));
        else if (name == "Error") s.lastError = value;
    }
    return s;
}

SenderState Sender::state() const { return ReadSenderState(dataFolder_); }

// Without `whole`, the walk starts at the stored first pending position, so it stays short when
// little is waiting. With `whole`, it starts at position 1. A folder without a chain file counts
// zero everywhere.
ChainCounts CountRecords(const std::string& dataFolder, bool whole) {
    ChainCounts c;
    if (!app::FileExistsIgnoringCase(dataFolder, FiscalChain::kFileName)) return c;
    FiscalChain chain(dataFolder);
    chain.forEach([&](const ChainEntry& e) {
        if (e.state == SendState::Pending) ++c.unsent;
        else if (e.state == SendState::Rejected && e.followUp == 0) ++c.rejected;
        else if (e.state == SendState::AcceptedWithErrors && e.followUp == 0) ++c.acceptedWithErrors;
        return true;
    }, whole ? 1u : ReadSenderState(dataFolder).firstPending, false);
    return c;
}

std::string UnsentNotice(const std::string& dataFolder) {
    try {
        // With the records off there is no notice even if records are waiting. An unreadable chain
        // gives its own notice instead of throwing into the status bar.
        if (!SettingsStore(dataFolder).load().enabled) return {};
        const ChainCounts c = CountRecords(dataFolder);
        if (c.unsent == 0) return {};
        // Short: it shares the 800-pixel status bar with the operator, the date and the copy.
        return "VERI*FACTU: " + std::to_string(c.unsent) + " sin enviar";
    } catch (const ChainError&) {
        return "VERI*FACTU: no se puede leer la cadena de registros";
    }
}

// The state is written to a temporary file that is closed at the end of the block, then renamed
// over the state file. A reader on another workstation therefore sees the old content or the new
// content, never half of one.
void Sender::saveState(const SenderState& s) const {
    const std::string path = dataFolder_ + kStateFile, temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "Proximo=" << s.nextSendAt << "\nEspera=" << s.waitSeconds << "\nFallos=" << s.failures
            << "\nPrimero=" << s.firstPending << "\nError=" << s.lastError << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());
}

// The chain is opened, then a second descriptor on its file is kept for the lock's lifetime.
// Another workstation already holding the sender byte makes this return false, and runOnce reports
// Busy.
bool Sender::tryLock() {
    chain_.open();
    if (lockFd_ < 0) lockFd_ = ::open(chain_.path().c_str(), O_RDWR | O_CLOEXEC);
    return lockFd_ >= 0 && SetByteLock(lockFd_, kSenderLock, true);
}

// Releases the byte and closes the descriptor. Resetting it to -1 makes the next tryLock reopen
// the file.
void Sender::unlock() {
    if (lockFd_ >= 0) {
        SetByteLock(lockFd_, kSenderLock, false);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

ChainCounts Sender::counts(bool whole) { return CountRecords(dataFolder_, whole); }

Sender::Result Sender::runOnce(bool force) {
    Result result;
    const SettingsStore store(dataFolder_);
    // The issuer's name of the message header may come from the control record of the year.
    const FiscalSettings settings = store.load(clock_().year);
    if (!settings.enabled) {
        result.outcome = Outcome::Off;
        return result;
    }
    // With no chain file yet, the result is Nothing and no state is written.
    if (!app::FileExistsIgnoringCase(dataFolder_, FiscalChain::kFileName)) return result;
    if (!tryLock()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    // Releases the lock on every return below, including exceptions thrown by the transport or the
    // chain.
    struct Release {
        Sender& s;
        ~Release() { s.unlock(); }
    } release{*this};

    SenderState s = state();
    const LocalTime now = clock_();
    const std::int64_t nowEpoch = now.epochSeconds();
    std::vector<ChainEntry> batch;
    std::uint32_t pending = 0, first = 0;
    // Walks from the stored first pending position. It counts every pending record and keeps the
    // first kMaxRecordsPerMessage of them, in chain order, as the batch.
    chain_.forEach([&](const ChainEntry& e) {
        if (e.state != SendState::Pending) return true;
        if (first == 0) first = e.position;
        ++pending;
        if (batch.size() < kMaxRecordsPerMessage) batch.push_back(e);
        return true;
    }, s.firstPending);
    // firstPending moves to the first pending record found. When none is found it moves past the
    // end, never back: a stored 1 with a 40-record chain and nothing pending gives 41.
    s.firstPending = first ? first : std::max(s.firstPending, chain_.count() + 1);
    if (batch.empty()) {
        saveState(s);
        return result;
    }
    // A message goes out early only when forced, or when a full message's worth of records is
    // waiting.
    if (!force && nowEpoch < s.nextSendAt && pending < kMaxRecordsPerMessage) {
        saveState(s);
        result.outcome = Outcome::NotDue;
        return result;
    }

    // The issuer NIF comes from the oldest record in the batch. The header starts without
    // incidencia.
    MessageHeader header{batch.front().record.nif, settings.name, false};
    std::vector<const ChainEntry*> records;
    for (const ChainEntry& e : batch) {
        records.push_back(&e);
        const auto generated = ParseGenerationTime(e.record.generatedAt);
        // A generation time that cannot be parsed counts as late.
        if (!generated || nowEpoch - generated->epochSeconds() > kLateSeconds) header.incidencia = true;
    }
    // A set serviceUrl_ replaces the address derived from the environment and the seal-certificate
    // setting.
    const HttpAnswer http = transport_.post(serviceUrl_.empty() ? ServiceUrl(settings.environment, settings.sealCertificate)
                                                                : serviceUrl_,
                                            SoapEnvelope(SubmissionBody(header, records)));
    const SubmissionAnswer answer = ParseAnswer(http.body);
    result.sent = static_cast<std::uint32_t>(batch.size());

    // Records a failure: it counts it, keeps the reason, moves nextSendAt out by retrySeconds and
    // saves. Chain states are left untouched, so the same records go out again.
    const auto fail = [&](const std::string& why, int retrySeconds) {
        ++s.failures;
        s.lastError = why;
        s.nextSendAt = nowEpoch + retrySeconds;
        saveState(s);
        result.outcome = Outcome::Failed;
        result.error = why;
        return result;
    };
    // The delay is computed before the count rises, so successive failures wait 60, 120, 240
    // seconds and so on, up to kMaxRetrySeconds.
    if (!http.delivered) return fail(http.error, std::min(kMaxRetrySeconds, 60 << std::min(s.failures, 6)));
    // An answer that cannot be understood, or a fault not of the Client kind, is retried on the
    // same backoff as a failed delivery.
    if (!answer.understood || (answer.fault && answer.faultCode.find("Client") == std::string::npos))
        return fail(answer.fault ? "La Agencia Tributaria no ha podido atender el envío: " + answer.faultText
                                 : "Respuesta no válida de la Agencia Tributaria (HTTP " + std::to_string(http.status) + ").",
                    std::min(kMaxRetrySeconds, 60 << std::min(s.failures, 6)));
    if (answer.fault)   // the message itself is wrong: sending it again soon would not help
        return fail("La Agencia Tributaria rechaza el mensaje: " + answer.faultText, kMaxRetrySeconds);

    // Answer lines are indexed by record key; when a key repeats, the last line wins.
    std::map<std::string, const AnswerLine*> lines;
    for (const AnswerLine& line : answer.lines) lines[key(line.numSerie, line.issueDate, line.cancellation)] = &line;
    const std::string sentAt = now.formatted();
    for (const ChainEntry& e : batch) {
        const auto found = lines.find(key(e.record.numSerie, e.record.issueDate, e.record.kind == RecordKind::Anulacion));
        SendState state = SendState::Pending;
        std::string error;
        // A record with its own line takes that line's state, code and description. A record
        // without a line is accepted only when the whole submission is Correcto; otherwise it
        // stays pending for the next message.
        if (found != lines.end()) {
            state = StateOfLine(*found->second);
            if (!found->second->code.empty()) error = found->second->code + " " + found->second->description;
        } else if (answer.sendState == "Correcto") {
            state = SendState::Accepted;
        }
        if (state == SendState::Pending) continue;
        // The message's CSV and the send time are stored with each record's new state.
        chain_.setSendState(e.position, state, answer.csv, sentAt, error);
        if (state == SendState::Accepted) ++result.accepted;
        else if (state == SendState::AcceptedWithErrors) ++result.withErrors;
        else ++result.rejected;
    }
    // A negative wait in the answer keeps the previous one. A usable answer clears the failure
    // streak and schedules the next send after the wait.
    if (answer.waitSeconds >= 0) s.waitSeconds = answer.waitSeconds;
    s.failures = 0;
    s.lastError.clear();
    s.nextSendAt = nowEpoch + s.waitSeconds;
    saveState(s);
    result.outcome = Outcome::Sent;
    return result;
}

}  // namespace korban::fiscal
