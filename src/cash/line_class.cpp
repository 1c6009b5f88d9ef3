/*
 * Classes a stored sale line by its three marks, given as strings or read from the record a handle
 * is on, and gives each class its column heading; both overloads share the one order of checks in
 * the string version.
 */
#include "line_class.h"

#include "store/tzdbf.h"

namespace korban::cash {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool on(std::string_view mark) { return trimmed(mark) == "S"; }

}  // namespace

LineClass ClassOfLine(std::string_view conPropio, std::string_view invitacion, std::string_view prestamo) {
    // Internal consumption wins over every other mark: CON_PROPIO " S " classes the line so even
    // when INVITACION holds "A" or PRESTAMO "S".
    if (on(conPropio)) return LineClass::InternalConsumption;
    const std::string_view invitation = trimmed(invitacion);
    if (invitation == "S") return LineClass::Invitation;
    // Any non-blank invitation mark other than "S" (for example "A"), and any line with PRESTAMO
    // on, falls to None before the sale default.
    if (!invitation.empty() || on(prestamo)) return LineClass::None;
    return LineClass::Sale;
}

LineClass ClassOfLine(store::TTzDbf& line) {
    return ClassOfLine(line.FieldByName("CON_PROPIO").AsString(), line.FieldByName("INVITACION").AsString(),
                       line.FieldByName("PRESTAMO").AsString());
}

const char* LineClassName(LineClass kind) {
    switch (kind) {
        case LineClass::Sale: return "Ventas";
        case LineClass::InternalConsumption: return "Consumo Interno";
        case LineClass::Invitation: return "Invitaciones";
        case LineClass::None: break;
    }
    // None and any value outside the enum both give the empty heading.
    return "";
}

}  // namespace korban::cash
