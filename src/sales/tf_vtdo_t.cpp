/*
 * Builds the main sales terminal window over a TerminalModel: a navigation row, a stacked middle
 * area and four status panels. The stack holds the zone tabs of table buttons, the order screen,
 * the waiter panel, and the payment, pending-client, advance, notes and split panels. Buttons,
 * edits and filtered key and focus events call the model. The model's changed hook runs
 * `showModel()`, which picks the middle page and rewrites labels, buttons and edits. The showing_
 * flag keeps signals raised while copying from going back to the model. A five-second timer
 * refreshes the model while the window is shown.
 */
#include "tf_vtdo_t.h"

#include "charge_panels.h"
#include "split_model.h"
#include "table_panel_widgets.h"
#include "picture_grid.h"
#include "terminal_texts.h"
#include "tf_clave1.h"
#include "tfrm_anadido.h"
#include "touch_grids.h"
#include "zone_grid.h"

#include "app/tf_pimpre.h"
#include "devices/device_set.h"
#include "ui/calculator.h"
#include "ui/dialog_frame.h"
#include "ui/record_grid.h"
#include "ui/number_format.h"
#include "ui/record_search.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace korban::sales {

using store::DataSetState;

namespace {

// Makes a named empty label. A pointSize of 0 keeps the inherited size, and the font is only
// touched when a size or bold is asked for.
QLabel* label(const QString& name, QWidget* parent, int pointSize = 0, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (pointSize || bold) {
        QFont f = l->font();
        if (pointSize) f.setPointSize(pointSize);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

}  // namespace

// scale_ multiplies fonts and widths across the window: 1.28 on the large 1024×768 layout, 1.0 on
// the 800×600 one.
Tf_vtdo_t::Tf_vtdo_t(data::TDM_TABLAS& tables, app::Workstation& workstation, ui::MessageService& messages,
                     TerminalHooks* hooks, QWidget* parent, bool large)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      workstation_(workstation),
      large_(large),
      scale_(large ? 1.28 : 1.0) {
    setObjectName(large ? "Tf_vtdo_t_1024" : "Tf_vtdo_t");
    ui::frameWindow(this);
    const app::WorkstationState& state = workstation.state();
    // A device display is created only when the workstation names a display port that is neither
    // empty nor "Nada". Otherwise display_ stays null and the services carry a null display.
    if (!state.display_port.empty() && state.display_port != "Nada")
        display_ = devices::Devices(state, messages).makeDisplay();

    // The model reaches dialogs and the clock only through these callbacks. Each dialog callback
    // opens a modal child of this window and returns its answer, so the model itself creates no
    // widgets.
    TerminalServices services;
    services.messages = &messages;
    services.display = display_.get();
    services.hooks = hooks;
    services.askAmount = [this](const QString& caption) {
        Tfrm_anadido dialog(caption, this);
        return dialog.ask();
    };
    services.askUnlockPassword = [this] {
        TF_Clave1 dialog(this);
        return dialog.ask();
    };
    services.calculator = [this](double start) { return ui::Calculator::ask(start, this); };
    // The clock is given as text, for example "14:05:09".
    services.timeOfDay = [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString(); };
    // The model is created before any screen is built, because every builder reads zone names,
    // state or sub-models from model_.
    model_ = std::make_unique<TerminalModel>(tables, workstation, services, large);

    clientSearch_ = std::make_unique<ui::TFBusca1>(messages);
    clientSearch_->parent = this;
    clientSearch_->Titulo = QStringLiteral("Busqueda en el Fichero de Clientes");
    clientSearch_->Path = QString::fromStdString(state.data_folder);
    clientSearch_->Tabla = QStringLiteral("DATOS_C.DBF");
    clientSearch_->Indice = QStringLiteral("DATOS_C.MDX");
    // Five parallel rows, each holding one entry for the NOMBRE column and one for the CODIGO
    // column; the search returns whichever field Retorno names at call time.
    clientSearch_->Columns = {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                              {QStringLiteral("Cliente"), QStringLiteral("Código")},
                              {QStringLiteral("C"), QStringLiteral("N")},
                              {QStringLiteral("450"), QStringLiteral("75")},
                              {QStringLiteral("Datos_c2"), QStringLiteral("Datos_c1")}};

    QFont base = font();
    // Base font of 11 pt times the scale: 14.08 pt on the large layout. Children inherit it unless
    // they set their own.
    base.setPointSizeF(11 * scale_);
    setFont(base);

    middle_ = new QStackedWidget(this);
    // Page order in the stack does not matter: `showModel()` selects the page by pointer. The
    // charge panels are added last by `buildChargePanels()`.
    tablesScreen_ = buildTablesScreen();
    orderScreen_ = buildOrderScreen();
    waiterPanel_ = buildWaiterPanel();
    middle_->addWidget(tablesScreen_);
    middle_->addWidget(orderScreen_);
    middle_->addWidget(waiterPanel_);
    buildChargePanels();

    auto* status = new QHBoxLayout;
    status->setSpacing(2);
    // Four status panels, where the second and fourth get twice the stretch. `showModel()` writes
    // only panel 0 (the model's status) and panel 2 (the last charge).
    for (int i = 0; i < 4; ++i) {
        QLabel* p = label(QStringLiteral("BarEstado_%1").arg(i), this);
        p->setFrameShape(QFrame::StyledPanel);
        p->setMinimumHeight(24);
        p->setAccessibleName(QStringLiteral("Estado %1").arg(i + 1));
        statusPanels_.push_back(p);
        status->addWidget(p, i == 1 || i == 3 ? 2 : 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    titleBand_ = ui::makeTitleBand(model_->caption().trimmed(), this);
    // An Ignored horizontal policy lets a long caption be cut instead of widening the window.
    titleBand_->setSizePolicy(QSizePolicy::Ignored, titleBand_->sizePolicy().verticalPolicy());
    layout->addWidget(titleBand_);
    layout->addWidget(buildNavigation());
    layout->addWidget(middle_, 1);
    layout->addLayout(status);
    setWindowTitle(model_->caption());
    setAccessibleName(model_->caption().trimmed());
    resize(large ? QSize(1024, 768) : QSize(800, 600));
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(nullptr);

    model_->changed = [this] { showModel(); };
    // The connection handle is kept so the destructor can drop it. qApp outlives this dialog and
    // would otherwise keep calling into a half-destroyed window.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    // The timer is only configured here; `showEvent` starts it, and only after a successful
    // create.
    timer_.setInterval(5000);
    connect(&timer_, &QTimer::timeout, this, [this] { model_->refresh(); });

    // When `create()` fails, the zone tabs and the line grid are left as built, `showEvent` skips
    // activation, and closing asks the model nothing.
    created_ = model_->create();
    if (created_) {
        // Tab index is zone minus one: zone 1 is tab 0 and zone 4 is tab 3. Zones the model does
        // not show keep their tab hidden.
        for (int z = 1; z <= 4; ++z) zones_->setTabVisible(z - 1, model_->zoneShown(z));
        zones_->setCurrentIndex(model_->zone() - 1);
        lines_->setDataSet(&tables.TB_CDTO_DET);
    }
    showModel();
}

// The focus watch and timer are stopped first so no callback reaches the model during teardown.
// Then the grid is unbound from the detail table and the hook is cleared.
Tf_vtdo_t::~Tf_vtdo_t() {
    disconnect(focusWatch_);
    timer_.stop();
    if (lines_) lines_->setDataSet(nullptr);
    model_->changed = nullptr;
}

ui::TouchButton* Tf_vtdo_t::makeButton(const QString& caption, const QString& name, QWidget* parent,
                                       const QString& hint) {
    auto* b = new ui::TouchButton(caption, parent);
    b->setObjectName(name);
    if (!hint.isEmpty()) {
        b->setToolTip(hint);
        b->setAccessibleName(hint);
    }
    // Every button made here is recorded under its object name for `button()`. A later button with
    // the same name replaces the earlier entry.
    buttons_[name] = b;
    return b;
}

// Returns null for a name never made here, such as btn_cobros and btn_pagos on the small layout.
ui::TouchButton* Tf_vtdo_t::button(const QString& objectName) const {
    const auto it = buttons_.find(objectName);
    return it == buttons_.end() ? nullptr : it->second;
}

ZoneGrid* Tf_vtdo_t::zoneGrid(int zone) const {
    const auto it = zoneGrids_.find(zone);
    return it == zoneGrids_.end() ? nullptr : it->second;
}

QLineEdit* Tf_vtdo_t::edit(Field field) const {
    const auto it = edits_.find(field);
    return it == edits_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- building

QWidget* Tf_vtdo_t::buildNavigation() {
    auto* nav = new QWidget(this);
    nav->setObjectName("pn_nav");
    // A style sheet on the row sets sizes for every navigation button: 12 pt on the large layout,
    // 10 pt otherwise.
    nav->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; min-width: 48px; font-size: %1pt; }")
                           .arg(large_ ? 12 : 10));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    struct Nav {
        const char* name;
        const char* caption;
        const char* hint;
        std::function<void()> act;
    };
    // Actions that call the model directly capture a reference to it. Those going through
    // `hooksForParts()` capture this and read model_ when clicked.
    TerminalModel& m = *model_;
    // Each entry is an object name, caption, hint and action, and the list order is the
    // left-to-right order in the row. Some buttons only show when the model says their printer
    // port is in use.
    const std::vector<Nav> navs = {
        {"btn_cerrar", "Cerrar", "Cerrar (cobrar) una mesa", [&m] { m.closeClick(); }},
        {"btn_barra", "Barra", "Venta directa en barra", [&m] { m.counterSale(); }},
        {"btn_notas", "Notas", "Notas y reservas de una mesa", [&m] { m.notesClick(); }},
        {"btn_recupera", "Recup.", "Recuperar una mesa cerrada", [this] { model_->hooksForParts().recover(*model_); }},
        {"Btn_Busca", "Unir", "Mover o unir mesas", [this] { model_->hooksForParts().moveJoin(*model_); }},
        {"Btn_Imprimir_c", "Cocina", "Comanda de cocina", [this] { model_->hooksForParts().printKitchen(*model_); }},
        {"Btn_Imprimir_b", "Barra", "Comanda de barra", [this] { model_->hooksForParts().printBar(*model_); }},
        {"Btn_Imprimir_A", "Ticket", "Imprimir el ticket", [this] { model_->hooksForParts().printTicket(*model_); }},
        {"btn_consumo", "Interno", "Consumo interno", [&m] { m.ownConsumption(); }},
        {"btn_cajon", "Cajón", "Abrir el cajón", [this] { model_->hooksForParts().openDrawer(*model_); }},
        {"btn_cobrar", "Dinero", "Anticipos y préstamos de una mesa", [&m] { m.moneyClick(); }},
    };
    for (const Nav& n : navs) {
        auto* b = makeButton(QString::fromUtf8(n.caption), QString::fromLatin1(n.name), nav, QString::fromUtf8(n.hint));
        // The caption replaces the hint as accessible name, which `makeButton` had set. The hint
        // stays as the tooltip.
        b->setAccessibleName(QString::fromUtf8(n.caption));
        b->setMinimumWidth(large_ ? 66 : 50);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QFont f = b->font();
        f.setPointSizeF(9.5 * scale_);
        b->setFont(f);
        // The action is copied into the slot because navs is a local vector that is gone once this
        // builder returns.
        const auto act = n.act;
        connect(b, &QPushButton::clicked, this, [act] { act(); });
        row->addWidget(b);
    }
    if (large_) {
        // Only the large layout has the cash-in and cash-out buttons. cashIn is true for
        // btn_cobros and false for btn_pagos, and it tells the hook which movement to start.
        for (auto [name, caption, hint] : {std::tuple{"btn_cobros", "Cobros", "Movimiento CAJA (Entrada de Efectivo) - INGRESO"},
                                           {"btn_pagos", "Pagos", "Acceso al Módulo de Pagos por Caja"}}) {
            auto* b = makeButton(QString::fromUtf8(caption), QString::fromLatin1(name), nav, QString::fromUtf8(hint));
            b->setAccessibleName(QString::fromUtf8(caption));
            const bool cashIn = QLatin1String(name) == QLatin1String("btn_cobros");
            connect(b, &QPushButton::clicked, this, [this, cashIn] { model_->hooksForParts().cashMovement(*model_, cashIn); });
            row->addWidget(b);
        }
    }
    lbDetalle_ = label("lb_DETALLE", nav, static_cast<int>(16 * scale_), true);
    lbDetalle_->setAccessibleName(QStringLiteral("Mesa"));
    clientName_ = label("lb_cliente", nav);
    clientName_->setAccessibleName(QStringLiteral("Nombre del cliente"));
    lbFpago_ = label("lb_fpago", nav, 10, true);
    lbFpago_->setAccessibleName(QStringLiteral("Forma de pago"));
    lbFpago_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Texts that come and go never widen the window.
    for (QLabel* l : {lbDetalle_, clientName_, lbFpago_}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* detail = new QVBoxLayout;
    detail->setSpacing(0);
    detail->addWidget(lbDetalle_);
    detail->addWidget(clientName_);
    row->addLayout(detail, 3);
    row->addWidget(lbFpago_, 2);
    row->addStretch(0);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    lbTurno_ = label("lb_turno", nav, static_cast<int>(10 * scale_), true);
    lbTurno_->setAccessibleName(QStringLiteral("Turno"));
    lbZona_ = label("lb_zona", nav, static_cast<int>(12 * scale_), true);
    lbZona_->setAccessibleName(QStringLiteral("Zona"));
    lbZona_->setMinimumWidth(large_ ? 130 : 96);
    for (QLabel* l : {lbTurno_, lbZona_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The filter turns a mouse press on either label into the unlock or printing-switch action
        // in `eventFilter`.
        l->installEventFilter(this);
        labels->addWidget(l);
    }
    row->addLayout(labels);
    auto* exit = makeButton(QStringLiteral("Salir"), "btn_salir", nav, QStringLiteral("Salir del Terminal de Ventas"));
    exit->setAccessibleName(QStringLiteral("Salir"));
    exit->setMinimumWidth(large_ ? 70 : 56);
    // Exit goes through `exitClick`, so the model may refuse to close.
    connect(exit, &QPushButton::clicked, this, &Tf_vtdo_t::exitClick);
    row->addWidget(exit);
    return nav;
}

QWidget* Tf_vtdo_t::buildTablesScreen() {
    zones_ = new QTabWidget(this);
    zones_->setObjectName("pn_mesas");
    zones_->setAccessibleName(QStringLiteral("Zonas"));
    QFont tabFont = zones_->font();
    tabFont.setPointSizeF(12 * scale_);
    tabFont.setBold(true);
    zones_->tabBar()->setFont(tabFont);
    zones_->tabBar()->setMinimumHeight(44);
    zones_->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 44px; min-width: 120px; padding: 2px 14px; }"));
    // One ZoneGrid per zone 1 to 4, each tab captioned with the model's zone name. Touching a
    // table sends its zone and number to the model.
    for (int z = 1; z <= 4; ++z) {
        auto* grid = new ZoneGrid(z, scale_, zones_);
        grid->setAccessibleName(QStringLiteral("Mesas de la zona %1").arg(z));
        connect(grid, &ZoneGrid::touched, this, [this](int zone, int number) { model_->touchTable(zone, number); });
        zoneGrids_[z] = grid;
        zones_->addTab(grid, model_->zoneName(z));
    }
    // showing_ keeps the tab change that `showModel()` itself makes from being sent back to the
    // model as a user choice.
    connect(zones_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!showing_) model_->selectZone(index + 1);
    });
    return zones_;
}

// Registers the edit under its field for `showEdits`, `focusChanged` and the event filter. Only
// user typing reaches the model here, because `setText` raises no textEdited. A width of 0 sets no
// minimum width.
QLineEdit* Tf_vtdo_t::makeEdit(Field field, const QString& name, const QString& accessible, int width) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    if (width) e->setMinimumWidth(static_cast<int>(width * scale_));
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& text) { model_->setFieldText(field, text); });
    edits_[field] = e;
    return e;
}

// The ticket header in one row: ticket number, table, waiter, client with its search, the
// payment label and the amount due.
QWidget* Tf_vtdo_t::buildHeaderPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pn_op1");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    const auto caption = [panel](const QString& text, const QString& name) {
        QLabel* l = label(name, panel);
        l->setText(text);
        return l;
    };
    ticketLabel_ = label("N_ALBARAN", panel, 0, true);
    ticketLabel_->setAccessibleName(QStringLiteral("Nº Ticket"));
    ticketLabel_->setMinimumWidth(static_cast<int>(40 * scale_));
    dateLabel_ = label("FECHA", panel);
    dateLabel_->setAccessibleName(QStringLiteral("Fecha"));
    dateLabel_->hide();
    QLineEdit* mesa = makeEdit(Field::Mesa, "MESA", QStringLiteral("Mesa"), 40);
    // Table takes up to 3 characters, operator 2 and client 6. The event filter also keeps all
    // three to digits.
    mesa->setMaxLength(3);
    mesa->setMaximumWidth(static_cast<int>(52 * scale_));
    QLineEdit* op = makeEdit(Field::Operator, "OPERADOR", QStringLiteral("Camarero"), 34);
    op->setMaxLength(2);
    op->setMaximumWidth(static_cast<int>(44 * scale_));
    QLineEdit* client = makeEdit(Field::Client, "CLIENTE", QStringLiteral("Cliente"), 52);
    client->setMaxLength(6);
    client->setMaximumWidth(static_cast<int>(70 * scale_));
    panel->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
    // The caption style below overrides the panel's style sheet for this button only.
    auto* find = makeButton(QStringLiteral("Buscar"), "fcImageBtn1", panel, QStringLiteral("Buscar el cliente"));
    // The row is full on the small screen: the caption takes a smaller font than the keypad's
    // so the whole word shows (the touch style sheet sets fonts and widths, so this does too).
    find->setStyleSheet(QStringLiteral("QPushButton { font-size: %1pt; min-width: %2px; padding: 2px; }")
                            .arg(static_cast<int>(10 * scale_))
                            .arg(static_cast<int>(66 * scale_)));
    connect(find, &QPushButton::clicked, this, &Tf_vtdo_t::searchClient);
    // The amount due sits in a large green-on-dark box at the right end of the row, pushed there
    // by the stretch.
    total_ = label("total", panel, static_cast<int>(20 * scale_), true);
    total_->setAccessibleName(QStringLiteral("Total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setMinimumWidth(static_cast<int>(104 * scale_));
    total_->setMinimumHeight(44);
    total_->setStyleSheet(QStringLiteral("background:#101820; color:#7CFC7C; border-radius:6px; padding:0 8px;"));
    row->addWidget(caption(QStringLiteral("Tk"), "lb_ticket"));
    row->addWidget(ticketLabel_);
    row->addWidget(caption(QStringLiteral("Mesa"), "lb_mesa"));
    row->addWidget(mesa);
    row->addWidget(caption(QStringLiteral("Cam."), "lb_operador"));
    row->addWidget(op);
    row->addWidget(client);
    row->addWidget(find);
    row->addStretch(1);
    row->addWidget(total_);
    return panel;
}

QWidget* Tf_vtdo_t::buildLinePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    // lineState_ shows a symbol for the detail table's edit state, set on each `showModel()`.
    lineState_ = label("Imagen_g", panel, 0, true);
    lineState_->setAccessibleName(QStringLiteral("Estado de la línea"));
    lineState_->setFixedWidth(static_cast<int>(26 * scale_));
    lineState_->setAlignment(Qt::AlignCenter);
    QLineEdit* qty = makeEdit(Field::Quantity, "CDBEdit1", QStringLiteral("Unidades"), 46);
    QLineEdit* ref = makeEdit(Field::Reference, "CDBEdit2", QStringLiteral("Referencia"), 0);
    // The reference edit is registered and kept in sync with the model like the others, but it
    // stays hidden and outside the row.
    ref->hide();
    QLineEdit* desc = makeEdit(Field::Description, "CDBEdit3", QStringLiteral("Descripción"), 120);
    QLineEdit* price = makeEdit(Field::Price, "CDBEdit4", QStringLiteral("Precio"), 64);
    QLineEdit* amount = makeEdit(Field::Amount, "CDBEdit5", QStringLiteral("Importe"), 70);
    // The amount is display only: read-only and left out of keyboard and mouse focus.
    amount->setReadOnly(true);
    amount->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* e : {qty, price, amount}) e->setAlignment(Qt::AlignRight);
    row->addWidget(lineState_);
    row->addWidget(qty);
    row->addWidget(desc, 1);
    row->addWidget(price);
    row->addWidget(amount);
    return panel;
}

QWidget* Tf_vtdo_t::buildKeypad() {
    auto* pad = new QWidget(this);
    pad->setObjectName("pn_teclado");
    pad->setStyleSheet(QStringLiteral("QPushButton { font-size: %1pt; padding: 2px; }").arg(large_ ? 18 : 15));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    struct K {
        const char* name;
        const char* caption;
        Key key;
        int row, column;
    };
    // Keypad layout: digits in a 3×4 block in columns 0 to 2, with comma and minus beside 0. C,
    // Intro and FIN sit in column 3, and FIN spans rows 2 and 3.
    const K keys[] = {{"btn_7", "7", Key::D7, 0, 0},     {"btn_8", "8", Key::D8, 0, 1},    {"btn_9", "9", Key::D9, 0, 2},
                      {"btn_4", "4", Key::D4, 1, 0},     {"btn_5", "5", Key::D5, 1, 1},    {"btn_6", "6", Key::D6, 1, 2},
                      {"btn_1", "1", Key::D1, 2, 0},     {"btn_2", "2", Key::D2, 2, 1},    {"btn_3", "3", Key::D3, 2, 2},
                      {"btn_0", "0", Key::D0, 3, 0},     {"btn_comma", ",", Key::Comma, 3, 1},
                      {"btn_menos", "-", Key::Minus, 3, 2}, {"btn_c", "C", Key::Clear, 0, 3},
                      {"btn_enter", "Intro", Key::Enter, 1, 3}, {"btn_final", "FIN", Key::Final, 2, 3}};
    for (const K& k : keys) {
        auto* b = makeButton(QString::fromUtf8(k.caption), QString::fromLatin1(k.name), pad);
        // Symbol keys get spoken names; digits use their own caption.
        const QString accessible = k.key == Key::Enter   ? QStringLiteral("Intro")
                                   : k.key == Key::Final ? QStringLiteral("Final")
                                   : k.key == Key::Clear ? QStringLiteral("Borrar")
                                   : k.key == Key::Minus ? QStringLiteral("Menos")
                                   : k.key == Key::Comma ? QStringLiteral("Coma")
                                                         : QString::fromUtf8(k.caption);
        b->setAccessibleName(accessible);
        QFont f = b->font();
        f.setPointSizeF(15 * scale_);
        b->setFont(f);
        // The key value is copied into the slot, since k belongs to a local array.
        const Key key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { model_->key(key); });
        if (k.key == Key::Final) b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(b, k.row, k.column, k.key == Key::Final ? 2 : 1, 1);
    }
    struct L {
        const char* name;
        const char* caption;
        const char* accessible;
        std::function<void()> act;
        int row;
    };
    TerminalModel& m = *model_;
    // Column 4 holds the line actions: delete at row 0, invitation at 1, price at 2 and payment
    // method at 3.
    const L lines[] = {{"btn_supr", "Borrar", "Borrar la línea", [&m] { m.deleteLine(); }, 0},
                       {"btn_invitacion", "Invitar", "Invitación", [&m] { m.invitation(); }, 1}};
    for (const L& l : lines) {
        auto* b = makeButton(QString::fromUtf8(l.caption), QString::fromLatin1(l.name), pad, QString::fromUtf8(l.accessible));
        const auto act = l.act;
        connect(b, &QPushButton::clicked, this, [act] { act(); });
        grid->addWidget(b, l.row, 4);
    }
    auto* libre = makeButton(QStringLiteral("Precio"), "btn_libre", pad, QStringLiteral("Cambiar el precio de la línea"));
    connect(libre, &QPushButton::clicked, this, [this] { model_->freePrice(); });
    grid->addWidget(libre, 2, 4);
    auto* fpago = makeButton(QStringLiteral("F.Pago"), "btn_fpago", pad, QStringLiteral("Forma de pago"));
    connect(fpago, &QPushButton::clicked, this, [this] { model_->charging().paymentClick(); });
    grid->addWidget(fpago, 3, 4);
    // Five equal column stretches give every key column the same width.
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
    return pad;
}

QWidget* Tf_vtdo_t::buildTouchGrids() {
    auto* box = new QWidget(this);
    box->setObjectName("pn_articulos");
    box->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    families_ = new PictureGrid(QStringLiteral("DBCtrlGrid2"), 3, 4, box);
    families_->setAccessibleName(QStringLiteral("Familias"));
    articles_ = new PictureGrid(QStringLiteral("DBCtrlGrid1"), 3, 5, box);
    articles_->setAccessibleName(QStringLiteral("Artículos"));
    // Touching a picture sends its record code to the model, which opens the family or adds the
    // article.
    connect(families_, &PictureGrid::touched, this, [this](std::int64_t code) { model_->touchFamily(code); });
    connect(articles_, &PictureGrid::touched, this, [this](std::int64_t code) { model_->touchArticle(code); });
    // The pager puts up and down buttons beside a grid. Each click pages by −1 or +1 through the
    // grids model and then redraws with `showModel()` itself instead of waiting for the model's
    // hook.
    const auto pager = [this, box](PictureGrid* grid, const char* up, const char* down, const QString& what,
                                   std::function<void(int)> page) {
        auto* row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(grid, 1);
        auto* buttons = new QVBoxLayout;
        auto* u = makeButton(QStringLiteral("▲"), QString::fromLatin1(up), box, what + QStringLiteral(" anteriores"));
        auto* d = makeButton(QStringLiteral("▼"), QString::fromLatin1(down), box, what + QStringLiteral(" siguientes"));
        for (auto* b : {u, d}) {
            b->setMaximumWidth(50);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
        connect(u, &QPushButton::clicked, this, [this, page] {
            page(-1);
            showModel();
        });
        connect(d, &QPushButton::clicked, this, [this, page] {
            page(1);
            showModel();
        });
        buttons->addWidget(u);
        buttons->addWidget(d);
        row->addLayout(buttons);
        return row;
    };
    // Families and articles share the column in a 4 to 5 stretch ratio.
    column->addLayout(pager(families_, "btn_upf", "btn_downf", QStringLiteral("Familias"),
                            [this](int d) { model_->grids().pageFamilies(d); }),
                      4);
    column->addLayout(pager(articles_, "btn_upa", "btn_downa", QStringLiteral("Artículos"),
                            [this](int d) { model_->grids().pageArticles(d); }),
                      5);
    return box;
}

QWidget* Tf_vtdo_t::buildOrderScreen() {
    auto* screen = new QWidget(this);
    screen->setObjectName("pn_pedido");
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addWidget(buildHeaderPanel());
    // The tendered amount and the change, while a sale waits to be charged.
    charge_ = new QWidget(screen);
    charge_->setObjectName("pn_cobro");
    auto* chargeRow = new QHBoxLayout(charge_);
    chargeRow->setContentsMargins(0, 0, 0, 0);
    // The tendered amount allows up to 10 characters, and the event filter limits which ones.
    QLineEdit* entrega = makeEdit(Field::Entrega, "ENTREGA", QStringLiteral("Entregado"), 70);
    entrega->setMaxLength(10);
    entrega->setAlignment(Qt::AlignRight);
    change_ = label("lb_cambio", charge_, static_cast<int>(16 * scale_), true);
    change_->setAccessibleName(QStringLiteral("Cambio"));
    chargeRow->addWidget(label("lb_entrega", charge_));
    // itemAt(0) is the lb_entrega label just added, the first item of chargeRow.
    static_cast<QLabel*>(chargeRow->itemAt(0)->widget())->setText(QStringLiteral("Entregado :"));
    chargeRow->addWidget(entrega);
    chargeRow->addWidget(change_, 1);
    // Customers who pay separately: the part one of them pays becomes a ticket of its own.
    auto* split = makeButton(QStringLiteral("Dividir"), "btn_dividir", charge_, QStringLiteral("Dividir la cuenta"));
    // Its caption whole: the amount box gives way (ten characters still fit).
    entrega->setMaximumWidth(static_cast<int>(130 * scale_));
    split->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is at least 96 scaled pixels, or the caption's width plus 16 when that is wider.
    // On the large layout the floor is 96×1.28, which is 122.
    split->setMinimumSize(std::max(static_cast<int>(96 * scale_), split->sizeHint().width() + 16), 48);
    connect(split, &QPushButton::clicked, this, [this] { model_->split().open(); });
    chargeRow->addWidget(split);
    left->addWidget(charge_);
    lines_ = new ui::RecordGrid(screen);
    lines_->setObjectName("P_Datos");
    lines_->setAccessibleName(QStringLiteral("Líneas de la venta"));
    lines_->setRowHeight(static_cast<int>(24 * scale_));
    // Row colours come from the model for each detail record.
    lines_->setRowColor([](store::TTzDbf& line) { return TerminalModel::lineColor(line); });
    // When price_mode is "I", the grid shows the PVP_EU and IMPORTE_EU fields; otherwise it shows
    // PVPN_EU and IMPORTEN_E.
    const bool included = model_->state().price_mode == "I";
    lines_->setColumns({{QStringLiteral("CANTIDAD"), QStringLiteral("Uds."), static_cast<int>(50 * scale_), Qt::AlignRight, {}},
                        {QStringLiteral("DESCRIPCIO"), QStringLiteral("Artículo"), 0, Qt::AlignLeft, {}},
                        {QString::fromLatin1(included ? "PVP_EU" : "PVPN_EU"), QStringLiteral("PVP"),
                         static_cast<int>(58 * scale_), Qt::AlignRight, {}},
                        {QString::fromLatin1(included ? "IMPORTE_EU" : "IMPORTEN_E"), QStringLiteral("Total"),
                         static_cast<int>(64 * scale_), Qt::AlignRight, {}}});
    auto* linesRow = new QHBoxLayout;
    linesRow->setSpacing(3);
    linesRow->addWidget(lines_, 1);
    auto* moves = new QVBoxLayout;
    moves->setSpacing(3);
    TerminalModel& m = *model_;
    for (auto [name, caption, hint, up] : {std::tuple{"btn_up", "▲", "Línea anterior", true},
                                           {"btn_down", "▼", "Línea siguiente", false}}) {
        auto* b = makeButton(QString::fromUtf8(caption), QString::fromLatin1(name), screen, QString::fromUtf8(hint));
        b->setMaximumWidth(50);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // m refers to *model_, which lives as long as the dialog, so capturing it by reference
        // stays valid.
        connect(b, &QPushButton::clicked, this, [&m, up] { up ? m.lineUp() : m.lineDown(); });
        moves->addWidget(b);
    }
    linesRow->addLayout(moves);
    left->addLayout(linesRow, 1);
    left->addWidget(buildLinePanel());
    left->addWidget(buildKeypad());
    auto* row = new QHBoxLayout(screen);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    // The order's side needs the room: its header row is full on the small screen.
    row->addLayout(left, 12);
    row->addWidget(buildTouchGrids(), 8);
    return screen;
}

QWidget* Tf_vtdo_t::buildWaiterPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pn_camarero");
    panel->setAccessibleName(QStringLiteral("Camareros"));
    auto* column = new QVBoxLayout(panel);
    waiterTitle_ = label("lb_camarero", panel, static_cast<int>(16 * scale_), true);
    waiterTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(waiterTitle_);
    auto* names = new QGridLayout;
    // Ten waiter buttons, cam1 to cam10, in two rows of five. For example, k = 7 goes to row 1,
    // column 1. Captions and visibility come later from `showModel()`.
    for (int k = 1; k <= 10; ++k) {
        auto* b = makeButton(QString(), QStringLiteral("cam%1").arg(k), panel);
        b->setMinimumHeight(56);
        connect(b, &QPushButton::clicked, this, [this, k] { model_->chooseWaiter(k); });
        names->addWidget(b, (k - 1) / 5, (k - 1) % 5);
        waiterButtons_.push_back(b);
    }
    column->addLayout(names);
    auto* codeRow = new QHBoxLayout;
    waiterCode_ = new QLineEdit(panel);
    waiterCode_->setObjectName("CLAVE_OPE");
    waiterCode_->setAccessibleName(QStringLiteral("Código del camarero"));
    waiterCode_->setEchoMode(QLineEdit::Password);
    waiterCode_->setPlaceholderText(QStringLiteral("Código"));
    waiterCode_->setMaximumWidth(220);
    // textChanged fires for every change, including keypad inserts and the `clear()` in
    // `showModel()`, so the model always holds the box's current text.
    connect(waiterCode_, &QLineEdit::textChanged, this, [this](const QString& t) { model_->setWaiterCode(t); });
    codeRow->addStretch(1);
    codeRow->addWidget(waiterCode_);
    codeRow->addStretch(1);
    column->addLayout(codeRow);
    auto* pad = new QGridLayout;
    // Twelve keys in a 3×4 grid, named clave_0 to clave_11 by position. "Back" shows as an arrow
    // and erases the last character; every other key, "*" included, is inserted as typed.
    const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "*", "0", "Back"};
    for (int i = 0; i < 12; ++i) {
        const QString k = QString::fromLatin1(keys[i]);
        auto* b = makeButton(k == QStringLiteral("Back") ? QStringLiteral("←") : k, QStringLiteral("clave_%1").arg(i), panel,
                             k == QStringLiteral("Back") ? QStringLiteral("Borrar") : k);
        b->setMinimumSize(64, 50);
        connect(b, &QPushButton::clicked, this, [this, k] {
            if (k == QStringLiteral("Back")) waiterCode_->backspace();
            else waiterCode_->insert(k);
        });
        pad->addWidget(b, i / 3, i % 3);
    }
    auto* padRow = new QHBoxLayout;
    padRow->addStretch(1);
    padRow->addLayout(pad);
    auto* actions = new QVBoxLayout;
    auto* ok = makeButton(QStringLiteral("Aceptar"), "fcImageBtn7", panel, QStringLiteral("Aceptar"));
    auto* cancel = makeButton(QStringLiteral("Cancelar"), "fcImageBtn6", panel, QStringLiteral("Cancelar la apertura"));
    connect(ok, &QPushButton::clicked, this, [this] { model_->acceptWaiter(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_->cancelWaiter(); });
    actions->addWidget(ok);
    actions->addWidget(cancel);
    padRow->addLayout(actions);
    padRow->addStretch(1);
    column->addLayout(padRow);
    column->addStretch(1);
    return panel;
}

// The payment methods and the pending client take the place of the order screen while shown.
void Tf_vtdo_t::buildChargePanels() {
    // Payment and pending panels share the charging model. The advance, notes and split panels
    // each get their own sub-model from the terminal model.
    paymentPanel_ = new PaymentPanel(model_->charging(), scale_, this);
    pendingPanel_ = new PendingPanel(model_->charging(), scale_, this);
    connect(pendingPanel_, &PendingPanel::searchRequested, this, &Tf_vtdo_t::searchPendingClient);
    middle_->addWidget(paymentPanel_);
    middle_->addWidget(pendingPanel_);
    advancePanel_ = new AdvancePanel(model_->advance(), scale_, this);
    notesPanel_ = new NotesPanel(model_->notes(), scale_, this);
    middle_->addWidget(advancePanel_);
    middle_->addWidget(notesPanel_);
    splitPanel_ = new SplitPanel(model_->split(), scale_, this);
    middle_->addWidget(splitPanel_);
}

// ---------------------------------------------------------------- showing the model

void Tf_vtdo_t::showModel() {
    // Guard against re-entry: widget updates below can raise signals that change the model and
    // fire its hook again, and those nested calls return at once.
    if (showing_) return;
    showing_ = true;
    TerminalModel& m = *model_;
    const bool order = m.screen() == TerminalModel::Screen::Order;
    const ChargeModel& charge = m.charging();
    // When several panels are up, priority runs waiter panel, advance, notes, split, pending
    // client, payment, then the order or tables screen.
    QWidget* shown = m.waiterPanel()            ? waiterPanel_
                     : m.advance().shown()      ? static_cast<QWidget*>(advancePanel_)
                     : m.notes().shown()        ? static_cast<QWidget*>(notesPanel_)
                     : m.split().shown()        ? static_cast<QWidget*>(splitPanel_)
                     : charge.pendingPanel()    ? static_cast<QWidget*>(pendingPanel_)
                     : charge.paymentPanel()    ? static_cast<QWidget*>(paymentPanel_)
                     : order                    ? orderScreen_
                                                : tablesScreen_;
    // True only on the call that brings the pending panel in, so its client box takes focus once
    // rather than on every refresh.
    const bool pendingShown = shown == pendingPanel_ && middle_->currentWidget() != pendingPanel_;
    middle_->setCurrentWidget(shown);
    paymentPanel_->showModel();
    advancePanel_->showModel();
    notesPanel_->showModel();
    // The split panel is refreshed only while shown; the other panels are refreshed on every call.
    if (m.split().shown()) splitPanel_->showModel();
    pendingPanel_->showModel(ui::formatN(charge.dueNow().toDouble()), m.entrega());
    if (pendingShown && isActiveWindow()) pendingPanel_->clientEdit()->setFocus();
    statusPanels_[2]->setText(charge.lastCharge());
    for (int z = 1; z <= 4; ++z) {
        if (ZoneGrid* g = zoneGrid(z)) g->setTables(m.zoneTableCount(z), m.zoneButtons(z));
        zones_->setTabText(z - 1, m.zoneName(z));
    }
    // The tab is only moved when it differs. The showing_ flag keeps the resulting currentChanged
    // from calling `selectZone`.
    if (zones_->currentIndex() != m.zone() - 1) zones_->setCurrentIndex(m.zone() - 1);
    lbTurno_->setText(m.shiftLabel());
    lbZona_->setText(m.zoneLabel());
    lbZona_->setStyleSheet(QStringLiteral("color:%1; background:#404850; padding:1px 6px;").arg(m.zoneLabelColor().name()));
    lbDetalle_->setText(m.detail());
    lbDetalle_->setVisible(!m.detail().isEmpty());
    clientName_->setVisible(order);
    total_->setText(m.totalText());
    // The order screen is charging when the model's mode is empty or "C".
    const bool charging = order && (m.mode().empty() || m.mode() == "C");
    // While a sale waits for its money the line boxes have nothing to take: the amount and the
    // change take their place, so the window keeps its size. The row going away is hidden
    // first: showing a widget lays its window out at once, and with both rows shown for that
    // moment the window would grow past the screen and stay so.
    QWidget* linePanel = findChild<QWidget*>(QStringLiteral("Panel1"));
    QWidget* leaving = charging ? linePanel : charge_;
    QWidget* coming = charging ? charge_ : linePanel;
    if (leaving) leaving->setVisible(false);
    if (coming) coming->setVisible(true);
    // The payment label belongs to the sale on screen; the tables screen has no room for it.
    lbFpago_->setVisible(order);
    lbFpago_->setText(m.paymentLabel());
    QFont f = lbFpago_->font();
    f.setPointSize(static_cast<int>(m.paymentPointSize() * scale_));
    lbFpago_->setFont(f);
    lbFpago_->setStyleSheet(QStringLiteral("color:%1;").arg(m.paymentColor().name()));
    // An empty change label clears the text. Otherwise the trimmed value gets a prefix: "  2,50"
    // shows as "Cambio : 2,50".
    change_->setText(m.changeLabel().isEmpty() ? QString() : QStringLiteral("Cambio : ") + m.changeLabel().trimmed());
    statusPanels_[0]->setText(m.status());
    families_->setItems(m.grids().families());
    articles_->setItems(m.grids().articles());
    const store::TTzDbf& header = m.tables().TB_CDTO_CAB;
    // A sale counts as on screen when the header table is open and either has a record or is
    // inserting one. Otherwise the ticket, date and client name are blanked.
    const bool onSale = order && header.Active() && (!header.IsEmpty() || header.State() == DataSetState::Insert);
    ticketLabel_->setText(onSale ? QString::number(m.ticketNumber()) : QString());
    dateLabel_->setText(onSale ? QString::fromStdString(m.state().work_date.dmy()) : QString());
    clientName_->setText(onSale ? QString::fromStdString(m.tables().TB_CDTO_CAB.FieldByName("NOMBRE").AsString())
                                : QString());
    const DataSetState line = m.tables().TB_CDTO_DET.State();
    lineState_->setText(line == DataSetState::Insert ? QStringLiteral("✚") : line == DataSetState::Edit ? QStringLiteral("✎")
                                                                                                      : QStringLiteral("≡"));
    // The object name follows the same state as the symbol: Imagen_v for insert, imagen_r for
    // edit, imagen_g otherwise.
    lineState_->setObjectName(line == DataSetState::Insert ? "Imagen_v" : line == DataSetState::Edit ? "imagen_r" : "imagen_g");
    waiterTitle_->setText(m.waiterTitle());
    for (int k = 0; k < 10; ++k) {
        // `waiterNames()` is read at indexes 0 to 9 for the ten buttons. An empty name hides its
        // button.
        waiterButtons_[k]->setCaption(m.waiterNames()[k]);
        waiterButtons_[k]->setVisible(!m.waiterNames()[k].isEmpty());
    }
    // The typed code is wiped once the waiter panel is gone, so it is not there the next time the
    // panel opens. The `clear()` sends an empty code to the model through textChanged.
    if (!m.waiterPanel() && !waiterCode_->text().isEmpty()) waiterCode_->clear();
    showButtons();
    showEdits();
    showing_ = false;
}

void Tf_vtdo_t::showButtons() {
    TerminalModel& m = *model_;
    const app::WorkstationState& s = m.state();
    // Most navigation buttons show only on the tables screen when no panel covers it.
    const bool tables = m.screen() == TerminalModel::Screen::Tables && !m.panelShown();
    for (const char* name : {"btn_cerrar", "btn_barra", "btn_recupera", "Btn_Busca", "btn_consumo", "btn_cobrar",
                             "btn_cobros", "btn_pagos"})
        if (auto* b = button(QString::fromLatin1(name))) b->setVisible(tables);
    button("btn_notas")->setVisible(tables && !m.notesMode());
    // The drawer button follows the ticket port, as the ticket button does.
    button("btn_cajon")->setVisible(tables && m.printButtonShown(s.ticket_port));
    button("Btn_Imprimir_c")->setVisible(tables && m.printButtonShown(s.kitchen_port));
    button("Btn_Imprimir_b")->setVisible(tables && m.printButtonShown(s.bar_port));
    button("Btn_Imprimir_A")->setVisible(tables && m.printButtonShown(s.ticket_port));
    button("btn_salir")->setVisible(tables);
    button("btn_supr")->setEnabled(m.deleteAllowed());
    button("btn_libre")->setVisible(m.freePriceShown());
    button("btn_dividir")->setVisible(m.split().available());
}

void Tf_vtdo_t::showEdits() {
    TerminalModel& m = *model_;
    // Only texts that differ are written, so an edit that already matches keeps its cursor.
    // `setText` raises no textEdited, so nothing is sent back to the model.
    for (auto& [field, e] : edits_) {
        const QString text = m.fieldText(field);
        if (e->text() != text) e->setText(text);
    }
    edit(Field::Operator)->setReadOnly(m.operatorLocked());
    edit(Field::Operator)->setFocusPolicy(m.operatorLocked() ? Qt::NoFocus : Qt::StrongFocus);
    edit(Field::Quantity)->setMaxLength(m.quantityLength());
    QLineEdit* wanted = edit(m.focus());
    // The model's chosen field takes focus only when it is visible, not already focused, and the
    // window is active. A refresh therefore never pulls focus from another window.
    if (wanted && wanted->isVisible() && !wanted->hasFocus() && isActiveWindow()) wanted->setFocus();
}

// Focus moves made during `showModel()` are ignored. For a user move into a field edit the model
// is told, and if it keeps another field, `showEdits()` moves the focus back to that field. Focus
// landing anywhere else does nothing.
void Tf_vtdo_t::focusChanged(QWidget* now) {
    if (showing_) return;
    for (auto& [field, e] : edits_) {
        if (e != now) continue;
        if (model_->focus() != field) {
            model_->setFocus(field);
            if (model_->focus() != field) showEdits();
        }
        return;
    }
}

// ---------------------------------------------------------------- events

void Tf_vtdo_t::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After a failed `create()` the window still shows, but the model is never activated and the
    // timer never runs.
    if (!created_) return;
    model_->activate();
    timer_.start();
}

void Tf_vtdo_t::searchClient() {
    // Runs only while the model reports open lines. The search returns CODIGO, and a non-empty
    // code becomes the client as a number, so "000123" becomes 123.
    if (!model_->linesOpen()) return;
    clientSearch_->Retorno = QStringLiteral("CODIGO");
    clientSearch_->Execute();
    const QString code = clientSearch_->chosen();
    if (!code.isEmpty()) model_->setClient(code.toLongLong());
}

// fcImageBtn2 on the pending-client panel: a client chosen by name gives the name.
void Tf_vtdo_t::searchPendingClient() {
    // The same search, returning NOMBRE this time. The trimmed name goes to the charge model, then
    // `notify()` is called.
    clientSearch_->Retorno = QStringLiteral("NOMBRE");
    clientSearch_->Execute();
    const QString name = clientSearch_->chosen();
    if (!name.isEmpty()) {
        model_->charging().setPendingClient(name.trimmed());
        model_->notify();
    }
}

void Tf_vtdo_t::exitClick() {
    // A window whose `create()` failed closes at once; otherwise the model may refuse to close.
    if (!created_ || model_->requestClose()) accept();
}

// Escape and every other reject go through the same close check instead of closing directly.
void Tf_vtdo_t::reject() { exitClick(); }

void Tf_vtdo_t::closeEvent(QCloseEvent* event) {
    // A close after `accept()` has already passed the check. Any other close asks the model, and a
    // refusal keeps the window open.
    if (created_ && result() != QDialog::Accepted && !model_->requestClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool Tf_vtdo_t::eventFilter(QObject* watched, QEvent* event) {
    // The press is consumed either way. The shift label always unlocks, and so does the zone label
    // on the small layout.
    if (event->type() == QEvent::MouseButtonPress && (watched == lbZona_ || watched == lbTurno_)) {
        // The 1024 terminal's zone label opens the printing switches instead.
        if (watched == lbTurno_ || !large_) {
            model_->unlockClick();
        } else {
            app::TF_Pimpre switches(workstation_, model_->messages(), this);
            switches.exec();
        }
        return true;
    }
    // Leaving the price box lets the model take the typed price. Returning false lets the edit
    // still handle its own focus-out. Moves caused by `showModel()` are skipped.
    if (event->type() == QEvent::FocusOut && watched == edit(Field::Price) && !showing_) {
        model_->priceExit();
        return false;
    }
    // Leaving the table box only counts on the order screen and not during `showModel()`.
    if (event->type() == QEvent::FocusOut && watched == edit(Field::Mesa) && !showing_ &&
        model_->screen() == TerminalModel::Screen::Order) {
        model_->typedTableExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The description box counts as a line box only on the small layout. On the large one its
    // arrow and F10 keys behave normally.
    const bool lineBox = watched == edit(Field::Quantity) || watched == edit(Field::Price) ||
                         (watched == edit(Field::Description) && !large_);
    if (watched == edit(Field::Mesa) && key->key() == Qt::Key_Escape) {
        model_->escapeTable();
        return true;
    }
    if (watched == edit(Field::Entrega)) {
        if (key->key() == Qt::Key_Escape) {
            model_->charging().escape();
            return true;
        }
        // The amount handed over: digits, one comma, a minus; a point typed is a comma.
        const QString t = key->text();
        // Only single printable characters are checked, so Backspace, arrows and other control
        // keys pass. Typing "." inserts a comma and sends the new text to the model, because the
        // key itself is swallowed; typing "x" is dropped.
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QChar c = t.at(0) == QLatin1Char('.') ? QLatin1Char(',') : t.at(0);
            if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('-')) return true;
            if (c != t.at(0)) {
                edit(Field::Entrega)->insert(QString(c));
                model_->setFieldText(Field::Entrega, edit(Field::Entrega)->text());
                return true;
            }
        }
    }
    if (lineBox) {
        // In the line boxes, F10 opens the calculator, Ctrl+Delete asks to delete the line, and Up
        // and Down move between lines. Each of these keys is consumed.
        if (key->key() == Qt::Key_F10) {
            model_->calculator();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            model_->askDeleteLine();
            return true;
        }
        if (key->key() == Qt::Key_Up) {
            model_->lineUp();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            model_->lineDown();
            return true;
        }
    }
    if (watched == edit(Field::Quantity)) {
        const QString t = key->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QChar c = t.at(0) == QLatin1Char('.') ? QLatin1Char(',') : t.at(0);
            // A comma, or a point turned into one, is allowed only when the workstation gives
            // quantity decimals; digits and minus are always allowed.
            const bool ok = c.isDigit() || c == QLatin1Char('-') || (c == QLatin1Char(',') && model_->state().quantity_decimals);
            if (!ok) return true;
            if (c != t.at(0)) {
                edit(Field::Quantity)->insert(QString(c));
                model_->setFieldText(Field::Quantity, edit(Field::Quantity)->text());
                return true;
            }
        }
    }
    if (watched == edit(Field::Mesa) || watched == edit(Field::Operator) || watched == edit(Field::Client)) {
        const QString t = key->text();
        // Table, operator and client take digits only, so any other printable character is
        // swallowed. Editing keys still pass through.
        if (t.size() == 1 && t.at(0).isPrint() && !t.at(0).isDigit()) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace korban::sales
