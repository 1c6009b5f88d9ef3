#include "settings.h"

#include "text_helpers.h"

#include <charconv>

namespace korban::app {

std::optional<int> ParseInteger(const std::string& text) {
    std::string t = Trim(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<std::string> ReadStartupSettings(const IniFile& ini, WorkstationState& s) {
    using namespace ini;
    s.network_folder = ini.read(kRed, kDirectorio, "ERROR");
    s.ticket_port = ini.read(kOpciones, kPtoTicket, "Nada");
    s.kitchen_port = ini.read(kOpciones, kPtoCocina, "Nada");
    s.bar_port = ini.read(kOpciones, kPtoBarra, "Nada");
    s.display_port = ini.read(kOpciones, kPtoVisor, "Nada");
    s.ticket_emulation = ini.read(kOpciones, kEmulacion, "Normal");
    const std::string op = ini.read(kOpciones, kOperador, "1");
    const std::optional<int> number = ParseInteger(op);
    if (!number) return "'" + op + "' no es un valor entero válido.";
    s.operator_number = *number;
    s.operator_fixed = ini.read(kOpciones, kOperadorFijo, "S");
    s.fixed_prices = ini.read(kOpciones, kPvpFijos, "S");
    s.auto_ticket = ini.read(kOpciones, kImpAutomatica, "N");
    s.auto_kitchen = ini.read(kOpciones, kImpAutomaticaC, "N");
    s.auto_bar = ini.read(kOpciones, kImpAutomaticaB, "N");
    s.quantity_decimals = ini.read(kOpciones, kDecimales, "N") == "S";
    s.drawer_after_sale = ini.read(kOpciones, kAperturaCajon, "N");
    s.sales_screen = ini.read(kOpciones, kPantalla, "0");
    s.ticket_config = ini.read(kTicket, kConfigImpresion, kConfigImpresionDefault);
    s.ticket_printer = ini.read(kImpresora, kImpTicket, "");
    s.kitchen_printer = ini.read(kImpresora, kImpCocina, "");
    s.invoice_printer = ini.read(kImpresora, kImpFactura, "");
    s.bar_printer = ini.read(kImpresora, kImpBarra, "");
    s.shift_code = ini.read(kOperativa, kTurno, "U");
    s.group_articles = ini.read(kOperativa, kAgrupa, "N");
    s.copy_password = ini.read(kCopias, kClaveCopias, kClaveCopiasDefault);
    return std::nullopt;
}

const std::vector<std::string>& PrinterPortNames() {
    static const std::vector<std::string> names = {"Nada", "LPT1", "LPT2", "LPT3", "LPT4",
                                                   "COM1", "COM2", "COM3", "COM4", "USB"};
    return names;
}

const std::vector<std::string>& DisplayPortNames() {
    static const std::vector<std::string> names = {"Nada", "LPT1", "LPT2", "LPT3", "LPT4",
                                                   "COM1", "COM2", "COM3", "COM4"};
    return names;
}

bool IsDevicePortName(const std::string& port) {
    const std::string name = Upper(Trim(port));
    return name.size() == 4 && name[3] >= '1' && name[3] <= '4' &&
           (name.compare(0, 3, "LPT") == 0 || name.compare(0, 3, "COM") == 0);
}

std::string DefaultPortDevice(const std::string& port) {
    if (!IsDevicePortName(port)) return Trim(port);
    const std::string name = Upper(Trim(port));
    const char n = static_cast<char>(name[3] - 1);
    return (name.compare(0, 3, "LPT") == 0 ? std::string("/dev/lp") : std::string("/dev/ttyS")) + n;
}

std::string PortDevice(const IniFile& ini, const std::string& port) {
    const std::string configured = Trim(ini.read(ini::kPuertos, Upper(Trim(port)), ""));
    return configured.empty() ? DefaultPortDevice(port) : configured;
}

IniEntry PortDeviceEntry(const std::string& port, const std::string& device) {
    std::string value = Trim(device);
    if (value == DefaultPortDevice(port)) value.clear();
    return {ini::kPuertos, Upper(Trim(port)), value};
}

}  // namespace korban::app
