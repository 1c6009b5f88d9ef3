// TF_FCDTO without its window: the invoices of the working year browsed one at a time
// ("Consulta") and made or modified from charged tickets ("Edicion"), over an InvoiceBook.
// Changes take effect only on accept: an added ticket is reserved for this session at once,
// a removed one stays on its invoice until then, and cancel gives every reservation back and
// leaves the stored invoice and tickets exactly as they were. The form forwards its keys here
// and redraws on `changed`.
#pragma once

#include "invoice_book.h"

#include "data/workstation_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace korban::ui {
class MessageService;
}

namespace korban::invoicing {

// The stored invoice the form shows.
struct InvoiceView {
    bool exists = false;
    std::int64_t number = 0;
    QString series;          // "2027/15"
    store::Date date;
    std::int64_t client = 0;
    QString clientName, nif;
    bool paid = false;
    bool annulled = false;
    std::array<int, 4> rates{};
    std::array<Money, 4> bases{}, taxes{}, surcharges{};
    Money importe, total;
};

class InvoiceModel {
public:
    enum class State { Consulta, Edicion };

    InvoiceModel(data::TDM_TABLAS& tables, const data::WorkstationState& state, ui::MessageService& messages,
                 InvoiceFiscal& fiscal);
    ~InvoiceModel();

    // Opens the tables and repairs what a stopped workstation left; false (message shown)
    // when the tables cannot be opened.
    bool open();
    // False (message shown) while editing; otherwise closes the tables.
    bool close();

    State state() const { return state_; }
    QString stateText() const { return state_ == State::Consulta ? QStringLiteral("Consulta") : QStringLiteral("Edicion"); }
    InvoiceBook& book() { return *book_; }

    // Browsing (PgUp, PgDn, Home, End) and the invoice search's choice.
    void first();
    void prior();
    void next();
    void last();
    bool goTo(std::int64_t invoice);
    const InvoiceView& current() const { return view_; }
    // The tickets of the invoice shown (Consulta) or of the selection (Edicion).
    const std::vector<TicketInfo>& tickets() const { return state_ == State::Consulta ? shown_ : selection_; }

    // F2, F4, F3, F5, F6.
    void newInvoice();
    bool modify();
    bool annul();
    bool accept();
    bool cancel();

    // The header boxes while editing.
    void setDate(const store::Date& date);
    void setClient(std::int64_t client);
    void setPaid(bool paid);
    const InvoiceDraft& draft() const { return draft_; }
    QString draftClientName() const { return draftClientName_; }
    QString draftNif() const { return draftNif_; }
    // The number box while editing: the invoice's own, or "(nueva)" for a new one.
    QString draftNumberText() const;

    // Enter in "Nº Albaran a Facturar :". True when the box should be emptied.
    bool addTicket(const QString& text);
    // Double-click on a row of "Ventas Seleccionadas".
    void removeTicket(int row);
    // The totals of the selection (Edicion) or of the stored invoice (Consulta).
    const InvoiceAmounts& selectionAmounts() const { return amounts_; }

    // The labels of the totals panel and whether a class is shown.
    QString taxLabel(int index) const;
    QString baseLabel(int index) const;
    bool classShown(int index) const;
    QString regime() const { return regime_; }

    std::function<void()> changed;

private:
    void load();
    void reloadSelection();
    void notify();
    void readClient(std::int64_t client, QString& name, QString& nif);
    void showRefusal(const std::exception& e);
    int rateOf(int index) const;

    data::TDM_TABLAS& dm_;
    const data::WorkstationState& state_data_;
    ui::MessageService& messages_;
    std::unique_ptr<InvoiceBook> book_;
    State state_ = State::Consulta;
    std::int64_t editing_ = 0;   // the invoice being modified; 0 for a new one
    std::uint32_t lockedRecord_ = 0;
    InvoiceView view_;
    std::vector<TicketInfo> shown_, selection_;
    std::vector<std::int64_t> reserved_;   // reserved by this edit, given back on cancel
    InvoiceDraft draft_;
    QString draftClientName_, draftNif_;
    InvoiceAmounts amounts_;
    QString regime_ = QStringLiteral("P");
    std::array<int, 4> yearRates_{};
};

}  // namespace korban::invoicing
