/*
 * Turns a printer port text into a PortTarget. ClassifyPort names the kind from the trimmed,
 * upper-cased text, and ParseTcpPort splits a network text into host and port. PortMap::resolve
 * adds the euro and QR modes and the device, all read from the settings file anew on each call.
 */
#include "port.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "app/text_helpers.h"

#include <charconv>

namespace korban::devices {

namespace {

// Exactly four characters: the prefix, then a digit from 1 to 4. "LPT2" matches, while "LPT5" and
// "LPT10" do not and fall through to Path.
bool numberedPort(const std::string& upper, const char* prefix) {
    return upper.size() == 4 && upper.compare(0, 3, prefix) == 0 && upper[3] >= '1' && upper[3] <= '4';
}

bool startsWithTcp(const std::string& upper) { return upper.compare(0, 4, "TCP:") == 0; }

// Gives 0 for empty text, non-digits, trailing characters or a value outside 1..65535. For
// example, "9100" gives 9100, but "70000" and "91a" give 0.
int parsePort(std::string_view digits) {
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value >= 1 && value <= 65535 ? value : 0;
}

}  // namespace

PortKind ClassifyPort(std::string_view text) {
    const std::string t = app::Trim(text);
    const std::string upper = app::Upper(t);
    // Classification ignores case and surrounding spaces. The checks run in order, so any text not
    // matched earlier is a Path.
    if (t.empty()) return PortKind::Undefined;
    if (upper == "NADA") return PortKind::Nothing;
    if (upper == "USB") return PortKind::Usb;
    if (numberedPort(upper, "LPT")) return PortKind::Parallel;
    if (numberedPort(upper, "COM")) return PortKind::Serial;
    if (startsWithTcp(upper)) return PortKind::Network;
    return PortKind::Path;
}

void ParseTcpPort(std::string_view text, std::string& host, int& port) {
    std::string rest = app::Trim(text).substr(4);
    host.clear();
    port = kDefaultTcpPort;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            port = 0;
            return;
        }
        host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) port = after.front() == ':' ? parsePort(std::string_view(after).substr(1)) : 0;
    } else if (rest.find(':') != rest.rfind(':')) {
        host = rest;   // a bare IPv6 address: no port in it
    } else if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = parsePort(std::string_view(rest).substr(colon + 1));
    } else {
        host = rest;
    }
    // An empty host, as in "TCP:" or "TCP::9100", makes the port 0, which WriteToHost refuses.
    if (host.empty()) port = 0;
}

PortTarget PortMap::resolve(std::string_view portText) const {
    PortTarget target;
    target.text = app::Trim(portText);
    target.kind = ClassifyPort(target.text);
    const app::IniFile ini(settingsFile_);
    // The euro and QR keys are the trimmed port text; an absent key reads as empty and is handed
    // to the parse functions as such.
    target.euro = ParseEuroMode(ini.read(app::ini::kEuro, target.text, ""));
    target.qr = ParseQrMode(ini.read("QR", target.text, ""));
    switch (target.kind) {
        case PortKind::Parallel:
        case PortKind::Serial:
        case PortKind::Path: target.device = app::PortDevice(ini, target.text); break;
        case PortKind::Usb: {
            // "USB" is a CUPS printer; only a raw device named for it in [Puertos] is a stream.
            const std::string device = app::PortDevice(ini, target.text);
            if (app::Upper(device) != "USB") target.device = device;
            break;
        }
        case PortKind::Network: ParseTcpPort(target.text, target.host, target.tcpPort); break;
        case PortKind::Undefined:
        case PortKind::Nothing: break;
    }
    return target;
}

}  // namespace korban::devices
