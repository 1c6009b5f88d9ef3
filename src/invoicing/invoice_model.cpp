/*
 * Drives the invoicing form. In Consulta it moves a cursor over TB_FAC_CDTO and loads the invoice
 * under it, with its client and tickets, into the view. In Edicion it builds a draft and a ticket
 * selection that reach the tables only when accept hands them to the InvoiceBook. Tickets added
 * during an edit are reserved through the book at once and recorded in reserved_, so removeTicket,
 * cancel and the destructor can give them back. Modify holds a lock on the invoice row until
 * accept or cancel, and annul holds one only around its call. Every change to shown data ends in
 * notify, which calls the changed callback.
 */
#include "invoice_model.h"

#include "document_number.h"
#include "invoice_texts.h"

#include "ui/message_service.h"

#include <algorithm>

namespace korban::invoicing {

namespace {

// Removes leading and trailing spaces only, not tabs. Empty or all-space text gives an empty
// string: for example "  P " becomes "P".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads a money column through its text form, so the amount is whatever Money::parse makes of the
// stored string.
Money moneyOf(store::TTzDbf& table, const std::string& name) { return Money::parse(table.FieldByName(name).AsString()); }

}  // namespace

// Nothing is opened here; the book is bound to the workstation's working year, and open() must run
// before any browsing.
InvoiceModel::InvoiceModel(data::TDM_TABLAS& tables, const data::WorkstationState& state, ui::MessageService& messages,
                           InvoiceFiscal& fiscal)
    : dm_(tables), state_data_(state), messages_(messages),
      book_(std::make_unique<InvoiceBook>(tables, fiscal, state.workYear())) {}

// Only an edit in progress holds reservations to give back. Any exception from cancel is dropped,
// because it must not leave a destructor.
InvoiceModel::~InvoiceModel() {
    if (state_ == State::Edicion) {
        try {
            cancel();
        } catch (const std::exception&) {
            // The reservations left behind are released by the next opening.
        }
    }
}

// The book's open also repairs what a stopped workstation left and reports it. On any exception
// the book is closed again and false is returned, with state_ left as it was and no invoice
// loaded.
bool InvoiceModel::open() {
    RepairReport report;
    try {
        report = book_->open();
    } catch (const std::exception&) {
        book_->close();
        messages_.error(texts::kIncomplete, texts::kOpenFailed);
        return false;
    }
    store::TTzDbf& control = dm_.TB_CONTROL;
    control.SetOrderToTag("CONTROL_1");
    // The working year's CONTROL record supplies the tax regime and the four default rates. If the
    // record is missing, regime_ keeps its starting value and yearRates_ stay zero. A blank
    // IMPUESTO also keeps the current regime.
    if (control.FindExact(std::to_string(state_data_.workYear()))) {
        const std::string regime = trimmed(control.FieldByName("IMPUESTO").AsString());
        if (!regime.empty()) regime_ = QString::fromStdString(regime);
        // Rates come from columns IVA1 to IVA4, one per VAT class, and are stored at indexes 0 to
        // 3.
        for (int i = 0; i < 4; ++i)
            yearRates_[i] = static_cast<int>(control.FieldByName("IVA" + std::to_string(i + 1)).AsInteger());
    }
    // Each fiscal error from the repair gets its own warning, shown before the summary of what was
    // repaired.
    for (const std::string& e : report.fiscalErrors) messages_.warning(texts::kFiscalTitle, QString::fromStdString(e));
    if (report.anything())
        messages_.information(texts::kRepairTitle,
                              QStringLiteral("Se han puesto en orden las facturas que otro puesto dejó a medias "
                                             "(%1 albaranes liberados, %2 devueltos, %3 facturas terminadas).")
                                  .arg(report.released)
                                  .arg(report.undone)
                                  .arg(report.finished));
    // Consulta is set before last(), because every browsing call returns at once outside Consulta.
    state_ = State::Consulta;
    last();
    return true;
}

// Refuses while editing, so closing can never drop this edit's reservations or the row lock it
// holds.
bool InvoiceModel::close() {
    if (state_ == State::Edicion) {
        messages_.warning(texts::kIncomplete, texts::kCannotClose);
        return false;
    }
    book_->close();
    return true;
}

// changed is optional: with no callback set, notify does nothing.
void InvoiceModel::notify() {
    if (changed) changed();
}

// Both outputs are cleared first, so a client of 0 or below, or one not found in TB_CLIENTES,
// leaves them empty.
void InvoiceModel::readClient(std::int64_t client, QString& name, QString& nif) {
    name.clear();
    nif.clear();
    if (client <= 0) return;
    store::TTzDbf& clients = dm_.TB_CLIENTES;
    clients.SetOrderToTag("DATOS_C1");
    if (!clients.FindExact(std::to_string(client))) return;
    name = QString::fromStdString(trimmed(clients.FieldByName("NOMBRE").AsString()));
    nif = QString::fromStdString(trimmed(clients.FieldByName("NIF").AsString()));
}

// The invoice the handle is on, and its tickets.
void InvoiceModel::load() {
    store::TTzDbf& f = dm_.TB_FAC_CDTO;
    view_ = InvoiceView{};
    shown_.clear();
    amounts_ = InvoiceAmounts{};
    // An empty table leaves the view with exists false and no tickets. Browsing, modify and annul
    // check that flag before doing anything.
    if (f.IsEmpty()) {
        notify();
        return;
    }
    view_.exists = true;
    view_.number = f.FieldByName("FACTURA").AsInteger();
    // series is the number text built by documentNumber from the book's year and the invoice
    // number.
    view_.series = documentNumber(book_->year(), static_cast<long>(view_.number));
    view_.date = f.FieldByName("FECHA").AsDate();
    view_.client = f.FieldByName("CLIENTE").AsInteger();
    view_.paid = f.FieldByName("PAGADA").AsBoolean();
    // Only SITUACION "A" counts as annulled. The passing states "E", "M" and "N" show as not
    // annulled.
    view_.annulled = trimmed(f.FieldByName("SITUACION").AsString()) == situation::kAnnulled;
    // Four VAT classes, read from the columns suffixed 1 to 4.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        view_.rates[i] = static_cast<int>(f.FieldByName("IVA" + n).AsInteger());
        view_.bases[i] = moneyOf(f, "NETO" + n + "_EU");
        view_.taxes[i] = moneyOf(f, "IVA" + n + "_EU");
        view_.surcharges[i] = moneyOf(f, "REQ" + n + "_EU");
    }
    view_.importe = moneyOf(f, "IMPORTE_EU");
    view_.total = moneyOf(f, "TOTAL_EU");
    const std::int64_t number = view_.number;
    readClient(view_.client, view_.clientName, view_.nif);
    shown_ = book_->ticketsOf(number);
    // This leaves the invoice table positioned on the invoice just loaded.
    book_->seekInvoice(number);
    notify();
}

void InvoiceModel::first() {
    if (state_ != State::Consulta) return;
    // DATOS_1 is set before First, so the cursor starts in the same index order whatever tag
    // another step left active.
    dm_.TB_FAC_CDTO.SetOrderToTag("DATOS_1");
    dm_.TB_FAC_CDTO.First();
    load();
}

void InvoiceModel::last() {
    if (state_ != State::Consulta) return;
    dm_.TB_FAC_CDTO.SetOrderToTag("DATOS_1");
    dm_.TB_FAC_CDTO.Last();
    load();
}

void InvoiceModel::prior() {
    if (state_ != State::Consulta || !view_.exists) return;
    // Reseeks the shown invoice first, because the cursor may have moved since load. If Prior runs
    // past the start, the cursor goes back to the shown invoice, so load shows it again instead of
    // an empty record.
    book_->seekInvoice(view_.number);
    dm_.TB_FAC_CDTO.Prior();
    if (dm_.TB_FAC_CDTO.Bof()) book_->seekInvoice(view_.number);
    load();
}

void InvoiceModel::next() {
    if (state_ != State::Consulta || !view_.exists) return;
    // Same as prior: if Next runs past the end, the cursor is put back on the shown invoice, so
    // the view stays on it.
    book_->seekInvoice(view_.number);
    dm_.TB_FAC_CDTO.Next();
    if (dm_.TB_FAC_CDTO.Eof()) book_->seekInvoice(view_.number);
    load();
}

bool InvoiceModel::goTo(std::int64_t invoice) {
    if (state_ != State::Consulta) return false;
    // A number that is not found keeps the shown invoice, puts the cursor back on it and does not
    // reload. With no invoice shown, the cursor is left where the failed seek put it.
    if (!book_->seekInvoice(invoice)) {
        if (view_.exists) book_->seekInvoice(view_.number);
        return false;
    }
    load();
    return true;
}

// Clears every edit list. editing_ 0 marks the draft as a new invoice, and the date starts at the
// workstation's work date.
void InvoiceModel::newInvoice() {
    if (state_ != State::Consulta) return;
    editing_ = 0;
    selection_.clear();
    reserved_.clear();
    draft_ = InvoiceDraft{};
    draft_.date = state_data_.workDate();
    draftClientName_.clear();
    draftNif_.clear();
    state_ = State::Edicion;
    reloadSelection();
}

bool InvoiceModel::modify() {
    if (state_ != State::Consulta || !view_.exists) return false;
    // An annulled invoice is refused before any lock is tried.
    if (view_.annulled) {
        messages_.warning(texts::kIncomplete, texts::annulledNoChange(view_.series));
        return false;
    }
    store::TTzDbf& f = dm_.TB_FAC_CDTO;
    book_->seekInvoice(view_.number);
    // The row lock is kept through the whole edit. Its record number is stored in lockedRecord_,
    // so accept or cancel can unlock that same row. A row another user holds is refused.
    if (!f.RLock()) {
        messages_.warning(texts::kIncomplete, texts::kRecordBusy);
        return false;
    }
    lockedRecord_ = f.RecNo();
    load();   // what is stored now that the invoice is ours
    editing_ = view_.number;
    // The selection starts with the stored tickets, none of which are in reserved_. Cancel
    // therefore gives none of them back, and they stay on their invoice.
    selection_ = shown_;
    reserved_.clear();
    draft_ = InvoiceDraft{view_.client, view_.date, view_.paid, {}};
    draftClientName_ = view_.clientName;
    draftNif_ = view_.nif;
    state_ = State::Edicion;
    reloadSelection();
    return true;
}

// In Consulta this is the shown invoice's series, or empty if there is none. While editing it is
// the edited invoice's number, or "(nueva)" for a new one.
QString InvoiceModel::draftNumberText() const {
    if (state_ == State::Consulta) return view_.exists ? view_.series : QString();
    if (editing_ != 0) return documentNumber(book_->year(), static_cast<long>(editing_));
    return QStringLiteral("(nueva)");
}

void InvoiceModel::setDate(const store::Date& date) {
    draft_.date = date;
    notify();
}

void InvoiceModel::setClient(std::int64_t client) {
    draft_.client = client;
    readClient(client, draftClientName_, draftNif_);
    notify();
}

void InvoiceModel::setPaid(bool paid) {
    draft_.paid = paid;
    notify();
}

// Totals and the draft's ticket list are rebuilt from scratch from the selection, so both always
// follow its contents and order.
void InvoiceModel::reloadSelection() {
    amounts_ = InvoiceAmounts{};
    draft_.tickets.clear();
    for (const TicketInfo& t : selection_) {
        amounts_.add(t.amounts);
        draft_.tickets.push_back(t.number);
    }
    notify();
}

// The return value tells the form whether to empty the box. Text that is not a positive number, a
// ticket already listed, and an unknown ticket all return true without a message. Refusals that
// show a message return false, so the typed number stays. An empty box returns false.
bool InvoiceModel::addTicket(const QString& text) {
    if (state_ != State::Edicion) return false;
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return false;
    bool ok = false;
    const std::int64_t number = digits.toLongLong(&ok);
    // For example, "abc" or "0" empties the box silently.
    if (!ok || number <= 0) return true;
    const auto listed = [&](std::int64_t n) {
        return std::any_of(selection_.begin(), selection_.end(), [n](const TicketInfo& t) { return t.number == n; });
    };
    if (listed(number)) return true;
    try {
        auto info = book_->ticket(number);
        if (!info) return true;   // no such ticket: nothing but the box emptied
        // A non-empty refusal text from the current totals keeps the ticket out, and that text is
        // shown as the warning.
        if (const QString why = amounts_.refusal(info->amounts); !why.isEmpty()) {
            messages_.warning(texts::kIncomplete, why);
            return false;
        }
        // A ticket this edit took off its own invoice never left it: it simply comes back.
        if (editing_ != 0 && info->mark == TicketMark::invoiced(editing_)) {
            selection_.push_back(*info);
            reloadSelection();
            return true;
        }
        TicketInfo seen;
        // reserve fills seen with the stored ticket. Done means this call reserved it, so it is
        // recorded for release on cancel. Mine means the ticket was already reserved to this
        // session: it joins the selection but is not recorded again. Missing returns true quietly.
        // The other outcomes warn and return false.
        switch (book_->reserve(number, &seen)) {
            case InvoiceBook::Reserve::Done:
                reserved_.push_back(number);
                [[fallthrough]];
            case InvoiceBook::Reserve::Mine:
                selection_.push_back(seen);
                reloadSelection();
                return true;
            case InvoiceBook::Reserve::Missing: return true;
            case InvoiceBook::Reserve::NotCharged: messages_.warning(texts::kIncomplete, texts::notCharged(number)); break;
            case InvoiceBook::Reserve::Invoiced: messages_.warning(texts::kIncomplete, texts::kAlreadyInvoiced); break;
            case InvoiceBook::Reserve::Elsewhere:
                messages_.warning(texts::kIncomplete, texts::beingInvoicedElsewhere(number));
                break;
        }
    } catch (const std::exception& e) {
        showRefusal(e);
    }
    notify();
    return false;
}

void InvoiceModel::removeTicket(int row) {
    // Rows out of range, or any call outside Edicion, are ignored.
    if (state_ != State::Edicion || row < 0 || row >= static_cast<int>(selection_.size())) return;
    const std::int64_t number = selection_[row].number;
    selection_.erase(selection_.begin() + row);
    // Only tickets this edit reserved are released. A ticket from the invoice being modified just
    // leaves the selection and stays on its invoice until accept. A failed release is shown, but
    // the ticket has already left both lists.
    if (auto it = std::find(reserved_.begin(), reserved_.end(), number); it != reserved_.end()) {
        reserved_.erase(it);
        try {
            book_->release({number});
        } catch (const std::exception& e) {
            showRefusal(e);
        }
    }
    reloadSelection();
}

void InvoiceModel::showRefusal(const std::exception& e) {
    messages_.warning(texts::kIncomplete, QString::fromUtf8(e.what()));
}

bool InvoiceModel::accept() {
    if (state_ != State::Edicion) return false;
    // An empty selection warns and then cancels the whole edit.
    if (selection_.empty()) {
        messages_.warning(texts::kIncomplete, texts::kNoTickets);
        cancel();
        return false;
    }
    // For a modification the number stays editing_. For a new invoice, issue returns the number it
    // gave.
    std::int64_t number = editing_;
    // InvoiceRefused and other errors return false and keep the edit open, with its reservations
    // and lock. FiscalPending means the invoice was stored, so it falls through and the edit
    // closes as on success.
    try {
        if (editing_ == 0)
            number = book_->issue(draft_);
        else
            book_->change(editing_, draft_);
    } catch (const InvoiceRefused& e) {
        showRefusal(e);
        return false;
    } catch (const FiscalPending& e) {
        // Stored: the record follows at the next opening.
        messages_.warning(texts::kFiscalTitle, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        messages_.error(texts::kIncomplete, QString::fromUtf8(e.what()));
        return false;
    }
    // The lock from modify is released only after the book has stored the change. The reserved
    // tickets are now on the accepted invoice, so reserved_ is cleared without a release call.
    if (lockedRecord_) dm_.TB_FAC_CDTO.UnLock(lockedRecord_);
    lockedRecord_ = 0;
    reserved_.clear();
    selection_.clear();
    state_ = State::Consulta;
    // Consulta is set before goTo, because goTo does nothing in Edicion.
    goTo(number);
    return true;
}

bool InvoiceModel::cancel() {
    if (state_ != State::Edicion) return false;
    try {
        // Every reservation of this edit is given back in one call. A failure is shown, but the
        // edit is closed anyway.
        book_->release(reserved_);
    } catch (const std::exception& e) {
        showRefusal(e);
    }
    reserved_.clear();
    selection_.clear();
    if (lockedRecord_) dm_.TB_FAC_CDTO.UnLock(lockedRecord_);
    lockedRecord_ = 0;
    state_ = State::Consulta;
    // Returns to the invoice shown before the edit. If there was none, or it can no longer be
    // found, it goes to the last invoice.
    if (!view_.exists || !goTo(view_.number)) last();
    return true;
}

bool InvoiceModel::annul() {
    if (state_ != State::Consulta) return false;
    if (!view_.exists) {
        messages_.warning(texts::kIncomplete, texts::kNoInvoices);
        return false;
    }
    if (view_.annulled) {
        messages_.information(texts::kIncomplete, QStringLiteral("La factura %1 ya está anulada.").arg(view_.series));
        return false;
    }
    // Asks for confirmation first. Declining returns false with nothing locked.
    if (!messages_.askYesNo(texts::kIncomplete, texts::kAnnulQuestion + view_.series)) return false;
    store::TTzDbf& f = dm_.TB_FAC_CDTO;
    book_->seekInvoice(view_.number);
    if (!f.RLock()) {
        messages_.warning(texts::kIncomplete, texts::kRecordBusy);
        return false;
    }
    // The record number is taken before the book's annul, so this same row is unlocked afterwards.
    const std::uint32_t recno = f.RecNo();
    bool done = true;
    try {
        book_->annul(view_.number);
    } catch (const FiscalPending& e) {
        messages_.warning(texts::kFiscalTitle, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        showRefusal(e);
        done = false;
    }
    f.UnLock(recno);
    // Reloads from the table, so the view shows the invoice's new SITUACION.
    goTo(view_.number);
    return done;
}

// In Consulta the stored invoice's rate is used. While editing, the selection's totals decide each
// class's rate, with the working year's rate for that class passed to them as the second argument.
int InvoiceModel::rateOf(int index) const {
    return state_ == State::Consulta ? view_.rates[index] : amounts_.rateOf(index, yearRates_[index]);
}

QString InvoiceModel::taxLabel(int index) const { return TaxLabel(regime_, rateOf(index)); }
QString InvoiceModel::baseLabel(int index) const { return BaseLabel(rateOf(index)); }
bool InvoiceModel::classShown(int index) const {
    // The base shown depends on the state: the stored invoice's base in Consulta, or the
    // selection's in Edicion.
    const Money base = state_ == State::Consulta ? view_.bases[index] : amounts_.bases()[index];
    return ClassShown(rateOf(index), base);
}

}  // namespace korban::invoicing
