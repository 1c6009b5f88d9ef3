// The two-line customer display on a serial port: the messages the sales terminal sends as the
// sale goes on (opening, new sale, line change, change) and the close. The terminal owns one
// CustomerDisplay for as long as it is open; the port is opened at the first message, kept
// open, and closed when the terminal closes or a write fails (the next message opens it
// again). Display errors never reach the user: the message is simply lost.
#pragma once

#include "port.h"

#include "data/money.h"
#include "store/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korban::devices {

// The serial line under the display: the real port, or a double in tests.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    virtual bool isOpen() const = 0;
    // 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS off.
    virtual bool open(const std::string& device) = 0;
    virtual bool write(std::string_view bytes) = 0;
    virtual void close() = 0;
};

// The system's serial port through Qt SerialPort; each write waits at most `timeoutMs`.
std::unique_ptr<SerialLine> MakeSerialLine(int timeoutMs = 1000);

// The exact bytes of each display message.
namespace display {
// A value as the display shows it: decimal comma, no grouping, no trailing zeros ("12,5").
std::string Amount(data::Money value);
std::string Opening(store::Date workDate);
std::string NewSale(std::int64_t ticket, data::Money total);
std::string LineChange(std::int64_t ticket, data::Money total);
// tendered and change as the terminal shows them (the trimmed edit and label texts).
std::string Change(std::int64_t ticket, data::Money total, std::string_view tendered, std::string_view change);
std::string Clear();
}  // namespace display

class CustomerDisplay {
public:
    // displayPort: the "Pto. Visor" text; "Nada" or empty means there is no display.
    CustomerDisplay(std::string displayPort, PortMap ports, std::unique_ptr<SerialLine> line);
    ~CustomerDisplay();
    CustomerDisplay(const CustomerDisplay&) = delete;
    CustomerDisplay& operator=(const CustomerDisplay&) = delete;

    bool enabled() const;
    void setPort(std::string displayPort) { port_ = std::move(displayPort); }

    void showOpening(store::Date workDate) { send(display::Opening(workDate)); }
    void showNewSale(std::int64_t ticket, data::Money total) { send(display::NewSale(ticket, total)); }
    void showLineChange(std::int64_t ticket, data::Money total) { send(display::LineChange(ticket, total)); }
    void showChange(std::int64_t ticket, data::Money total, std::string_view tendered, std::string_view change) {
        send(display::Change(ticket, total, tendered, change));
    }
    // Closing the terminal: the display is cleared and the port closed.
    void close();

    bool portOpen() const { return line_->isOpen(); }

private:
    bool openPort();
    void send(const std::string& bytes);

    std::string port_;
    PortMap ports_;
    std::unique_ptr<SerialLine> line_;
    std::string openDevice_;
};

}  // namespace korban::devices
