// The one seam where a ticket or an invoice becomes a fiscal record. The charge calls
// issueTicket() after the sale header is stored as charged and before anything prints; the
// answer carries the record and the address for the ticket's QR code. Issuing is idempotent:
// a ticket that has its record gets that record back (the charge may run again after a power
// cut), and a ticket charged again with other amounts (a re-opened table) gets a correction
// (R5 by differences) under a new number, never the old number twice. Invoices (F1, F3, R5)
// and cancellations go through issue() and cancel(). Owned by the form or tool that charges;
// it reads its settings from the data folder each time it is built.
#pragma once

#include "fiscal/chain.h"
#include "fiscal/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korban::store {
class TTzDbf;
}

namespace korban::fiscal {

// A ticket as the charge knows it (the sale header TB_CDTO_CAB).
struct TicketDocument {
    int year = 0;                 // the work year: ticket numbers restart each year
    std::int64_t number = 0;      // N_ALBARAN
    store::Date date;             // FECHA, the date the ticket prints
    std::vector<TaxLine> taxes;   // per rate with a base or a tax (NETOn_EU, IVAn_EU)
    Money total;                  // TOTAL_EU (what was sold: invitations, advances, loans are not in it)
};

// The current record of a sale header handle (TB_CDTO_CAB) as a ticket.
TicketDocument TicketFromSaleHeader(store::TTzDbf& header);

// Any other document: an invoice (F1), an invoice replacing tickets (F3), a correction (R5).
struct InvoiceDocument {
    InvoiceType type = InvoiceType::F1;
    std::string numSerie;
    store::Date date;
    std::vector<TaxLine> taxes;
    Money total;
    std::string description;
    std::vector<Recipient> recipients;     // F1, F3
    std::vector<InvoiceId> replaced;       // F3: the tickets it replaces
    std::vector<InvoiceId> corrected;      // R5
    bool correctionByDifferences = true;   // R5
};

enum class IssueOutcome {
    Disabled,       // the records are off: print no QR
    NotASale,       // nothing was sold (invitations, own consumption only): no record
    Issued,         // a new record
    AlreadyIssued,  // the document had its record: the same one again
    Corrected,      // charged again with other amounts: a correction record was added
};

struct IssueResult {
    IssueOutcome outcome = IssueOutcome::Disabled;
    std::optional<ChainEntry> record;   // the record whose QR the document prints
    std::string qrUrl;                  // empty: no QR
    std::string alarm;                  // a warning to show at once; it never stops the sale
    bool printsQr() const { return !qrUrl.empty(); }
};

class Verifactu {
public:
    Verifactu(std::string dataFolder, int year, TimeSource clock = SystemLocalTime);

    bool enabled() const { return settings_.enabled; }
    const FiscalSettings& settings() const { return settings_; }
    FiscalChain& chain() { return chain_; }

    // Empty when a document can be issued now (or the records are off); otherwise why not, in
    // Spanish. The charge asks before it stores anything, so a sale is never charged without
    // the record it needs.
    std::string readiness();

    // The series and number of a ticket: series prefix + year + "-" + six digits ("T2026-000123").
    std::string ticketSerie(int year, std::int64_t number) const;

    // Empty when this ticket may be issued as a simplified invoice; otherwise why not, in
    // Spanish (over 3,000 euros a bar must make a full invoice with the customer's data, and
    // the agency rejects such a ticket). The charge asks before it stores anything.
    std::string ticketRefusal(const TicketDocument& ticket) const;

    // The record of a ticket, generated when it has none. Throws ChainError (Spanish message)
    // when the record cannot be generated: the ticket must then not print.
    IssueResult issueTicket(const TicketDocument& ticket);
    // The record a ticket already has, for a reprint; generates nothing.
    IssueResult ticketRecord(const TicketDocument& ticket);

    // An invoice or correction; idempotent on its number (the same number gives the record it
    // has). Throws ChainError.
    IssueResult issue(const InvoiceDocument& document);
    // The cancellation of an issued document (a ticket or invoice that should never have been
    // issued). `withoutPriorRecord` for one the agency never received. Throws ChainError.
    std::optional<ChainEntry> cancel(const std::string& numSerie, const std::string& issueDate,
                                     bool withoutPriorRecord = false);

    // The follow-up of a record the agency rejected or accepted with errors, once what caused
    // it is put right (the settings, the issuer's name): the same document again with
    // Subsanacion=S (and RechazoPrevio=X after a rejection), chained at the head. Throws
    // ChainError when the record needs none or has one.
    ChainEntry followUp(std::uint32_t position);

    std::string qrUrl(const FiscalRecord& record) const;

private:
    FiscalRecord base() const;
    IssueResult result(IssueOutcome outcome, std::optional<ChainEntry> entry, const HeadCheck& check) const;

    std::string dataFolder_;
    int year_;
    TimeSource clock_;
    FiscalSettings settings_;
    FiscalChain chain_;
};

// The alarm texts of a head check; empty when all is well.
std::string AlarmText(const HeadCheck& check);

}  // namespace korban::fiscal
