// The Spanish messages of the printers, the display and the drawer, each spelled once.
// "\r" breaks lines as in every message of the program.
#pragma once

#include <string>
#include <string_view>

namespace korban::devices::texts {

inline constexpr const char* kCommunicationTitle = "Error de Comunicación !! ";
inline constexpr const char* kPrinterNotConnected =
    "No se detecta  conexión con la\r\nImpresora. Compruebe que esté\r\nencendida y On Line.";
inline constexpr const char* kDrawerNotConnected =
    "No se detecta  conexión con el\r\nCajón.   Compruebe   que  esté\r\nencendido y On Line.";

inline constexpr const char* kPrinterErrorTitle = "Error de Impresora";
inline constexpr const char* kTicketErrorTitle = "Error de Impresora TICKET";
inline constexpr const char* kTicketWriteError =
    "No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
    "puerto seleccionado\rsea el correcto : ";
// The write error of a ticket printed again from the operations query: it names no port.
inline constexpr const char* kReprintWriteError =
    "No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
    "puerto seleccionado\rsea el correcto.";
inline constexpr const char* kDrawerWriteError =
    "No se puede acceder a la impresora:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
    "puerto seleccionado\rsea el correcto : ";

// "port not defined" for a printer role ("Ticket", "Cocina", "Barra").
inline std::string PortNotDefined(std::string_view role) {
    return "No ha definido el puerto de Impresora:\r\rVaya  a la opción del menu utilidades/parametros \ry seleccione el "
           "puerto por el que opera la Impresora de " +
           std::string(role) + ".";
}

}  // namespace korban::devices::texts
