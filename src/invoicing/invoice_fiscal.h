// The fiscal seam of invoicing: issuing an invoice, changing what it says to the tax agency
// (its client, date or tickets) and annulling it each pass through InvoiceFiscal::record,
// called once per event from inside the numbering lock with the invoice as issued. "Cobrada"
// is not a fiscal change and never reaches it. Implementations must be idempotent: after a
// stop the repair calls again for a step that had reached its commit.
#pragma once

#include "data/money.h"
#include "fiscal/record.h"
#include "store/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::invoicing {

enum class FiscalEvent { Issue, Change, Annul };

// The invoice as the fiscal record must say it.
struct FiscalInvoice {
    int year = 0;
    std::int64_t number = 0;
    std::string series;                     // documentNumber: "2027/15"
    store::Date date;
    std::string issuerNif, issuerName;      // the company (control record CIF, EMPRESA)
    std::string clientNif, clientName;
    std::vector<fiscal::TaxLine> taxes;     // per rate with a base or a tax
    data::Money total;
    struct Ticket {
        std::int64_t number = 0;
        store::Date date;
        bool operator==(const Ticket&) const = default;
    };
    std::vector<Ticket> tickets;            // the tickets it gathers, in invoice order
};

// What the document prints at the top of its first page; empty when the records are off.
struct FiscalStamp {
    std::string numSerie;   // the number the agency knows the invoice by
    std::string qrUrl;
    std::string kind;       // "F1", "F3", "R1"
    bool printsQr() const { return !qrUrl.empty(); }
};

class InvoiceFiscal {
public:
    virtual ~InvoiceFiscal() = default;
    // Empty when an event can be recorded now (or the records are off); else why not, in
    // Spanish. Asked before anything is written.
    virtual std::string readiness() { return {}; }
    // Records the event. Throws std::runtime_error (Spanish) when the record cannot be made;
    // the invoice then keeps its step mark and the repair tries again.
    virtual FiscalStamp record(FiscalEvent event, const FiscalInvoice& invoice) = 0;
    // The record an invoice prints (its latest alta); nothing generated.
    virtual FiscalStamp stamp(const FiscalInvoice& invoice) = 0;
};

// The records of the fiscal module (VERI*FACTU): F3 naming the tickets that have records of
// their own (F1 when none has), R1 by substitution for a change, cancellations for an
// annulment. Invoice series are "F" + "2027/15": a ticket's series always carries a "-"
// before its six digits and an invoice's never does, so they never collide.
std::unique_ptr<InvoiceFiscal> MakeVerifactuInvoiceFiscal(std::string dataFolder, int year);

// The fiscal series of an invoice: "F2027/15".
std::string InvoiceNumSerie(int year, std::int64_t number);

}  // namespace korban::invoicing
