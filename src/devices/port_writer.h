// PortWriter: the one door through which printout bytes leave the program. A write opens the
// port's device or socket, writes everything, and closes it again (nothing stays open between
// printouts). The system writer never blocks longer than its timeouts: a device that takes no
// byte for `idleMs`, or a host that does not accept within `connectMs`, ends the write with a
// failure, so a printer that is off or unplugged costs the terminal a few seconds at most.
// Tests and `korban-print --dump` put their own writers in its place.
#pragma once

#include "port.h"

#include <memory>
#include <string>
#include <string_view>

namespace korban::devices {

struct WriteResult {
    bool ok = true;
    std::string reason;   // why it failed, in Spanish, for logs and the installer's tool
    static WriteResult failure(std::string why) { return {false, std::move(why)}; }
};

struct Timeouts {
    int connectMs = 3000;   // name lookup and TCP connection
    int idleMs = 5000;      // longest wait for a device or host to take the next byte
};

class PortWriter {
public:
    virtual ~PortWriter() = default;
    virtual WriteResult write(const PortTarget& target, std::string_view bytes) = 0;
};

// Devices and files by path (never created: a missing device is a failure), raw TCP sockets.
// A regular file is written from its start, replacing what it held.
class SystemPortWriter : public PortWriter {
public:
    explicit SystemPortWriter(Timeouts timeouts = {}) : timeouts_(timeouts) {}
    WriteResult write(const PortTarget& target, std::string_view bytes) override;

private:
    Timeouts timeouts_;
};

// Every printout appended to one file instead of its port (the installer's "--dump").
class DumpPortWriter : public PortWriter {
public:
    explicit DumpPortWriter(std::string path) : path_(std::move(path)) {}
    WriteResult write(const PortTarget& target, std::string_view bytes) override;

private:
    std::string path_;
};

// The system writer's two paths, for the tools and tests that aim at one directly.
WriteResult WriteToDevice(const std::string& path, std::string_view bytes, const Timeouts& timeouts);
WriteResult WriteToHost(const std::string& host, int port, std::string_view bytes, const Timeouts& timeouts);

}  // namespace korban::devices
