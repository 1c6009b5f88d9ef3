// PendingLedger: the pending collections (TB_IMPAGADOS) and the collections made on them
// (TB_PAGADOS) as the window "Control de Pendientes de Cobro" lists, totals, collects, edits
// and deletes them. No widgets: tests drive it as the window does. It opens both tables
// (deleted records hidden) through the data module and closes what it opened.
//
// The lists are read into memory in the order shown, filtered by two plain comparisons (the
// kind "A" in the default invoice layout, the trimmed client name when the client filter is
// on), so a quote in a name never reaches an expression and a name never matches a longer one.
// Every item is listed whatever the order: the ticket tag of the pending file is unique across
// years and would hide last year's ticket 12 behind this year's.
//
// Money rules, all in whole cents (data::Money, stored with two decimals):
//  1. A payment is above zero and at most what is owed: the sale's pending amount for one sale,
//     the client's total for a client. Owed before = collected + owed after, per item and per
//     client payment, and the receipt shows what was stored.
//  2. Whether a payment writes a collection record is decided in one place, WritesCollection.
//  3. Several workstations: at the moment of writing, the items concerned are locked (for a
//     client every item of the client, read afresh, all or nothing), read again from disk and
//     compared with what the person saw (a client's items are found through the client tag,
//     each locked and then read in one pass). A refused lock, a vanished item or a different
//     amount writes nothing and says so (with the new figure). No lock is held while a person types:
//     the in-place edit and the deletions check under the lock, when they write, that the
//     record is still as it was read. Posts keep the locks the payment holds.
//  4. A collection is appended before its item is lowered or deleted; a failure in between is
//     reported (the collection is then on file and the item still owes the whole amount, so
//     the next person sees the item unchanged and the till sees the money).
#pragma once

#include "amount_text.h"

#include "app/workstation_state.h"
#include "store/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::store {
class TTzDbf;
}

namespace korban::cash {

// One record of either file, as read.
struct PendingRow {
    std::uint32_t recno = 0;
    std::string TIPO, N_ALBARAN, ANO, TURNO, CLIENTE;   // CLIENTE trimmed
    store::Date FECHA, FECHA_C;
    Money PTE_EU, TOTAL_EU;
    bool sameAs(const PendingRow& other) const;
};

enum class PendingTab { Pending, Collected };
enum class PendingOrder { Ticket, Client, Date };   // Date: FECHA (pending), FECHA_C (collections)
enum class PaymentKind { Sale, Client };

// Does a payment on a sale of `saleDate`, taken on `workDate`, write a collection record?
// Only for a sale of another day: an item charged and paid on one working date just shrinks
// or disappears, so that day's till counts it as collected through its lower pending total.
bool WritesCollection(store::Date saleDate, store::Date workDate);

// What one payment, edit or deletion did. `error` (Spanish) when nothing was written; a
// `warning` when the write was cut off half way and what it left is on file.
struct LedgerOutcome {
    bool ok = false;
    std::string title, error;
    static LedgerOutcome refused(std::string title, std::string text) {
        return {false, std::move(title), std::move(text)};
    }
};

// The last payment made since the window opened, for the receipt.
struct PaymentReceipt {
    PaymentKind kind = PaymentKind::Sale;
    std::string client;
    Money before, paid;   // the client's total before the payment and the amount collected
    Money after() const { return before - paid; }
};

class PendingLedger {
public:
    // `state`: working date, shift, invoice layout. It must outlive the ledger.
    PendingLedger(data::TDM_TABLAS& dm, const app::WorkstationState& state);
    ~PendingLedger();
    PendingLedger(const PendingLedger&) = delete;
    PendingLedger& operator=(const PendingLedger&) = delete;

    // Opens both tables and, unless `readLists` is false (a tool that only collects), reads
    // the lists (pending by sale date, collections by collection date). False when a table
    // cannot be opened.
    bool open(bool readLists = true);
    void close();
    bool isOpen() const { return opened_; }

    // ---- The lists ----
    // Reads both lists again from the files, keeping each list on the record it showed.
    void reload();
    const std::vector<PendingRow>& rows(PendingTab tab) const { return list(tab).rows; }
    int current(PendingTab tab) const { return list(tab).current; }
    const PendingRow* currentRow(PendingTab tab) const;
    void setCurrent(PendingTab tab, int row);
    // Moves to the row holding that record; false when the list does not show it.
    bool goToRecord(PendingTab tab, std::uint32_t recno);

    PendingOrder order(PendingTab tab) const { return list(tab).order; }
    void setOrder(PendingTab tab, PendingOrder order);
    // The next of the three orders, cycling; returns its name.
    std::string cycleOrder(PendingTab tab);
    static std::string OrderName(PendingTab tab, PendingOrder order);

    // ---- Client filter ----
    bool clientFilterOn() const { return !filterClient_.empty(); }
    const std::string& filterClient() const { return filterClient_; }
    // On: the trimmed client of the current record of `tab` (nothing when blank); off again.
    void toggleClientFilter(PendingTab tab);
    void clearClientFilter();
    std::string filterLabel() const;

    // ---- Totals ----
    Money listTotal(PendingTab tab) const;      // PTE_EU (pending) or TOTAL_EU (collections)
    Money ticketsTotal(PendingTab tab) const;   // the same over kinds "A" and "B"
    // Over the list's records of the current record's client; zero with no record.
    Money clientTotal(PendingTab tab) const;
    static Money Amount(PendingTab tab, const PendingRow& row);

    // ---- Payments ----
    // What the payment panel offers to pay: the current sale's pending amount, or its client's
    // total. Nullopt when the pending list is empty.
    struct Offer {
        PaymentKind kind;
        PendingRow item;        // the current item when the panel opened
        std::string client;
        Money owed;             // what may be paid at most
        Money clientTotal;      // the client's total when the panel opened
    };
    std::optional<Offer> offer(PaymentKind kind) const;
    // Reads the amount box: refused when it is not an amount, has more than two decimals, is
    // not above zero or is above what is owed (the message names the maximum).
    TypedAmount readPayment(const Offer& offer, const std::string& text) const;
    // Applies the payment (rules 1 to 4). Afterwards the lists show the items it paid as stored
    // and every record appended since they were read (a refused payment reads them again); a
    // client payment removes the client filter.
    LedgerOutcome pay(const Offer& offer, Money amount);
    const std::optional<PaymentReceipt>& receipt() const { return receipt_; }
    // Collects `amount` (at most what `seen` owes) of one item as it was read: the item locked,
    // read again and compared, the collection written when WritesCollection says so. The
    // lists and the receipt are left as they are (korban-seed collects this way).
    LedgerOutcome collect(const PendingRow& seen, Money amount);
    void forgetReceipt() { receipt_.reset(); }

    // ---- Changes of one record ----
    // The in-place edit of "Imp. Pte.": the amount typed for `asRead` (a row of the pending list).
    LedgerOutcome editPending(const PendingRow& asRead, const std::string& text);
    // Deletes a record of either list, when it is still as read.
    LedgerOutcome remove(PendingTab tab, const PendingRow& asRead);

    // How long a write waits for a lock another workstation holds.
    int lockWaitMs = 3000;

private:
    struct List {
        std::vector<PendingRow> all;    // every record the invoice layout lists, in the list's order
        std::vector<PendingRow> rows;   // `all` through the client filter: what the window shows
        PendingOrder order = PendingOrder::Date;
        int current = -1;
        std::uint32_t readCount = 0;    // the file's record count after `all` was read
    };
    List& list(PendingTab tab) { return tab == PendingTab::Pending ? pending_ : collected_; }
    const List& list(PendingTab tab) const { return tab == PendingTab::Pending ? pending_ : collected_; }
    store::TTzDbf& table(PendingTab tab);
    bool layoutLists(const PendingRow& row) const;
    bool listed(const PendingRow& row) const;
    void readList(PendingTab tab);
    void sortList(PendingTab tab);
    // `rows` again from `all`, staying on the record shown when there was one.
    void applyView(PendingTab tab, std::uint32_t keepRecno);
    // After a payment: the items it paid read again, and the records appended to either file
    // since the lists were read added; the rest of the lists is kept as read.
    void refreshAfterPayment(const std::vector<std::uint32_t>& paidItems);
    // The pending items of a client as stored now, found through the client tag, in the list's
    // order. With `locks`, each item is locked (waiting as any write does) and then read, so that
    // what comes back may be written as it is; false when a lock was refused.
    bool clientItems(const std::string& client, std::vector<PendingRow>& items,
                     std::vector<std::uint32_t>* locks = nullptr);
    LedgerOutcome paySale(const Offer& offer, Money amount, std::vector<std::uint32_t>& paid);
    LedgerOutcome payClient(const Offer& offer, Money amount, std::vector<std::uint32_t>& paid);
    // Settles or lowers one locked item by up to `amount`; returns what it took.
    Money applyToItem(const PendingRow& item, Money amount);
    std::optional<PendingRow> reread(store::TTzDbf& t, std::uint32_t recno);

    data::TDM_TABLAS& dm_;
    const app::WorkstationState& state_;
    bool opened_ = false;
    bool openedPending_ = false, openedCollected_ = false;
    List pending_, collected_;
    std::string filterClient_;
    std::optional<PaymentReceipt> receipt_;
};

// Reads a row of either table at its current record.
PendingRow ReadPendingRow(store::TTzDbf& t);

}  // namespace korban::cash
