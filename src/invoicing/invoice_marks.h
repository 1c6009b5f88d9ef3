// What a ticket's FACTURA field says about the ticket while invoices are made. Only a number
// means "on that invoice"; every passing state carries a letter first, so no reader (grid,
// listing, another workstation) ever takes it for an invoice number:
//   blank        free to invoice
//   "15"         on invoice 15 (FACTURADO "S")
//   "R7"         reserved by the editing session that holds slot 7 (FACTURADO "R")
//   "A15"        being added to invoice 15 by an accept in progress (FACTURADO "R")
//   "B15"        being taken off invoice 15 by an accept in progress (FACTURADO "S")
// A and B marks exist only inside the numbering lock (or after a stop in it, until the
// repair); the repair tells by the invoice whether the step reached its commit.
#pragma once

#include <cstdint>
#include <string>

namespace korban::invoicing {

struct TicketMark {
    enum class Kind { Free, Invoiced, Reserved, Adding, Removing, Unknown };
    Kind kind = Kind::Free;
    std::int64_t value = 0;   // the invoice number, or the session slot of a reservation

    static TicketMark parse(const std::string& factura);
    static TicketMark invoiced(std::int64_t invoice) { return {Kind::Invoiced, invoice}; }
    static TicketMark reserved(std::int64_t slot) { return {Kind::Reserved, slot}; }
    static TicketMark adding(std::int64_t invoice) { return {Kind::Adding, invoice}; }
    static TicketMark removing(std::int64_t invoice) { return {Kind::Removing, invoice}; }

    // The FACTURA and FACTURADO texts of the mark.
    std::string factura() const;
    std::string facturado() const;
    bool operator==(const TicketMark&) const = default;
};

// An invoice's SITUACION: blank issued, "A" annulled; while a step is between its commit and
// its end: "E" being issued, "M" being modified, "N" being annulled.
namespace situation {
inline constexpr const char* kIssued = "";
inline constexpr const char* kAnnulled = "A";
inline constexpr const char* kIssuing = "E";
inline constexpr const char* kChanging = "M";
inline constexpr const char* kAnnulling = "N";
}  // namespace situation

}  // namespace korban::invoicing
