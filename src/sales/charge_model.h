// ChargeModel: charging the sale on the terminal's screen, without a window. It holds the
// charge's own values (the payment methods panel and its page, the pending-client panel and the
// name typed there, the change due, the last charge's summary) and runs the steps a waiter
// walks: the tendered amount, a payment method, the change, the "final" key, a short payment
// booked to a named client, and the completion that stores the sale, frees the table, opens the
// drawer and prints the ticket. Owned by TerminalModel (one per terminal); what is written, and
// in which order, is ChargeStore's business.
//
// Event order: tenderedStep() (a table touched in charge mode, or a counter sale's service
// ended), then any of chooseMethod(), typing into ENTREGA with changeStep(), then charge() (the
// "final" key). A short payment opens the pending-client panel: acceptPending() completes,
// cancelPending() goes back to the amount. escape() completes without charging.
#pragma once

#include "charge_store.h"

#include "data/money.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korban::sales {

class TerminalModel;

struct PaymentMethod {
    std::int64_t code = 0;
    QString name;
    bool cash = true;   // INCREMENTA "S": the money goes into the drawer, so the amount is typed
};

class ChargeModel {
public:
    static constexpr int kMethodsPerPage = 8;

    explicit ChargeModel(TerminalModel& terminal);

    // ask_tendered_amount.
    void tenderedStep();
    // ENTREGAExit: the change and the customer display.
    void changeStep();
    // The focus enters ENTREGA: it is cleared and the change reads "0".
    void enterEntrega();

    // The payment methods panel (pn_fpago).
    void paymentClick();                            // btn_fpagoClick
    bool paymentPanel() const { return paymentPanel_; }
    std::vector<PaymentMethod> methodsPage() const;
    void pageMethods(int direction);                // -1 up, +1 down
    void chooseMethod(std::int64_t code);           // DBCtrlGrid4Click
    void leavePaymentPanel();

    // The "final" key while a sale waits to be charged.
    void charge();

    // The pending-client panel (PANEL_PAGO).
    bool pendingPanel() const { return pendingPanel_; }
    const QString& pendingClient() const { return client_; }
    void setPendingClient(const QString& name);
    void acceptPending();                           // bsSkinButtonLabel5Click
    void cancelPending();                           // fcImageBtn13Click

    // Escape in ENTREGA: completion without the payment check. For a split ticket: the split is
    // given up, its lines go back to the table.
    void escape();

    // A split ticket (SplitModel) waits for its money: `split` is on screen, `rest` stays on
    // the table, which bears the split mark until the charge (or the escape) ends the split.
    void startSplit(std::int64_t rest, std::int64_t split);
    std::int64_t splitOf() const { return splitOf_; }

    // Status panel 3: the last charge.
    const QString& lastCharge() const { return lastCharge_; }
    data::Money changeDue() const { return changeDue_; }
    // What the table pays now: the amount due less what the sale was paid since an earlier
    // charge booked it to a client (that charge's cash and every collection on its pending
    // item, on any day and at any workstation).
    data::Money dueNow() const;
    bool charging() const;                          // a sale waits for its money

    ChargeStore& store() { return store_; }

private:
    enum class Kind { Full, Short, Escape };
    void complete(Kind kind);
    bool stored(Kind kind);
    void printTicketAfterCharge();
    std::int64_t ticket() const;
    bool counterSale() const;
    std::optional<data::Money> tendered() const;
    void readMethods();

    TerminalModel& terminal_;
    ChargeStore store_;
    bool paymentPanel_ = false;
    bool pendingPanel_ = false;
    std::vector<PaymentMethod> methods_;
    int methodsTop_ = 0;
    std::int64_t method_ = 0;
    QString client_;
    data::Money changeDue_;
    data::Money paid_;
    QString lastCharge_;
    std::int64_t splitOf_ = 0;
};

}  // namespace korban::sales
