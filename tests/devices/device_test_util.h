// What the device tests share: a PortWriter that records every printout (and fails on
// request), sale lines, and reading back what a device end received.
#pragma once

#include "devices/port_writer.h"
#include "devices/sale_ticket.h"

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

// A sale line with the same price and amount in both price modes.
inline devices::TicketLine ticketLine(std::int64_t code, const char* description, const char* quantity,
                                      const char* price, const char* amount, const char* invitation = "") {
    devices::TicketLine l;
    l.CODIGO = code;
    l.DESCRIPCIO = description;
    l.CANTIDAD = data::Money::parse(quantity);
    l.PVP_EU = l.PVPN_EU = data::Money::parse(price);
    l.IMPORTE_EU = l.IMPORTEN_E = data::Money::parse(amount);
    l.INVITACION = invitation;
    return l;
}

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
