// Tf_vtdo_t and Tf_vtdo_t_1024: the sales terminal's window for 800x600 and 1024x768 screens,
// one implementation with two layouts. The window owns its widgets and the terminal model and
// only forwards touches, keys and focus to the model, then shows what the model holds: the
// navigation bar, the zone tabs with the table buttons, the order screen (ticket header, lines,
// current line, keypad, families and articles), the waiter panel and the status bar.
// Opened modally by the main menu's "Mesas"; closing it closes the terminal's tables.
#pragma once

// moc cannot read the C++20 library headers these bring; it needs none of their types.
#ifndef Q_MOC_RUN
#include "terminal_model.h"
#endif

#include <QDialog>
#include <QTimer>

#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;

namespace korban::ui {
class RecordGrid;
class TFBusca1;
class TouchButton;
}  // namespace korban::ui

namespace korban::sales {

class AdvancePanel;
class NotesPanel;
class SplitPanel;
class PaymentPanel;
class PendingPanel;
class PictureGrid;
class ZoneGrid;

class Tf_vtdo_t : public QDialog {
    Q_OBJECT
public:
    Tf_vtdo_t(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
              TerminalHooks* hooks = nullptr, QWidget* parent = nullptr, bool large = false);
    ~Tf_vtdo_t() override;

    // False when the terminal could not open its tables (the message was shown): do not show it.
    bool created() const { return created_; }
    TerminalModel& model() { return *model_; }

    // The window's parts, for tests and screenshots.
    ZoneGrid* zoneGrid(int zone) const;
    PictureGrid* families() const { return families_; }
    PictureGrid* articles() const { return articles_; }
    ui::RecordGrid* linesGrid() const { return lines_; }
    PaymentPanel* paymentPanel() const { return paymentPanel_; }
    PendingPanel* pendingPanel() const { return pendingPanel_; }
    AdvancePanel* advancePanel() const { return advancePanel_; }
    NotesPanel* notesPanel() const { return notesPanel_; }
    SplitPanel* splitPanel() const { return splitPanel_; }
    QLineEdit* edit(Field field) const;
    ui::TouchButton* button(const QString& objectName) const;
    QTabWidget* zoneTabs() const { return zones_; }
    // The search of the sale's client (FBusca_cli).
    ui::TFBusca1& clientSearch() { return *clientSearch_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildNavigation();
    QWidget* buildTablesScreen();
    QWidget* buildOrderScreen();
    QWidget* buildHeaderPanel();
    QWidget* buildLinePanel();
    QWidget* buildKeypad();
    QWidget* buildTouchGrids();
    QWidget* buildWaiterPanel();
    void buildChargePanels();
    QLineEdit* makeEdit(Field field, const QString& name, const QString& accessible, int width);
    ui::TouchButton* makeButton(const QString& caption, const QString& name, QWidget* parent, const QString& hint = {});
    void showModel();
    void showButtons();
    void showEdits();
    void focusChanged(QWidget* now);
    void searchClient();
    void searchPendingClient();
    void exitClick();

    app::Workstation& workstation_;
    std::unique_ptr<devices::CustomerDisplay> display_;
    std::unique_ptr<TerminalModel> model_;
    std::unique_ptr<ui::TFBusca1> clientSearch_;
    bool large_ = false;
    bool created_ = false;
    bool showing_ = false;
    double scale_ = 1.0;

    QLabel* titleBand_ = nullptr;
    QStackedWidget* middle_ = nullptr;
    QWidget* tablesScreen_ = nullptr;
    QWidget* orderScreen_ = nullptr;
    QWidget* waiterPanel_ = nullptr;
    PaymentPanel* paymentPanel_ = nullptr;
    PendingPanel* pendingPanel_ = nullptr;
    AdvancePanel* advancePanel_ = nullptr;
    NotesPanel* notesPanel_ = nullptr;
    SplitPanel* splitPanel_ = nullptr;
    QWidget* charge_ = nullptr;
    QTabWidget* zones_ = nullptr;
    std::map<int, ZoneGrid*> zoneGrids_;
    QLabel* lbTurno_ = nullptr;
    QLabel* lbZona_ = nullptr;
    QLabel* lbDetalle_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* lbFpago_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* lineState_ = nullptr;
    QLabel* clientName_ = nullptr;
    QLabel* ticketLabel_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* waiterTitle_ = nullptr;
    QLineEdit* waiterCode_ = nullptr;
    std::map<Field, QLineEdit*> edits_;
    std::map<QString, ui::TouchButton*> buttons_;
    std::vector<ui::TouchButton*> waiterButtons_;
    ui::RecordGrid* lines_ = nullptr;
    PictureGrid* families_ = nullptr;
    PictureGrid* articles_ = nullptr;
    std::vector<QLabel*> statusPanels_;
    QTimer timer_;
    QMetaObject::Connection focusWatch_;
};

class Tf_vtdo_t_1024 : public Tf_vtdo_t {
    Q_OBJECT
public:
    Tf_vtdo_t_1024(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                   TerminalHooks* hooks = nullptr, QWidget* parent = nullptr)
        : Tf_vtdo_t(tables, workstation, messages, hooks, parent, true) {}
};

}  // namespace korban::sales
