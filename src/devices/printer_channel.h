// PrinterChannel: the printer output channel every printout shares. A port text goes in
// (PortMap says where it leads), the ready check asks a parallel printer whether it can print,
// and a finished PrinterStream goes out through the PortWriter in one write: open, write,
// close. It shows no message itself: callers name their printer in their own messages (the
// ticket, the slips, the cash printouts). Owned by whoever prints; not thread-safe.
#pragma once

#include "port.h"
#include "port_writer.h"
#include "printer_stream.h"

#include <functional>
#include <string_view>

namespace korban::devices {

class PrinterChannel {
public:
    PrinterChannel(PortMap ports, PortWriter& writer) : ports_(std::move(ports)), writer_(writer) {}

    PortTarget target(std::string_view portText) const { return ports_.resolve(portText); }
    // LPT ports ask the printer (not busy, selected, paper, no fault); every other port passes,
    // since the platform cannot tell.
    bool ready(const PortTarget& target) const;
    // An empty printout for the port's printer (its euro sign set up).
    PrinterStream begin(const PortTarget& target) const { return PrinterStream(target.euro); }
    // Writes the printout; a failure is also logged with its reason.
    WriteResult send(const PortTarget& target, const PrinterStream& printout);

    // The parallel-port status question; tests replace it.
    std::function<bool(const PortTarget&)> readyCheck;

private:
    PortMap ports_;
    PortWriter& writer_;
};

}  // namespace korban::devices
