/*
 * Tf_impagados is the window over a PendingLedger: two grids (pending and collected), their totals
 * and filter label, a payment panel with a keypad, and a bar of commands also reachable by
 * function keys. Every command asks the ledger to act, then redraws through showLists, showList,
 * showTotals and showStatus, which read the ledger's rows, current index, order, totals and
 * filter. A payment runs openPanel (takes an Offer), then fcImageBtn1Click (validates, confirms,
 * pays). While the panel is open, setPanelOpen disables everything that could change the current
 * row. The filling_ flag keeps grid refills from being taken as in-place edits, and mayClose
 * blocks closing while a cell editor is open.
 */
#include "pending_window.h"

#include "pending_printouts.h"
#include "query_forms.h"
#include "rows_grid.h"
#include "ticket_port_output.h"

#include "app/drawer_report.h"
#include "app/form_launcher.h"
#include "data/tdm_tablas.h"
#include "devices/device_set.h"
#include "devices/sale_ticket_reader.h"
#include "devices/ticket_reports.h"
#include "reports/roll_layouts.h"
#include "reports/tqr_standard_preview.h"
#include "ui/dialog_frame.h"
#include "ui/input_boxes.h"
#include "ui/message_service.h"
#include "ui/record_search.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

// Index 7 is the last of the eight columns built by pendingColumns; in the collected grid the same
// index is headed "Cobrado".
constexpr int kPendingColumn = 7;   // "Imp. Pte."

QString q(const std::string& s) { return QString::fromStdString(s); }
QString amountText(Money m) { return q(FormatN(m)); }

// Each entry holds title, width and an optional alignment. The order must match the cells showList
// builds for each row.
std::vector<RowsColumn> pendingColumns() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("Nº Ticket"), 90, right},   {QStringLiteral("Año"), 60},
            {QStringLiteral("Venta"), 60},              {QStringLiteral("Cliente"), 0},
            {QStringLiteral("Fecha"), 110},             {QStringLiteral("Turno"), 60},
            {QStringLiteral("Importe "), 100, right},   {QStringLiteral("Imp. Pte."), 100, right}};
}

// The collected grid reuses the pending layout with three headings renamed. showList also swaps
// columns 6 and 7 there, putting PTE_EU under "Pendiente" and TOTAL_EU under "Cobrado".
std::vector<RowsColumn> collectedColumns() {
    std::vector<RowsColumn> c = pendingColumns();
    c[4].title = QStringLiteral("F. Cobro");
    c[6].title = QStringLiteral("Pendiente");
    c[7].title = QStringLiteral("Cobrado");
    return c;
}

// Which column each order sorts by, for its red heading.
int orderColumn(PendingOrder order) {
    // Ticket heads column 0 ("Nº Ticket"), Client column 3 ("Cliente"), and Date column 4 ("Fecha"
    // or "F. Cobro").
    switch (order) {
        case PendingOrder::Ticket: return 0;
        case PendingOrder::Client: return 3;
        case PendingOrder::Date: return 4;
    }
    // Only reached with a value outside the three orders; -1 matches no column, so no heading
    // turns red.
    return -1;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // The accessible name is the text before the first colon, trimmed. Example: "Total Tickets
    // : " gives "Total Tickets". A blank text falls back to the object name.
    l->setAccessibleName(text.trimmed().isEmpty() ? name : text.section(QLatin1Char(':'), 0, 0).trimmed());
    return l;
}

ui::TouchButton* makeButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* b = new ui::TouchButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setMinimumSize(48, 48);
    return b;
}

const QString kPortNotDefined = QStringLiteral(
    "Puerto Impresora no definido : \nVaya  a la opción del menu utilidades/parametros \ny seleccione el puerto por el "
    "que opera la Impresora de Ticket.");

}  // namespace

// The ledger is built over the same tables and the workstation's state, which must outlive it; the
// Workstation reference passed in serves that.
Tf_impagados::Tf_impagados(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                           devices::Devices& devices, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      tables_(tables),
      workstation_(workstation),
      messages_(messages),
      devices_(devices),
      ledger_(tables, workstation.state()) {
    setObjectName(QStringLiteral("Tf_impagados"));
    setWindowTitle(QStringLiteral(" Control de Pendientes de Cobro"));
    setAccessibleName(windowTitle().trimmed());
    // The widgets are built before the files are opened, so they exist even when opening fails. On
    // failure the message is shown and showLists is skipped, leaving the grids empty.
    build();
    if (!ledger_.open()) {
        messages_.error(QStringLiteral("Se ha producido un Error: "),
                        QStringLiteral("No se puede abrir el Fichero de Impagados."));
        return;
    }
    showLists();
}

Tf_impagados::~Tf_impagados() { ledger_.close(); }

void Tf_impagados::build() {
    ui::frameWindow(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(4);
    root->addWidget(ui::makeTitleBand(windowTitle(), this));

    commands_ = new QWidget(this);
    commands_->setObjectName(QStringLiteral("pn_navegador"));
    auto* bar = new QHBoxLayout(commands_);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(3);
    // Twelve commands in one row of a 1024 screen: a smaller type, so no caption is cut.
    commands_->setStyleSheet(QStringLiteral("QPushButton { font-size: 11pt; padding: 4px 5px; min-width: 44px; }"));
    struct Command {
        const char* name;
        QString caption, hint;
        std::function<void()> act;
    };
    // Twelve commands, each with an object name, caption, hint and action. move(0) to move(3) are
    // first, previous, next and last, matching keyPressEvent's Home, PageUp, PageDown and End.
    const std::vector<Command> commands = {
        {"btn_filtro", QStringLiteral("Filtro"), QStringLiteral("Filtrar/Anular Filtro para el Cliente seleccionado"),
         [this] { btn_filtroClick(); }},
        {"fcImageBtn3", QStringLiteral("Detalle"), QStringLiteral("Consulta detallada Operaciones Pendientes"),
         [this] { fcImageBtn3Click(); }},
        {"bsSkinButton1", QStringLiteral("Pago Venta"), QStringLiteral("Pago único de la venta seleccionada (F8)"),
         [this] { bsSkinButton1Click(); }},
        {"btn_PAGO", QStringLiteral("Pago Cliente"), QStringLiteral("Pago general de un cliente (F9)"),
         [this] { btn_PAGOClick(); }},
        {"btn_borrar", QStringLiteral("Borrar"), QStringLiteral("Borrar el registro seleccionado (F3)"),
         [this] { btn_borrarClick(); }},
        {"btn_busca", QStringLiteral("Buscar"), QStringLiteral("Buscar un registro (F10)"), [this] { btn_buscaClick(); }},
        {"btn_imprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir la lista (F11)"),
         [this] { btn_imprimirClick(); }},
        {"btn_cajon", QStringLiteral("Cajón"), QStringLiteral("Apertura del Cajon portamonedas (F12)"),
         [this] { btn_cajonClick(); }},
        {"btn_primero", QStringLiteral("|<"), QStringLiteral("Primero"), [this] { move(0); }},
        {"btn_anterior", QStringLiteral("<"), QStringLiteral("Anterior"), [this] { move(1); }},
        {"btn_siguiente", QStringLiteral(">"), QStringLiteral("Siguiente"), [this] { move(2); }},
        {"btn_ultimo", QStringLiteral(">|"), QStringLiteral("Ultimo"), [this] { move(3); }},
    };
    for (const Command& c : commands) {
        auto* b = makeButton(QString::fromLatin1(c.name), c.caption, c.hint, commands_);
        // The arrow captions ("|<", "<", ">", ">|") are two characters or fewer, so their hint
        // ("Primero" and so on) becomes the accessible name instead.
        if (c.caption.size() <= 2) b->setAccessibleName(c.hint);
        // The action is copied into the slot because `commands` is local and is destroyed when
        // build returns.
        const auto act = c.act;
        connect(b, &QPushButton::clicked, this, [act] { act(); });
        bar->addWidget(b);
    }
    bar->addStretch();
    auto* leave = makeButton(QStringLiteral("btn_salir"), QStringLiteral("Salir"), QStringLiteral("Salir (Esc)"), this);
    // Salir goes through reject, which is overridden to refuse while a cell is being edited.
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(commands_, 1);
    top->addWidget(leave);
    root->addLayout(top);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("bsSkinPageControl1"));
    tabs_->addTab(buildPendingTab(), QStringLiteral("Cobros Pendientes"));
    tabs_->addTab(buildCollectedTab(), QStringLiteral("Cobros Realizados"));
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 40px; min-width: 180px; font-weight: bold; }"));
    // Switching tabs rewrites the status line for the list now shown.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { showStatus(); });
    root->addWidget(tabs_, 1);

    auto* status = new QHBoxLayout;
    status1_ = makeLabel(QStringLiteral("statusp_1"), {}, this);
    status0_ = makeLabel(QStringLiteral("statusp_0"), {}, this);
    status1_->setAccessibleName(QStringLiteral("Lista"));
    status0_->setAccessibleName(QStringLiteral("Registro"));
    for (QLabel* l : {status1_, status0_}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumHeight(26);
    }
    status->addWidget(status1_, 1);
    status->addWidget(status0_, 1);
    root->addLayout(status);
    resize(1020, 720);
    (new ui::WindowPin(this))->centerWhenShown(parentWidget());
}

QWidget* Tf_impagados::buildPendingTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab_pendientes"));
    auto* layout = new QVBoxLayout(page);
    pending_ = new RowsGrid(pendingColumns(), page);
    pending_->setObjectName(QStringLiteral("p_datos"));
    pending_->setAccessibleName(QStringLiteral("Cobros Pendientes"));
    // Only "Imp. Pte." is typed in place; Enter saves it.
    pending_->setFocusPolicy(Qt::StrongFocus);
    pending_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    pending_->setTabKeyNavigation(false);
    // Touching a row makes it the ledger's current row and puts the cursor on "Imp. Pte.", so a
    // key typed next edits that column.
    connect(pending_, &RowsGrid::rowTouched, this, [this](int row) {
        ledger_.setCurrent(PendingTab::Pending, row);
        pending_->setCurrentCell(row, kPendingColumn);
        showStatus();
    });
    connect(pending_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires while showList refills the grid; filling_ drops those calls, so
        // only a change typed by the person reaches editPendingCell.
        if (!filling_ && item->column() == kPendingColumn) editPendingCell(item->row(), item->text());
    });
    layout->addWidget(pending_, 1);

    auto* info = new QHBoxLayout;
    auto* totals = new QVBoxLayout;
    // These object names are how showTotals and clientTotalClick find the labels later, through
    // label(name).
    for (auto [name, text] : {std::pair{"lb_totalct", "Total Tickets     : "}, {"lb_total", "Total Pendiente   : "},
                              {"lb_totalcl", "Total Cliente     : "}}) {
        QLabel* l = makeLabel(QString::fromLatin1(name), QString::fromUtf8(text), page);
        l->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: bold;"));
        totals->addWidget(l);
    }
    info->addLayout(totals, 1);
    auto* side = new QVBoxLayout;
    QLabel* filter = makeLabel(QStringLiteral("bsSkinShadowLabel1"), QStringLiteral("Todos los Registros"), page);
    filter->setAccessibleName(QStringLiteral("Filtro"));
    filter->setStyleSheet(QStringLiteral("color: rgb(20,32,90); font-weight: bold; font-size: 13pt;"));
    side->addWidget(filter);
    auto* buttons = new QHBoxLayout;
    // The caption starts with the Date order's name because each list starts in Date order.
    auto* order = makeButton(QStringLiteral("bt_indice"), q(PendingLedger::OrderName(PendingTab::Pending, PendingOrder::Date)),
                             QStringLiteral("Cambiar el orden de la lista"), page);
    connect(order, &QPushButton::clicked, this, [this] { bt_indiceClick(PendingTab::Pending); });
    auto* total = makeButton(QStringLiteral("BitBtn3"), QStringLiteral("Importe Total"),
                             QStringLiteral("Total pendiente del cliente seleccionado"), page);
    connect(total, &QPushButton::clicked, this, [this] { clientTotalClick(PendingTab::Pending); });
    auto* receipt = makeButton(QStringLiteral("btn_recibo"), QStringLiteral("Recibo"),
                               QStringLiteral("Justificante del último pago"), page);
    // Kept hidden until a payment leaves a receipt; fcImageBtn1Click shows it, and openPanel hides
    // it again.
    receipt->hide();
    connect(receipt, &QPushButton::clicked, this, [this] { btn_reciboClick(); });
    buttons->addWidget(order);
    buttons->addWidget(total);
    buttons->addWidget(receipt);
    side->addLayout(buttons);
    info->addLayout(side);
    layout->addLayout(info);
    layout->addWidget(buildPanel());
    return page;
}

QWidget* Tf_impagados::buildCollectedTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab_cobrados"));
    auto* layout = new QVBoxLayout(page);
    collected_ = new RowsGrid(collectedColumns(), page);
    collected_->setObjectName(QStringLiteral("p_datos1"));
    collected_->setAccessibleName(QStringLiteral("Cobros Realizados"));
    connect(collected_, &RowsGrid::rowTouched, this, [this](int row) {
        ledger_.setCurrent(PendingTab::Collected, row);
        showStatus();
    });
    layout->addWidget(collected_, 1);
    auto* info = new QHBoxLayout;
    auto* totals = new QVBoxLayout;
    // Same names with suffix "1", which showTotals appends to reach the collected tab's labels.
    for (auto [name, text] : {std::pair{"lb_totalct1", "Total Tickets     : "}, {"lb_total1", "Total Cobrado     : "},
                              {"lb_totalcl1", "Total Cliente     : "}}) {
        QLabel* l = makeLabel(QString::fromLatin1(name), QString::fromUtf8(text), page);
        l->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: bold;"));
        totals->addWidget(l);
    }
    info->addLayout(totals, 1);
    auto* side = new QVBoxLayout;
    QLabel* filter = makeLabel(QStringLiteral("bsSkinShadowLabel2"), QStringLiteral("Todos los Registros"), page);
    filter->setAccessibleName(QStringLiteral("Filtro"));
    filter->setStyleSheet(QStringLiteral("color: rgb(20,32,90); font-weight: bold; font-size: 13pt;"));
    side->addWidget(filter);
    auto* buttons = new QHBoxLayout;
    auto* order = makeButton(QStringLiteral("bt_indice1"),
                             q(PendingLedger::OrderName(PendingTab::Collected, PendingOrder::Date)),
                             QStringLiteral("Cambiar el orden de la lista"), page);
    connect(order, &QPushButton::clicked, this, [this] { bt_indiceClick(PendingTab::Collected); });
    auto* total = makeButton(QStringLiteral("bsSkinButton2"), QStringLiteral("Importe Total"),
                             QStringLiteral("Total cobrado al cliente seleccionado"), page);
    connect(total, &QPushButton::clicked, this, [this] { clientTotalClick(PendingTab::Collected); });
    buttons->addWidget(order);
    buttons->addWidget(total);
    side->addLayout(buttons);
    info->addLayout(side);
    layout->addLayout(info);
    return page;
}

QWidget* Tf_impagados::buildPanel() {
    // Created without a parent; it becomes a child of the pending page when buildPendingTab adds
    // it to its layout.
    panel_ = new QFrame;
    panel_->setObjectName(QStringLiteral("pn_pagos"));
    panel_->setAccessibleName(QStringLiteral("Pago"));
    panel_->setStyleSheet(QStringLiteral("#pn_pagos { background: rgb(255,248,225); border: 2px solid rgb(36,56,110); }"));
    auto* layout = new QHBoxLayout(panel_);
    auto* texts = new QVBoxLayout;
    panelCaption_ = makeLabel(QStringLiteral("lb_pagos"), {}, panel_);
    panelCaption_->setAccessibleName(QStringLiteral("Confirmación del pago"));
    panelCaption_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt; color: rgb(20,32,90);"));
    panelOwed_ = makeLabel(QStringLiteral("lb_pendiente"), {}, panel_);
    panelOwed_->setAccessibleName(QStringLiteral("Pendiente"));
    panelOwed_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt;"));
    amount_ = new ui::NumericBox(6, 2, true, panel_);
    amount_->setObjectName(QStringLiteral("T_Abona"));
    amount_->setAccessibleName(QStringLiteral("Importe abonado"));
    amount_->setMinimumHeight(48);
    amount_->setFixedWidth(200);
    amount_->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Importe Abonado :"), panel_));
    row->addWidget(amount_);
    auto* accept = makeButton(QStringLiteral("fcImageBtn1"), QStringLiteral("Aceptar"), QStringLiteral("Aplicar el pago"), panel_);
    auto* cancel = makeButton(QStringLiteral("fcImageBtn2"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar el pago"), panel_);
    connect(accept, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { fcImageBtn2Click(); });
    row->addWidget(accept);
    row->addWidget(cancel);
    row->addStretch();
    texts->addWidget(panelCaption_);
    texts->addWidget(panelOwed_);
    texts->addLayout(row);
    layout->addLayout(texts, 1);
    auto* keypad = new ui::NumericKeypad(panel_, true);
    keypad->setObjectName(QStringLiteral("teclado"));
    // The keypad's keys type into the amount box.
    keypad->setTarget(amount_);
    layout->addWidget(keypad);
    // Hidden until openPanel shows it through setPanelOpen.
    panel_->hide();
    return panel_;
}

// ---- What the window shows ----

PendingTab Tf_impagados::activeTab() const {
    // Index 1 is "Cobros Realizados" (added second in build); any other index counts as the
    // pending tab.
    return tabs_->currentIndex() == 1 ? PendingTab::Collected : PendingTab::Pending;
}

void Tf_impagados::showTab(PendingTab tab) { tabs_->setCurrentIndex(tab == PendingTab::Collected ? 1 : 0); }

// Lookups by object name give null for a name not set in build, so the names used in showTotals
// and the click handlers must match those given there.
QLabel* Tf_impagados::label(const QString& name) const { return findChild<QLabel*>(name); }
ui::TouchButton* Tf_impagados::button(const QString& name) const { return findChild<ui::TouchButton*>(name); }
QLineEdit* Tf_impagados::amountBox() const { return amount_; }

void Tf_impagados::showList(PendingTab tab) {
    RowsGrid* g = grid(tab);
    const bool collected = tab == PendingTab::Collected;
    std::vector<QStringList> rows;
    // One row of text per ledger row, in column order. Amounts use FormatTrimmed, while the totals
    // use FormatN through amountText.
    for (const PendingRow& r : ledger_.rows(tab))
        rows.push_back({q(r.N_ALBARAN), q(r.ANO), q(r.TIPO), q(r.CLIENTE), q((collected ? r.FECHA_C : r.FECHA).dmy()),
                        q(r.TURNO), q(FormatTrimmed(collected ? r.PTE_EU : r.TOTAL_EU)),
                        q(FormatTrimmed(collected ? r.TOTAL_EU : r.PTE_EU))});
    // Set before setRows and the flag changes, and cleared only after the cursor is placed, so
    // none of these changes is read as an edit.
    filling_ = true;
    g->setRows(rows);
    // Every cell is made read-only except "Imp. Pte." of the pending grid; the collected grid
    // cannot be typed in at all.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (QTableWidgetItem* item = g->item(r, c))
                item->setFlags(collected || c != kPendingColumn ? item->flags() & ~Qt::ItemIsEditable
                                                                : item->flags() | Qt::ItemIsEditable);
    // The heading of the column the list is sorted by turns red; the others use the window's dark
    // blue.
    const int red = orderColumn(ledger_.order(tab));
    for (int c = 0; c < g->columnCount(); ++c)
        if (QTableWidgetItem* h = g->horizontalHeaderItem(c)) h->setForeground(c == red ? QColor(Qt::red) : QColor(20, 32, 90));
    g->setCurrentRowShown(ledger_.current(tab));
    // On the pending grid the cursor lands on "Imp. Pte.", as when a row is touched.
    if (!collected && ledger_.current(tab) >= 0) g->setCurrentCell(ledger_.current(tab), kPendingColumn);
    filling_ = false;
}

// "Total Cliente" is not refreshed here: it changes only through clientTotalClick, so it can show
// a total taken before the last change.
void Tf_impagados::showTotals() {
    for (PendingTab tab : {PendingTab::Pending, PendingTab::Collected}) {
        const QString suffix = tab == PendingTab::Pending ? QString() : QStringLiteral("1");
        label(QStringLiteral("lb_totalct") + suffix)->setText(QStringLiteral("Total Tickets     : ") +
                                                              amountText(ledger_.ticketsTotal(tab)));
        label(QStringLiteral("lb_total") + suffix)
            ->setText((tab == PendingTab::Pending ? QStringLiteral("Total Pendiente   : ") : QStringLiteral("Total Cobrado     : ")) +
                      amountText(ledger_.listTotal(tab)));
    }
    // One filter applies to both lists, so both tabs show the same filter label.
    const QString filter = q(ledger_.filterLabel());
    label(QStringLiteral("bsSkinShadowLabel1"))->setText(filter);
    label(QStringLiteral("bsSkinShadowLabel2"))->setText(filter);
}

void Tf_impagados::showStatus() {
    const PendingTab tab = activeTab();
    status1_->setText(tab == PendingTab::Pending ? QStringLiteral("Cobros Pendientes") : QStringLiteral("Pendientes Cobrados"));
    const int count = static_cast<int>(ledger_.rows(tab).size());
    // Example: 10 rows with the current index 2 shows "Registro 3 de 10"; an empty list shows
    // "Registro 0 de 0".
    status0_->setText(QStringLiteral("Registro %1 de %2").arg(count ? ledger_.current(tab) + 1 : 0).arg(count));
}

void Tf_impagados::showLists() {
    showList(PendingTab::Pending);
    showList(PendingTab::Collected);
    showTotals();
    showStatus();
}

void Tf_impagados::move(int how) {
    const PendingTab tab = activeTab();
    const int last = static_cast<int>(ledger_.rows(tab).size()) - 1;
    const int at = ledger_.current(tab);
    // how is 0 for first, 1 for previous, 2 for next, and 3 (or any other value) for last.
    const int to = how == 0 ? 0 : how == 1 ? at - 1 : how == 2 ? at + 1 : last;
    // Clamped to the list. Example: 10 rows at index 9, "next" gives 10 and is clamped to 9; at
    // index 0, "previous" stays 0. With no rows, last is -1 and the upper bound becomes 0.
    ledger_.setCurrent(tab, std::clamp(to, 0, std::max(0, last)));
    grid(tab)->setCurrentRowShown(ledger_.current(tab));
    showStatus();
}

// ---- Commands ----

void Tf_impagados::bt_indiceClick(PendingTab tab) {
    // cycleOrder re-sorts the list and returns the new order's name for the button caption; only
    // this tab's grid is redrawn.
    const std::string name = ledger_.cycleOrder(tab);
    button(tab == PendingTab::Pending ? QStringLiteral("bt_indice") : QStringLiteral("bt_indice1"))->setCaption(q(name));
    showList(tab);
    showStatus();
}

void Tf_impagados::clientTotalClick(PendingTab tab) {
    // Computed on demand for the current record's client over this tab's list; zero when the list
    // has no record.
    label(tab == PendingTab::Pending ? QStringLiteral("lb_totalcl") : QStringLiteral("lb_totalcl1"))
        ->setText(QStringLiteral("Total Cliente     : ") + amountText(ledger_.clientTotal(tab)));
}

void Tf_impagados::btn_filtroClick() {
    // The filter is taken from the active tab's current record but applies to both lists, so both
    // are redrawn.
    ledger_.toggleClientFilter(activeTab());
    showLists();
}

void Tf_impagados::bsSkinButton1Click() { openPanel(PaymentKind::Sale); }
void Tf_impagados::btn_PAGOClick() { openPanel(PaymentKind::Client); }

void Tf_impagados::openPanel(PaymentKind kind) {
    // A second press with the panel already shown cancels the payment instead of opening another.
    if (panel_->isVisible()) {
        fcImageBtn2Click();
        return;
    }
    // Payments are made only from the pending tab; on the other tab the command does nothing.
    if (activeTab() != PendingTab::Pending) return;
    offer_ = ledger_.offer(kind);
    // No offer when the pending list is empty; the panel stays closed without a message.
    if (!offer_) return;
    // The client total label is refreshed so it agrees with the figure the panel offers.
    clientTotalClick(PendingTab::Pending);
    if (kind == PaymentKind::Sale) {
        panelCaption_->setText(QStringLiteral("Confirmación de Pagos Pendientes de la Venta Actual"));
        panelOwed_->setText(QStringLiteral("Pendiente de la Venta ") + q(offer_->item.N_ALBARAN) + QStringLiteral(" : ") +
                            amountText(offer_->item.PTE_EU));
    } else {
        panelCaption_->setText(QStringLiteral("Confirmación de Pagos Pendientes del Cliente Actual"));
        panelOwed_->setText(QStringLiteral("Pendiente a la fecha : ") + amountText(offer_->clientTotal) +
                            QStringLiteral("   (") + q(offer_->client) + QStringLiteral(")"));
    }
    // The receipt of an earlier payment is dropped, so after this panel opens only the payment
    // made from it can be printed.
    button(QStringLiteral("btn_recibo"))->hide();
    ledger_.forgetReceipt();
    amount_->clear();
    setPanelOpen(true);
    amount_->setFocus(Qt::OtherFocusReason);
}

void Tf_impagados::setPanelOpen(bool open) {
    panel_->setVisible(open);
    // While the panel is open, the command bar, tab bar, both grids and the order and total
    // buttons are disabled, so the current row, order and filter the offer was taken from cannot
    // change in this window.
    commands_->setEnabled(!open);
    tabs_->tabBar()->setEnabled(!open);
    pending_->setEnabled(!open);
    collected_->setEnabled(!open);
    for (const char* name : {"bt_indice", "BitBtn3", "bt_indice1", "bsSkinButton2"}) button(QString::fromLatin1(name))->setEnabled(!open);
    // Closing drops the offer; fcImageBtn1Click returns at once without one.
    if (!open) offer_.reset();
}

void Tf_impagados::fcImageBtn2Click() {
    amount_->clear();
    setPanelOpen(false);
}

void Tf_impagados::fcImageBtn1Click() {
    if (!offer_) return;
    const std::string text = amount_->text().trimmed().toStdString();
    const TypedAmount blank = ReadAmount(text);
    // A typed zero is not refused with a message: the box is cleared and the panel stays open for
    // another figure.
    if (blank.ok() && blank.value->isZero()) {
        amount_->clear();
        return;
    }
    // readPayment refuses a non-amount, more than two decimals, zero or less, or more than the
    // offer owes, and names the maximum.
    const TypedAmount typed = ledger_.readPayment(*offer_, text);
    if (!typed.ok()) {
        messages_.information(QStringLiteral("Importe incorrecto."), q(typed.error));
        amount_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Answering no keeps the panel open with the typed amount.
    if (!messages_.askYesNo(QStringLiteral("Confirmación"), QStringLiteral("¿Aplicamos el pago Introducido?"))) return;
    // The offer is copied because setPanelOpen(false) resets offer_ right after the payment.
    const PendingLedger::Offer offer = *offer_;
    const LedgerOutcome out = ledger_.pay(offer, *typed.value);
    // The panel closes whether the payment was written or refused; a refusal is reported next.
    setPanelOpen(false);
    amount_->clear();
    if (!out.ok) messages_.error(q(out.title), q(out.error));
    // The lists are redrawn in both cases: pay leaves them showing the paid items as stored, and
    // re-reads them after a refusal.
    showLists();
    // The receipt button appears only when the ledger holds a receipt for this payment.
    if (ledger_.receipt()) button(QStringLiteral("btn_recibo"))->show();
}

void Tf_impagados::editPendingCell(int row, const QString& text) {
    const auto& rows = ledger_.rows(PendingTab::Pending);
    // The grid row indexes the ledger's visible rows; an index outside them is ignored.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    // A copy is taken because editPending compares it with the stored record and may change the
    // list the reference points into.
    const PendingRow asRead = rows[static_cast<std::size_t>(row)];
    const LedgerOutcome out = ledger_.editPending(asRead, text.trimmed().toStdString());
    // A refused edit is reported as information; the queued redraw below then puts the stored
    // figure back in the cell.
    if (!out.ok) messages_.information(q(out.title), q(out.error));
    // Shown after the message, so the cell never keeps a figure that was not stored.
    QMetaObject::invokeMethod(this, [this] { showLists(); }, Qt::QueuedConnection);
}

void Tf_impagados::btn_borrarClick() {
    const PendingTab tab = activeTab();
    // Null when the active list shows no record, which gets the empty-table message instead of a
    // question.
    const PendingRow* row = ledger_.currentRow(tab);
    const bool pending = tab == PendingTab::Pending;
    if (!row) {
        messages_.information(pending ? QStringLiteral("Tabla Pendientes Vacia :")
                                      : QStringLiteral("Tabla de Pendientes Cobrados Vacia :"),
                              QStringLiteral("No hay registros que borrar."));
        return;
    }
    // The ticket tag is shown as a number followed by "/" and the kind. Example: "000123" of kind
    // "A" reads "123/A".
    const QString question = (pending ? QStringLiteral("Esta seguro de Borrar el Pte. de Cobro de la Venta : ")
                                      : QStringLiteral("Esta seguro de Borrar el Cobro de la Venta : ")) +
                             QString::number(QString::fromStdString(row->N_ALBARAN).toLongLong()) + QStringLiteral("/") +
                             q(row->TIPO);
    if (!messages_.askYesNo(QStringLiteral("Aviso de Borrado"), question)) return;
    // remove writes only if, under the lock, the record is still as it was read; otherwise out
    // carries the reason.
    const LedgerOutcome out = ledger_.remove(tab, *row);
    if (!out.ok) messages_.error(q(out.title), q(out.error));
    // Redrawn whether or not the deletion was written.
    showLists();
}

void Tf_impagados::btn_buscaClick() {
    const PendingTab tab = activeTab();
    if (ledger_.rows(tab).empty()) {
        messages_.information(tab == PendingTab::Pending ? QStringLiteral("Tabla Pendientes Vacia :")
                                                         : QStringLiteral("Tabla de Pendientes Cobrados Vacia :"),
                              tab == PendingTab::Pending ? QStringLiteral("No hay registros que Buscas.")
                                                         : QStringLiteral("No hay registros que buscar."));
        return;
    }
    std::uint32_t recno = 0;
    // When searchRecord is set it replaces the search dialog and returns the record number
    // directly.
    if (searchRecord) {
        recno = searchRecord(tab);
    } else {
        ui::TFBusca1 search(messages_);
        search.parent = this;
        search.Titulo = tab == PendingTab::Pending ? QStringLiteral("Busqueda de Pendientes de Cobro")
                                                   : QStringLiteral("Busqueda de Cobros Realizados");
        search.Path = QString::fromStdString(workstation_.state().data_folder);
        search.Tabla = tab == PendingTab::Pending ? QStringLiteral("DATOS_I.DBF") : QStringLiteral("DATOS_IP.DBF");
        search.Indice = tab == PendingTab::Pending ? QStringLiteral("DATOS_I.MDX") : QStringLiteral("DATOS_IP.MDX");
        search.Columns = {{QStringLiteral("CLIENTE"), QStringLiteral("N_ALBARAN"), QStringLiteral("FECHA"),
                           QStringLiteral("TOTAL_EU"), QStringLiteral("PTE_EU")},
                          {QStringLiteral("Cliente"), QStringLiteral("Nº Ticket"), QStringLiteral("Fecha"),
                           QStringLiteral("Importe"), QStringLiteral("Pendiente")},
                          {QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("N")},
                          {QStringLiteral("330"), QStringLiteral("90"), QStringLiteral("110"), QStringLiteral("100"),
                           QStringLiteral("100")},
                          {QStringLiteral("Datos_2"), QStringLiteral("Datos_1"), QStringLiteral("Datos_3"), QString(), QString()}};
        search.Execute();
        // The chosen entry is read as a record number; text that is not a number gives 0 and the
        // search does nothing.
        recno = search.chosen().trimmed().toUInt();
    }
    // goToRecord fails when the current filter hides that record, and then the cursor stays where
    // it was.
    if (recno && ledger_.goToRecord(tab, recno)) {
        grid(tab)->setCurrentRowShown(ledger_.current(tab));
        showStatus();
    }
}

void Tf_impagados::btn_imprimirClick() {
    PendingList list;
    // The printed title is the filtered client, or every client when no filter is on; the rows are
    // the pending list as shown.
    list.client = ledger_.clientFilterOn() ? ledger_.filterClient() : std::string();
    list.workDate = workstation_.state().work_date;
    list.rows = ledger_.rows(PendingTab::Pending);
    list.total = ledger_.listTotal(PendingTab::Pending);
    if (list.rows.empty()) {
        messages_.information(QStringLiteral("Lista vacía."), QStringLiteral("No hay pendientes de cobro que imprimir."));
        return;
    }
    // The printout carries both the stream and the roll form; the printer is given the workstation
    // state together with it.
    TicketPortPrinter printer(devices_.channel(), messages_);
    printer.print(MakePendingListPrintout(list), workstation_.state());
}

// The receipt is the ledger's last one. On a USB ticket port the roll report is previewed on the
// selected ticket printer; on any other port the stream form is printed.
void Tf_impagados::btn_reciboClick() {
    if (!ledger_.receipt()) return;
    const app::WorkstationState& state = workstation_.state();
    ReceiptText receipt;
    receipt.workDate = state.work_date;
    receipt.payment = *ledger_.receipt();
    // Company name and CIF are read for the working year; only the roll form prints them.
    const devices::TicketCompany company = devices::ReadTicketCompany(tables_, state.work_year);
    receipt.company = company.EMPRESA;
    receipt.cif = company.CIF;
    const CashPrintout printout = MakeReceiptPrintout(receipt);
    if (devices_.channel().target(state.ticket_port).kind == devices::PortKind::Usb) {
        std::unique_ptr<reports::BandedReport> report = printout.roll();
        reports::SelectTicketPrinter(*report, state.ticket_printer_index, app::SystemPrinterNames());
        // previewReceipt, when set, takes the report in place of the preview window.
        if (previewReceipt) previewReceipt(*report);
        else reports::PreviewReport(*report, messages_, this);
        return;
    }
    TicketPortPrinter(devices_.channel(), messages_).print(printout, state);
}

void Tf_impagados::btn_cajonClick() {
    const app::WorkstationState& state = workstation_.state();
    const devices::PortKind kind = devices_.channel().target(state.ticket_port).kind;
    // The drawer is opened only when a ticket port is defined: kinds Nothing and Undefined get the
    // "port not defined" message.
    if (kind == devices::PortKind::Nothing || kind == devices::PortKind::Undefined) {
        messages_.error(QStringLiteral("Error de Impresora"), kPortNotDefined);
        return;
    }
    devices_.drawer().open(state, app::SystemPrinterNames());
}

void Tf_impagados::fcImageBtn3Click() {
    const PendingRow* row = ledger_.currentRow(PendingTab::Pending);
    if (!row) return;
    // The year comes from ANO as text; text that is not a number gives 0.
    const int year = QString::fromStdString(row->ANO).toInt();
    // openDetail, when set, replaces the detail query window.
    if (openDetail) openDetail(row->N_ALBARAN, year);
    else OpenConsope(this, workstation_, tables_, messages_, row->N_ALBARAN, year);
    // The query may have moved the shared handles; the lists are read again.
    ledger_.reload();
    // The ledger has been re-read from the files, so both grids, the totals and the status line
    // are redrawn.
    showLists();
}

// ---- Keys and closing ----

void Tf_impagados::keyPressEvent(QKeyEvent* event) {
    // Taken before any handling, so a key that changes the panel is judged by how the window was
    // when it was pressed.
    const bool browsing = !panel_->isVisible();
    // Escape cancels an open payment; only with the panel closed does it close the window, through
    // the guarded reject.
    if (event->key() == Qt::Key_Escape) {
        if (panel_->isVisible()) fcImageBtn2Click();
        else reject();
        return;
    }
    // Enter accepts only while the panel is shown; otherwise it reaches QDialog's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && panel_->isVisible()) {
        fcImageBtn1Click();
        return;
    }
    if (browsing) {
        switch (event->key()) {
            case Qt::Key_Home: move(0); return;
            case Qt::Key_PageUp: move(1); return;
            case Qt::Key_PageDown: move(2); return;
            case Qt::Key_End: move(3); return;
            case Qt::Key_F3: btn_borrarClick(); return;
            case Qt::Key_F8: bsSkinButton1Click(); return;
            case Qt::Key_F9: btn_PAGOClick(); return;
            case Qt::Key_F10: btn_buscaClick(); return;
            case Qt::Key_F11: btn_imprimirClick(); return;
            case Qt::Key_F12: btn_cajonClick(); return;
            default: break;
        }
    } else if (event->key() == Qt::Key_F8 || event->key() == Qt::Key_F9) {
        fcImageBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tf_impagados::mayClose() {
    // An editor of "Imp. Pte." open in the grid holds the focus inside it.
    const QWidget* focus = QApplication::focusWidget();
    // Closing is allowed when nothing has focus, the grid itself has it, or focus is outside the
    // grid. A focused widget inside the grid that is not the grid itself is an open cell editor.
    if (!focus || focus == pending_ || !pending_->isAncestorOf(focus)) return true;
    messages_.information(QStringLiteral("No se puede cerrar la ventana : :"),
                          QStringLiteral("No se puede cerrar la ventana. Se está insertando/editando un registro."));
    return false;
}

void Tf_impagados::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        // Ignoring the event keeps the window open with the edit in progress.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tf_impagados::reject() {
    // Escape and Salir both come here, so they obey the same rule as closing the window.
    if (mayClose()) QDialog::reject();
}

void OpenPendientes(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                    QWidget* parent) {
    // The device set lives on this stack for the whole modal run, and the window keeps a reference
    // to it.
    devices::Devices devices(workstation.state(), messages);
    Tf_impagados window(tables, workstation, messages, devices, parent);
    // The window runs modally only when it reports itself created.
    if (window.created()) window.exec();
}

}  // namespace korban::cash
