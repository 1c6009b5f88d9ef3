// The sections and keys of KORBAN.INI with their defaults, and the start-up read of the file
// into the workstation state. Every part that reads or writes a setting uses these names, so
// each key is spelled in one place. Owned by nobody: plain names and free functions.
#pragma once

#include "ini_file.h"
#include "workstation_state.h"

#include <optional>
#include <string>
#include <vector>

namespace korban::app::ini {

inline constexpr const char* kRed = "Red";
inline constexpr const char* kDirectorio = "Directorio Applicacion";

inline constexpr const char* kOpciones = "Opciones";
inline constexpr const char* kPtoTicket = "Pto. Impresora Ticket";
inline constexpr const char* kPtoCocina = "Pto. Impresora Cocina";
inline constexpr const char* kPtoBarra = "Pto. Impresora Barra";
inline constexpr const char* kPtoVisor = "Pto. Visor";
inline constexpr const char* kEmulacion = "Emulacion";
inline constexpr const char* kOperador = "Operador_Asignado";
inline constexpr const char* kOperadorFijo = "Operador_Fijo";
inline constexpr const char* kPvpFijos = "PVP_Fijos";
inline constexpr const char* kImpAutomatica = "Imp_ Automatica";
inline constexpr const char* kImpAutomaticaC = "Imp_ Automaticac";
inline constexpr const char* kImpAutomaticaB = "Imp_ Automaticab";
inline constexpr const char* kDecimales = "Decimales";
inline constexpr const char* kAperturaCajon = "Apertura_Cajon";
inline constexpr const char* kPantalla = "Pantalla";

inline constexpr const char* kTicket = "Ticket";
inline constexpr const char* kConfigImpresion = "Config_Impresion";
inline constexpr const char* kConfigImpresionDefault = "SSSSSSSSSSSSSSSSSSNS5";

inline constexpr const char* kImpresora = "Impresora";
inline constexpr const char* kImpTicket = "Ticket";
inline constexpr const char* kImpCocina = "Cocina";
inline constexpr const char* kImpFactura = "Factura";
inline constexpr const char* kImpBarra = "Barra";

inline constexpr const char* kOperativa = "Operativa";
inline constexpr const char* kTurno = "Turno";
inline constexpr const char* kAgrupa = "Agrupa";
inline constexpr const char* kFecha = "Fecha";

inline constexpr const char* kAyudas = "Ayudas";
inline constexpr const char* kActivarAyuda = "Activar Ayuda";
inline constexpr const char* kCopias = "Copias";
inline constexpr const char* kActivarCopias = "Activar Copias";
// The password of the daily and security copies (the value every installation has used).
inline constexpr const char* kClaveCopias = "Clave";
inline constexpr const char* kClaveCopiasDefault = "zbt4710";

// Device paths of the port names on this workstation ("LPT1=/dev/usb/lp0"): one key per port
// name, the name in capitals. Read and written only through PortDevice and PortDeviceEntry.
inline constexpr const char* kPuertos = "Puertos";
// How each receipt printer prints the euro sign, by port text ("LPT1=EUR"): "858" (the
// default), "EUR" or "0x80".
inline constexpr const char* kEuro = "Euro";

}  // namespace korban::app::ini

namespace korban::app {

// Reads the settings in the order of the file's table into the state (step "read the settings
// file" of start-up). Returns the Spanish conversion message when "Operador_Asignado" is not an
// integer: reading stops there, as the program's start-up does.
std::optional<std::string> ReadStartupSettings(const IniFile& ini, WorkstationState& state);

// The integer of a setting text as the program converts it; nullopt when it is not one.
std::optional<int> ParseInteger(const std::string& text);

// Ports. A receipt printer port is "Nada" (none), "LPT1".."LPT4", "COM1".."COM4" or "USB" (a
// CUPS printer through Qt printing); the customer display takes the same names but "USB".
// Behind each LPT and COM name stands a device path of this workstation, kept in [Puertos].
const std::vector<std::string>& PrinterPortNames();
const std::vector<std::string>& DisplayPortNames();
// True for the port names that stand for a device ("LPT1".."LPT4", "COM1".."COM4").
bool IsDevicePortName(const std::string& port);
// The device of a port name when [Puertos] says nothing: /dev/lp0..3 for LPT1..4,
// /dev/ttyS0..3 for COM1..4; any other text (trimmed) is itself the path.
std::string DefaultPortDevice(const std::string& port);
// The device path of a port name: [Puertos] of KORBAN.INI first, then the default.
std::string PortDevice(const IniFile& ini, const std::string& port);
// The [Puertos] entry that sets a port name's device; an empty or default device writes an
// empty value, which means the default.
IniEntry PortDeviceEntry(const std::string& port, const std::string& device);

}  // namespace korban::app
