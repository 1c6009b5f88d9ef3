// One open file of the store: positioned reads and writes that either do all the work or
// throw DbfError, byte-range locks, and a fault switch that tests use to make the Nth write
// fail. Every .dbf, .dbt and .mdx access goes through this class, so a failure test covers
// all three.
//
// Locking design (all workstations follow it, locks are Linux open-file-description locks,
// which belong to this open file like the locks of the original platform; plain POSIX
// process locks would all drop when any descriptor of the file closes):
//  1. The dBase region starts at kLockBase = 2^30, past any data: the file lock is 1 byte at
//     kLockBase, the append lock 1 byte at kLockBase + 1, the lock of record n covers one
//     record length from kLockBase + header length + (n - 1) x record length.
//  2. Shared against exclusive opening has no Linux equivalent: every shared opener holds a
//     read lock on the byte kOpenGuard, an exclusive opener needs its write lock, so an
//     exclusive opening fails while any other open file exists and vice versa.
//  3. Short structural updates (a memo block allocation, an index page update, the header's
//     record count) take a blocking write lock on a private byte (kMemoGuard, kIndexGuard)
//     so two workstations never interleave them; readers of the index take it shared.
//
// Reads: on a local disk (ext4, XFS, Btrfs, tmpfs) every process sees a file through one page
// cache, so a read shows what any process wrote without a lock; once a file has been read a
// few dozen times, its reads are copied from a shared read-only mapping of it, without a
// system call (a handle opened for a seek or two never pays for setting a mapping up). On any
// other file system (a network share) reads use pread, which the share's locks keep coherent.
// A mapped page that vanished because another program cut the file gives the same short read
// as pread would, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korban::store {

enum class LockKind { Read, Write };

class File {
public:
    static constexpr std::uint64_t kLockBase = 1073741824ULL;
    static constexpr std::uint64_t kFileLock = kLockBase;
    static constexpr std::uint64_t kAppendLock = kLockBase + 1;
    static constexpr std::uint64_t kOpenGuard = 0x7FFFFFFF00000000ULL;
    static constexpr std::uint64_t kIndexGuard = kOpenGuard + 16;
    static constexpr std::uint64_t kMemoGuard = kOpenGuard + 32;

    enum class Mode { ReadOnly, ReadWrite };

    File() = default;
    // Throws DbfError (FileNotFound, AccessDenied, ...) with `path` in the context.
    static File open(const std::string& path, Mode mode);
    // Creates or truncates.
    static File create(const std::string& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // The file was given another name (renamed into place) while open.
    void setPath(std::string path) { path_ = std::move(path); }
    bool writable() const { return writable_; }
    int fd() const { return fd_; }
    void close();
    // True on a local disk: a read sees what another process wrote at once, with no lock
    // taken (see above).
    bool localReads() const { return local_; }

    // Reads up to size bytes at offset; returns how many were there (short at end of file).
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    // Reads exactly size bytes or throws ReadFault.
    void readExact(std::uint64_t offset, void* buffer, std::size_t size) const;
    void writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t size() const;
    void truncate(std::uint64_t size);
    void sync();

    // Non-blocking; false when another open file holds a conflicting lock.
    bool tryLock(std::uint64_t start, std::uint64_t length, LockKind kind);
    // Blocking; only for the short structural guards of rule 3.
    void lockWait(std::uint64_t start, std::uint64_t length, LockKind kind);
    void unlock(std::uint64_t start, std::uint64_t length);

    // Test hook: the countdown-th write (or rename into place) from now on, process-wide, fails. Throw: it writes
    // nothing and throws WriteFault. Kill: the process is killed (SIGKILL) instead of writing.
    // KillTorn: killed after writing the part before the write's first 4 KiB page boundary of
    // the file, which is what a kill arriving during a write can leave (a write within one page
    // is whole or absent). 0 switches it off.
    enum class Fault { Throw, Kill, KillTorn };
    static void failWriteAfter(int countdown, Fault fault = Fault::Throw);
    // Process-wide: files opened from now on read through pread and locks even on a local
    // disk, as on a network share (tests and benchmarks of that path); true by default.
    static void setMappedReads(bool on);
    // Process-wide count of the system calls made on the store's files (opening, reading,
    // writing, locks, sizes, existence checks), each a round trip on a network share; the
    // benchmarks count the calls an operation costs with it.
    static std::uint64_t systemCalls();

private:
    File(int fd, std::string path, bool writable);
    [[noreturn]] void injectFault(std::uint64_t offset, const void* data, std::size_t size);
    bool readMapped(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) const;
    bool remap(std::uint64_t end) const;
    void unmap() const;
    void moveFrom(File& other) noexcept;

    int fd_ = -1;
    std::string path_;
    bool writable_ = false;
    bool local_ = false;
    mutable bool mappable_ = false;
    mutable std::uint32_t reads_ = 0;  // before the mapping is set up
    mutable char* map_ = nullptr;
    mutable std::size_t mapLength_ = 0;
    mutable std::uint64_t knownSize_ = 0;  // the file's length as last seen; reads beyond it look again
};

// Releases a blocking guard lock when the scope ends.
class GuardLock {
public:
    GuardLock(File& file, std::uint64_t offset, LockKind kind);
    ~GuardLock();
    GuardLock(const GuardLock&) = delete;
    GuardLock& operator=(const GuardLock&) = delete;

private:
    File& file_;
    std::uint64_t offset_;
    bool held_ = false;
};

// A private name beside `path` for a file that is written completely before it is published.
std::string temporarySibling(const std::string& path);
// Gives the finished file `temporary` the name `path` in one step, unless a file of that
// name exists already (another workstation published it first): then `temporary` is removed
// and the answer is false. Throws CouldNotCreate for other failures.
bool publishFile(const std::string& temporary, const std::string& path);

// `path` with another extension (".dbt", ".mdx": a table's memo file and index).
std::string withExtension(const std::string& path, const char* extension);

// Whether a file of that name exists (one counted system call).
bool fileExists(const std::string& path);

// Replacing a file as a whole: the new file is written completely at replacementOf(path),
// then renamed over the old one in one step. Throws CouldNotCreate when the rename fails.
std::string replacementOf(const std::string& path);
void renameOver(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
// True when `file` is still the file named `path` (nobody renamed another file over it).
bool stillNamed(const File& file, const std::string& path);

// The exact spelling of an existing file whose name differs from `path` only in case (a data
// folder copied from a case-insensitive file system); `path` itself when it exists or when
// nothing matches.
std::string resolveCaseInsensitive(const std::string& path);

}  // namespace korban::store
