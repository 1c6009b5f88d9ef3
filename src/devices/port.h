// The printer ports of a workstation: what a port text of KORBAN.INI means ("Nada", "LPT1",
// "COM2", "USB", "TCP:10.0.0.9", a device path) and where its bytes go on this machine. The
// device behind LPT1..4 and COM1..4 (and "USB" when a raw device is named for it) comes from
// [Puertos], the euro sign of each printer from [Euro]. Read fresh from the file on every
// resolve, so a change made by the parameters editor counts at the next printout.
#pragma once

#include "printer_stream.h"
#include "qr_symbol.h"

#include <string>
#include <string_view>

namespace korban::devices {

enum class PortKind {
    Undefined,   // empty text: "port not defined"
    Nothing,     // "Nada": no printer
    Parallel,    // LPT1..LPT4
    Serial,      // COM1..COM4
    Usb,         // "USB": a CUPS printer through a report (a raw device only when [Puertos] names one)
    Network,     // "TCP:host" or "TCP:host:port": a raw socket, port 9100 by default
    Path,        // any other text: a device or file opened by name
};

inline constexpr int kDefaultTcpPort = 9100;

struct PortTarget {
    PortKind kind = PortKind::Undefined;
    std::string text;        // the port text, trimmed
    std::string device;      // the device path of Parallel, Serial, Path (and a mapped Usb)
    std::string host;        // Network
    int tcpPort = 0;         // Network; 0 when the text names no valid port
    EuroMode euro = EuroMode::CodePage858;
    QrMode qr = QrMode::Native;   // [QR]: "GS" (the printer's QR command) or "Raster"

    // LPT and COM ports: the ones with a ready check.
    bool hasReadyCheck() const { return kind == PortKind::Parallel || kind == PortKind::Serial; }
};

PortKind ClassifyPort(std::string_view text);
// "TCP:host[:port]" (also "TCP:[v6 address]:port"): host and port; port 0 when invalid.
void ParseTcpPort(std::string_view text, std::string& host, int& port);

class PortMap {
public:
    explicit PortMap(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}
    const std::string& settingsFile() const { return settingsFile_; }
    PortTarget resolve(std::string_view portText) const;

private:
    std::string settingsFile_;
};

}  // namespace korban::devices
