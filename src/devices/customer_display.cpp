/*
 * Builds the byte messages of the two-line customer display and sends them over a SerialLine that
 * CustomerDisplay keeps open between messages. Each message is an initialise and a clear, followed
 * by upper and lower lines that each end with the display's line end. send checks the port text
 * and resolves it again each time. It reopens the line when the device has changed, and closes it
 * on any failure so that the next message tries again. The Qt line waits for each write to drain
 * before returning.
 */
#include "customer_display.h"

#include "escpos.h"

#include "app/text_helpers.h"

#include <QSerialPort>

namespace korban::devices {

namespace {

class QtSerialLine : public SerialLine {
public:
    explicit QtSerialLine(int timeoutMs) : timeoutMs_(timeoutMs) {}

    bool isOpen() const override { return port_.isOpen(); }

    // Every setting is made before opening, so the port starts at 9600 8N1 without flow control.
    bool open(const std::string& device) override {
        port_.setPortName(QString::fromStdString(device));
        port_.setBaudRate(QSerialPort::Baud9600);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::WriteOnly)) return false;
        // Some displays draw their power from these lines; none of them reads them as handshake.
        port_.setDataTerminalReady(false);
        port_.setRequestToSend(false);
        return true;
    }

    // A short write counts as failure. Otherwise the loop blocks until the output queue is empty,
    // bounding each wait by timeoutMs, so a port that keeps moving can take longer than timeoutMs
    // in total.
    bool write(std::string_view bytes) override {
        const qint64 size = static_cast<qint64>(bytes.size());
        if (port_.write(bytes.data(), size) != size) return false;
        while (port_.bytesToWrite() > 0)
            if (!port_.waitForBytesWritten(timeoutMs_)) return false;
        return true;
    }

    void close() override {
        if (port_.isOpen()) port_.close();
    }

private:
    QSerialPort port_;
    int timeoutMs_;
};

std::string upper(std::string_view text) { return std::string(escpos::kDisplayUpper) + std::string(text) + std::string(escpos::kDisplayLineEnd); }
std::string lower(std::string_view text) { return std::string(escpos::kDisplayLower) + std::string(text) + std::string(escpos::kDisplayLineEnd); }

// Every message starts on an initialised, cleared display.
std::string message(const std::string& lines) {
    // The initialise and clear codes are put in front outside ToOemText; the line codes pass
    // through it together with the text.
    return std::string(escpos::kInitialise) + std::string(escpos::kDisplayClear) + app::ToOemText(lines);
}

}  // namespace

std::unique_ptr<SerialLine> MakeSerialLine(int timeoutMs) { return std::make_unique<QtSerialLine>(timeoutMs); }

namespace display {

// Working from four decimals: "12.5000" loses its trailing zeros to "12.5" and becomes "12,5".
// "3.0000" ends as "3", and "-0.0000" becomes "-0", which is returned as "0".
std::string Amount(data::Money value) {
    std::string text = value.text(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (const std::size_t point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text == "-0" ? "0" : text;
}

std::string Opening(store::Date workDate) { return message(upper("VENTA DE CREDITO") + lower(workDate.dmy())); }

std::string NewSale(std::int64_t ticket, data::Money total) {
    return message(upper("NUEVA VENTA :" + std::to_string(ticket)) + lower("TOTAL OP->" + Amount(total)));
}

std::string LineChange(std::int64_t ticket, data::Money total) {
    return message(upper("OPERACION :" + std::to_string(ticket)) + lower("IMPORTE -> " + Amount(total)));
}

// The ticket and the total each take an upper-line code; tendered and change share the lower line.
std::string Change(std::int64_t ticket, data::Money total, std::string_view tendered, std::string_view change) {
    return message(upper("OPERACION :" + std::to_string(ticket)) + upper("TOTAL :" + Amount(total)) +
                   lower("EN->" + app::Trim(tendered) + "/DV->" + app::Trim(change)));
}

std::string Clear() { return std::string(escpos::kDisplayClear); }

}  // namespace display

CustomerDisplay::CustomerDisplay(std::string displayPort, PortMap ports, std::unique_ptr<SerialLine> line)
    : port_(std::move(displayPort)), ports_(std::move(ports)), line_(std::move(line)) {}

// Closes the line without clearing the display; close() is the path that clears it.
CustomerDisplay::~CustomerDisplay() { line_->close(); }

// Only empty text and "Nada" disable the display. Any other text, even one with no device in
// [Puertos], counts as enabled and then fails in openPort.
bool CustomerDisplay::enabled() const {
    const PortKind kind = ClassifyPort(port_);
    return kind != PortKind::Undefined && kind != PortKind::Nothing;
}

// Resolving reads the settings file on every call. The open line is reused only when it is still
// open on the same device; otherwise it is closed and opened again. An empty device leaves the
// line closed and returns false.
bool CustomerDisplay::openPort() {
    const PortTarget target = ports_.resolve(port_);
    // The port name is taken again before every message: a changed setting counts at once.
    if (line_->isOpen() && target.device == openDevice_) return true;
    line_->close();
    if (target.device.empty() || !line_->open(target.device)) return false;
    openDevice_ = target.device;
    return true;
}

void CustomerDisplay::send(const std::string& bytes) {
    if (!enabled()) return;
    // A failed open or write closes the line, so the message is dropped and the next one starts
    // with a fresh open.
    if (!openPort() || !line_->write(bytes)) line_->close();
}

void CustomerDisplay::close() {
    if (!enabled()) return;
    // The display is cleared only if the port can be opened; the line is closed either way.
    if (openPort()) line_->write(display::Clear());
    line_->close();
}

}  // namespace korban::devices
