/*
 * Carries out the invoice book's steps on the data module's shared dBase-style handles, so every
 * call moves their current records and index orders, and each method seeks again before it reads
 * or edits. Every change to a ticket's FACTURA mark goes through remark, a compare-and-set done
 * under the record's lock after re-reading it. issue, change and annul take the numbering lock and
 * write marks, then the invoice, then the final marks, then the fiscal record through runFiscal.
 * repair, run by open, undoes or completes whatever a stopped step left, judging each ticket by
 * its invoice's SITUACION.
 */
#include "invoice_book.h"

#include "document_number.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korban::invoicing {

namespace {

using store::TTzDbf;

// Strips spaces only, at both ends, because stored fields are compared trimmed; "  12 " gives
// "12", and an empty or all-space text gives "".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A linear search, used by change to tell which tickets a draft adds or removes.
bool contains(const std::vector<std::int64_t>& list, std::int64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The printed invoice number for a year, as documentNumber formats it.
QString number(int year, std::int64_t invoice) { return documentNumber(year, static_cast<long>(invoice)); }

QString dmy(const store::Date& date) { return QString::fromStdString(date.dmy()); }

// Holds a record lock taken by this step, waiting while another workstation posts the record
// (a charge, another invoice), and gives it back at the end unless the handle held it before.
class StepRecordLock {
public:
    // Captures the record number at construction so the destructor unlocks that record even if the
    // handle has moved. A failed RLock is retried every 20 ms; after the 251st failure, about 5 s,
    // the step is refused.
    explicit StepRecordLock(TTzDbf& table) : table_(table), recno_(table.RecNo()), heldBefore_(table.IsLocked(recno_)) {
        for (int attempt = 0; !heldBefore_ && !table_.RLock(); ++attempt) {
            if (attempt >= 250)
                throw InvoiceRefused("El registro está bloqueado por otro puesto. Inténtelo de nuevo dentro de un momento.");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Runs on exceptions too, so a thrown Post or refusal still gives the lock back; a lock the
    // handle already held is left to its owner.
    ~StepRecordLock() {
        if (!heldBefore_) table_.UnLock(recno_);
    }
    // Not copyable: two copies would unlock the same record twice.
    StepRecordLock(const StepRecordLock&) = delete;
    StepRecordLock& operator=(const StepRecordLock&) = delete;

private:
    TTzDbf& table_;
    std::uint32_t recno_;
    bool heldBefore_;
};

}  // namespace

// Only stores the references; no table or lock is touched until open().
InvoiceBook::InvoiceBook(data::TDM_TABLAS& dm, InvoiceFiscal& fiscal, int year) : dm_(dm), fiscal_(fiscal), year_(year) {}

InvoiceBook::~InvoiceBook() { close(); }

// Tables already active belong to someone else and are neither opened nor later closed here; only
// those opened now go into opened_. The locks are built from TB_FAC_CDTO's file, and locks_ must
// exist before slot() is read.
RepairReport InvoiceBook::open() {
    for (TTzDbf* t : {&dm_.TB_CONTROL, &dm_.TB_FPAGOS, &dm_.TB_CLIENTES, &dm_.TB_CDTO_CAB, &dm_.TB_FAC_CDTO})
        if (!t->Active()) {
            t->Open();
            opened_.push_back(t);
        }
    dm_.TB_CDTO_CAB.SetOrderToTag("DATOS_1");
    dm_.TB_FAC_CDTO.SetOrderToTag("DATOS_1");
    locks_ = std::make_unique<InvoiceLocks>(dm_.FileOf(dm_.TB_FAC_CDTO).string());
    // The slot was free, so whoever held it before has stopped: its reservations are stale.
    const TicketMark mine = TicketMark::reserved(locks_->slot());
    int released = 0;
    // Only marks equal to this slot's reservation are cleared; reservations of other slots are
    // left to repair, which checks whether their slot is alive.
    for (std::int64_t n : ticketsMarked('R'))
        if (remark(n, [&](const TicketMark& m) { return m == mine; }, TicketMark{})) ++released;
    // repair counts the dead slots' reservations it frees, and the count from this session's stale
    // slot is added to it.
    RepairReport report = repair();
    report.released += released;
    return report;
}

// locks_ doubles as the open flag, so a second close, or the destructor after close, does nothing.
// Handles are closed in reverse of opening, and one left in edit or insert is cancelled first,
// dropping its unposted changes.
void InvoiceBook::close() {
    if (!locks_) return;
    locks_.reset();
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
        if ((*it)->State() != store::DataSetState::Browse && (*it)->Active()) (*it)->Cancel();
        (*it)->Close();
    }
    opened_.clear();
}

// A pending edit is cancelled because FindExact moves the record; the order is reset because the
// ticket scans leave DATOS_5 active only while they run. A number of 0 or below is not searched
// for and gives false.
bool InvoiceBook::seekTicket(std::int64_t number) {
    TTzDbf& t = dm_.TB_CDTO_CAB;
    if (t.State() != store::DataSetState::Browse) t.Cancel();
    t.SetOrderToTag("DATOS_1");
    return number > 0 && t.FindExact(std::to_string(number));
}

// Same rules as seekTicket, for the invoice handle.
bool InvoiceBook::seekInvoice(std::int64_t invoice) {
    TTzDbf& f = dm_.TB_FAC_CDTO;
    if (f.State() != store::DataSetState::Browse) f.Cancel();
    f.SetOrderToTag("DATOS_1");
    return invoice > 0 && f.FindExact(std::to_string(invoice));
}

// Reads whatever record TB_CDTO_CAB is on, without seeking, so callers position it first; the mark
// is parsed from the trimmed FACTURA.
TicketInfo InvoiceBook::readTicket() {
    TTzDbf& t = dm_.TB_CDTO_CAB;
    TicketInfo info;
    info.number = t.FieldByName("N_ALBARAN").AsInteger();
    info.date = t.FieldByName("FECHA").AsDate();
    info.situacion = trimmed(t.FieldByName("SITUACION").AsString());
    info.factura = trimmed(t.FieldByName("FACTURA").AsString());
    info.facturado = trimmed(t.FieldByName("FACTURADO").AsString());
    info.mark = TicketMark::parse(info.factura);
    info.amounts = TicketAmounts::fromHeader(t);
    return info;
}

std::optional<TicketInfo> InvoiceBook::ticket(std::int64_t number) {
    if (!seekTicket(number)) return std::nullopt;
    // Refresh so changes posted by other workstations since the last read are seen.
    dm_.TB_CDTO_CAB.Refresh();
    return readTicket();
}

// Under DATOS_5 the records whose trimmed FACTURA equals the key are read as one run starting
// where FindNear lands. The whole value is compared, so "12" does not collect tickets marked
// "120". No run gives an empty list, and DATOS_1 is restored on every path.
std::vector<std::int64_t> InvoiceBook::ticketsCarrying(const std::string& factura) {
    TTzDbf& t = dm_.TB_CDTO_CAB;
    if (t.State() != store::DataSetState::Browse) t.Cancel();
    t.SetOrderToTag("DATOS_5");
    std::vector<std::int64_t> out;
    if (t.FindNear(factura))
        for (; !t.Eof() && trimmed(t.FieldByName("FACTURA").AsString()) == factura; t.Next())
            out.push_back(t.FieldByName("N_ALBARAN").AsInteger());
    t.SetOrderToTag("DATOS_1");
    return out;
}

// FindNear's result is not needed: the loop stops at the first record whose FACTURA is empty or
// starts with another character, so 'R' collects "R3" and "R7" and stops at the first non-R mark.
std::vector<std::int64_t> InvoiceBook::ticketsMarked(char prefix) {
    TTzDbf& t = dm_.TB_CDTO_CAB;
    if (t.State() != store::DataSetState::Browse) t.Cancel();
    t.SetOrderToTag("DATOS_5");
    std::vector<std::int64_t> out;
    t.FindNear(std::string(1, prefix));
    for (; !t.Eof(); t.Next()) {
        const std::string factura = trimmed(t.FieldByName("FACTURA").AsString());
        if (factura.empty() || factura.front() != prefix) break;
        out.push_back(t.FieldByName("N_ALBARAN").AsInteger());
    }
    t.SetOrderToTag("DATOS_1");
    return out;
}

// Each number is looked up again through ticket(), so a ticket gone since the scan is skipped
// rather than reported.
std::vector<TicketInfo> InvoiceBook::ticketsOf(std::int64_t invoice) {
    std::vector<TicketInfo> out;
    for (std::int64_t n : ticketsCarrying(std::to_string(invoice)))
        if (auto info = ticket(n)) out.push_back(*info);
    return out;
}

bool InvoiceBook::remark(std::int64_t number, const std::function<bool(const TicketMark&)>& expect,
                         const TicketMark& to) {
    if (!seekTicket(number)) return false;
    TTzDbf& t = dm_.TB_CDTO_CAB;
    // The lock is taken before Edit so that the check of `expect` and the write happen on a record
    // no other workstation can change in between.
    StepRecordLock lock(t);
    t.Edit();   // reads the record again, now that nobody else can change it
    // A refused expectation cancels the edit and returns false, leaving the record as stored; the
    // lock goes back when the function returns.
    if (!expect(TicketMark::parse(t.FieldByName("FACTURA").AsString()))) {
        t.Cancel();
        return false;
    }
    t.FieldByName("FACTURA").SetAsString(to.factura());
    t.FieldByName("FACTURADO").SetAsString(to.facturado());
    // A failed Post is a storage fault, thrown as runtime_error rather than InvoiceRefused.
    if (!t.Post()) throw std::runtime_error("No se ha podido guardar el albaran " + std::to_string(number) + ".");
    return true;
}

// The ticket is edited, and so re-read, under its lock before any decision, so two workstations
// cannot both reserve it. `seen` receives the ticket as read, then its new mark once posted.
InvoiceBook::Reserve InvoiceBook::reserve(std::int64_t number, TicketInfo* seen) {
    if (!seekTicket(number)) return Reserve::Missing;
    TTzDbf& t = dm_.TB_CDTO_CAB;
    StepRecordLock lock(t);
    t.Edit();
    const TicketInfo info = readTicket();
    if (seen) *seen = info;
    // Every refusal cancels the edit so nothing is written; the record lock is freed by the
    // StepRecordLock on return.
    const auto refuse = [&](Reserve why) {
        t.Cancel();
        return why;
    };
    switch (info.mark.kind) {
        case TicketMark::Kind::Free: break;
        case TicketMark::Kind::Reserved:
            if (info.mark.value == locks_->slot()) return refuse(Reserve::Mine);
            if (locks_->slotAlive(static_cast<int>(info.mark.value))) return refuse(Reserve::Elsewhere);
            // A reservation whose slot is no longer alive falls through and is overwritten with
            // this slot's mark.
            break;   // left by a workstation that stopped: taken over
        case TicketMark::Kind::Invoiced:
        case TicketMark::Kind::Unknown: return refuse(Reserve::Invoiced);
        case TicketMark::Kind::Adding:
        case TicketMark::Kind::Removing: return refuse(Reserve::Elsewhere);
    }
    // Checked after the mark, so a ticket that is both marked and in the wrong SITUACION reports
    // the mark; any SITUACION other than "C" or "I" gives NotCharged.
    if (info.situacion != "C" && info.situacion != "I") return refuse(Reserve::NotCharged);
    const TicketMark mine = TicketMark::reserved(locks_->slot());
    t.FieldByName("FACTURA").SetAsString(mine.factura());
    t.FieldByName("FACTURADO").SetAsString(mine.facturado());
    if (!t.Post()) throw std::runtime_error("No se ha podido guardar el albaran " + std::to_string(number) + ".");
    if (seen) seen->mark = mine;
    return Reserve::Done;
}

// A ticket that is missing or not reserved by this slot makes remark return false, and is skipped
// silently.
void InvoiceBook::release(const std::vector<std::int64_t>& numbers) {
    const TicketMark mine = TicketMark::reserved(locks_->slot());
    for (std::int64_t n : numbers) remark(n, [&](const TicketMark& m) { return m == mine; }, TicketMark{});
}

// Reads every ticket fresh and in draft order, so the first ticket using a class fixes its rate: a
// class-1 ticket at 21 followed by one at 10 is refused with the second. Missing tickets and rate
// clashes both throw InvoiceRefused.
InvoiceAmounts InvoiceBook::sumOf(const std::vector<std::int64_t>& tickets) {
    InvoiceAmounts sum;
    for (std::int64_t n : tickets) {
        auto info = ticket(n);
        if (!info) throw InvoiceRefused(QStringLiteral("No existe el albaran %1.").arg(n).toStdString());
        if (const QString why = sum.refusal(info->amounts); !why.isEmpty()) throw InvoiceRefused(why.toStdString());
        sum.add(info->amounts);
    }
    return sum;
}

// The rates of the working year's control record, or all zeros when it is absent; store uses them
// for classes no ticket uses.
std::array<int, 4> InvoiceBook::yearRates() {
    std::array<int, 4> rates{};
    TTzDbf& c = dm_.TB_CONTROL;
    c.SetOrderToTag("CONTROL_1");
    if (c.FindExact(std::to_string(year_)))
        for (int i = 0; i < 4; ++i) rates[i] = static_cast<int>(c.FieldByName("IVA" + std::to_string(i + 1)).AsInteger());
    return rates;
}

// The checks run in order and the first failure is the answer. They move the client, ticket and
// invoice handles, so callers seek again before editing.
QString InvoiceBook::refusal(const InvoiceDraft& draft, std::int64_t invoice) {
    if (draft.tickets.empty()) return QStringLiteral("No ha seleccionado ningún albaran.");
    if (draft.client <= 0) return QStringLiteral("Indique el cliente de la factura (su código).");
    TTzDbf& clients = dm_.TB_CLIENTES;
    clients.SetOrderToTag("DATOS_C1");
    if (!clients.FindExact(std::to_string(draft.client)))
        return QStringLiteral("No existe el cliente %1.").arg(draft.client);
    if (trimmed(clients.FieldByName("NIF").AsString()).empty())
        return QStringLiteral("El cliente %1 no tiene NIF: una factura necesita el NIF del cliente.").arg(draft.client);
    if (draft.date.isBlank()) return QStringLiteral("Indique la fecha de la factura.");
    if (draft.date.year() != year_)
        return QStringLiteral("La fecha de la factura debe ser del año de trabajo (%1).").arg(year_);
    for (std::int64_t n : draft.tickets) {
        auto info = ticket(n);
        if (!info) return QStringLiteral("No existe el albaran %1.").arg(n);
        // A ticket dated later than the invoice is refused; the same day is allowed.
        if (info->date > draft.date)
            return QStringLiteral("La fecha de la factura no puede ser anterior a la del albaran %1 (%2).")
                .arg(n)
                .arg(dmy(info->date));
    }
    // Invoices are numbered in date order: the one before may not be later, nor the one after earlier.
    TTzDbf& f = dm_.TB_FAC_CDTO;
    f.SetOrderToTag("DATOS_1");
    std::optional<std::pair<std::int64_t, store::Date>> before, after;
    // A new invoice is compared only with the last record in DATOS_1 order. For an existing one,
    // the RecNo check catches a Prior that stayed on the first record, and the invoice is found
    // again before Next reads the one after. An invoice not found gets no neighbour check.
    if (invoice == 0) {
        f.Last();
        if (!f.IsEmpty()) before = {{f.FieldByName("FACTURA").AsInteger(), f.FieldByName("FECHA").AsDate()}};
    } else if (f.FindExact(std::to_string(invoice))) {
        const std::uint32_t at = f.RecNo();
        f.Prior();
        if (!f.Bof() && f.RecNo() != at) before = {{f.FieldByName("FACTURA").AsInteger(), f.FieldByName("FECHA").AsDate()}};
        f.FindExact(std::to_string(invoice));
        f.Next();
        if (!f.Eof()) after = {{f.FieldByName("FACTURA").AsInteger(), f.FieldByName("FECHA").AsDate()}};
    }
    // Equal dates pass on both sides; only a strict inversion refuses.
    if (before && draft.date < before->second)
        return QStringLiteral("La fecha de la factura no puede ser anterior a la de la factura %1 (%2).")
            .arg(number(year_, before->first), dmy(before->second));
    if (after && draft.date > after->second)
        return QStringLiteral("La fecha de la factura no puede ser posterior a la de la factura %1 (%2).")
            .arg(number(year_, after->first), dmy(after->second));
    return {};
}

// A missing invoice or a failed Post throws runtime_error, which runFiscal does not turn into
// FiscalPending.
void InvoiceBook::setSituation(std::int64_t invoice, const char* situation) {
    if (!seekInvoice(invoice)) throw std::runtime_error("No existe la factura " + std::to_string(invoice) + ".");
    TTzDbf& f = dm_.TB_FAC_CDTO;
    StepRecordLock lock(f);
    f.Edit();
    f.FieldByName("SITUACION").SetAsString(situation);
    if (!f.Post()) throw std::runtime_error("No se ha podido guardar la factura " + std::to_string(invoice) + ".");
}

// The tickets are collected before the invoice is sought because ticket() uses only the ticket
// handle. When the invoice is missing, only year, number, series, tickets and issuer are filled. A
// class with zero base and zero tax is left out whatever its IVAn rate.
FiscalInvoice InvoiceBook::describe(std::int64_t invoice) {
    FiscalInvoice d;
    d.year = year_;
    d.number = invoice;
    d.series = number(year_, invoice).toStdString();
    for (std::int64_t n : ticketsCarrying(std::to_string(invoice)))
        if (auto info = ticket(n)) d.tickets.push_back({n, info->date});
    TTzDbf& c = dm_.TB_CONTROL;
    c.SetOrderToTag("CONTROL_1");
    if (c.FindExact(std::to_string(year_))) {
        d.issuerNif = trimmed(c.FieldByName("CIF").AsString());
        d.issuerName = trimmed(c.FieldByName("EMPRESA").AsString());
    }
    if (!seekInvoice(invoice)) return d;
    TTzDbf& f = dm_.TB_FAC_CDTO;
    d.date = f.FieldByName("FECHA").AsDate();
    d.total = Money::parse(f.FieldByName("TOTAL_EU").AsString());
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        const Money base = Money::parse(f.FieldByName("NETO" + n + "_EU").AsString());
        const Money tax = Money::parse(f.FieldByName("IVA" + n + "_EU").AsString());
        if (!base.isZero() || !tax.isZero())
            d.taxes.push_back({static_cast<int>(f.FieldByName("IVA" + n).AsInteger()), base, tax});
    }
    const std::int64_t client = f.FieldByName("CLIENTE").AsInteger();
    TTzDbf& clients = dm_.TB_CLIENTES;
    clients.SetOrderToTag("DATOS_C1");
    if (clients.FindExact(std::to_string(client))) {
        d.clientNif = trimmed(clients.FieldByName("NIF").AsString());
        d.clientName = trimmed(clients.FieldByName("NOMBRE").AsString());
    }
    // The client search does not move TB_FAC_CDTO, and the seek leaves it on the invoice as the
    // declaration promises.
    seekInvoice(invoice);
    return d;
}

void InvoiceBook::runFiscal(FiscalEvent event, std::int64_t invoice, const char* finalSituation) {
    try {
        // Any exception from describe or record becomes FiscalPending, and SITUACION keeps its
        // step mark, so the next repair runs this event again.
        fiscal_.record(event, describe(invoice));
    } catch (const std::exception& e) {
        throw FiscalPending(QStringLiteral("La factura %1 está guardada, pero su registro fiscal no se ha podido hacer: %2 "
                                           "Se hará al abrir de nuevo la facturación.")
                                .arg(number(year_, invoice), QString::fromUtf8(e.what()))
                                .toStdString());
    }
    // The final situation is written only after the fiscal record succeeded.
    setSituation(invoice, finalSituation);
}

std::int64_t InvoiceBook::issue(const InvoiceDraft& draft) {
    // Readiness is checked before the numbering lock is taken, so a refusal here does not wait on
    // other workstations.
    if (const std::string why = fiscal_.readiness(); !why.empty()) throw InvoiceRefused(why);
    NumberingLock lock(*locks_);
    if (const QString why = refusal(draft, 0); !why.isEmpty()) throw InvoiceRefused(why.toStdString());
    // This first sum only validates the draft; the sum that is stored is taken again once the
    // tickets carry their A marks.
    sumOf(draft.tickets);   // refuses two rates in one class before anything is written
    // The number is read under the numbering lock; the check after Post confirms the appended
    // record received this same number.
    const auto next = dm_.NextInvoiceNumber();
    if (!next) throw InvoiceRefused("Falta el registro de control del año de trabajo.");
    const std::int64_t n = *next;
    const TicketMark mine = TicketMark::reserved(locks_->slot());
    std::vector<std::int64_t> marked;
    // Puts only the tickets this call marked back from A<n> to this slot's reservation, so the
    // user's selection survives a refused issue.
    const auto undo = [&] {
        for (std::int64_t t : marked) remark(t, [&](const TicketMark& m) { return m == TicketMark::adding(n); }, mine);
    };
    // 1. The tickets, marked as joining invoice n.
    for (std::int64_t t : draft.tickets) {
        // A ticket no longer reserved by this slot, taken over or already marked, stops the issue
        // before the invoice is written.
        if (!remark(t, [&](const TicketMark& m) { return m == mine; }, TicketMark::adding(n))) {
            undo();
            throw InvoiceRefused(
                QStringLiteral("El albaran %1 ya no está reservado para esta factura: quítelo y añádalo de nuevo.").arg(t).toStdString());
        }
        marked.push_back(t);
    }
    // 2. The commit: the invoice with the sums of the tickets it now carries.
    const InvoiceAmounts amounts = sumOf(draft.tickets);
    TTzDbf& f = dm_.TB_FAC_CDTO;
    if (f.State() != store::DataSetState::Browse) f.Cancel();
    f.Append();
    f.FieldByName("CLIENTE").SetAsInteger(draft.client);
    f.FieldByName("C_CLIENTE").SetAsString(std::to_string(draft.client));
    f.FieldByName("FECHA").SetAsDate(draft.date);
    f.FieldByName("PAGADA").SetAsBoolean(draft.paid);
    f.FieldByName("SITUACION").SetAsString(situation::kIssuing);
    // Classes no ticket uses get the year's rate from yearRates.
    amounts.store(f, yearRates());
    if (!f.Post()) throw std::runtime_error("No se ha podido guardar la factura.");
    // A different number would leave the tickets' A<n> marks pointing at another invoice, so the
    // step stops before finishing them.
    if (f.FieldByName("FACTURA").AsInteger() != n) throw std::logic_error("invoice number moved under the numbering lock");
    // 3. to 5.
    for (std::int64_t t : draft.tickets)
        remark(t, [&](const TicketMark& m) { return m == TicketMark::adding(n); }, TicketMark::invoiced(n));
    runFiscal(FiscalEvent::Issue, n, situation::kIssued);
    return n;
}

void InvoiceBook::change(std::int64_t invoice, const InvoiceDraft& draft) {
    NumberingLock lock(*locks_);
    if (!seekInvoice(invoice)) throw InvoiceRefused("La factura ya no existe.");
    TTzDbf& f = dm_.TB_FAC_CDTO;
    if (trimmed(f.FieldByName("SITUACION").AsString()) == situation::kAnnulled)
        throw InvoiceRefused(QStringLiteral("La factura %1 está anulada: no se puede modificar.").arg(number(year_, invoice)).toStdString());
    const std::int64_t oldClient = f.FieldByName("CLIENTE").AsInteger();
    const store::Date oldDate = f.FieldByName("FECHA").AsDate();
    const std::vector<std::int64_t> original = ticketsCarrying(std::to_string(invoice));
    std::vector<std::int64_t> added, removed;
    for (std::int64_t t : draft.tickets)
        if (!contains(original, t)) added.push_back(t);
    for (std::int64_t t : original)
        if (!contains(draft.tickets, t)) removed.push_back(t);
    // Tickets are compared as a set, so a draft that only reorders the same tickets, with the same
    // client and date, counts as no fiscal change.
    const bool fiscalChange = !added.empty() || !removed.empty() || oldClient != draft.client || !(oldDate == draft.date);
    if (!fiscalChange) {
        // Only "Cobrada": no fiscal event.
        seekInvoice(invoice);
        StepRecordLock recordLock(f);
        f.Edit();
        f.FieldByName("PAGADA").SetAsBoolean(draft.paid);
        if (!f.Post()) throw std::runtime_error("No se ha podido guardar la factura.");
        return;
    }
    if (const std::string why = fiscal_.readiness(); !why.empty()) throw InvoiceRefused(why);
    if (const QString why = refusal(draft, invoice); !why.isEmpty()) throw InvoiceRefused(why.toStdString());
    sumOf(draft.tickets);
    const TicketMark mine = TicketMark::reserved(locks_->slot());
    std::vector<std::int64_t> marked;
    // On a failure only the added tickets of this call are put back to reservations; the removed
    // ones have not been marked yet, so nothing else needs undoing.
    for (std::int64_t t : added) {
        if (!remark(t, [&](const TicketMark& m) { return m == mine; }, TicketMark::adding(invoice))) {
            for (std::int64_t d : marked)
                remark(d, [&](const TicketMark& m) { return m == TicketMark::adding(invoice); }, mine);
            throw InvoiceRefused(
                QStringLiteral("El albaran %1 ya no está reservado para esta factura: quítelo y añádalo de nuevo.").arg(t).toStdString());
        }
        marked.push_back(t);
    }
    // A removed ticket not stored as invoiced to this invoice makes remark return false and is
    // skipped.
    for (std::int64_t t : removed)
        remark(t, [&](const TicketMark& m) { return m == TicketMark::invoiced(invoice); }, TicketMark::removing(invoice));
    const InvoiceAmounts amounts = sumOf(draft.tickets);
    // refusal moved TB_FAC_CDTO through its neighbour checks, so the invoice is sought again
    // before the edit.
    seekInvoice(invoice);
    {
        StepRecordLock recordLock(f);
        f.Edit();
        f.FieldByName("CLIENTE").SetAsInteger(draft.client);
        f.FieldByName("C_CLIENTE").SetAsString(std::to_string(draft.client));
        f.FieldByName("FECHA").SetAsDate(draft.date);
        f.FieldByName("PAGADA").SetAsBoolean(draft.paid);
        f.FieldByName("SITUACION").SetAsString(situation::kChanging);
        amounts.store(f, yearRates());
        if (!f.Post()) throw std::runtime_error("No se ha podido guardar la factura.");
    }
    for (std::int64_t t : added)
        remark(t, [&](const TicketMark& m) { return m == TicketMark::adding(invoice); }, TicketMark::invoiced(invoice));
    for (std::int64_t t : removed)
        remark(t, [&](const TicketMark& m) { return m == TicketMark::removing(invoice); }, TicketMark{});
    runFiscal(FiscalEvent::Change, invoice, situation::kIssued);
}

void InvoiceBook::annul(std::int64_t invoice) {
    NumberingLock lock(*locks_);
    if (!seekInvoice(invoice)) throw InvoiceRefused("La factura ya no existe.");
    if (trimmed(dm_.TB_FAC_CDTO.FieldByName("SITUACION").AsString()) == situation::kAnnulled)
        throw InvoiceRefused(QStringLiteral("La factura %1 ya está anulada.").arg(number(year_, invoice)).toStdString());
    if (const std::string why = fiscal_.readiness(); !why.empty()) throw InvoiceRefused(why);
    // An annulment writes no ticket marks before its commit: setting the step mark is the commit,
    // and finishStep frees the tickets.
    setSituation(invoice, situation::kAnnulling);
    finishStep(invoice, nullptr);
}

// Steps 3 to 5 of a committed step, from whatever point it stopped at.
void InvoiceBook::finishStep(std::int64_t invoice, RepairReport* report) {
    // A missing invoice is skipped silently, which lets repair go on with the rest.
    if (!seekInvoice(invoice)) return;
    const std::string mark = trimmed(dm_.TB_FAC_CDTO.FieldByName("SITUACION").AsString());
    // Only an annulment frees tickets here; issuing and changing steps have their A and B marks
    // finished by their caller or by repair's A/B pass before this runs.
    if (mark == situation::kAnnulling) {
        for (std::int64_t t : ticketsCarrying(std::to_string(invoice)))
            remark(t, [&](const TicketMark& m) { return m == TicketMark::invoiced(invoice); }, TicketMark{});
    }
    // Any mark other than issuing or changing counts as an annulment, the only remaining mark that
    // repair and annul pass in.
    const FiscalEvent event = mark == situation::kIssuing    ? FiscalEvent::Issue
                              : mark == situation::kChanging ? FiscalEvent::Change
                                                             : FiscalEvent::Annul;
    const char* final = mark == situation::kAnnulling ? situation::kAnnulled : situation::kIssued;
    // Without a report, as from annul, FiscalPending reaches the caller; with one, the error is
    // collected and the step still counts as finished.
    if (!report) return runFiscal(event, invoice, final);
    try {
        runFiscal(event, invoice, final);
    } catch (const FiscalPending& e) {
        report->fiscalErrors.push_back(e.what());
    }
    ++report->finished;
}

// The three passes run in this order because finishStep does not touch A and B marks: those must
// be settled before committed steps are completed.
RepairReport InvoiceBook::repair() {
    NumberingLock lock(*locks_);
    RepairReport report;
    for (std::int64_t t : ticketsMarked('R')) {
        auto info = ticket(t);
        if (!info || info->mark.kind != TicketMark::Kind::Reserved || locks_->slotAlive(static_cast<int>(info->mark.value)))
            continue;
        // The stale mark is held so that remark clears the ticket only if it still carries that
        // very mark, not a reservation taken in the meantime.
        const TicketMark stale = info->mark;
        if (remark(t, [&](const TicketMark& m) { return m == stale; }, TicketMark{})) ++report.released;
    }
    // A and B marks: the invoice's step mark tells whether their step reached its commit.
    const auto committed = [&](std::int64_t invoice) {
        if (!seekInvoice(invoice)) return false;
        const std::string s = trimmed(dm_.TB_FAC_CDTO.FieldByName("SITUACION").AsString());
        return s == situation::kIssuing || s == situation::kChanging;
    };
    for (char prefix : {'A', 'B'})
        for (std::int64_t t : ticketsMarked(prefix)) {
            auto info = ticket(t);
            if (!info) continue;
            const TicketMark seen = info->mark;
            const std::int64_t invoice = seen.value;
            // An invoice missing or no longer carrying "E" or "M" means the step never reached its
            // commit.
            const bool forward = committed(invoice);
            const bool joining = prefix == 'A';
            // Joining and committed, or leaving and not committed, ends as "n"; otherwise blank.
            // "A12" with invoice 12 still at "E" becomes "12"; "B12" with 12 already issued is put
            // back to "12" and counted as undone.
            const TicketMark to = joining == forward ? TicketMark::invoiced(invoice) : TicketMark{};
            if (remark(t, [&](const TicketMark& m) { return m == seen; }, to) && !forward) ++report.undone;
        }
    // The numbers are collected first because finishStep seeks on TB_FAC_CDTO and would break the
    // First/Next scan.
    std::vector<std::int64_t> stepped;
    TTzDbf& f = dm_.TB_FAC_CDTO;
    f.SetOrderToTag("DATOS_1");
    for (f.First(); !f.Eof(); f.Next()) {
        const std::string s = trimmed(f.FieldByName("SITUACION").AsString());
        if (s == situation::kIssuing || s == situation::kChanging || s == situation::kAnnulling)
            stepped.push_back(f.FieldByName("FACTURA").AsInteger());
    }
    for (std::int64_t invoice : stepped) finishStep(invoice, &report);
    return report;
}

}  // namespace korban::invoicing
