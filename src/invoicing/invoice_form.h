// TF_FCDTO, the invoicing window: a thin view over InvoiceModel. It lays out the button bar,
// the header panel pn_op1, the tickets panel pn_grid (grid, the ticket box N_Albaran with its
// search and add buttons, the list "Ventas Seleccionadas") and the totals panel, forwards keys
// and touches to the model and redraws when the model changes. The three searches (clients,
// sales, invoices) are TFBusca1 components it owns; Ins in the client box opens the client
// form nested. Opened modally from the menu ("Facturar Ticket").
#pragma once

#include "invoice_model.h"

#include "app/workstation_state.h"
#include "ui/record_search.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QWidget;

namespace korban::ui {
class TouchButton;
}

namespace korban::invoicing {

class TF_FCDTO : public QDialog {
public:
    TF_FCDTO(data::TDM_TABLAS& tables, const data::WorkstationState& dataState, const app::WorkstationState& state,
             ui::MessageService& messages, InvoiceFiscal& fiscal, QWidget* parent = nullptr);
    ~TF_FCDTO() override;

    bool created() const { return created_; }
    InvoiceModel& model() { return model_; }

    // Replaced by tests and tools: the nested client form (answers the code box), the
    // printing of the current invoice.
    std::function<QString()> nestedClients;
    std::function<void()> print;

    ui::TFBusca1& clientSearch() { return clientSearch_; }
    ui::TFBusca1& saleSearch() { return saleSearch_; }
    ui::TFBusca1& invoiceSearch() { return invoiceSearch_; }

    // The actions of the keys, for the buttons and the tests.
    void searchClient();
    void searchSale();
    void searchInvoice();
    void addTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildButtons();
    QWidget* buildHeader();
    QWidget* buildTickets();
    QWidget* buildTotals();
    QWidget* buildNavigation();
    void setupSearches();
    void refresh();
    void readHeaderBoxes();

    InvoiceModel model_;
    const app::WorkstationState& state_;
    ui::MessageService& messages_;
    data::TDM_TABLAS& tables_;
    bool created_ = false;
    bool showing_ = false;

    ui::TFBusca1 clientSearch_, saleSearch_, invoiceSearch_;

    ui::TouchButton *insert_ = nullptr, *annul_ = nullptr, *modify_ = nullptr, *accept_ = nullptr,
                    *cancel_ = nullptr, *print_ = nullptr, *search_ = nullptr, *close_ = nullptr;
    std::array<ui::TouchButton*, 4> moves_{};
    QWidget *header_ = nullptr, *ticketsPanel_ = nullptr;
    QLineEdit *date_ = nullptr, *number_ = nullptr, *client_ = nullptr, *clientName_ = nullptr, *nif_ = nullptr,
              *ticketBox_ = nullptr;
    QCheckBox* paid_ = nullptr;
    QLabel *paidLight_ = nullptr, *annulled_ = nullptr, *status_ = nullptr;
    ui::TouchButton *clientButton_ = nullptr, *ticketSearch_ = nullptr, *ticketAdd_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QListWidget* selection_ = nullptr;
    QLabel* selectionTitle_ = nullptr;
    std::array<QLabel*, 4> baseLabels_{}, baseValues_{}, taxLabels_{}, taxValues_{}, reqLabels_{}, reqValues_{};
    QLabel *importe_ = nullptr, *total_ = nullptr;
};

// The menu's "Facturar Ticket".
void RunFacturarTicket(data::TDM_TABLAS& tables, const app::Workstation& workstation, ui::MessageService& messages,
                       QWidget* parent);

}  // namespace korban::invoicing
