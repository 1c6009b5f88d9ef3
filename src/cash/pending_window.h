// Tf_impagados, " Control de Pendientes de Cobro": the pending items ("Cobros Pendientes") and
// the collections made ("Cobros Realizados") in two tabs, with their totals, orders and the
// client filter; the payment panel for one sale (F8) or a client (F9); the in-place edit of
// "Imp. Pte."; delete, search, the printed list, the receipt of the last payment and the
// drawer. A thin window over PendingLedger, which holds the lists and writes the files.
// While the payment panel is open every list and command is disabled, so the payment is the
// one the panel shows.
#pragma once

#include <QDialog>

#include "pending_ledger.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace korban::app {
class Workstation;
}
namespace korban::devices {
class Devices;
}
namespace korban::reports {
class BandedReport;
}
namespace korban::ui {
class MessageService;
class TouchButton;
class NumericBox;
}

namespace korban::cash {

class RowsGrid;

class Tf_impagados : public QDialog {
    Q_OBJECT
public:
    Tf_impagados(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                 devices::Devices& devices, QWidget* parent = nullptr);
    ~Tf_impagados() override;

    bool created() const { return ledger_.isOpen(); }
    PendingLedger& ledger() { return ledger_; }
    PendingTab activeTab() const;
    void showTab(PendingTab tab);
    RowsGrid* grid(PendingTab tab) const { return tab == PendingTab::Pending ? pending_ : collected_; }
    QLabel* label(const QString& objectName) const;
    ui::TouchButton* button(const QString& objectName) const;
    QWidget* paymentPanel() const { return panel_; }
    QLineEdit* amountBox() const;

    // The commands, as the buttons and keys run them.
    void bsSkinButton1Click();   // F8: one sale
    void btn_PAGOClick();        // F9: the client
    void fcImageBtn1Click();     // panel: accept
    void fcImageBtn2Click();     // panel: cancel
    void btn_filtroClick();
    void bt_indiceClick(PendingTab tab);
    void clientTotalClick(PendingTab tab);
    void btn_borrarClick();      // F3
    void btn_buscaClick();       // F10
    void btn_imprimirClick();    // F11
    void btn_reciboClick();
    void btn_cajonClick();       // F12
    void fcImageBtn3Click();     // the sale's operations
    // The in-place edit of "Imp. Pte." of a row of the pending list.
    void editPendingCell(int row, const QString& text);

    // Replaceable for tests and screenshots: the search (the chosen record number, 0 when
    // none), the receipt's preview of a "USB" port, the detail window.
    std::function<std::uint32_t(PendingTab tab)> searchRecord;
    std::function<void(reports::BandedReport&)> previewReceipt;
    std::function<void(const std::string& ticket, int year)> openDetail;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    QWidget* buildPendingTab();
    QWidget* buildCollectedTab();
    QWidget* buildPanel();
    void showLists();
    void showList(PendingTab tab);
    void showTotals();
    void showStatus();
    void openPanel(PaymentKind kind);
    void setPanelOpen(bool open);
    void move(int how);
    bool mayClose();

    data::TDM_TABLAS& tables_;
    app::Workstation& workstation_;
    ui::MessageService& messages_;
    devices::Devices& devices_;
    PendingLedger ledger_;
    std::optional<PendingLedger::Offer> offer_;
    bool filling_ = false;

    QTabWidget* tabs_ = nullptr;
    RowsGrid* pending_ = nullptr;
    RowsGrid* collected_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* panelCaption_ = nullptr;
    QLabel* panelOwed_ = nullptr;
    ui::NumericBox* amount_ = nullptr;
    QWidget* commands_ = nullptr;
    QLabel* status0_ = nullptr;
    QLabel* status1_ = nullptr;
};

// The window as the menu opens it, modal over `parent`, with the workstation's devices.
void OpenPendientes(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                    QWidget* parent);

}  // namespace korban::cash
