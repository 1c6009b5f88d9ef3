// TerminalModel: the sales terminal without its window. It owns the terminal's values for as
// long as the terminal is open (the screen shown, the mode, the current table and zone, the
// sale on screen and its current line, the waiter panel, the keypad's edit texts) and runs
// every operation of the tables screen and of order entry over the data module's handles.
// Tf_vtdo_t and Tf_vtdo_t_1024 are thin windows over it; tests drive it directly.
//
// States (docs/terminal.md has the full picture):
//  - screen(): Tables (the zone tabs) or Order (the sale on screen).
//  - mode(): what a touch means now. "" idle; "A" a table, counter sale or internal consumption
//    being opened/served after opening; "S" serving an open table; "I" internal consumption
//    (also: the next article is an invitation); "C" the next table touched is charged; "P" the
//    next table touched opens the advance panel; "R" the next table touched is checked for
//    unlocking. mode() is "" whenever the tables screen shows.
//  - notesMode(): the next table touched opens its notes panel.
//  - table(): the current table number ("0" the counter) of zone() (1..4, the active tab).
//  - The sale on screen is the current record of TB_CDTO_CAB (in insert or edit while served),
//    its lines the visible records of TB_CDTO_DET (scoped to the sale, newest first); while
//    linesOpen() the current line is a new line in insert state.
// Event order: create() once (false: the terminal cannot open), activate() at every showing,
// operations, refresh() every 5 s while the tables screen shows alone, requestClose() then
// close(). After each operation changed() is called so the window shows the new values.
#pragma once

#include "slips.h"
#include "table_states.h"
#include "terminal_hooks.h"

#include "app/workstation_state.h"
#include "data/money.h"
#include "data/tdm_tablas.h"
#include "ui/message_service.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::devices {
class CustomerDisplay;
class Devices;
class PortWriter;
class TicketReports;
enum class TicketOutcome;
}

namespace korban::sales {

class AdvanceModel;
class ChargeModel;
class NotesModel;
class SplitModel;
class TicketIssuer;
class TouchGrids;

// The edit boxes the keypad types into.
enum class Field { None, Mesa, Entrega, Quantity, Reference, Description, Price, Amount, Client, Operator };

// A table button as the zone grid shows it.
struct TableButton {
    int number = 0;
    std::string note;
    bool reserved = false;
    std::string letter;   // "", "N", "I", "S", "A"
};

// The keys of the terminal's numeric keypad.
enum class Key { D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, Comma, Clear, Minus, Enter, Final };

// What the model needs from outside: dialogs, the display, the later parts.
struct TerminalServices {
    ui::MessageService* messages = nullptr;
    devices::CustomerDisplay* display = nullptr;   // null: no display
    // The amount keypad dialog (Tfrm_anadido) with its caption; always a number (empty is 0).
    std::function<data::Money(const QString& caption)> askAmount;
    // The unlock password dialog (TF_Clave1): the text typed when it closed.
    std::function<QString()> askUnlockPassword;
    // The calculator (F10): its result, nullopt when it was left.
    std::function<std::optional<double>(double start)> calculator;
    // The time of day for HORA ("HH:MM:SS").
    std::function<std::string()> timeOfDay;
    TerminalHooks* hooks = nullptr;                // null: the defaults (TerminalHooks)
    // Where printouts go (tests: a recorder); null: the workstation's ports.
    std::function<std::unique_ptr<devices::PortWriter>()> portWriter;
    devices::TicketReports* ticketReports = nullptr;   // the page tickets of a "USB" port
    TicketIssuer* issuer = nullptr;                    // null: the fiscal records (FiscalIssuer)
    // The slip report of a "USB" kitchen or bar port; null: printed on the role's printer.
    SlipReportPrinter slipReport;
};

class TerminalModel {
public:
    enum class Screen { Tables, Order };
    // `large`: the 1024x768 terminal, with its differences.
    TerminalModel(data::TDM_TABLAS& tables, app::Workstation& workstation, TerminalServices services, bool large);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    // ---- Life ----
    // Opens the tables (messages and false when one cannot be opened: the terminal closes).
    bool create();
    void activate();
    // True when the terminal may close (asks when a sale is being served).
    bool requestClose();
    void close();
    void refresh();

    // ---- What the window shows ----
    Screen screen() const { return screen_; }
    const std::string& mode() const { return mode_; }
    bool notesMode() const { return notesMode_; }
    const QString& tableText() const { return mesa_; }
    int zone() const { return zone_; }
    bool large() const { return large_; }
    QString caption() const;
    QString shiftLabel() const;
    QString zoneLabel() const;                     // lb_zona: the active zone's name
    QColor zoneLabelColor() const { return zoneColor_; }
    const QString& status() const { return status_; }
    const QString& detail() const { return detail_; }   // lb_DETALLE ("" hidden)
    const QString& totalText() const { return total_; }
    const QString& paymentLabel() const { return payment_; }
    QColor paymentColor() const { return paymentColor_; }
    int paymentPointSize() const { return paymentSize_; }
    const QString& changeLabel() const { return change_; }
    const QString& entrega() const { return entrega_; }
    bool zoneShown(int zone) const;                // a zone with tables has a tab
    QString zoneName(int zone) const;
    int zoneTableCount(int zone) const;
    const std::vector<TableButton>& zoneButtons(int zone) const;
    bool linesOpen() const { return linesOpen_; }
    bool deleteAllowed() const;                    // btn_supr: not for a restricted user
    bool freePriceShown() const;                   // btn_libre: prices not fixed
    bool operatorLocked() const;                   // the OPERADOR box is fixed
    int quantityLength() const;                    // 7 with decimals, else 4
    bool printButtonShown(const std::string& port) const;
    // Waiter panel.
    bool waiterPanel() const { return waiterPanel_; }
    const QString& waiterTitle() const { return waiterTitle_; }
    const std::array<QString, 10>& waiterNames() const { return waiterNames_; }
    // The keypad's edit boxes: their texts and the box that has the focus.
    QString fieldText(Field field) const;
    Field focus() const { return focus_; }
    // The sale on screen.
    std::int64_t ticketNumber() const;
    data::Money due() const;                       // TOTAL_EU - ANTICIPO + PRESTAMO
    data::TDM_TABLAS& tables() { return tables_; }
    const app::WorkstationState& state() const { return workstation_.state(); }
    TableStates& states() { return states_; }
    TouchGrids& grids() { return *grids_; }
    ChargeModel& charging() { return *charge_; }
    const ChargeModel& charging() const { return *charge_; }
    // The advance/loan panel and the notes panel over a table.
    AdvanceModel& advance() { return *advance_; }
    NotesModel& notes() { return *notes_; }
    // "Dividir cuenta" over a table's amount due.
    SplitModel& split() { return *split_; }
    const SplitModel& split() const { return *split_; }
    // One of the side panels covers the tables screen (no refresh, no unlock mode meanwhile).
    bool panelShown() const;
    std::int64_t counterTicket() const { return counterTicket_; }
    // The line colour: red invitation or advance, green own consumption, blue loan.
    static QColor lineColor(store::TTzDbf& line);
    std::function<void()> changed;

    // ---- The tables screen ----
    void selectZone(int zone);                     // pn_mesasChange
    void touchTable(int zone, int number);         // DBCtrlGrid_z*Click
    void closeClick();                             // btn_cerrar: the next table is charged
    void counterSale();                            // btn_barra
    void ownConsumption();                         // btn_consumo
    void notesClick();                             // btn_notas
    void moneyClick();                             // btn_cobrar: advance payment mode
    void unlockClick();                            // rmesa
    // The MESA box: typed text and leaving it (the number check; with no sale on screen a typed
    // number acts as a touch on that table of the active zone).
    void setTableText(const QString& text);
    void typedTableExit();
    void escapeTable();                            // Escape in MESA: the sale is left, the table released

    // ---- The waiter panel ----
    void chooseWaiter(int k);                      // cam1..cam10 (1..10)
    void setWaiterCode(const QString& code);
    void acceptWaiter();
    void cancelWaiter();

    // ---- Order entry ----
    void touchArticle(std::int64_t code);          // DBText4Click
    void touchFamily(std::int64_t code);           // DBCtrlGrid2Click
    void key(Key key);                             // Control_botones
    void setFocus(Field field);
    // Text typed into one of the keypad's boxes from a keyboard.
    void setFieldText(Field field, const QString& text);
    void lineUp();                                 // btn_up, Up
    void lineDown();                               // btn_down, Down
    void deleteLine();                             // btn_supr
    void askDeleteLine();                          // Ctrl+Del
    void invitation();                             // btn_invitacion
    void freePrice();                              // btn_libre
    void priceExit();                              // CDBEdit4Exit
    void calculator();                             // F10 in the quantity, description, price boxes
    // The client search's result: the sale's client.
    void setClient(std::int64_t code);

    // ---- For the parts that build on the terminal (slips, charging, panels) ----
    void showTablesScreen();                       // show_tables_screen
    void refreshLines() { scopeLines(); }          // the lines view of the current sale again
    std::string waiterName(int k) const;           // EMPk of the year's record, "" outside 1..10
    void showOrderScreen();                        // show_order_screen
    // Positions TB_CDTO_CAB on a ticket (its lines follow). False when there is none.
    bool positionOnTicket(std::int64_t ticket);
    void recalcTotals();                           // RecalcTicketTotals on the sale, posted
    void showDue();                                // the `total` label
    void setTotalText(const QString& text) { total_ = text; }
    void setStatus(const QString& text);
    void setMode(const std::string& mode) { mode_ = mode; }
    void setPaymentLabel(const QString& text);
    void setEntrega(const QString& text) { entrega_ = text; }
    void setChangeLabel(const QString& text) { change_ = text; }
    void notify();
    ui::MessageService& messages() { return *services_.messages; }
    // The hooks in force (the later parts' or the defaults).
    TerminalHooks& hooksForParts() { return *hooks_; }
    devices::CustomerDisplay* display() { return services_.display; }
    const TerminalServices& services() const { return services_; }
    // The workstation's printers, drawer and ports, set up for this terminal.
    std::unique_ptr<devices::Devices> makeDevices();
    // The ticket of the sale current in TB_CDTO_CAB ("Ticket", and after a charge).
    devices::TicketOutcome printTicket();
    // The time of day "HH:MM:SS" (the services' clock, else the system's).
    std::string timeOfDay() const;

private:
    bool openTables();
    void loadWaiters();
    void readZones();
    void takeTable(int zone, int number);
    bool fitsStateFile(int zone, int number);
    bool tableExit();
    void openTable();
    void serveTable();
    void readyForLines();
    void endService();
    void dropEmptySale();
    void abandonSale();
    void startDirect(const std::string& mode, const QString& label, const QString& status);
    void showWaiterPanel();
    void newSaleOnDisplay();
    void lineChangeOnDisplay();
    void scopeLines();
    void insertLine();
    void cancelLine();
    bool lineBrowsing() const;
    bool lineInserting() const;
    bool headerEditing() const;
    int saleLineCount();
    void editText(QString& text, Key key);
    void showStock(store::TTzDbf& article);
    bool postLine();
    void afterLineChange(bool newLine = true);
    void moveLine(int step);
    void backToTables();
    void finalKey();
    data::Money zoneIncrease() const;
    // The line field behind one of the keypad's boxes (price and amount follow the price mode).
    std::string lineField(Field field) const;
    void setDetail();

    data::TDM_TABLAS& tables_;
    app::Workstation& workstation_;
    TerminalServices services_;
    std::unique_ptr<TerminalHooks> defaultHooks_;
    std::unique_ptr<TicketIssuer> defaultIssuer_;   // the fiscal records, unless the services give one
    TerminalHooks* hooks_ = nullptr;
    bool large_ = false;
    TableStates states_;
    std::unique_ptr<TouchGrids> grids_;
    std::unique_ptr<ChargeModel> charge_;
    std::unique_ptr<AdvanceModel> advance_;
    std::unique_ptr<NotesModel> notes_;
    std::unique_ptr<SplitModel> split_;

    Screen screen_ = Screen::Tables;
    std::string mode_;
    bool notesMode_ = false;
    QString mesa_;
    int zone_ = 1;
    QString status_, detail_, total_, payment_, change_, entrega_;
    QColor paymentColor_ = QColor(0, 128, 0);
    int paymentSize_ = 10;
    QColor zoneColor_ = Qt::white;
    std::array<std::vector<TableButton>, 4> buttons_;
    bool linesOpen_ = false;
    std::int64_t counterTicket_ = 0;
    std::int64_t openedTicket_ = 0;    // the sale this service opened
    bool openedHere_ = false;
    bool firstActivationDone_ = false;
    bool created_ = false;

    bool waiterPanel_ = false;
    QString waiterTitle_;
    std::array<QString, 10> waiterNames_;
    std::array<std::string, 10> waiterCodes_;
    int chosenWaiter_ = 0;
    QString waiterCode_;

    Field focus_ = Field::None;
    QString quantity_, reference_, description_, price_, amount_;
};

}  // namespace korban::sales
