// The chain of fiscal records of one data folder: the table "verifactu.dbf" beside control.dbf,
// shared by every workstation, appended to and never rewritten (only a record's send state
// changes). A record is generated under the chain lock, a write lock on a private byte of the
// table that every workstation takes: check the head, take the time, hash, append, flush to
// disk, release. Owned by whoever generates or sends records (the Verifactu seam, the sender,
// korban-verifactu); each owner opens its own handle.
#pragma once

#include "fiscal/record.h"
#include "store/file_io.h"
#include "store/tzdbf.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korban::fiscal {

// Send state of a record.
enum class SendState { Pending, Accepted, AcceptedWithErrors, Rejected };
char SendStateCode(SendState state);          // ' ', 'C', 'E', 'I'
SendState SendStateFromCode(std::string_view code);

// One stored record: the fields the hash covers, the breakdown, the XML that is sent and the
// send state.
struct ChainEntry {
    std::uint32_t position = 0;       // 1 = first record of the chain (its record number)
    FiscalRecord record;              // hash fields, breakdown, chain and time (not the system data)
    std::string xml;                  // the record's element as generated
    SendState state = SendState::Pending;
    std::string csv;                  // the agency's secure verification code of the message
    std::string sentAt;
    std::string error;                // code and description of an error or rejection
    std::uint32_t followUp = 0;       // position of the record that answered an error
};

// Thrown when the chain cannot take a record: the message is for the user, in Spanish.
class ChainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local time now with its offset from UTC (the time zone of the place of issue).
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int offsetSeconds = 0;
    std::int64_t epochSeconds() const;
    std::string formatted() const;
};
using TimeSource = std::function<LocalTime()>;
LocalTime SystemLocalTime();
// Reads "2024-01-01T19:20:30+01:00"; nullopt when it is not such a text.
std::optional<LocalTime> ParseGenerationTime(std::string_view text);

// What a generation found about the chain's head (art. 7.i checks): shown, never blocking.
struct HeadCheck {
    bool headHashBroken = false;   // the head's stored hash is not the hash of its fields
    bool clockBehind = false;      // this clock is more than a minute before the head's time
    std::string headTime;
};

// The bytes of the chain's table that order its users: one byte far past the data and past the
// store's own guard bytes for the chain lock (making a record), the next for the one sender.
inline constexpr std::uint64_t kChainLockByte = store::File::kOpenGuard + 64;
inline constexpr std::uint64_t kSenderLockByte = store::File::kOpenGuard + 65;
// Takes (without waiting) or releases the write lock of one byte of an open file description.
bool SetByteLock(int fd, std::uint64_t at, bool lock);

class FiscalChain {
public:
    static constexpr const char* kFileName = "verifactu.dbf";
    // Longest wait for another workstation holding the chain lock.
    static inline std::chrono::milliseconds lockTimeout{15000};
    // Each record is flushed to the disk before the lock is released (a power cut never loses a
    // record whose ticket printed). Only the benchmark turns it off, to show what the flushes cost.
    static inline bool flushToDisk = true;

    explicit FiscalChain(std::string dataFolder, TimeSource clock = SystemLocalTime);
    ~FiscalChain();
    FiscalChain(const FiscalChain&) = delete;
    FiscalChain& operator=(const FiscalChain&) = delete;

    const std::string& path() const { return path_; }
    // Opens (creating the table when missing); ChainError when it cannot.
    void open();
    void close();
    std::uint32_t count();

    // The records of a number (series and number), oldest first; with `prefix`, of every
    // number that begins with it.
    std::vector<ChainEntry> findBySerie(std::string_view numSerie, bool prefix = false);
    std::optional<ChainEntry> at(std::uint32_t position);
    std::optional<ChainEntry> head();

    // Generates one record under the chain lock. `prepare` runs first, under the lock, with the
    // records whose number begins with `lookup` as they are now and the time of generation; it
    // fills the record's own fields (identification, amounts, breakdown, system data) or
    // returns false to generate nothing (the record exists already: another workstation, or an
    // earlier run, was first). Then the previous record and the hash are filled in, and the
    // record is appended and flushed to disk. Returns the entry written, or nullopt.
    using Prepare = std::function<bool(const std::vector<ChainEntry>& existing, const LocalTime& now, FiscalRecord& draft)>;
    std::optional<ChainEntry> generate(const std::string& lookup, const Prepare& prepare, HeadCheck* check = nullptr);

    // Records the answer of the agency for one record (the only change a record ever gets).
    void setSendState(std::uint32_t position, SendState state, const std::string& csv, const std::string& sentAt,
                      const std::string& error);
    void setFollowUp(std::uint32_t position, std::uint32_t followUp);

    // Runs `body` holding the chain lock (the sender takes it to read a consistent batch).
    void withLock(const std::function<void()>& body);

    // Every record in order from `from`; `visit` returns false to stop. Without `withXml` the
    // memo is not read (a walk of the hashes only).
    void forEach(const std::function<bool(const ChainEntry&)>& visit, std::uint32_t from = 1, bool withXml = true);

private:
    ChainEntry read(bool withXml = true);
    void write(const ChainEntry& entry);
    void lock();
    void unlock();
    void flush();

    std::string dataFolder_;
    std::string path_;
    TimeSource clock_;
    store::TTzDbf table_{"TB_VERIFACTU"};
    int lockFd_ = -1;
    int lockDepth_ = 0;
};

// The result of checking a whole chain: every hash recomputed from its fields, every link to
// the record before it.
struct ChainVerdict {
    std::uint32_t records = 0;
    std::uint32_t firstBreak = 0;      // 0: the chain is sound
    std::string reason;                // what is wrong at firstBreak (Spanish)
    std::uint32_t clockWarnings = 0;   // records more than a minute older than the one before
    bool sound() const { return firstBreak == 0; }
};
// With `checkXml`, the stored XML of each record must also carry its hash and its previous one.
ChainVerdict VerifyChain(FiscalChain& chain, bool checkXml = false);

// The breakdown as the table keeps it ("10|12.00|1.20;21|...") and back.
std::string BreakdownText(const std::vector<TaxLine>& taxes);
std::vector<TaxLine> BreakdownFromText(std::string_view text);

}  // namespace korban::fiscal
