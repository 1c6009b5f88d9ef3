// The invoices of the working year as one workstation changes them: tickets reserved while an
// invoice is edited, and the three steps that change stored invoices (issue, change, annul),
// each run whole under the numbering lock. Every step writes in the same order:
//   1. mark the tickets it moves: "A<n>" joining invoice n, "B<n>" leaving it;
//   2. commit: write the invoice record (totals = the sums of the tickets it will carry) with
//      a step mark in SITUACION ("E" issuing, "M" changing, "N" annulling);
//   3. finish the tickets: "A<n>" -> "n", "B<n>" -> blank (annulling: "n" -> blank);
//   4. the fiscal record of the event, with the invoice as issued;
//   5. clear the step mark (annulled: "A"); a new invoice then raises N_FACT_CR.
// A stop anywhere leaves either no commit (the repair puts the marked tickets back: all of
// the step undone) or a committed invoice with its step mark (the repair finishes 3 to 5: all
// of it done). The repair runs under the same lock when a book opens. Owned by one invoicing
// form (or a tool); it borrows the data module's handles TB_CDTO_CAB, TB_FAC_CDTO,
// TB_CLIENTES, TB_FPAGOS and TB_CONTROL and opens those that were closed.
#pragma once

#include "invoice_amounts.h"
#include "invoice_fiscal.h"
#include "invoice_locks.h"
#include "invoice_marks.h"

#include "data/tdm_tablas.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korban::invoicing {

// A step refused before anything was written; what() is the Spanish message.
class InvoiceRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The step was stored, but its fiscal record could not be made; the repair makes it later.
class FiscalPending : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TicketInfo {
    std::int64_t number = 0;
    store::Date date;
    std::string situacion;
    std::string factura, facturado;   // as stored
    TicketMark mark;
    TicketAmounts amounts;
};

struct InvoiceDraft {
    std::int64_t client = 0;
    store::Date date;
    bool paid = false;
    std::vector<std::int64_t> tickets;   // in invoice order
};

struct RepairReport {
    int released = 0;       // reservations of stopped workstations set free
    int undone = 0;         // tickets put back from a step that had not reached its commit
    int finished = 0;       // committed steps finished
    std::vector<std::string> fiscalErrors;
    bool anything() const { return released + undone + finished > 0; }
};

class InvoiceBook {
public:
    InvoiceBook(data::TDM_TABLAS& dm, InvoiceFiscal& fiscal, int year);
    ~InvoiceBook();
    InvoiceBook(const InvoiceBook&) = delete;
    InvoiceBook& operator=(const InvoiceBook&) = delete;

    // Opens the tables and the locks, frees reservations a stopped session left under this
    // session's slot, and repairs. Throws on a table that cannot be opened.
    RepairReport open();
    void close();
    bool isOpen() const { return locks_ != nullptr; }
    InvoiceLocks& locks() { return *locks_; }
    int year() const { return year_; }

    // Reading, fresh from the files.
    std::optional<TicketInfo> ticket(std::int64_t number);
    std::vector<TicketInfo> ticketsOf(std::int64_t invoice);

    enum class Reserve { Done, Mine, Missing, NotCharged, Invoiced, Elsewhere };
    // Reserves a free ticket for this session: found by number, its record locked, read again
    // and marked "R<slot>". A reservation of a stopped session is taken over. `seen` gets the
    // ticket as read under its lock.
    Reserve reserve(std::int64_t number, TicketInfo* seen = nullptr);
    // Frees this session's reservations of these tickets (others are left as they are).
    void release(const std::vector<std::int64_t>& numbers);

    // The steps. Each throws InvoiceRefused (nothing written) or FiscalPending (stored).
    std::int64_t issue(const InvoiceDraft& draft);
    void change(std::int64_t invoice, const InvoiceDraft& draft);
    void annul(std::int64_t invoice);
    RepairReport repair();

    // The refusal of a draft for invoice `number` (0: a new one), or empty.
    QString refusal(const InvoiceDraft& draft, std::int64_t number);
    // The invoice as its fiscal record says it (the invoice handle positioned on it).
    FiscalInvoice describe(std::int64_t invoice);
    InvoiceFiscal& fiscal() { return fiscal_; }
    data::TDM_TABLAS& tables() { return dm_; }

    // Positions TB_FAC_CDTO on the invoice (order DATOS_1); false when it does not exist.
    bool seekInvoice(std::int64_t invoice);

private:
    bool seekTicket(std::int64_t number);
    TicketInfo readTicket();
    // Rewrites the ticket's mark under its record lock, after reading it again, when `expect`
    // accepts what is stored. False when the ticket is missing or `expect` refuses.
    bool remark(std::int64_t number, const std::function<bool(const TicketMark&)>& expect, const TicketMark& to);
    std::vector<std::int64_t> ticketsMarked(char prefix);
    std::vector<std::int64_t> ticketsCarrying(const std::string& factura);
    InvoiceAmounts sumOf(const std::vector<std::int64_t>& tickets);
    std::array<int, 4> yearRates();
    void setSituation(std::int64_t invoice, const char* situation);
    void runFiscal(FiscalEvent event, std::int64_t invoice, const char* finalSituation);
    void finishStep(std::int64_t invoice, RepairReport* report);

    data::TDM_TABLAS& dm_;
    InvoiceFiscal& fiscal_;
    int year_;
    std::unique_ptr<InvoiceLocks> locks_;
    std::vector<store::TTzDbf*> opened_;
};

}  // namespace korban::invoicing
