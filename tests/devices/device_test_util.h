// What the device tests share: a PortWriter that records every printout (and fails on
// request), and reading back what a device end received.
#pragma once

#include "devices/port_writer.h"

#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace korban::testing {

class RecordingWriter : public devices::PortWriter {
public:
    devices::WriteResult write(const devices::PortTarget& target, std::string_view bytes) override {
        writes.push_back({target.text, std::string(bytes)});
        return fail ? devices::WriteResult::failure("apagada") : devices::WriteResult{};
    }
    std::vector<std::pair<std::string, std::string>> writes;   // port text, bytes
    bool fail = false;
};

// What fd gives until `expected` bytes came or nothing more arrives for two seconds.
inline std::string readFrom(int fd, std::size_t expected) {
    std::string out;
    char buffer[4096];
    while (out.size() < expected) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace korban::testing
