#include "file_io.h"

#include "errors.h"
#include "file_names.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <strings.h>

namespace korban::store {
namespace {

std::atomic<int> g_write_countdown{0};
std::atomic<File::Fault> g_write_fault{File::Fault::Throw};
std::atomic<std::uint64_t> g_calls{0};

// Every system call on a store file goes through here once, for File::systemCalls().
void counted() { g_calls.fetch_add(1, std::memory_order_relaxed); }

// The fault switch of the tests: true when this write (or rename) is the one that fails.
bool faultDue() {
    const int countdown = g_write_countdown.load();
    if (countdown <= 0) return false;
    g_write_countdown = countdown - 1;
    return countdown == 1;
}

[[noreturn]] void stopHere() {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
}
std::atomic<bool> g_mapped_reads{true};

// File systems where all processes share one page cache, so a mapping shows other processes'
// writes at once. Anything else (NFS, SMB, FUSE, overlays) reads through pread.
bool sharedPageCache(int fd) {
    struct statfs s {};
    counted();
    if (fstatfs(fd, &s) != 0) return false;
    switch (static_cast<unsigned long>(s.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
            return true;
        default:
            return false;
    }
}

// A copy from a mapping faults with SIGBUS when the page lies past the end of a file another
// program has just cut. The handler turns that fault, and only that one, into a failed copy.
thread_local sigjmp_buf* t_copy_probe = nullptr;
struct sigaction g_previous_bus {};

void onBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* probe = t_copy_probe) {
        t_copy_probe = nullptr;
        siglongjmp(*probe, 1);
    }
    if ((g_previous_bus.sa_flags & SA_SIGINFO) && g_previous_bus.sa_sigaction) {
        g_previous_bus.sa_sigaction(signal, info, context);
    } else if (g_previous_bus.sa_handler != SIG_DFL && g_previous_bus.sa_handler != SIG_IGN) {
        g_previous_bus.sa_handler(signal);
    } else {
        ::signal(SIGBUS, SIG_DFL);  // the fault repeats on return and ends the program as usual
    }
}

void installBusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // No mask is saved by the jump out (that would cost a system call per copy), so the
        // signal must stay unblocked while the handler runs.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous_bus);
    });
}

bool guardedCopy(void* to, const char* from, std::size_t size) {
    sigjmp_buf probe;
    if (sigsetjmp(probe, 0) != 0) return false;
    t_copy_probe = &probe;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copy_probe = nullptr;
    return true;
}

constexpr std::uint64_t kMapSlack = 1u << 20;  // room to grow before the mapping is widened
// Setting a mapping up and tearing it down (page faults, a TLB flush) costs about what 30
// reads do; handles opened for a seek or two never get that far.
constexpr std::uint32_t kMapAfterReads = 32;

[[noreturn]] void fail(int err, const std::string& what) {
    throw DbfError(codeFromErrno(err), what);
}

bool ofdLock(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required by open-file-description locks
    for (;;) {
        counted();
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
        fail(errno, "[fcntl lock]");
    }
}

}  // namespace

File File::open(const std::string& path, Mode mode) {
    const bool rw = mode == Mode::ReadWrite;
    const int flags = (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // The name as given first: looking the spelling up in the folder costs a round trip on a
    // share, and is only needed when the name differs in case.
    std::string actual = path;
    counted();
    int fd = ::open(actual.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        if (auto found = findFile(path); found && *found != path) {
            actual = *found;
            counted();
            fd = ::open(actual.c_str(), flags);
        } else {
            errno = ENOENT;
        }
    }
    if (fd < 0) fail(errno, "\"" + path + "\"");
    struct stat st {};
    counted();
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw DbfError(ErrorCode::AccessDenied, "\"" + path + "\"");
    }
    return File(fd, actual, rw);
}

File File::create(const std::string& path) {
    counted();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) throw DbfError(ErrorCode::PathNotFound, "\"" + path + "\"");
        fail(err, "\"" + path + "\"");
    }
    return File(fd, path, true);
}

File::File(int fd, std::string path, bool writable) : fd_(fd), path_(std::move(path)), writable_(writable) {
    local_ = g_mapped_reads.load() && sharedPageCache(fd_);
    mappable_ = local_;
}

void File::moveFrom(File& other) noexcept {
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    writable_ = other.writable_;
    local_ = other.local_;
    mappable_ = other.mappable_;
    reads_ = other.reads_;
    map_ = other.map_;
    mapLength_ = other.mapLength_;
    knownSize_ = other.knownSize_;
    other.fd_ = -1;
    other.map_ = nullptr;
    other.mapLength_ = 0;
    other.mappable_ = false;
    other.local_ = false;
}

File::File(File&& other) noexcept { moveFrom(other); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        moveFrom(other);
    }
    return *this;
}

File::~File() { close(); }

void File::close() {
    unmap();
    if (fd_ >= 0) {
        counted();
        ::close(fd_);
    }
    fd_ = -1;
    local_ = false;
    mappable_ = false;
}

void File::unmap() const {
    if (map_) {
        counted();
        ::munmap(map_, mapLength_);
    }
    map_ = nullptr;
    mapLength_ = 0;
}

// Maps (or widens the mapping) to cover `end` with some room; pages past the end of the file
// are never touched, since reads stop at the length last seen.
bool File::remap(std::uint64_t end) const {
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t wanted = (end + std::max(kMapSlack, end / 4) + page - 1) / page * page;
    if (wanted > static_cast<std::uint64_t>(SIZE_MAX / 2)) return false;
    installBusHandler();
    counted();
    void* at = map_ ? ::mremap(map_, mapLength_, wanted, MREMAP_MAYMOVE)
                    : ::mmap(nullptr, wanted, PROT_READ, MAP_SHARED, fd_, 0);
    if (at == MAP_FAILED) {
        unmap();
        return false;
    }
    map_ = static_cast<char*>(at);
    mapLength_ = static_cast<std::size_t>(wanted);
    return true;
}

// False when the mapping cannot serve the read; `done` is then left alone and pread is used.
bool File::readMapped(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) const {
    const std::uint64_t end = offset + size;
    if (end > knownSize_ || end > mapLength_) {
        struct stat st {};
        counted();
        if (fstat(fd_, &st) != 0) return false;
        knownSize_ = static_cast<std::uint64_t>(st.st_size);
        if (std::min(end, knownSize_) > mapLength_ && !remap(knownSize_)) {
            mappable_ = false;
            return false;
        }
    }
    const std::size_t available = offset >= knownSize_ ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(size, knownSize_ - offset));
    if (available > 0 && !guardedCopy(buffer, map_ + offset, available)) {
        // The file was cut behind our back: learn its length again on the next read.
        knownSize_ = 0;
        return false;
    }
    done = available;
    return true;
}

std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    std::size_t done = 0;
    if (mappable_ && (map_ || ++reads_ > kMapAfterReads) && readMapped(offset, buffer, size, done)) return done;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
        counted();
        ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw DbfError(ErrorCode::ReadFault, "\"" + path_ + "\"");
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::readExact(std::uint64_t offset, void* buffer, std::size_t size) const {
    if (readAt(offset, buffer, size) != size)
        throw DbfError(ErrorCode::ReadFault, "\"" + path_ + "\" (short read)");
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!writable_) throw DbfError(ErrorCode::ReadOnlyTable, "\"" + path_ + "\"");
    if (faultDue()) injectFault(offset, data, size);
    std::size_t done = 0;
    auto* in = static_cast<const char*>(data);
    while (done < size) {
        counted();
        ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "\"" + path_ + "\"");
        }
        done += static_cast<std::size_t>(n);
    }
    knownSize_ = std::max(knownSize_, offset + size);
}

std::uint64_t File::size() const {
    struct stat st {};
    counted();
    if (fstat(fd_, &st) != 0) fail(errno, "\"" + path_ + "\"");
    knownSize_ = static_cast<std::uint64_t>(st.st_size);
    return knownSize_;
}

void File::truncate(std::uint64_t size) {
    if (!writable_) throw DbfError(ErrorCode::ReadOnlyTable, "\"" + path_ + "\"");
    counted();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail(errno, "\"" + path_ + "\"");
    knownSize_ = size;
}

void File::sync() {
    if (fd_ >= 0) {
        counted();
        ::fdatasync(fd_);
    }
}

bool File::tryLock(std::uint64_t start, std::uint64_t length, LockKind kind) {
    return ofdLock(fd_, kind == LockKind::Read ? F_RDLCK : F_WRLCK, start, length, false);
}

void File::lockWait(std::uint64_t start, std::uint64_t length, LockKind kind) {
    ofdLock(fd_, kind == LockKind::Read ? F_RDLCK : F_WRLCK, start, length, true);
}

void File::unlock(std::uint64_t start, std::uint64_t length) {
    ofdLock(fd_, F_UNLCK, start, length, false);
}

std::uint64_t File::systemCalls() { return g_calls.load(std::memory_order_relaxed); }

void File::failWriteAfter(int countdown, Fault fault) {
    g_write_fault = fault;
    g_write_countdown = countdown;
}

void File::injectFault(std::uint64_t offset, const void* data, std::size_t size) {
    const Fault fault = g_write_fault.load();
    if (fault == Fault::Throw) throw DbfError(ErrorCode::WriteFault, "\"" + path_ + "\" (injected)");
    constexpr std::uint64_t kPage = 4096;
    const std::uint64_t boundary = (offset / kPage + 1) * kPage;
    if (fault == Fault::KillTorn && boundary < offset + size)
        (void)!::pwrite(fd_, data, static_cast<std::size_t>(boundary - offset), static_cast<off_t>(offset));
    stopHere();
}

void File::setMappedReads(bool on) { g_mapped_reads = on; }

GuardLock::GuardLock(File& file, std::uint64_t offset, LockKind kind) : file_(file), offset_(offset) {
    file_.lockWait(offset_, 1, kind);
    held_ = true;
}

GuardLock::~GuardLock() {
    if (held_ && file_.isOpen()) {
        try {
            file_.unlock(offset_, 1);
        } catch (...) {
        }
    }
}

std::string temporarySibling(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

bool publishFile(const std::string& temporary, const std::string& path) {
    counted();
    const int rc = ::link(temporary.c_str(), path.c_str());
    const int err = errno;
    counted();
    ::unlink(temporary.c_str());
    if (rc == 0) return true;
    if (err == EEXIST) return false;
    throw DbfError(ErrorCode::CouldNotCreate, "\"" + path + "\"");
}

bool fileExists(const std::string& path) {
    counted();
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string withExtension(const std::string& path, const char* extension) {
    std::filesystem::path p(path);
    p.replace_extension(extension);
    return p.string();
}

std::string replacementOf(const std::string& path) { return path + ".korban-new"; }

void renameOver(const std::string& from, const std::string& to) {
    if (faultDue()) {
        if (g_write_fault.load() == File::Fault::Throw) throw DbfError(ErrorCode::WriteFault, "\"" + to + "\" (injected)");
        stopHere();
    }
    counted();
    if (::rename(from.c_str(), to.c_str()) != 0) throw DbfError(ErrorCode::CouldNotCreate, "\"" + to + "\" (" + std::strerror(errno) + ")");
}

void removeFile(const std::string& path) {
    counted();
    ::unlink(path.c_str());
}

bool stillNamed(const File& file, const std::string& path) {
    struct stat open {}, named {};
    counted();
    if (fstat(file.fd(), &open) != 0) return false;
    counted();
    if (::stat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::optional<std::string> findFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fileExists(path)) return path;
    fs::path p(path);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string name = p.filename().string();
    counted();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return entry.path().string();
    }
    return std::nullopt;
}

std::string resolveCaseInsensitive(const std::string& path) { return findFile(path).value_or(path); }

}  // namespace korban::store
