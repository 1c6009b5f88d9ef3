/*
 * Keeps in-memory lists of the pending (TB_IMPAGADOS) and collected (TB_PAGADOS) records and
 * writes payments, edits and deletions against those files. open takes only the handles it finds
 * closed, and close releases only those. readList reads a file whole, sortList orders it, and
 * applyView applies the client filter and restores the current row by record number. Every write
 * locks its record, reads it again and compares it with the row the window showed, refusing when
 * they differ; HeldLocks cancels an unfinished edit and unlocks on any exit. After a write the
 * lists are read again, or, after a payment, refreshed only where it wrote and where records were
 * appended.
 */
#include "pending_ledger.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace korban::cash {
namespace {

// The largest amount the PTE_EU field takes; editPending refuses a typed value above it.
constexpr Money kFieldMax = Money::fromUnits(999'999'9900);   // N 9.2

// Only spaces are cut, on both ends: "  ANA " gives "ANA", and an empty or all-blank string gives
// "".
std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// Money fields are read by parsing the field's string and written back as value.text(2).
Money money(store::TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
void setMoney(store::TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.text(2)); }

// The orders of the lists; ties keep the file's order, as an index does.
struct RowOrder {
    PendingOrder order;
    bool collected;
    // The record number is the last key of every order, so rows with equal keys fall in record
    // number order. Ticket numbers compare as trimmed text, so "10" sorts before "9".
    bool operator()(const PendingRow& a, const PendingRow& b) const {
        switch (order) {
            case PendingOrder::Ticket:
                return std::tie(a.TIPO, a.N_ALBARAN, a.ANO, a.recno) < std::tie(b.TIPO, b.N_ALBARAN, b.ANO, b.recno);
            case PendingOrder::Client: return std::tie(a.CLIENTE, a.recno) < std::tie(b.CLIENTE, b.recno);
            case PendingOrder::Date:
                // The collected list's date order goes by FECHA_C, the day collected, and the
                // pending list's by FECHA, the sale day, matching the labels OrderName gives.
                return collected ? std::tie(a.FECHA_C, a.recno) < std::tie(b.FECHA_C, b.recno)
                                 : std::tie(a.FECHA, a.recno) < std::tie(b.FECHA, b.recno);
        }
        // Reached only by a value outside the three orders, which then compares equal.
        return false;
    }
};

std::string euros(Money m) { return FormatTrimmed(m) + " €"; }

const char* const kLockedTitle = "Registro Bloqueado.";
const char* const kChangedTitle = "Pendiente modificado.";
const char* const kWriteTitle = "Error de escritura.";

// client is true for the client-wide payment, where every item of the client is locked together.
std::string lockedText(bool client) {
    return client ? "Otro puesto está cobrando o cambiando pendientes de este cliente. No se ha cobrado nada; "
                    "inténtelo de nuevo."
                  : "Otro puesto está cobrando o cambiando este pendiente. No se ha guardado nada; inténtelo de nuevo.";
}

const char* const kGoneText =
    "El pendiente ya no existe: otro puesto lo ha cobrado o borrado. No se ha guardado nada.";

// Releases the locks a change took, whatever happens after they were taken.
class HeldLocks {
public:
    explicit HeldLocks(store::TTzDbf& t) : t_(t) {}
    // Cancel runs first so an unfinished Edit or Append is dropped before the locks go; errors are
    // swallowed so the destructor never throws while a return or an exception unwinds.
    ~HeldLocks() {
        try {
            if (t_.Active() && t_.State() != store::DataSetState::Browse) t_.Cancel();
            for (std::uint32_t r : held_) t_.UnLock(r);
        } catch (...) {
        }
    }
    // Only record numbers added here are unlocked, so a lock that failed is never released.
    void add(std::uint32_t recno) { held_.push_back(recno); }
    HeldLocks(const HeldLocks&) = delete;
    HeldLocks& operator=(const HeldLocks&) = delete;

private:
    store::TTzDbf& t_;
    std::vector<std::uint32_t> held_;
};

// Tries the lock, then retries every 25 ms until it succeeds or ms has passed, returning whether
// it got it. The lock is tried at least once even with ms zero; ms 100 gives about five tries. The
// calling thread sleeps while it waits.
bool waitFor(int ms, const std::function<bool()>& lock) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!lock()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

}  // namespace

// Compares every field ReadPendingRow fills except TURNO.
bool PendingRow::sameAs(const PendingRow& o) const {
    return recno == o.recno && TIPO == o.TIPO && N_ALBARAN == o.N_ALBARAN && ANO == o.ANO && CLIENTE == o.CLIENTE &&
           FECHA == o.FECHA && FECHA_C == o.FECHA_C && PTE_EU == o.PTE_EU && TOTAL_EU == o.TOTAL_EU;
}

// A collection record is written only when the sale day differs from the work day; an item paid on
// its own sale day is just lowered or deleted.
bool WritesCollection(store::Date saleDate, store::Date workDate) { return saleDate != workDate; }

// Reads the record the handle stands on; text fields are trimmed so they compare with trimmed
// client names, and recno keeps the row identified through any later sorting.
PendingRow ReadPendingRow(store::TTzDbf& t) {
    PendingRow r;
    r.recno = t.RecNo();
    r.TIPO = trimmed(t.FieldByName("TIPO").AsString());
    r.N_ALBARAN = trimmed(t.FieldByName("N_ALBARAN").AsString());
    r.ANO = trimmed(t.FieldByName("ANO").AsString());
    r.TURNO = trimmed(t.FieldByName("TURNO").AsString());
    r.CLIENTE = trimmed(t.FieldByName("CLIENTE").AsString());
    r.FECHA = t.FieldByName("FECHA").AsDate();
    r.FECHA_C = t.FieldByName("FECHA_C").AsDate();
    r.PTE_EU = money(t, "PTE_EU");
    r.TOTAL_EU = money(t, "TOTAL_EU");
    return r;
}

// Holds only references: the data module and the workstation state must outlive the ledger.
PendingLedger::PendingLedger(data::TDM_TABLAS& dm, const app::WorkstationState& state) : dm_(dm), state_(state) {}

PendingLedger::~PendingLedger() { close(); }

// Pending gives TB_IMPAGADOS; the other tab gives TB_PAGADOS.
store::TTzDbf& PendingLedger::table(PendingTab tab) {
    return tab == PendingTab::Pending ? dm_.TB_IMPAGADOS : dm_.TB_PAGADOS;
}

// A handle already active is used as it stands and not marked as opened here, so close leaves it
// open. Any failure closes what this call opened and returns false. Both lists start in date
// order; with readLists both files are read and each list starts on its first row.
bool PendingLedger::open(bool readLists) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        for (PendingTab tab : {PendingTab::Pending, PendingTab::Collected}) {
            store::TTzDbf& t = table(tab);
            if (t.Active()) continue;
            t.HideDeletedRecs = true;
            // The flag records ownership, so close touches only the handles this ledger opened.
            t.Open();
            (tab == PendingTab::Pending ? openedPending_ : openedCollected_) = true;
        }
    } catch (const std::exception&) {
        close();
        return false;
    }
    opened_ = true;
    pending_.order = PendingOrder::Date;
    collected_.order = PendingOrder::Date;
    if (!readLists) return true;
    reload();
    for (PendingTab tab : {PendingTab::Pending, PendingTab::Collected}) setCurrent(tab, 0);
    return true;
}

void PendingLedger::close() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        if (openedPending_ && dm_.TB_IMPAGADOS.Active()) dm_.TB_IMPAGADOS.Close();
        if (openedCollected_ && dm_.TB_PAGADOS.Active()) dm_.TB_PAGADOS.Close();
    } catch (...) {
    }
    // The flags are cleared even when a Close threw, so the ledger counts as closed either way.
    openedPending_ = openedCollected_ = opened_ = false;
}

// ---- Lists ----

bool PendingLedger::layoutLists(const PendingRow& row) const {
    // The default invoice layout keeps the terminal's sales ("A") only; the other layouts
    // show every kind.
    return state_.invoice_layout != 0 || row.TIPO == "A";
}

// The same rule applyView uses: the layout's kind, then an exact match of the trimmed client when
// the filter is on.
bool PendingLedger::listed(const PendingRow& row) const {
    return layoutLists(row) && (filterClient_.empty() || row.CLIENTE == filterClient_);
}

// The current record number is saved before the rows are cleared so applyView can return to it; 0
// means there was none.
void PendingLedger::readList(PendingTab tab) {
    List& l = list(tab);
    const PendingRow* cur = currentRow(tab);
    const std::uint32_t was = cur ? cur->recno : 0;
    l.all.clear();
    l.rows.clear();
    l.current = -1;
    l.readCount = 0;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = table(tab);
    // On a closed handle both lists stay empty with no current row.
    if (!t.Active()) return;
    try {
        // The date tag lists every record; the ticket tag is unique and would hide some.
        t.SetOrderToTag("DATOS_3");
        for (t.First(); !t.Eof(); t.Next()) {
            // Deleted records are skipped even on a handle that shows them.
            if (t.Deleted()) continue;
            PendingRow row = ReadPendingRow(t);
            if (layoutLists(row)) l.all.push_back(std::move(row));
        }
        // The record count at the end of the read is the mark after which refreshAfterPayment
        // looks for appended records; it stays 0 when the read fails.
        l.readCount = t.RecordCount();
    } catch (const std::exception&) {
        // What was read stays listed; the next reload tries again.
    }
    // The file is read in date tag order, then put in the list's chosen order.
    sortList(tab);
    applyView(tab, was);
}

void PendingLedger::sortList(PendingTab tab) {
    List& l = list(tab);
    std::stable_sort(l.all.begin(), l.all.end(), RowOrder{l.order, tab == PendingTab::Collected});
}

// rows is the client-filtered copy of all. The current row falls to the first, or to -1 when
// empty, then moves to keepRecno when that record is still listed.
void PendingLedger::applyView(PendingTab tab, std::uint32_t keepRecno) {
    List& l = list(tab);
    l.rows.clear();
    for (const PendingRow& r : l.all)
        if (filterClient_.empty() || r.CLIENTE == filterClient_) l.rows.push_back(r);
    l.current = l.rows.empty() ? -1 : 0;
    if (keepRecno) goToRecord(tab, keepRecno);
}

// For the pending list only the records the payment touched are read again: one lowered stays with
// its new PTE_EU, one settled and deleted drops out. Both lists then take the records numbered
// past readCount: with readCount 40 and 43 records, records 41 to 43 are read. Any error reads
// that list whole again instead.
void PendingLedger::refreshAfterPayment(const std::vector<std::uint32_t>& paidItems) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (PendingTab tab : {PendingTab::Pending, PendingTab::Collected}) {
        List& l = list(tab);
        const PendingRow* cur = currentRow(tab);
        const std::uint32_t was = cur ? cur->recno : 0;
        store::TTzDbf& t = table(tab);
        bool added = false;
        try {
            if (tab == PendingTab::Pending && !paidItems.empty()) {
                const std::unordered_set<std::uint32_t> paid(paidItems.begin(), paidItems.end());
                std::vector<PendingRow> kept;
                kept.reserve(l.all.size());
                for (PendingRow& r : l.all) {
                    if (!paid.count(r.recno)) {
                        kept.push_back(std::move(r));
                        continue;
                    }
                    // Lowered or settled (deleted): as stored now.
                    std::optional<PendingRow> now = reread(t, r.recno);
                    if (now && layoutLists(*now)) kept.push_back(std::move(*now));
                }
                l.all = std::move(kept);
            }
            // The collections just written, and whatever other workstations appended.
            const std::uint32_t count = t.RecordCount();
            // Deleted or unreadable appended records are skipped by reread.
            for (std::uint32_t r = l.readCount + 1; r <= count; ++r) {
                std::optional<PendingRow> row = reread(t, r);
                if (row && layoutLists(*row)) {
                    l.all.push_back(std::move(*row));
                    added = true;
                }
            }
            l.readCount = count;
        } catch (const std::exception&) {
            // readList already sorts and applies the view, so the rest of the loop is skipped.
            readList(tab);
            continue;
        }
        // Rows kept in place are already in order; only appended rows need a new sort.
        if (added) sortList(tab);
        applyView(tab, was);
    }
}

void PendingLedger::reload() {
    readList(PendingTab::Pending);
    readList(PendingTab::Collected);
}

// The pointer points into rows and is invalid once rows is cleared or grows, which is why callers
// copy recno before changing the list.
const PendingRow* PendingLedger::currentRow(PendingTab tab) const {
    const List& l = list(tab);
    if (l.current < 0 || l.current >= static_cast<int>(l.rows.size())) return nullptr;
    return &l.rows[l.current];
}

// The row is clamped into the list: 7 on five rows gives 4, -3 gives 0, and an empty list gives
// -1.
void PendingLedger::setCurrent(PendingTab tab, int row) {
    List& l = list(tab);
    if (l.rows.empty()) {
        l.current = -1;
        return;
    }
    l.current = std::clamp(row, 0, static_cast<int>(l.rows.size()) - 1);
}

// Searches the filtered rows only; when the record is not there the current row stays as it was.
bool PendingLedger::goToRecord(PendingTab tab, std::uint32_t recno) {
    List& l = list(tab);
    for (std::size_t i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].recno == recno) {
            l.current = static_cast<int>(i);
            return true;
        }
    return false;
}

void PendingLedger::setOrder(PendingTab tab, PendingOrder order) {
    List& l = list(tab);
    const PendingRow* cur = currentRow(tab);
    const std::uint32_t was = cur ? cur->recno : 0;
    l.order = order;
    sortList(tab);
    applyView(tab, was);
}

// Cycles Ticket, Client, Date, then back to Ticket, returning the new order's label.
std::string PendingLedger::cycleOrder(PendingTab tab) {
    const PendingOrder next = order(tab) == PendingOrder::Ticket   ? PendingOrder::Client
                              : order(tab) == PendingOrder::Client ? PendingOrder::Date
                                                                   : PendingOrder::Ticket;
    setOrder(tab, next);
    return OrderName(tab, next);
}

std::string PendingLedger::OrderName(PendingTab tab, PendingOrder order) {
    switch (order) {
        case PendingOrder::Ticket: return " [Nº de Ticket]";
        case PendingOrder::Client: return " [Cliente]";
        case PendingOrder::Date: return tab == PendingTab::Pending ? " [Fecha Venta]" : " [Fecha Cobro]";
    }
    return {};
}

// ---- Client filter ----

void PendingLedger::toggleClientFilter(PendingTab tab) {
    // A filter that is on is turned off from either tab. Turning it on needs a current row with a
    // client, and the filter then applies to both lists, both read again.
    if (clientFilterOn()) {
        clearClientFilter();
        return;
    }
    const PendingRow* row = currentRow(tab);
    if (!row || row->CLIENTE.empty()) return;
    filterClient_ = row->CLIENTE;
    reload();
}

void PendingLedger::clearClientFilter() {
    filterClient_.clear();
    reload();
}

std::string PendingLedger::filterLabel() const {
    return clientFilterOn() ? "Solo muestra el Cliente seleccionado" : "Todos los Registros";
}

// ---- Totals ----

Money PendingLedger::Amount(PendingTab tab, const PendingRow& row) {
    // A pending row counts what is still owed, a collected row what was taken, which applyToItem
    // stores as TOTAL_EU.
    return tab == PendingTab::Pending ? row.PTE_EU : row.TOTAL_EU;
}

// Sums only the rows the client filter leaves visible.
Money PendingLedger::listTotal(PendingTab tab) const {
    Money sum;
    for (const PendingRow& r : rows(tab)) sum += Amount(tab, r);
    return sum;
}

// Counts only rows of kind "A" or "B".
Money PendingLedger::ticketsTotal(PendingTab tab) const {
    Money sum;
    for (const PendingRow& r : rows(tab))
        if (r.TIPO == "A" || r.TIPO == "B") sum += Amount(tab, r);
    return sum;
}

// Sums the visible rows whose client equals the current row's; on a row with a blank client this
// sums every blank-client row.
Money PendingLedger::clientTotal(PendingTab tab) const {
    const PendingRow* cur = currentRow(tab);
    Money sum;
    if (!cur) return sum;
    for (const PendingRow& r : rows(tab))
        if (r.CLIENTE == cur->CLIENTE) sum += Amount(tab, r);
    return sum;
}

// ---- Payments ----

std::optional<PendingLedger::Offer> PendingLedger::offer(PaymentKind kind) const {
    const PendingRow* cur = currentRow(PendingTab::Pending);
    if (!cur) return std::nullopt;
    // The row is copied, so the offer keeps what the window showed for later comparison with the
    // file.
    Offer o{kind, *cur, cur->CLIENTE, cur->PTE_EU, clientTotal(PendingTab::Pending)};
    // A client payment may cover the client's whole listed total, which payClient checks against
    // the file before writing.
    if (kind == PaymentKind::Client) o.owed = o.clientTotal;
    return o;
}

TypedAmount PendingLedger::readPayment(const Offer& offer, const std::string& text) const {
    TypedAmount typed = ReadAmount(text);
    if (!typed.ok()) return typed;
    // Checks the amount rounded to two decimals; the returned value is the unrounded one, which
    // pay rounds again.
    const Money a = typed.value->rounded(2);
    if (a <= Money()) return {std::nullopt, "El importe abonado debe ser mayor que cero."};
    if (a > offer.owed)
        return {std::nullopt, "El importe abonado no puede ser mayor que lo pendiente: como máximo " + euros(offer.owed) +
                                  "."};
    return typed;
}

// Record 0 is never a record. Go positions the handle; Refresh then rereads the record from the
// file, so a deletion by another workstation since the last read is caught by the second Deleted
// check.
std::optional<PendingRow> PendingLedger::reread(store::TTzDbf& t, std::uint32_t recno) {
    if (recno == 0 || !t.Go(recno) || t.RecNo() != recno || t.Deleted()) return std::nullopt;
    t.Refresh();
    if (t.Deleted()) return std::nullopt;
    return ReadPendingRow(t);
}

Money PendingLedger::applyToItem(const PendingRow& item, Money amount) {
    store::TTzDbf& items = dm_.TB_IMPAGADOS;
    // At most the item's remainder is taken: PTE_EU 30 with 50 offered takes 30 and leaves 0,
    // deleting the item; with 12 offered it takes 12 and stores 18.
    const Money taken = std::min(amount, item.PTE_EU);
    const Money left = item.PTE_EU - taken;
    // The collection record is posted before the item is touched, so a failure to lower the item
    // leaves the collection stored, which the message below reports.
    if (WritesCollection(item.FECHA, state_.work_date)) {
        store::TTzDbf& paid = dm_.TB_PAGADOS;
        paid.Append();
        paid.FieldByName("TIPO").SetAsString(item.TIPO);
        paid.FieldByName("N_ALBARAN").SetAsString(item.N_ALBARAN);
        paid.FieldByName("CLIENTE").SetAsString(item.CLIENTE);
        paid.FieldByName("FECHA").SetAsDate(item.FECHA);
        paid.FieldByName("FECHA_C").SetAsDate(state_.work_date);
        // ANO takes the work date's year, not the item's.
        paid.FieldByName("ANO").SetAsString(std::to_string(state_.work_date.year()));
        paid.FieldByName("TURNO").SetAsString(state_.shift_code);
        // The collection stores what is still owed after it as PTE_EU and what was paid as
        // TOTAL_EU.
        setMoney(paid, "PTE_EU", left);
        setMoney(paid, "TOTAL_EU", taken);
        if (!paid.Post()) throw std::runtime_error("No se ha podido guardar el cobro.");
    }
    try {
        if (!items.Go(item.recno) || items.RecNo() != item.recno)
            throw std::runtime_error("el pendiente no se encuentra");
        if (left.isZero()) {
            items.Delete();
        } else {
            items.Edit();
            setMoney(items, "PTE_EU", left);
            if (!items.Post()) throw std::runtime_error("no se ha podido guardar");
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("El cobro de " + euros(taken) + " de la venta " + item.N_ALBARAN +
                                 " se ha guardado, pero el pendiente no se ha podido rebajar (" + e.what() +
                                 "). Revise el pendiente de esa venta.");
    }
    return taken;
}

// Amounts are rounded to two decimals first; an amount out of range is refused with readPayment's
// message. A failure reads both lists again; a success refreshes only the records paid and those
// appended, and a client payment clears the client filter and returns to the first row.
LedgerOutcome PendingLedger::pay(const Offer& offer, Money amount) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    amount = amount.rounded(2);
    if (amount <= Money() || amount > offer.owed)
        return LedgerOutcome::refused("Importe incorrecto.", readPayment(offer, amount.text(2)).error);
    LedgerOutcome out;
    std::vector<std::uint32_t> paid;
    try {
        out = offer.kind == PaymentKind::Sale ? paySale(offer, amount, paid) : payClient(offer, amount, paid);
    } catch (const std::exception& e) {
        out = LedgerOutcome::refused(kWriteTitle, e.what());
    }
    if (!out.ok) {
        // Something differed from what the window showed: everything is read again.
        reload();
        return out;
    }
    // Only what this payment wrote changed on purpose: the lists keep the rest as read (each
    // later write checks its record under its lock all the same) and take in what is new.
    if (offer.kind == PaymentKind::Client) filterClient_.clear();
    refreshAfterPayment(paid);
    if (offer.kind == PaymentKind::Client) setCurrent(PendingTab::Pending, 0);
    return out;
}

LedgerOutcome PendingLedger::collect(const PendingRow& seen, Money amount) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_IMPAGADOS;
    try {
        // The locks are declared inside the try, so they are released before the catch builds its
        // refusal.
        HeldLocks held(t);
        if (!waitFor(lockWaitMs, [&] { return t.RLock(seen.recno); }))
            return LedgerOutcome::refused(kLockedTitle, lockedText(false));
        held.add(seen.recno);
        const std::optional<PendingRow> now = reread(t, seen.recno);
        // The item must still exist with the same ticket keys, and then with the same remainder,
        // or nothing is written.
        if (!now || now->TIPO != seen.TIPO || now->N_ALBARAN != seen.N_ALBARAN || now->ANO != seen.ANO)
            return LedgerOutcome::refused(kChangedTitle, kGoneText);
        if (now->PTE_EU != seen.PTE_EU)
            return LedgerOutcome::refused(kChangedTitle, "Otro puesto ha cambiado el pendiente de la venta " +
                                                             now->N_ALBARAN + ": ahora es " + euros(now->PTE_EU) +
                                                             ". No se ha cobrado nada; revise el pago.");
        applyToItem(*now, std::min(amount, now->PTE_EU));
    } catch (const std::exception& e) {
        return LedgerOutcome::refused(kWriteTitle, e.what());
    }
    return {true, {}, {}};
}

LedgerOutcome PendingLedger::paySale(const Offer& offer, Money amount, std::vector<std::uint32_t>& paid) {
    const LedgerOutcome out = collect(offer.item, amount);
    if (!out.ok) return out;
    paid.push_back(offer.item.recno);
    // The receipt shows what is stored: the client's items as on file now, plus this payment.
    std::vector<PendingRow> items;
    clientItems(offer.client, items);
    Money left;
    for (const PendingRow& r : items) left += r.PTE_EU;
    // The receipt's first amount is what the client owed before paying: 50 still stored after
    // paying 20 shows 70 and 20.
    receipt_ = PaymentReceipt{PaymentKind::Sale, offer.client, left + amount, amount};
    return out;
}

// The amount is spread over the client's items in list order, each taking at most its remainder,
// until it runs out; items not reached are left untouched and not reported as paid. A write that
// fails part way leaves the earlier items written.
LedgerOutcome PendingLedger::payClient(const Offer& offer, Money amount, std::vector<std::uint32_t>& paid) {
    store::TTzDbf& t = dm_.TB_IMPAGADOS;
    HeldLocks held(t);
    // One pass: every item of the client locked, then read as stored. What is paid below is
    // exactly what this pass saw; an item another workstation adds after it is not part of
    // this payment, and one it changed or added before shows in the total.
    std::vector<PendingRow> items;
    std::vector<std::uint32_t> locked;
    const bool all = clientItems(offer.client, items, &locked);
    for (std::uint32_t r : locked) held.add(r);
    // Locks taken before a lock failed were added to held above, so they are still released.
    if (!all) return LedgerOutcome::refused(kLockedTitle, lockedText(true));
    Money total;
    for (const PendingRow& r : items) total += r.PTE_EU;
    // The file must still hold exactly the total the window showed: listed 80 but stored 95
    // refuses the payment.
    if (total != offer.clientTotal)
        return LedgerOutcome::refused(kChangedTitle, "Otro puesto ha cambiado los pendientes de " + offer.client +
                                                         ": ahora debe " + euros(total) +
                                                         ". No se ha cobrado nada; revise el pago.");
    Money left = amount;
    for (const PendingRow& item : items) {
        if (left <= Money()) break;
        left -= applyToItem(item, left);
        paid.push_back(item.recno);
    }
    receipt_ = PaymentReceipt{PaymentKind::Client, offer.client, total, amount};
    return {true, {}, {}};
}

bool PendingLedger::clientItems(const std::string& client, std::vector<PendingRow>& items,
                                std::vector<std::uint32_t>* locks) {
    // The same rule as the list (kind, trimmed name compared whole), read from the file now.
    // The client tag holds the name as stored: the items of "ANA" are the run of its exact key,
    // plus any stored with leading blanks, which sort first, among the keys that begin with one.
    items.clear();
    store::TTzDbf& t = dm_.TB_IMPAGADOS;
    t.SetOrderToTag("DATOS_2");
    // With locks, a record not yet locked is locked, waiting up to lockWaitMs, and recorded for
    // the caller to release; false means a lock could not be had, and clientItems returns false
    // with items partly filled.
    const auto take = [&]() -> bool {
        if (locks) {
            const std::uint32_t r = t.RecNo();
            if (!t.IsLocked(r)) {
                if (!waitFor(lockWaitMs, [&] { return t.RLock(r); })) return false;
                locks->push_back(r);
            }
            // Read again now that no other workstation can change it.
            t.Refresh();
        }
        // A deleted record still counts as taken, but is not listed.
        if (t.Deleted()) return true;
        PendingRow row = ReadPendingRow(t);
        if (row.CLIENTE == client && layoutLists(row)) items.push_back(std::move(row));
        return true;
    };
    const auto field = [&] { return t.FieldByName("CLIENTE").AsString(); };
    if (!client.empty())
        for (bool found = t.FindExact(client); found && !t.Eof(); t.Next()) {
            // The run of the exact key ends at the first name that differs once trimmed, such as
            // "ANABEL" after "ANA".
            if (trimmed(field()) != client) break;
            if (!take()) return false;
        }
    // Names with leading blanks sort before every name beginning with a letter, so the walk stops
    // at the first name that does not begin with a blank. An empty client is found only here, as
    // names that are all blanks.
    for (bool found = t.Find(" "); found && !t.Eof(); t.Next()) {
        const std::string name = field();   // blanks on the right already cut
        if (!name.empty() && name[0] != ' ') break;
        if (trimmed(name) == client && !take()) return false;
    }
    // A client payment settles the items in the order the list shows them.
    std::stable_sort(items.begin(), items.end(), RowOrder{pending_.order, false});
    return true;
}

// ---- Changes of one record ----

LedgerOutcome PendingLedger::editPending(const PendingRow& asRead, const std::string& text) {
    // Checks the typed text before touching the file: unreadable, negative, or above kFieldMax is
    // refused, while zero is stored and keeps the record.
    const TypedAmount typed = ReadAmount(text);
    if (!typed.ok()) return LedgerOutcome::refused("Importe incorrecto.", typed.error);
    const Money value = typed.value->rounded(2);
    if (value < Money())
        return LedgerOutcome::refused("Importe incorrecto.", "El importe pendiente no puede ser negativo.");
    if (value > kFieldMax)
        return LedgerOutcome::refused("Importe incorrecto.", "El importe pendiente no cabe en el fichero: como máximo " +
                                                                 euros(kFieldMax) + ".");
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = dm_.TB_IMPAGADOS;
    LedgerOutcome out{true, {}, {}};
    try {
        HeldLocks held(t);
        if (!waitFor(lockWaitMs, [&] { return t.RLock(asRead.recno); }))
            return LedgerOutcome::refused(kLockedTitle, lockedText(false));
        held.add(asRead.recno);
        const std::optional<PendingRow> now = reread(t, asRead.recno);
        if (!now) {
            out = LedgerOutcome::refused(kChangedTitle, kGoneText);
        } else if (!now->sameAs(asRead)) {
            out = LedgerOutcome::refused(kChangedTitle, "Otro puesto ha cambiado este pendiente: ahora es " +
                                                            euros(now->PTE_EU) + ". No se ha guardado nada.");
        } else {
            t.Edit();
            setMoney(t, "PTE_EU", value);
            if (!t.Post()) out = LedgerOutcome::refused(kWriteTitle, "No se ha podido guardar el pendiente.");
        }
    } catch (const std::exception& e) {
        out = LedgerOutcome::refused(kWriteTitle, std::string("No se ha podido guardar el pendiente: ") + e.what());
    }
    // Both lists are read again and return to the edited record whether the edit was saved or
    // refused.
    reload();
    goToRecord(PendingTab::Pending, asRead.recno);
    return out;
}

// Works on either list with the same lock, reread and comparison as editPending.
LedgerOutcome PendingLedger::remove(PendingTab tab, const PendingRow& asRead) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& t = table(tab);
    LedgerOutcome out{true, {}, {}};
    const int at = current(tab);
    try {
        HeldLocks held(t);
        if (!waitFor(lockWaitMs, [&] { return t.RLock(asRead.recno); }))
            return LedgerOutcome::refused(kLockedTitle, lockedText(false));
        held.add(asRead.recno);
        const std::optional<PendingRow> now = reread(t, asRead.recno);
        if (!now)
            out = LedgerOutcome::refused(kChangedTitle, "El registro ya no existe: otro puesto lo ha borrado o cobrado.");
        else if (!now->sameAs(asRead))
            out = LedgerOutcome::refused(kChangedTitle, "Otro puesto ha cambiado este registro mientras tanto; no se ha "
                                                        "borrado. Revise la lista.");
        else
            t.Delete();
    } catch (const std::exception& e) {
        out = LedgerOutcome::refused(kWriteTitle, std::string("No se ha podido borrar el registro: ") + e.what());
    }
    reload();
    // Goes back to the same position rather than the same record, so the row that followed the
    // deleted one takes its place, clamped when it was the last.
    setCurrent(tab, at);
    return out;
}

}  // namespace korban::cash
