/*
 * Writes the bytes of a printout to wherever a PortTarget points: either a device or file opened
 * by path, or a TCP socket after a name lookup. Both paths share writeAll, which writes in a
 * non-blocking loop and gives up when no byte has been taken for idleMs. After that, a terminal
 * device is drained and a socket is half-closed. Every failure comes back as a WriteResult
 * carrying a Spanish text, mostly from errnoText, and SIGPIPE is held back while a device is
 * written. DumpPortWriter appends the bytes to one file instead.
 */
#include "port_writer.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace korban::devices {

namespace {

using Clock = std::chrono::steady_clock;

// The file descriptor of one write, closed on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes any descriptor already held before taking the new one; passing -1 leaves it empty.
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A FIFO whose reader went away answers a write with SIGPIPE, whose default action ends the
// process. The signal is held back on this thread while a printout is written, and one raised
// by the write is taken off again before it is let through.
class SigpipeHold {
public:
    SigpipeHold() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        // The old mask is kept so the destructor can restore it exactly. A SIGPIPE already pending
        // beforehand is noted, so it is not taken off later.
        pthread_sigmask(SIG_BLOCK, &set, &old_);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHold() {
        sigset_t pending;
        sigpending(&pending);
        // Only a SIGPIPE raised during the hold is consumed. This uses a zero wait, retried on
        // EINTR, and happens before the mask is restored, at which point the signal could be
        // delivered.
        if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            const timespec none{0, 0};
            while (sigtimedwait(&set, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHold(const SigpipeHold&) = delete;
    SigpipeHold& operator=(const SigpipeHold&) = delete;

private:
    sigset_t old_;
    bool pendingBefore_ = false;
};

// Codes not listed fall back to the target's name followed by the system's strerror text.
std::string errnoText(int error, const std::string& what) {
    switch (error) {
        case ENOENT: return "no existe " + what;
        case EACCES:
        case EPERM: return "no hay permiso para escribir en " + what;
        case ENXIO:
        case ENODEV: return "no hay ningún aparato conectado en " + what;
        case EBUSY: return what + " está ocupado";
        case EISDIR: return what + " es una carpeta";
        case EPIPE: return "el otro extremo de " + what + " se ha cerrado";
        case ECONNREFUSED: return what + " ha rechazado la conexión";
        case ECONNRESET: return what + " ha cortado la conexión";
        case ETIMEDOUT: return what + " no responde";
        case EHOSTUNREACH:
        case ENETUNREACH: return "no se llega a " + what + " por la red";
        case EIO: return "error de entrada/salida en " + what;
        default: return what + ": " + std::strerror(error);
    }
}

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Rounds up to whole seconds: 1 ms gives "1 s" and 2500 ms gives "3 s".
std::string secondsText(int ms) { return std::to_string((ms + 999) / 1000) + " s"; }

// Writes every byte, waiting at most idleMs for the descriptor to take the next ones. `put`
// is write() for devices and send() for sockets.
template <typename Put>
WriteResult writeAll(int fd, std::string_view bytes, int idleMs, const std::string& what, Put put) {
    // The deadline is an idle limit, not a total one. Each accepted chunk restarts it, so a slow
    // printer that keeps taking bytes never times out.
    auto deadline = Clock::now() + std::chrono::milliseconds(idleMs);
    while (!bytes.empty()) {
        const ssize_t n = put(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = Clock::now() + std::chrono::milliseconds(idleMs);
            continue;
        }
        // EAGAIN, EWOULDBLOCK, EINTR and a write of zero bytes mean wait and try again; any other
        // error ends the printout.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return WriteResult::failure(errnoText(errno, what));
        const int left = millisLeft(deadline);
        if (left == 0) return WriteResult::failure(what + " no admite datos desde hace " + secondsText(idleMs));
        // Some drivers (parallel ports) answer poll at once and still refuse: wait in short steps.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, std::min(left, 50));
    }
    return {};
}

// A serial line holds written bytes in its output queue until the wire has taken them; a
// printer that holds the line busy (flow control) never empties it. Wait while it drains,
// and drop what is left when it stops moving, so the close that follows cannot hang.
WriteResult drainSerial(int fd, int idleMs, const std::string& what) {
    int last = -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(idleMs);
    for (;;) {
        int pending = 0;
        // A failed ioctl or an empty output queue counts as done; TIOCOUTQ reports the bytes still
        // waiting to go out on the wire.
        if (::ioctl(fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return {};
        // The deadline restarts whenever the queue shrinks. For example, with idleMs at 2000, a
        // queue stuck at the same count for 2 s is flushed and reported.
        if (last < 0 || pending < last) deadline = Clock::now() + std::chrono::milliseconds(idleMs);
        last = pending;
        if (millisLeft(deadline) == 0) {
            ::tcflush(fd, TCOFLUSH);
            return WriteResult::failure(what + " no acaba de recibir los datos (" + secondsText(idleMs) + ")");
        }
        ::poll(nullptr, 0, 20);
    }
}

// Name lookup without hanging on a dead name server: the lookup runs on its own thread and is
// abandoned (left to finish alone) when it takes longer than the connection timeout.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int rc = 0;
    addrinfo* result = nullptr;
    ~Lookup() {
        if (result) freeaddrinfo(result);
    }
};

// A numeric address is tried first with AI_NUMERICHOST, which needs no name server. Only a real
// name goes to the thread. The shared_ptr keeps Lookup alive for the thread after a timeout, and
// its destructor frees the result the thread stores.
std::shared_ptr<Lookup> lookUp(const std::string& host, int port, int timeoutMs) {
    auto lookup = std::make_shared<Lookup>();
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &lookup->result) == 0) {
        lookup->finished = true;
        return lookup;
    }
    // Reset so that the destructor frees only what the thread stores.
    lookup->result = nullptr;
    hints.ai_flags = AI_NUMERICSERV;
    std::thread([lookup, host, service, hints] {
        addrinfo* result = nullptr;
        const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        std::lock_guard lock(lookup->mutex);
        lookup->rc = rc;
        lookup->result = result;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // On timeout this returns nullptr and leaves the detached thread to finish alone; the caller
    // then reports the host as not found within connectMs.
    if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lookup->finished; })) return nullptr;
    return lookup;
}

// A non-blocking connect bounded by the caller's deadline. It returns the connected descriptor, or
// -1 with error set to errno, to the socket's SO_ERROR, or to ETIMEDOUT when poll reports no
// readiness.
int connectWithin(const addrinfo* address, Clock::time_point deadline, int& error) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        while ((ready = ::poll(&p, 1, millisLeft(deadline))) < 0 && errno == EINTR) {
        }
        if (ready == 1) {
            int soError = 0;
            socklen_t length = sizeof soError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
            if (soError == 0) return fd;
            error = soError;
        } else {
            error = ETIMEDOUT;
        }
    } else {
        error = errno;
    }
    ::close(fd);
    return -1;
}

}  // namespace

// stat runs first, so a missing path or a directory is refused with its own message before
// anything is opened.
WriteResult WriteToDevice(const std::string& path, std::string_view bytes, const Timeouts& timeouts) {
    if (path.empty()) return WriteResult::failure("el puerto no tiene dispositivo asignado en [Puertos]");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return WriteResult::failure(errnoText(errno, path));
    if (S_ISDIR(info.st_mode)) return WriteResult::failure(errnoText(EISDIR, path));
    // O_NONBLOCK keeps open and write from hanging on a printer that is off, leaving writeAll to
    // do the waiting. O_NOCTTY keeps a serial device from becoming the controlling terminal.
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // A regular file is truncated, so each printout replaces the previous one.
    if (S_ISREG(info.st_mode)) flags |= O_TRUNC;
    // The hold covers the open, the write and the drain, so a FIFO without a reader fails with
    // EPIPE instead of ending the process.
    SigpipeHold hold;
    Descriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) return WriteResult::failure(errnoText(errno, path));
    const auto put = [](int f, const char* data, std::size_t size) { return ::write(f, data, size); };
    WriteResult result = writeAll(fd.get(), bytes, timeouts.idleMs, path, put);
    // Only terminal devices such as serial lines are drained, and a failed write skips the drain.
    if (result.ok && ::isatty(fd.get())) result = drainSerial(fd.get(), timeouts.idleMs, path);
    return result;
}

WriteResult WriteToHost(const std::string& host, int port, std::string_view bytes, const Timeouts& timeouts) {
    const std::string what = host + ":" + std::to_string(port);
    if (host.empty() || port <= 0) return WriteResult::failure("la dirección de red del puerto no es válida");
    // One deadline, started before the lookup, bounds the connect attempts, so time spent on the
    // lookup shortens them.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts.connectMs);
    const std::shared_ptr<Lookup> lookup = lookUp(host, port, timeouts.connectMs);
    if (!lookup) return WriteResult::failure("no se encuentra el equipo " + host + " (" + secondsText(timeouts.connectMs) + ")");
    if (lookup->rc != 0 || !lookup->result) return WriteResult::failure("no se encuentra el equipo " + host);
    // Each failed attempt overwrites error, so the message names the failure of the last address
    // tried.
    int error = ETIMEDOUT;
    Descriptor fd;
    // Addresses are tried in the order getaddrinfo returns them, until one connects.
    for (const addrinfo* a = lookup->result; a && fd.get() < 0; a = a->ai_next) fd.reset(connectWithin(a, deadline, error));
    if (fd.get() < 0) return WriteResult::failure(errnoText(error, what));
    const auto put = [](int f, const char* data, std::size_t size) {
        // MSG_NOSIGNAL stops a closed connection from raising SIGPIPE, so no SigpipeHold is needed
        // here; MSG_DONTWAIT keeps send from blocking.
        return ::send(f, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    };
    WriteResult result = writeAll(fd.get(), bytes, timeouts.idleMs, what, put);
    // After a complete write, shutting down the write side ends the stream for the printer; the
    // descriptor itself is closed on return.
    if (result.ok) ::shutdown(fd.get(), SHUT_WR);
    return result;
}

WriteResult SystemPortWriter::write(const PortTarget& target, std::string_view bytes) {
    switch (target.kind) {
        case PortKind::Network: return WriteToHost(target.host, target.tcpPort, bytes, timeouts_);
        case PortKind::Parallel:
        case PortKind::Serial:
        case PortKind::Path:
        // Usb uses its mapped device too; without one the path is empty, and WriteToDevice reports
        // that.
        case PortKind::Usb: return WriteToDevice(target.device, bytes, timeouts_);
        case PortKind::Undefined:
        case PortKind::Nothing: break;
    }
    return WriteResult::failure("el puerto \"" + target.text + "\" no es un puerto de impresora");
}

WriteResult DumpPortWriter::write(const PortTarget&, std::string_view bytes) {
    // Appends every printout to one file, whatever the target; the stream state after the flush
    // decides whether it succeeded.
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return WriteResult::failure("no se puede escribir " + path_);
    return {};
}

}  // namespace korban::devices
