/*
 * Reads a ticket's factura text into a TicketMark and writes it back. Blank text means free and
 * plain digits mean invoiced. A single R, A or B followed by digits means reserved, adding or
 * removing, for example "R7" becomes reserved 7. Any other text is Unknown with value 0 and writes
 * back as empty. facturado gives "S" for invoiced or removing, "R" for reserved or adding, and
 * empty otherwise.
 */
#include "invoice_marks.h"

#include <cctype>

namespace korban::invoicing {

namespace {

bool digitsOnly(const std::string& text, std::size_t from) {
    // When nothing follows `from`, the text fails the check, so a lone "R" parses as Unknown.
    if (text.size() <= from) return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces are trimmed, so "  R7 " becomes "R7", but tabs stay and make the text Unknown.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TicketMark TicketMark::parse(const std::string& factura) {
    const std::string text = trim(factura);
    if (text.empty()) return {};
    if (digitsOnly(text, 0)) return invoiced(std::stoll(text));
    // The 12-character cap allows one letter and at most 11 digits.
    if (!digitsOnly(text, 1) || text.size() > 12) return {Kind::Unknown, 0};
    const std::int64_t value = std::stoll(text.substr(1));
    switch (text.front()) {
        case 'R': return reserved(value);
        case 'A': return adding(value);
        case 'B': return removing(value);
        default: return {Kind::Unknown, 0};
    }
}

std::string TicketMark::factura() const {
    switch (kind) {
        case Kind::Free: return {};
        case Kind::Invoiced: return std::to_string(value);
        case Kind::Reserved: return "R" + std::to_string(value);
        case Kind::Adding: return "A" + std::to_string(value);
        case Kind::Removing: return "B" + std::to_string(value);
        case Kind::Unknown: break;
    }
    return {};
}

std::string TicketMark::facturado() const {
    switch (kind) {
        case Kind::Invoiced:
        case Kind::Removing: return "S";
        case Kind::Reserved:
        case Kind::Adding: return "R";
        default: return {};
    }
}

}  // namespace korban::invoicing
