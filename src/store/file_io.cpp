#include "file_io.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace korban::store {
namespace {

std::atomic<int> g_write_countdown{0};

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
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
        fail(errno, "[fcntl lock]");
    }
}

}  // namespace

File File::open(const std::string& path, Mode mode) {
    const std::string actual = resolveCaseInsensitive(path);
    const bool rw = mode == Mode::ReadWrite;
    int fd = ::open(actual.c_str(), (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) fail(errno, "\"" + path + "\"");
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw DbfError(ErrorCode::AccessDenied, "\"" + path + "\"");
    }
    return File(fd, actual, rw);
}

File File::create(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) throw DbfError(ErrorCode::PathNotFound, "\"" + path + "\"");
        fail(err, "\"" + path + "\"");
    }
    return File(fd, path, true);
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), writable_(other.writable_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        writable_ = other.writable_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { close(); }

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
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
    int countdown = g_write_countdown.load();
    if (countdown > 0) {
        g_write_countdown = countdown - 1;
        if (countdown == 1) throw DbfError(ErrorCode::WriteFault, "\"" + path_ + "\" (injected)");
    }
    std::size_t done = 0;
    auto* in = static_cast<const char*>(data);
    while (done < size) {
        ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "\"" + path_ + "\"");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t File::size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) fail(errno, "\"" + path_ + "\"");
    return static_cast<std::uint64_t>(st.st_size);
}

void File::truncate(std::uint64_t size) {
    if (!writable_) throw DbfError(ErrorCode::ReadOnlyTable, "\"" + path_ + "\"");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail(errno, "\"" + path_ + "\"");
}

void File::sync() {
    if (fd_ >= 0) ::fdatasync(fd_);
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

void File::failWriteAfter(int countdown) { g_write_countdown = countdown; }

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
    const int rc = ::link(temporary.c_str(), path.c_str());
    const int err = errno;
    ::unlink(temporary.c_str());
    if (rc == 0) return true;
    if (err == EEXIST) return false;
    throw DbfError(ErrorCode::CouldNotCreate, "\"" + path + "\"");
}

std::string resolveCaseInsensitive(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path p(path);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string name = p.filename().string();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return entry.path().string();
    }
    return path;
}

}  // namespace korban::store
