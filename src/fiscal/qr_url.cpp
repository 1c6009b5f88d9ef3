/*
 * Builds the address held in a ticket's QR code. The environment picks the base address, and four
 * query parameters follow, each form-encoded by FormEncode.
 */
#include "fiscal/qr_url.h"

namespace korban::fiscal {

std::string QrBaseUrl(Environment environment) {
    return environment == Environment::Production
               ? "https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?"
               : "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?";
}

// Works on bytes, so each byte of a multi-byte UTF-8 character becomes its own %XX. For example,
// "A/1 B" becomes "A%2F1+B".
std::string FormEncode(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '*' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first, then the low one: 0x2F gives '2' then 'F'.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string QrUrl(Environment environment, std::string_view nif, std::string_view numSerie, std::string_view issueDate,
                  std::string_view amount) {
    return QrBaseUrl(environment) + "nif=" + FormEncode(nif) + "&numserie=" + FormEncode(numSerie) +
           "&fecha=" + FormEncode(issueDate) + "&importe=" + FormEncode(amount);
}

}  // namespace korban::fiscal
