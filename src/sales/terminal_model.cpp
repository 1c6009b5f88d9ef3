// The tables side of the terminal: creation and activation, the zones and their buttons, table
// touches in every mode, the table number check, opening and serving a table, the end of the
// service, the counter sale and internal consumption, the waiter panel, unlocking and closing.
#include "terminal_model.h"

#include "charge_model.h"
#include "fiscal_issuer.h"
#include "split_model.h"
#include "table_panels.h"
#include "touch_grids.h"
#include "terminal_texts.h"

#include "data/zone_tables.h"
#include "devices/customer_display.h"
#include "devices/device_set.h"
#include "store/errors.h"
#include "ui/number_format.h"

#include <algorithm>
#include <cstdlib>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::ErrorMode;
using store::ErrorModeScope;
using store::TTzDbf;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

int toInt(const std::string& text) { return std::atoi(text.c_str()); }

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TerminalModel::TerminalModel(data::TDM_TABLAS& tables, app::Workstation& workstation, TerminalServices services,
                             bool large)
    : tables_(tables), workstation_(workstation), services_(std::move(services)), large_(large),
      states_(tables, [this] { return state().work_date.dmy() + state().shift_code; }),
      grids_(std::make_unique<TouchGrids>(tables)) {
    defaultHooks_ = std::make_unique<TerminalHooks>();
    hooks_ = services_.hooks ? services_.hooks : defaultHooks_.get();
    charge_ = std::make_unique<ChargeModel>(*this);
    if (!services_.issuer && services_.messages) {
        defaultIssuer_ = std::make_unique<FiscalIssuer>(workstation_, messages());
        services_.issuer = defaultIssuer_.get();
    }
    advance_ = std::make_unique<AdvanceModel>(*this);
    notes_ = std::make_unique<NotesModel>(*this);
    split_ = std::make_unique<SplitModel>(*this);
    charge_->store().issuer = services_.issuer;
}

std::unique_ptr<devices::Devices> TerminalModel::makeDevices() {
    auto devices = std::make_unique<devices::Devices>(state(), messages(),
                                                      services_.portWriter ? services_.portWriter() : nullptr,
                                                      services_.ticketReports);
    if (services_.timeOfDay) devices->tickets().timeOfPrinting = [this] { return timeOfDay().substr(0, 5); };
    return devices;
}

devices::TicketOutcome TerminalModel::printTicket() {
    if (TicketIssuer* issuer = charge_->store().issuer) {
        if (const std::string why = issuer->beforePrint(tables_); !why.empty()) {
            messages().error(texts::kFiscalTitle, texts::ticketWithoutRecord(ticketNumber(), QString::fromStdString(why)));
            return devices::TicketOutcome::Nothing;
        }
    }
    return makeDevices()->tickets().printCurrentSale(tables_, state());
}

std::string TerminalModel::timeOfDay() const {
    if (services_.timeOfDay) return services_.timeOfDay();
    return devices::CurrentTimeHHMM() + ":00";
}

TerminalModel::~TerminalModel() = default;

void TerminalModel::notify() {
    if (changed) changed();
}

// ---------------------------------------------------------------- what the window shows

QString TerminalModel::caption() const { return state().price_mode == "I" ? texts::kCaptionIncluded : texts::kCaptionNet; }

QString TerminalModel::shiftLabel() const {
    const std::string& s = state().shift_code;
    if (s == "M") return QStringLiteral("T.Mañana");
    if (s == "T") return QStringLiteral("T.Tarde");
    if (s == "N") return QStringLiteral("T.Noche");
    return QStringLiteral("T.Único");
}

QString TerminalModel::zoneName(int zone) const {
    return zone >= 1 && zone <= 4 ? q(state().zone_names[zone - 1]) : QString();
}
QString TerminalModel::zoneLabel() const { return zoneName(zone_); }

int TerminalModel::zoneTableCount(int zone) const {
    return zone >= 1 && zone <= 4 ? std::max(0, toInt(trim(state().zone_tables[zone - 1]))) : 0;
}

bool TerminalModel::zoneShown(int zone) const { return zoneTableCount(zone) > 0; }

const std::vector<TableButton>& TerminalModel::zoneButtons(int zone) const {
    return buttons_[static_cast<std::size_t>(std::clamp(zone, 1, 4) - 1)];
}

bool TerminalModel::deleteAllowed() const { return !state().restricted_user; }
bool TerminalModel::freePriceShown() const { return state().fixed_prices == "N"; }
bool TerminalModel::operatorLocked() const { return state().operator_fixed == "S"; }
int TerminalModel::quantityLength() const { return state().quantity_decimals ? 7 : 4; }

bool TerminalModel::printButtonShown(const std::string& port) const {
    const std::string p = trim(port);
    return screen_ == Screen::Tables && !p.empty() && p != "Nada";
}

std::int64_t TerminalModel::ticketNumber() const {
    const TTzDbf& h = tables_.TB_CDTO_CAB;
    return h.Active() && (!h.IsEmpty() || h.State() == DataSetState::Insert)
               ? const_cast<TTzDbf&>(h).FieldByName("N_ALBARAN").AsInteger()
               : 0;
}

Money TerminalModel::due() const {
    TTzDbf& h = const_cast<TTzDbf&>(tables_.TB_CDTO_CAB);
    if (!h.Active() || (h.IsEmpty() && h.State() != DataSetState::Insert)) return Money();
    const auto m = [&](const char* f) { return Money::parse(h.FieldByName(f).AsString()); };
    return m("TOTAL_EU") - m("ANTICIPO") + m("PRESTAMO");
}

QColor TerminalModel::lineColor(TTzDbf& line) {
    const std::string invitation = line.FieldByName("INVITACION").AsString();
    if (invitation == "S" || invitation == "A") return QColor(200, 0, 0);
    if (line.FieldByName("CON_PROPIO").AsString() == "S") return QColor(0, 128, 0);
    if (line.FieldByName("PRESTAMO").AsString() == "S") return QColor(0, 0, 200);
    return {};
}

void TerminalModel::setStatus(const QString& text) { status_ = text; }

std::string TerminalModel::waiterName(int k) const {
    return k >= 1 && k <= 10 ? waiterNames_[k - 1].toStdString() : std::string();
}

void TerminalModel::setPaymentLabel(const QString& text) {
    payment_ = text;
    if (large_) {
        paymentColor_ = QColor(0, 128, 0);
        paymentSize_ = 10;
    }
}

void TerminalModel::showDue() { total_ = ui::formatN(due().toDouble()); }

// ---------------------------------------------------------------- creation and activation

namespace {

struct Opening {
    TTzDbf* table;
    QString file;       // as the message names it
    const char* tag;    // order set by the terminal; nullptr keeps the first tag
};

}  // namespace

bool TerminalModel::openTables() {
    std::vector<Opening> plan = {{&tables_.TB_CLIENTES, QStringLiteral("Clientes."), nullptr},
                                 {&tables_.TB_ARTICULOS, QStringLiteral("Articulos."), nullptr},
                                 {&tables_.TEMP_ARTICULOS, QStringLiteral("Articulos."), "Datos_a7"}};
    for (int z = 1; z <= 4; ++z) {
        if (!zoneShown(z)) continue;
        plan.push_back({&states_.tableList(z), QStringLiteral("Nº Mesas-%1.").arg(z), "DATOS_1"});
        plan.push_back({&states_.stateTable(z), QStringLiteral("Control de Mesas%1").arg(z), "DATOS_1"});
    }
    plan.push_back({&tables_.TB_FPAGOS, QStringLiteral("Formas de Pagos."), nullptr});
    plan.push_back({&tables_.TB_FAMILIAS, QStringLiteral("Familias de Articulos."), nullptr});
    plan.push_back({&tables_.TEMP_FAMILIAS, QStringLiteral("Familias de Articulos."), "Datos_3"});
    plan.push_back({&tables_.TB_CONTROL, QStringLiteral("Parametros."), nullptr});
    plan.push_back({&tables_.TB_CDTO_DET, QStringLiteral("Ventas Detalles."), "DATOS_1"});
    plan.push_back({&tables_.TB_CDTO_CAB, QStringLiteral("Ventas Cabecera."), "Datos_1"});
    ErrorModeScope catching(ErrorMode::Catch);
    for (const Opening& o : plan) {
        try {
            o.table->HideDeletedRecs = true;
            if (!o.table->Active()) o.table->Open();
            if (o.tag) o.table->SetOrderToTag(o.tag);
        } catch (const std::exception&) {
            messages().error(texts::kIncompleteTitle, texts::openError(o.file));
            status_ = texts::kTableClosed;
            close();
            return false;
        }
    }
    for (int z = 1; z <= 4; ++z)
        if (zoneShown(z)) states_.tableList(z).Last();
    return true;
}

// Waiters 1..10 from the year's record; without one, a single operator.
void TerminalModel::loadWaiters() {
    waiterNames_ = {};
    waiterCodes_ = {};
    TTzDbf& c = tables_.TB_CONTROL;
    if (!c.FindExact(std::to_string(state().work_year))) {
        waiterNames_[0] = texts::kSingleOperator;
        return;
    }
    for (int k = 1; k <= 10; ++k) {
        waiterNames_[k - 1] = q(trim(c.FieldByName("EMP" + std::to_string(k)).AsString()));
        char code[12];
        std::snprintf(code, sizeof code, "ACCESO%02d", k);
        waiterCodes_[k - 1] = trim(c.FieldByName(code).AsString());
    }
}

bool TerminalModel::create() {
    firstActivationDone_ = false;
    if (!openTables()) return false;
    loadWaiters();
    states_.forgetCapacities();
    created_ = true;
    showTablesScreen();
    zone_ = 1;
    for (int z = 1; z <= 4; ++z)
        if (zoneShown(z)) {
            zone_ = z;
            break;
        }
    notify();
    return true;
}

void TerminalModel::activate() {
    zoneColor_ = Qt::white;
    if (!created_ || firstActivationDone_) {
        notify();
        return;
    }
    for (int z = 1; z <= 4; ++z)
        if (zoneShown(z)) states_.ensureRecord(z);
    // A charge cut off (a power cut, a killed program) is finished or undone before any
    // table is shown.
    try {
        charge_->store().repairAll([this](int z) { return zoneShown(z); });
    } catch (const TicketNotIssued& e) {
        messages().error(texts::kFiscalTitle, QString::fromUtf8(e.what()));
    }
    if (services_.issuer) services_.issuer->recover(tables_);
    TTzDbf& header = tables_.TB_CDTO_CAB;
    header.SetScrollCallback([this](TTzDbf&) { scopeLines(); });
    header.Last();
    grids_->attach();
    if (services_.display) services_.display->showOpening(state().work_date);
    showDue();
    firstActivationDone_ = true;
    mode_.clear();
    refresh();
}

void TerminalModel::readZones() {
    for (int z = 1; z <= 4; ++z) {
        auto& buttons = buttons_[z - 1];
        buttons.clear();
        if (!zoneShown(z)) continue;
        const std::vector<TableEntry> entries = states_.entries(z);
        int highest = 0;
        for (const TableEntry& e : entries) highest = std::max(highest, e.number);
        const std::vector<std::string> letters = states_.letters(z, std::min(highest, data::kMaxZoneTables));
        for (const TableEntry& e : entries) {
            TableButton b{e.number, e.note, e.reserved, {}};
            if (e.number >= 1 && e.number <= static_cast<int>(letters.size())) b.letter = letters[e.number - 1];
            if (isChargeMark(b.letter)) b.letter = "A";   // a charge being stored: busy for a moment
            buttons.push_back(b);
        }
    }
}

bool TerminalModel::panelShown() const { return waiterPanel_ || advance_->shown() || notes_->shown(); }

// Only while the tables screen shows alone (a panel over it is being used).
void TerminalModel::refresh() {
    if (!created_ || screen_ != Screen::Tables || panelShown()) return;
    readZones();
    notify();
}

void TerminalModel::selectZone(int zone) {
    if (!zoneShown(zone)) return;
    zone_ = zone;
    static const QColor colours[] = {Qt::black, QColor(0, 128, 128), Qt::gray, QColor(0, 0, 128)};
    zoneColor_ = colours[zone - 1];
    notify();
}

// ---------------------------------------------------------------- screens

void TerminalModel::setDetail() {
    detail_ = mesa_ == QStringLiteral("0") ? texts::kCounterDetail
                                           : QStringLiteral("MESA ") + mesa_ + QStringLiteral("  -  ") + zoneLabel();
}

void TerminalModel::showOrderScreen() {
    setDetail();
    screen_ = Screen::Order;
}

void TerminalModel::showTablesScreen() {
    detail_.clear();
    mode_.clear();
    notesMode_ = false;
    screen_ = Screen::Tables;
    linesOpen_ = false;
    status_ = texts::kWaiting;
    focus_ = Field::None;
    readZones();
}

// ---------------------------------------------------------------- the sale on screen

bool TerminalModel::headerEditing() const {
    const DataSetState s = tables_.TB_CDTO_CAB.State();
    return s == DataSetState::Insert || s == DataSetState::Edit;
}

bool TerminalModel::positionOnTicket(std::int64_t ticket) {
    TTzDbf& h = tables_.TB_CDTO_CAB;
    if (!h.Active() || ticket == 0) return false;
    if (headerEditing()) h.Cancel();
    h.SetOrderToTag("Datos_1");
    return h.FindExact(std::to_string(ticket));
}

// The lines of the sale on screen: the lines handle scoped to the header's ticket, newest
// first, on the first of them.
void TerminalModel::scopeLines() {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    TTzDbf& header = tables_.TB_CDTO_CAB;
    if (!lines.Active() || lines.State() != DataSetState::Browse) return;
    lines.SetWhileTo("");
    if (!header.Active() || (header.IsEmpty() && header.State() != DataSetState::Insert)) {
        lines.SetWhileTo("N_albaran==\"\"");
        lines.First();
        return;
    }
    const std::string key = header.KeyText("C_ALBARAN");
    const std::string scope = "N_albaran==\"" + key + "\"";
    // Already scoped to this sale from one of its lines: the first line again is enough.
    if (lines.WhileText() == scope && !lines.IsEmpty()) {
        lines.First();
        if (!lines.IsEmpty() && lines.KeyText("N_ALBARAN") == key) return;
    }
    lines.SetWhileTo("");
    lines.Find(key);
    lines.SetWhileTo(scope);
    lines.First();
}

void TerminalModel::recalcTotals() {
    TTzDbf& header = tables_.TB_CDTO_CAB;
    if (!headerEditing()) return;
    const bool inserting = header.State() == DataSetState::Insert;
    if (lineBrowsing()) scopeLines();
    tables_.RecalcTicketTotals();
    // The totals are stored with every change of lines, so the sale on disk always adds up.
    if (!inserting && header.Post()) header.Edit();
}

void TerminalModel::newSaleOnDisplay() {
    if (!services_.display) return;
    TTzDbf& h = tables_.TB_CDTO_CAB;
    services_.display->showNewSale(ticketNumber(), h.Active() && !h.IsEmpty()
                                                       ? Money::parse(h.FieldByName("TOTAL_EU").AsString())
                                                       : Money());
}

void TerminalModel::lineChangeOnDisplay() {
    if (!services_.display) return;
    services_.display->showLineChange(ticketNumber(),
                                      Money::parse(tables_.TB_CDTO_CAB.FieldByName("TOTAL_EU").AsString()));
}

// ---------------------------------------------------------------- table touches

void TerminalModel::touchTable(int zone, int number) {
    if (!created_ || screen_ != Screen::Tables || waiterPanel_ || !zoneShown(zone)) return;
    zone_ = zone;
    entrega_.clear();
    change_.clear();
    grids_->firstFamily();
    mesa_ = QString::number(number);
    // A table still bearing a charge's mark: that charge is finished (or undone) first, once
    // the workstation storing it is done, so the touch acts on the table as it really is.
    try {
        if (charge_->store().repair(zone, number)) readZones();
    } catch (const TicketNotIssued& e) {
        messages().error(texts::kFiscalTitle, QString::fromUtf8(e.what()));
        readZones();
        notify();
        return;
    }
    if (mode_ == "R") {
        const std::string letter = states_.letter(zone, number);
        if ((letter == "A" || letter == "I") && messages().askYesNo(texts::kUnlockTitle, texts::kUnlockQuestion))
            states_.releasePending(zone, number);
        mode_.clear();
        readZones();
    } else if (notesMode_) {
        hooks_->notesPanel(*this, zone, number);
    } else if (mode_ == "P") {
        const bool record = states_.hasRecord(zone);
        const std::string letter = states_.letter(zone, number);
        if (!record || letter == "S") {
            positionOnTicket(states_.ticket(zone, number));
            hooks_->advancePanel(*this, zone, number);
        } else {
            if (letter == "A") messages().warning(texts::kBusyTitle, texts::kBusy);
            mode_.clear();
        }
    } else if (mode_ == "C") {
        const std::string letter = states_.letter(zone, number);
        if (states_.hasRecord(zone) && letter != "S") {
            mode_.clear();
        } else if (letter == "S") {
            positionOnTicket(states_.ticket(zone, number));
            setPaymentLabel(texts::kCash);
            showOrderScreen();
            status_ = texts::kClosing;
            hooks_->tenderedStep(*this);
        }
    } else {
        takeTable(zone, number);
    }
    notify();
}

// An idle touch: the lock check and the mark in one step on the state record, then opening a
// free table or serving an open one.
void TerminalModel::takeTable(int zone, int number) {
    if (!fitsStateFile(zone, number)) return;
    switch (states_.take(zone, number)) {
        case TableStates::Take::NoRecord: return;
        case TableStates::Take::Busy:
            messages().warning(texts::kBusyTitle, texts::kBusy);
            mesa_.clear();
            readZones();
            return;
        case TableStates::Take::Free:
            screen_ = Screen::Order;
            mode_ = "A";
            status_ = texts::kOpening;
            tableExit();
            break;
        case TableStates::Take::Open:
            if (positionOnTicket(states_.ticket(zone, number))) screen_ = Screen::Order;
            mode_ = "S";
            status_ = texts::kServing;
            tableExit();
            break;
    }
    if (screen_ == Screen::Order) showDue();
}

// A table the zone's state file has no ticket field for (a file of an older version holds 45)
// is refused before anything is written.
bool TerminalModel::fitsStateFile(int zone, int number) {
    const int capacity = states_.ticketSlots(zone);
    if (number <= capacity) return true;
    messages().warning(texts::kTableBeyondFileTitle,
                       QStringLiteral("La Mesa %1 no se puede usar: el fichero de estado de la zona %2 solo admite "
                                      "las mesas 1 a %3.\rVaya a Utilidades->Parametros y vuelva a definir las mesas "
                                      "de esta zona.")
                           .arg(number)
                           .arg(zoneName(zone))
                           .arg(capacity));
    mesa_.clear();
    return false;
}

void TerminalModel::closeClick() {
    if (screen_ != Screen::Tables) return;
    mode_ = "C";
    status_ = texts::kChooseTableToCharge;   // the waiter sees what the next touch does
    notify();
}

void TerminalModel::notesClick() {
    if (screen_ != Screen::Tables) return;
    mode_.clear();
    notesMode_ = true;
    notify();
}

void TerminalModel::moneyClick() {
    if (screen_ != Screen::Tables) return;
    mode_ = "P";
    notify();
}

// ---------------------------------------------------------------- the table number

void TerminalModel::setTableText(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit() && digits.size() < 3) digits += c;
    mesa_ = digits;
    notify();
}

// A number typed into MESA while no sale is on screen acts as a touch on that table of the
// active zone (the same lock check and mark); with a sale on screen its table stays.
void TerminalModel::typedTableExit() {
    if (headerEditing()) {
        mesa_ = QString::number(tables_.TB_CDTO_CAB.FieldByName("MESA").AsInteger());
        notify();
        return;
    }
    if (mesa_.trimmed().isEmpty()) mesa_ = QStringLiteral("0");
    const int n = mesa_.toInt();
    if (n > data::kMaxZoneTables || n == 0 || mode_ == "C" || mode_ == "P" || mode_ == "R") {
        tableExit();
    } else {
        const std::string mode = mode_;
        mode_.clear();
        takeTable(zone_, n);
        if (mode_.empty()) mode_ = mode;
    }
    notify();
}

// mesaExit: the number check, then the opening, serving or charging goes on.
bool TerminalModel::tableExit() {
    if (mesa_.trimmed().isEmpty()) mesa_ = QStringLiteral("0");
    const int n = mesa_.toInt();
    if (n > data::kMaxZoneTables) {
        messages().warning(texts::kTableNumberTitle, texts::kTableNumber);
        mesa_ = QStringLiteral("0");
        return false;
    }
    mesa_ = QString::number(n);
    if (n != 0 && !fitsStateFile(zone_, n)) return false;
    const std::optional<std::string> stored = n != 0 ? states_.letterIfRecord(zone_, n) : std::nullopt;
    if (stored) {
        const std::string& letter = *stored;
        const auto refuse = [&](const QString& title, const QString& text) {
            messages().warning(title, text);
            mesa_.clear();
            focus_ = Field::Mesa;
            return false;
        };
        if ((mode_ == "A" || mode_ == "I") && letter == "S") return refuse(texts::kOpenErrorTitle, texts::kAlreadyOpen);
        if (mode_ == "C") {
            if (letter != "S") return refuse(texts::kCloseErrorTitle, texts::kNotOpen);
            positionOnTicket(states_.ticket(zone_, n));
        }
        if (mode_ == "S") {
            if (letter != "S" && letter != "A") return refuse(texts::kServeErrorTitle, texts::kNotOpen);
            if (!headerEditing()) positionOnTicket(states_.ticket(zone_, n));
        }
    }
    if (mode_ == "A" || mode_ == "I") openTable();
    else if (mode_ == "C") hooks_->tenderedStep(*this);
    else if (mode_ == "S") serveTable();
    return true;
}

// ---------------------------------------------------------------- opening, serving, ending

void TerminalModel::openTable() {
    change_.clear();
    newSaleOnDisplay();   // before the new header: the number and total of the one current until now
    showOrderScreen();
    tables_.next_line = 0;
    TTzDbf& header = tables_.TB_CDTO_CAB;
    header.Append();
    static const char* const zoneLetters[] = {"A", "B", "C", "D"};
    header.FieldByName("ZONA").SetAsString(zoneLetters[zone_ - 1]);
    header.FieldByName("MESA").SetAsInteger(mesa_.toInt());
    header.FieldByName("FECHA").SetAsDate(state().work_date);
    header.FieldByName("HORA").SetAsString(services_.timeOfDay ? services_.timeOfDay() : std::string());
    header.FieldByName("SITUACION").SetAsString("P");
    header.FieldByName("OPERADOR").SetAsInteger(state().operator_number);
    openedTicket_ = header.FieldByName("N_ALBARAN").AsInteger();
    if (mesa_ == QStringLiteral("0")) counterTicket_ = openedTicket_;
    openedHere_ = true;
    if (state().operator_fixed == "S") readyForLines();
    else showWaiterPanel();
}

void TerminalModel::serveTable() {
    change_.clear();
    newSaleOnDisplay();
    showOrderScreen();
    openedHere_ = false;
    tables_.TB_CDTO_CAB.Edit();
    readyForLines();
}

// OPERADORExit: the sale is ready for lines.
void TerminalModel::readyForLines() {
    if (mode_.empty()) return;
    TTzDbf& header = tables_.TB_CDTO_CAB;
    if (state().operator_fixed == "S" && header.FieldByName("OPERADOR").AsInteger() == 0) {
        showWaiterPanel();
        return;
    }
    header.FieldByName("DTO").SetAsInteger(header.FieldByName("DTO_CLI").AsInteger());
    if (headerEditing()) header.Post();
    scopeLines();
    header.Edit();
    insertLine();
    screen_ = Screen::Order;
    linesOpen_ = true;
    focus_ = Field::Quantity;
}

// The stored lines of the sale on screen (the lines handle is kept scoped to it); the
// current line stays where it is.
int TerminalModel::saleLineCount() {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    if (!lines.Active() || lines.State() != DataSetState::Browse || lines.IsEmpty()) return 0;
    return static_cast<int>(lines.GetFilteredCount());
}

// The "final" key on a sale being served: the empty line goes, the sale is stored with its
// table's letter and ticket, or given up when it has no line.
void TerminalModel::endService() {
    cancelLine();
    const int n = mesa_.toInt();
    TTzDbf& header = tables_.TB_CDTO_CAB;
    const int lines = saleLineCount();
    if (headerEditing()) {
        if (lines > 0) {
            if (n != 0) states_.storeSale(zone_, n, header.FieldByName("N_ALBARAN").AsInteger());
            header.Post();
        } else {
            dropEmptySale();
        }
    }
    if (n != 0) {
        if (lines > 0) {
            states_.releasePending(zone_, n);
        } else {
            states_.releaseEmpty(zone_, n);
            states_.releasePending(zone_, n);   // a served table whose lines were all deleted
        }
    }
    const bool counter = n == 0 && lines > 0;
    if (!counter) showTablesScreen();
    if (state().auto_kitchen == "S" && !counter && printButtonShown(state().kitchen_port)) hooks_->printKitchen(*this);
    if (state().auto_bar == "S" && !counter && printButtonShown(state().bar_port)) hooks_->printBar(*this);
    if (counter) {
        mode_.clear();
        linesOpen_ = false;
        hooks_->tenderedStep(*this);
    }
}

// A sale opened in this service with no line disappears (its number stays used); a served
// sale keeps what it had.
void TerminalModel::dropEmptySale() {
    TTzDbf& header = tables_.TB_CDTO_CAB;
    header.Cancel();
    if (openedHere_ && !header.IsEmpty() && header.FieldByName("N_ALBARAN").AsInteger() == openedTicket_) {
        TTzDbf& lines = tables_.TB_CDTO_DET;
        lines.SetWhileTo("");
        header.Delete();
        scopeLines();
    }
    openedHere_ = false;
}

// Leaving a sale without ending its service (Escape in MESA, the forced exit): nothing typed is
// kept and the table is released as the end of the service would release it.
void TerminalModel::abandonSale() {
    const int n = mesa_.toInt();
    cancelLine();
    const int lines = saleLineCount();
    if (headerEditing()) {
        if (lines > 0) tables_.TB_CDTO_CAB.Cancel();
        else dropEmptySale();
    }
    if (n != 0 && !mode_.empty()) {
        if (lines > 0) states_.releasePending(zone_, n);
        else {
            states_.releaseEmpty(zone_, n);
            states_.releasePending(zone_, n);
        }
    }
    waiterPanel_ = false;
    showTablesScreen();
}

void TerminalModel::escapeTable() {
    abandonSale();
    notify();
}

void TerminalModel::startDirect(const std::string& mode, const QString& label, const QString& status) {
    if (!created_ || screen_ != Screen::Tables) return;
    screen_ = Screen::Order;
    mode_ = mode;
    mesa_ = QStringLiteral("0");
    setPaymentLabel(label);
    status_ = status;
    grids_->firstFamily();
    tableExit();
    total_ = QStringLiteral("0");
    if (large_) {
        payment_.clear();
        paymentColor_ = QColor(0, 128, 0);
        paymentSize_ = 10;
    }
    notify();
}

void TerminalModel::counterSale() { startDirect("A", texts::kCash, texts::kCounterSale); }
void TerminalModel::ownConsumption() { startDirect("I", texts::kOwnCash, texts::kOwnConsumption); }

// ---------------------------------------------------------------- the waiter panel

void TerminalModel::showWaiterPanel() {
    waiterPanel_ = true;
    chosenWaiter_ = 0;
    waiterCode_.clear();
    waiterTitle_ = mode_ == "I" ? texts::kWaiterTitleInternal : texts::kWaiterTitle;
}

void TerminalModel::chooseWaiter(int k) {
    if (!waiterPanel_ || k < 1 || k > 10 || waiterNames_[k - 1].isEmpty()) return;
    waiterCode_.clear();
    chosenWaiter_ = k;
    waiterTitle_ = (mode_ == "I" ? texts::kWaiterChosenInternal : texts::kWaiterChosen) + waiterNames_[k - 1];
    if (waiterCodes_[k - 1].empty()) acceptWaiter();
    notify();
}

void TerminalModel::setWaiterCode(const QString& code) { waiterCode_ = code; }

// A wrong code does nothing: the panel stays and the waiter may try again.
void TerminalModel::acceptWaiter() {
    if (!waiterPanel_ || chosenWaiter_ == 0) return;
    if (trim(waiterCode_.toStdString()) != waiterCodes_[chosenWaiter_ - 1]) return;
    tables_.TB_CDTO_CAB.FieldByName("OPERADOR").SetAsInteger(chosenWaiter_);
    waiterPanel_ = false;
    readyForLines();
    notify();
}

// The opening is given up: the new sale stays stored, empty and charged, with its number; the
// table is free again.
void TerminalModel::cancelWaiter() {
    if (!waiterPanel_) return;
    const int n = mesa_.toInt();
    waiterPanel_ = false;
    TTzDbf& header = tables_.TB_CDTO_CAB;
    if (headerEditing()) {
        header.FieldByName("SITUACION").SetAsString("C");
        header.Post();
    }
    cancelLine();
    if (n != 0) states_.releaseEmpty(zone_, n);
    showTablesScreen();
    notify();
}

// ---------------------------------------------------------------- unlock mode

// TF_Clave1 first for a restricted user: the administrator's password lifts the restriction
// for this one unlock; a waiter's code makes that waiter the operator.
void TerminalModel::unlockClick() {
    app::WorkstationState& ws = workstation_.editState();
    const bool before = ws.restricted_user;
    if (ws.restricted_user && services_.askUnlockPassword) {
        const std::string typed = trim(services_.askUnlockPassword().toStdString());
        if (typed == trim(ws.master_password)) {
            ws.restricted_user = false;
        } else {
            if (!typed.empty())
                for (int k = 1; k <= 10; ++k)
                    if (waiterCodes_[k - 1] == typed) ws.operator_number = k;
            ws.restricted_user = true;
        }
    }
    if (!ws.restricted_user && screen_ == Screen::Tables && !panelShown() && !notesMode_) mode_ = "R";
    ws.restricted_user = before;
    notify();
}

// ---------------------------------------------------------------- closing

bool TerminalModel::requestClose() {
    // A side panel left open gives its table back as it found it.
    if (advance_->shown()) advance_->cancel();
    if (notes_->shown()) notes_->cancel();
    if (split_->shown()) split_->cancel();
    // A part of a table waiting for its money goes back to the table.
    if (charge_->splitOf() != 0) charge_->escape();
    if (!headerEditing()) return true;
    if (!messages().askYesNo(texts::kForceExitTitle, texts::kForceExit)) return false;
    abandonSale();
    return true;
}

void TerminalModel::close() {
    TTzDbf& header = tables_.TB_CDTO_CAB;
    header.SetScrollCallback({});
    if (tables_.TB_CDTO_DET.Active() && tables_.TB_CDTO_DET.State() == DataSetState::Browse)
        tables_.TB_CDTO_DET.SetWhileTo("");
    if (tables_.TEMP_ARTICULOS.Active()) tables_.TEMP_ARTICULOS.SetFilterTo("");
    for (TTzDbf* t : {&tables_.TB_CMESAS1, &tables_.TB_CMESAS2, &tables_.TB_CMESAS3, &tables_.TB_CMESAS4,
                      &tables_.TB_MESAS1, &tables_.TB_MESAS2, &tables_.TB_MESAS3, &tables_.TB_MESAS4,
                      &tables_.TB_ARTICULOS, &tables_.TEMP_ARTICULOS, &tables_.TB_FAMILIAS, &tables_.TEMP_FAMILIAS,
                      &tables_.TB_FPAGOS, &tables_.TB_CONTROL, &tables_.TB_CDTO_DET, &tables_.TB_CDTO_CAB,
                      &tables_.TB_CLIENTES, &tables_.temp}) {
        try {
            if (t->Active()) t->Close();
        } catch (...) {
        }
    }
    if (services_.display) services_.display->close();
    created_ = false;
}

}  // namespace korban::sales
