/*
 * Runs the credit invoice window: a fixed 800×600 dialog over an InvoiceModel, which holds all the
 * invoice state and does the work. The window has two states. In Consulta the user browses stored
 * invoices and can create, change, annul, print or search. In Edicion the header boxes and the
 * ticket entry send each change to the model and only Accept or Cancel are offered. Every model
 * change calls refresh(), which repaints the whole window from the model, and the showing_ flag
 * makes the widget signals that fire during that repaint skip the model. RunFacturarTicket creates
 * the fiscal recorder, attaches the print action and runs the dialog modally.
 */
#include "invoice_form.h"

#include "invoice_documents.h"
#include "invoice_texts.h"

#include "app/data_bridge.h"
#include "catalogue/nested_forms.h"
#include "ui/number_format.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace korban::invoicing {

namespace {

// Uses the application's number format, not the report mask, for the amounts on screen.
QString amount(Money value) { return ui::formatN(value.toDouble()); }

// The accessible name is the caption without its padding, so a caption such as "Fecha :" is
// announced without extra spaces.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAccessibleName(text.trimmed());
    return l;
}

// Boxes are kept 8 px under the minimum touch size so two rows of the header fit beside the touch
// buttons.
QLineEdit* box(const QString& objectName, const QString& accessible, bool readOnly, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setAccessibleName(accessible);
    e->setReadOnly(readOnly);
    e->setMinimumHeight(ui::kMinTouchSize - 8);
    return e;
}

ui::TouchButton* button(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new ui::TouchButton(text, parent);
    b->setObjectName(objectName);
    b->setMinimumSize(ui::kMinTouchSize, ui::kMinTouchSize);
    return b;
}

QLabel* amountLabel(const QString& objectName, const QString& accessible, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setAccessibleName(accessible);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(86);
    return l;
}

}  // namespace

// Widgets are built before the model opens, and changed is connected before open(), so the repaint
// that open() may trigger finds every widget in place. created_ records whether open() succeeded;
// the caller checks created() before running the dialog.
TF_FCDTO::TF_FCDTO(data::TDM_TABLAS& tables, const data::WorkstationState& dataState, const app::WorkstationState& state,
                   ui::MessageService& messages, InvoiceFiscal& fiscal, QWidget* parent)
    : QDialog(parent), model_(tables, dataState, messages, fiscal), state_(state), messages_(messages), tables_(tables),
      clientSearch_(messages), saleSearch_(messages), invoiceSearch_(messages) {
    setObjectName(QStringLiteral("TF_FCDTO"));
    setWindowTitle(texts::kCaption);
    setAccessibleName(texts::kCaption.trimmed());
    build();
    setupSearches();
    // Called when Insert is pressed in the client box: opens the clients form nested over this
    // dialog and returns the code chosen there, or an empty string.
    nestedClients = [this] {
        return catalogue::OpenNestedClientes(tables_, catalogue::SettingsOf(state_), messages_, this);
    };
    model_.changed = [this] { refresh(); };
    created_ = model_.open();
    refresh();
    new ui::WindowPin(this);
}

TF_FCDTO::~TF_FCDTO() {
    // Disconnects the model's callback first, so nothing the model does while the dialog is being
    // destroyed calls refresh() on widgets that are going away.
    model_.changed = nullptr;
}

void TF_FCDTO::build() {
    setFixedSize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildButtons());
    layout->addWidget(buildHeader());
    layout->addWidget(buildTickets(), 1);
    layout->addWidget(buildTotals());
    layout->addWidget(buildNavigation());
}

QWidget* TF_FCDTO::buildButtons() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pn_botones"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button shows its caption with the shortcut on a second line; with an empty key name, as
    // for Buscar, only the caption is shown. The accessible name is the caption alone.
    const auto key = [bar](const char* caption, const char* keyName, const char* objectName) {
        const QString text = *keyName ? QString::fromUtf8(caption) + QStringLiteral("\n") + QString::fromUtf8(keyName)
                                      : QString::fromUtf8(caption);
        ui::TouchButton* b = button(text, QString::fromLatin1(objectName), bar);
        b->setAccessibleName(QString::fromUtf8(caption));
        b->setMinimumWidth(92);
        return b;
    };
    insert_ = key("Nueva", "F2", "btn_insert");
    modify_ = key("Modificar", "F4", "btn_edit");
    annul_ = key("Anular", "F3", "btn_delete");
    print_ = key("Imprimir", "F12", "btn_print");
    search_ = key("Buscar", "", "btn_busca");
    accept_ = key("Aceptar", "F5", "btn_acepta");
    cancel_ = key("Cancelar", "F6", "btn_cancela");
    close_ = key("Salir", "Esc", "btn_salir");
    // The Salir button is added after the stretch, so it stays at the right end, away from the
    // others.
    for (QWidget* w : std::initializer_list<QWidget*>{insert_, modify_, annul_, print_, search_, accept_, cancel_})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(close_);
    connect(insert_, &QPushButton::clicked, this, [this] { model_.newInvoice(); date_->setFocus(); });
    connect(modify_, &QPushButton::clicked, this, [this] {
        // Focus moves to the date only when the model agrees to start editing.
        if (model_.modify()) date_->setFocus();
    });
    connect(annul_, &QPushButton::clicked, this, [this] { model_.annul(); });
    connect(print_, &QPushButton::clicked, this, [this] {
        // Printing needs both the callback set by RunFacturarTicket and an existing current
        // invoice, so a dialog built without the callback has a print button that does nothing.
        if (print && model_.current().exists) print();
    });
    connect(search_, &QPushButton::clicked, this, [this] { searchInvoice(); });
    connect(accept_, &QPushButton::clicked, this, [this] {
        // Boxes the user typed in without leaving them have not sent editingFinished yet, so they
        // are read into the draft before accept() checks it.
        readHeaderBoxes();
        if (model_.accept()) insert_->setFocus();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancel(); });
    // Goes through reject(), so closing still asks the model whether the window may close.
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });
    return bar;
}

QWidget* TF_FCDTO::buildNavigation() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pn_navegador"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("StatusBar"));
    status_->setAccessibleName(QStringLiteral("Estado"));
    // The status text takes the free width and pushes the four move buttons to the right.
    row->addWidget(status_, 1);
    const std::array<std::pair<const char*, const char*>, 4> moves = {
        {{"|<", "Primera factura"}, {"<", "Factura anterior"}, {">", "Factura siguiente"}, {">|", "Última factura"}}};
    for (int i = 0; i < 4; ++i) {
        moves_[i] = button(QString::fromLatin1(moves[i].first), QStringLiteral("btn_nav%1").arg(i + 1), bar);
        moves_[i]->setAccessibleName(QString::fromUtf8(moves[i].second));
        moves_[i]->setFixedWidth(64);
        row->addWidget(moves_[i]);
    }
    connect(moves_[0], &QPushButton::clicked, this, [this] { model_.first(); });
    connect(moves_[1], &QPushButton::clicked, this, [this] { model_.prior(); });
    connect(moves_[2], &QPushButton::clicked, this, [this] { model_.next(); });
    connect(moves_[3], &QPushButton::clicked, this, [this] { model_.last(); });
    return bar;
}

QWidget* TF_FCDTO::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("pn_op1"));
    auto* g = new QGridLayout(header_);
    g->setContentsMargins(0, 0, 0, 0);
    date_ = box(QStringLiteral("FECHA"), QStringLiteral("Fecha"), false, header_);
    // The mask keeps the text in dd/mm/yyyy form, which is the form Date::fromDmy() reads in
    // readHeaderBoxes().
    date_->setInputMask(QStringLiteral("99/99/9999;_"));
    date_->setFixedWidth(150);
    number_ = box(QStringLiteral("FACTURA"), QStringLiteral("Nº Factura"), true, header_);
    number_->setMaximumWidth(120);
    client_ = box(QStringLiteral("CLIENTE"), QStringLiteral("Código"), false, header_);
    // Only whole numbers from 0 to 999999 can be typed. The filter below adds F10, Insert and
    // double click to this box.
    client_->setValidator(new QIntValidator(0, 999999, client_));
    client_->setMaximumWidth(90);
    client_->installEventFilter(this);
    clientButton_ = button(QStringLiteral("..."), QStringLiteral("btn_cliente"), header_);
    clientButton_->setAccessibleName(QStringLiteral("Buscar cliente"));
    clientButton_->setFixedWidth(56);
    clientName_ = box(QStringLiteral("NOMBRE"), QStringLiteral("Cliente"), true, header_);
    nif_ = box(QStringLiteral("CIF"), QStringLiteral("CIF"), true, header_);
    nif_->setMaximumWidth(140);
    // Right to left puts the check box after its caption, as the other captions precede their
    // boxes.
    paid_ = new QCheckBox(QStringLiteral("Cobrada :"), header_);
    paid_->setObjectName(QStringLiteral("PAGADA"));
    paid_->setAccessibleName(QStringLiteral("Cobrada"));
    paid_->setLayoutDirection(Qt::RightToLeft);
    paid_->setMinimumHeight(ui::kMinTouchSize - 8);
    paidLight_ = new QLabel(header_);
    paidLight_->setObjectName(QStringLiteral("img_cobrada"));
    paidLight_->setFixedSize(26, 26);
    annulled_ = new QLabel(texts::kAnnulled, header_);
    annulled_->setObjectName(QStringLiteral("lb_anulada"));
    annulled_->setAccessibleName(texts::kAnnulled);
    annulled_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold; font-size: 18px;"));
    g->addWidget(caption(QStringLiteral("Fecha :"), header_), 0, 0);
    g->addWidget(date_, 0, 1);
    g->addWidget(caption(QStringLiteral("Nº Factura :"), header_), 0, 2);
    g->addWidget(number_, 0, 3);
    g->addWidget(paid_, 0, 4);
    g->addWidget(paidLight_, 0, 5);
    g->addWidget(annulled_, 0, 6);
    g->addWidget(caption(QStringLiteral("Código :"), header_), 1, 0);
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(client_);
    clientRow->addWidget(clientButton_);
    g->addLayout(clientRow, 1, 1);
    g->addWidget(caption(QStringLiteral("Cliente :"), header_), 1, 2);
    g->addWidget(clientName_, 1, 3, 1, 2);
    g->addWidget(caption(QStringLiteral("CIF :"), header_), 1, 5);
    g->addWidget(nif_, 1, 6);
    g->setColumnStretch(3, 1);
    connect(clientButton_, &QPushButton::clicked, this, [this] { searchClient(); });
    connect(client_, &QLineEdit::editingFinished, this, [this] {
        // Outside editing this signal can still fire when focus leaves the box, so it is ignored.
        // In editing the new client is read, then the ticket box is cleared and focused for the
        // tickets to add.
        if (model_.state() != InvoiceModel::State::Edicion) return;
        readHeaderBoxes();
        ticketBox_->clear();
        ticketBox_->setFocus();
    });
    connect(date_, &QLineEdit::editingFinished, this, [this] { readHeaderBoxes(); });
    connect(paid_, &QCheckBox::toggled, this, [this](bool on) {
        // refresh() sets the check box, which emits toggled; showing_ stops that repaint from
        // being sent back to the model as a change by the user.
        if (!showing_) model_.setPaid(on);
    });
    return header_;
}

QWidget* TF_FCDTO::buildTickets() {
    ticketsPanel_ = new QWidget(this);
    ticketsPanel_->setObjectName(QStringLiteral("pn_grid"));
    auto* row = new QHBoxLayout(ticketsPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(0, 6, ticketsPanel_);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setAccessibleName(QStringLiteral("Ventas de la factura"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Nº Albaran"), QStringLiteral("Fecha"), QStringLiteral("Nº Factura"),
                                      QStringLiteral("Facturado"), QStringLiteral("Importe Base"),
                                      QStringLiteral("Total Venta")});
    // The grid shows data only: no editing and no focus. Row selection still works with the mouse.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(30);
    grid_->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {88, 100, 86, 86, 100, 90};
    for (int c = 0; c < 6; ++c) grid_->setColumnWidth(c, widths[c]);
    grid_->horizontalHeader()->setMinimumSectionSize(40);
    grid_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(grid_, 1);

    auto* sidePanel = new QWidget(ticketsPanel_);
    sidePanel->setFixedWidth(214);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(caption(QStringLiteral("Nº Albaran a Facturar :"), ticketsPanel_));
    auto* entry = new QHBoxLayout;
    ticketBox_ = box(QStringLiteral("N_Albaran"), QStringLiteral("Nº Albaran a Facturar"), false, ticketsPanel_);
    // The ticket box takes the same 0 to 999999 range as the client box. The filter adds F10 for
    // the sales search and Enter to add the typed ticket.
    ticketBox_->setValidator(new QIntValidator(0, 999999, ticketBox_));
    ticketBox_->installEventFilter(this);
    ticketSearch_ = button(QStringLiteral("..."), QStringLiteral("btn_buscaalb"), ticketsPanel_);
    ticketSearch_->setFixedWidth(48);
    ticketSearch_->setAccessibleName(QStringLiteral("Buscar albaran"));
    ticketAdd_ = button(QStringLiteral("+"), QStringLiteral("btn_anade"), ticketsPanel_);
    ticketAdd_->setFixedWidth(48);
    ticketAdd_->setAccessibleName(QStringLiteral("Añadir albaran"));
    entry->addWidget(ticketBox_);
    entry->addWidget(ticketSearch_);
    entry->addWidget(ticketAdd_);
    side->addLayout(entry);
    selectionTitle_ = caption(QStringLiteral("Ventas Seleccionadas"), ticketsPanel_);
    side->addWidget(selectionTitle_);
    selection_ = new QListWidget(ticketsPanel_);
    selection_->setObjectName(QStringLiteral("seleccion"));
    selection_->setAccessibleName(QStringLiteral("Ventas Seleccionadas"));

    side->addWidget(selection_, 1);
    side->addStretch();
    row->addWidget(sidePanel);
    connect(ticketSearch_, &QPushButton::clicked, this, [this] { searchSale(); });
    connect(ticketAdd_, &QPushButton::clicked, this, [this] { addTyped(); });
    connect(selection_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { model_.removeTicket(selection_->row(item)); });
    return ticketsPanel_;
}

QWidget* TF_FCDTO::buildTotals() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pn_totales"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    // Each tax class i has a base, a tax and a surcharge row in grid columns 2i and 2i+1. The four
    // classes take columns 0 to 7, and the totals go in columns 8 and 9.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        baseLabels_[i] = new QLabel(panel);
        baseValues_[i] = amountLabel(QStringLiteral("NETO%1_EU").arg(n), QStringLiteral("Base %1").arg(n), panel);
        taxLabels_[i] = new QLabel(panel);
        taxValues_[i] = amountLabel(QStringLiteral("IVA%1_EU").arg(n), QStringLiteral("Impuesto %1").arg(n), panel);
        reqValues_[i] = amountLabel(QStringLiteral("REQ%1_EU").arg(n), QStringLiteral("Recargo %1").arg(n), panel);
        g->addWidget(baseLabels_[i], 0, i * 2);
        g->addWidget(baseValues_[i], 0, i * 2 + 1);
        g->addWidget(taxLabels_[i], 1, i * 2);
        g->addWidget(taxValues_[i], 1, i * 2 + 1);
        reqLabels_[i] = caption(QStringLiteral("Rec. :"), panel);
        g->addWidget(reqLabels_[i], 2, i * 2);
        g->addWidget(reqValues_[i], 2, i * 2 + 1);
    }
    importe_ = amountLabel(QStringLiteral("IMPORTE_EU"), QStringLiteral("Base Imp."), panel);
    total_ = amountLabel(QStringLiteral("TOTAL_EU"), QStringLiteral("Total"), panel);
    total_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    g->addWidget(caption(QStringLiteral("Base Imp."), panel), 0, 8);
    g->addWidget(importe_, 0, 9);
    g->addWidget(caption(QStringLiteral("Total"), panel), 1, 8);
    // Total spans the tax and surcharge rows so its larger bold text has room.
    g->addWidget(total_, 1, 9, 2, 1);
    return panel;
}

void TF_FCDTO::setupSearches() {
    const QString dataFolder = QString::fromStdString(state_.data_folder);
    const QString yearFolder = QString::fromStdString(state_.yearFolder());
    // The three search dialogs are members, set up once here and reused on each search; each opens
    // over this dialog.
    for (ui::TFBusca1* s : {&clientSearch_, &saleSearch_, &invoiceSearch_}) s->parent = this;
    clientSearch_.Titulo = QStringLiteral("Busqueda en el Fichero de Clientes");
    // The clients file is in the data folder, while the sales and invoices are in the folder of
    // the working year.
    clientSearch_.Path = dataFolder;
    clientSearch_.Tabla = QStringLiteral("DATOS_C.DBF");
    clientSearch_.Indice = QStringLiteral("DATOS_C.MDX");
    clientSearch_.Retorno = QStringLiteral("CODIGO");
    // Each inner list holds one entry per column, in the same order as the first list of field
    // names.
    clientSearch_.Columns = {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                             {QStringLiteral("Cliente"), QStringLiteral("Código")},
                             {QStringLiteral("C"), QStringLiteral("N")},
                             {QStringLiteral("450"), QStringLiteral("75")},
                             {QStringLiteral("Datos_c2"), QStringLiteral("Datos_c1")}};
    saleSearch_.Titulo = QStringLiteral("Busqueda en el Fichero de Ventas");
    saleSearch_.Path = yearFolder;
    saleSearch_.Tabla = QStringLiteral("DATOS_DC.DBF");
    saleSearch_.Indice = QStringLiteral("DATOS_DC.MDX");
    saleSearch_.Retorno = QStringLiteral("N_ALBARAN");
    saleSearch_.Columns = {{QStringLiteral("N_ALBARAN"), QStringLiteral("FECHA"), QStringLiteral("OPERADOR"),
                            QStringLiteral("FACTURA"), QStringLiteral("TOTAL_EU")},
                           {QStringLiteral("N_ALBARAN"), QStringLiteral("FECHA"), QStringLiteral("OPERADOR"),
                            QStringLiteral("FACTURA"), QStringLiteral("IMPORTE")},
                           {QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("C"),
                            QStringLiteral("N")},
                           {QStringLiteral("115"), QStringLiteral("110"), QStringLiteral("100"), QStringLiteral("100"),
                            QStringLiteral("100")},
                           {QStringLiteral("DATOS_1"), QString(), QString(), QString(), QString()}};
    invoiceSearch_.Titulo = QStringLiteral("Busqueda en el Fichero de Facturas de Crédito");
    invoiceSearch_.Path = yearFolder;
    invoiceSearch_.Tabla = QStringLiteral("DATOS_FD.DBF");
    invoiceSearch_.Indice = QStringLiteral("DATOS_FD.MDX");
    invoiceSearch_.Retorno = QStringLiteral("FACTURA");
    invoiceSearch_.Columns = {{QStringLiteral("FACTURA"), QStringLiteral("FECHA"), QStringLiteral("CLIENTE"),
                               QStringLiteral("IMPORTE_EU"), QStringLiteral("TOTAL_EU")},
                              {QStringLiteral("FACTURA"), QStringLiteral("FECHA"), QStringLiteral("CLIENTE"),
                               QStringLiteral("NETO"), QStringLiteral("TOTAL")},
                              {QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("N"),
                               QStringLiteral("N")},
                              {QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100"),
                               QStringLiteral("100")},
                              {QStringLiteral("DATOS_1"), QString(), QString(), QString(), QString()}};
}

void TF_FCDTO::searchClient() {
    // Searches change the draft, so they do nothing while browsing. A search closed without a
    // choice leaves the client as it was.
    if (model_.state() != InvoiceModel::State::Edicion) return;
    clientSearch_.Execute();
    const QString chosen = clientSearch_.chosen().trimmed();
    if (chosen.isEmpty()) return;
    client_->setText(chosen);
    model_.setClient(chosen.toLongLong());
}

void TF_FCDTO::searchSale() {
    if (model_.state() != InvoiceModel::State::Edicion) return;
    // A blank client box is set to "0" before the sales search opens.
    if (client_->text().trimmed().isEmpty()) client_->setText(QStringLiteral("0"));
    saleSearch_.Execute();
    const QString chosen = saleSearch_.chosen().trimmed();
    // The chosen sale is only put in the box; adding it still takes the + button or Enter, which
    // go through addTyped().
    if (!chosen.isEmpty()) ticketBox_->setText(chosen);
    ticketBox_->setFocus();
}

void TF_FCDTO::searchInvoice() {
    // Only available while browsing. A chosen invoice number becomes the current invoice through
    // the model.
    if (model_.state() != InvoiceModel::State::Consulta) return;
    invoiceSearch_.Execute();
    const QString chosen = invoiceSearch_.chosen().trimmed();
    if (!chosen.isEmpty()) model_.goTo(chosen.toLongLong());
}

void TF_FCDTO::addTyped() {
    // The box is cleared only when the model accepts the ticket, so a rejected number stays there
    // to correct. Focus comes back to the box either way.
    if (model_.addTicket(ticketBox_->text())) ticketBox_->clear();
    ticketBox_->setFocus();
}

void TF_FCDTO::readHeaderBoxes() {
    // Does nothing while browsing or while refresh() is writing the boxes.
    if (model_.state() != InvoiceModel::State::Edicion || showing_) return;
    const store::Date date = store::Date::fromDmy(date_->text().toStdString());
    // Only values that differ from the draft are passed on. A blank or partly typed date goes
    // through Date::fromDmy() as typed, and a blank client box becomes code 0.
    if (!(date == model_.draft().date)) model_.setDate(date);
    const std::int64_t code = client_->text().trimmed().toLongLong();
    if (code != model_.draft().client) model_.setClient(code);
}

bool TF_FCDTO::eventFilter(QObject* watched, QEvent* event) {
    // These keys are handled only while editing. Each handled key returns true so the key goes no
    // further, in particular Enter in the ticket box does not also move focus.
    if (event->type() == QEvent::KeyPress && model_.state() == InvoiceModel::State::Edicion) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == client_ && key == Qt::Key_F10) {
            searchClient();
            return true;
        }
        if (watched == client_ && key == Qt::Key_Insert && nestedClients) {
            const QString code = nestedClients().trimmed();
            // An empty code from the nested form means nothing was chosen and the client is kept.
            if (!code.isEmpty()) {
                client_->setText(code);
                model_.setClient(code.toLongLong());
            }
            return true;
        }
        if (watched == ticketBox_ && key == Qt::Key_F10) {
            searchSale();
            return true;
        }
        if (watched == ticketBox_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addTyped();
            return true;
        }
    }
    // A double click on the client box opens the clients search in either state; searchClient()
    // ignores it while browsing.
    if (event->type() == QEvent::MouseButtonDblClick && watched == client_) searchClient();
    return QDialog::eventFilter(watched, event);
}

void TF_FCDTO::keyPressEvent(QKeyEvent* event) {
    const bool browsing = model_.state() == InvoiceModel::State::Consulta;
    switch (event->key()) {
        // Escape closes in either state; reject() leaves the decision to the model.
        case Qt::Key_Escape: reject(); return;
        // Moves and the F2, F3, F4 and F12 buttons work only while browsing; F5 and F6 only while
        // editing. Pressing a key in the wrong state uses it up without doing anything.
        case Qt::Key_PageUp: if (browsing) model_.prior(); return;
        case Qt::Key_PageDown: if (browsing) model_.next(); return;
        case Qt::Key_End: if (browsing) model_.last(); return;
        case Qt::Key_Home: if (browsing) model_.first(); return;
        case Qt::Key_F2: if (browsing) insert_->click(); return;
        case Qt::Key_F3: if (browsing) annul_->click(); return;
        case Qt::Key_F4: if (browsing) modify_->click(); return;
        case Qt::Key_F12: if (browsing) print_->click(); return;
        case Qt::Key_F5: if (!browsing) accept_->click(); return;
        case Qt::Key_F6: if (!browsing) cancel_->click(); return;
        case Qt::Key_Return:
        // Enter moves to the next field. Enter in the ticket box never gets here, because the
        // event filter consumes it to add the ticket.
        case Qt::Key_Enter: focusNextChild(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void TF_FCDTO::reject() {
    // When the model refuses to close, the dialog stays open.
    if (!model_.close()) return;
    QDialog::reject();
}

// Everything on the window from the model.
void TF_FCDTO::refresh() {
    // The model can notify before build() has created the widgets; until the grid exists there is
    // nothing to paint.
    if (!grid_) return;
    showing_ = true;
    // While editing, the header, amounts and tickets come from the model's draft and selection
    // sums; while browsing they come from the current stored invoice v.
    const bool editing = model_.state() == InvoiceModel::State::Edicion;
    const InvoiceView& v = model_.current();
    header_->setEnabled(editing);
    ticketBox_->setEnabled(editing);
    ticketSearch_->setEnabled(editing);
    ticketAdd_->setEnabled(editing);
    selection_->setVisible(editing);
    selectionTitle_->setVisible(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{insert_, modify_, annul_, print_, search_}) w->setVisible(!editing);
    for (ui::TouchButton* b : moves_) b->setVisible(!editing);
    accept_->setVisible(editing);
    cancel_->setVisible(editing);
    // Only an existing invoice that is not annulled can be changed or annulled; any existing
    // invoice, annulled or not, can be printed.
    modify_->setEnabled(v.exists && !v.annulled);
    annul_->setEnabled(v.exists && !v.annulled);
    print_->setEnabled(v.exists);

    const store::Date date = editing ? model_.draft().date : v.date;
    date_->setText(date.isBlank() ? QString() : QString::fromStdString(date.dmy()));
    number_->setText(model_.draftNumberText());
    const std::int64_t client = editing ? model_.draft().client : v.client;
    // The client box is not rewritten while it has focus, so a code being typed is not overwritten
    // by a repaint. A client of 0 is shown as blank only when browsing with no current invoice.
    if (!client_->hasFocus()) client_->setText(client || v.exists || editing ? QString::number(client) : QString());
    clientName_->setText(editing ? model_.draftClientName() : v.clientName);
    nif_->setText(editing ? model_.draftNif() : v.nif);
    // Puts the read-only boxes back at their start, so long names show their beginning.
    for (QLineEdit* e : {clientName_, nif_, number_}) e->setCursorPosition(0);
    const bool paid = editing ? model_.draft().paid : v.paid;
    paid_->setChecked(paid);
    paidLight_->setStyleSheet(QStringLiteral("border-radius: 13px; background: %1;").arg(paid ? "#2e9e3e" : "#c62828"));
    paidLight_->setAccessibleName(paid ? QStringLiteral("Cobrada") : QStringLiteral("Pendiente de cobro"));
    annulled_->setVisible(!editing && v.annulled);

    const auto& tickets = model_.tickets();
    grid_->setRowCount(static_cast<int>(tickets.size()));
    for (int r = 0; r < static_cast<int>(tickets.size()); ++r) {
        const TicketInfo& t = tickets[r];
        // While editing, each selected ticket is shown with the draft invoice number and the mark
        // "S"; while browsing, with the invoice number and mark stored for the ticket.
        const QString carried = editing ? model_.draftNumberText() : QString::fromStdString(t.factura);
        const QString mark = editing ? QStringLiteral("S") : QString::fromStdString(t.facturado);
        const QStringList cells = {QString::number(t.number), QString::fromStdString(t.date.dmy()), carried, mark,
                                   amount(t.amounts.base), amount(t.amounts.total)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    }
    selection_->clear();
    if (editing)
        for (const TicketInfo& t : tickets) selection_->addItem(QString::number(t.number));

    const InvoiceAmounts& sums = model_.selectionAmounts();
    for (int i = 0; i < 4; ++i) {
        const bool shown = model_.classShown(i);
        baseLabels_[i]->setText(model_.baseLabel(i));
        taxLabels_[i]->setText(model_.taxLabel(i));
        baseValues_[i]->setText(amount(editing ? sums.bases()[i] : v.bases[i]));
        taxValues_[i]->setText(amount(editing ? sums.taxes()[i] : v.taxes[i]));
        // No surcharge amount is shown while editing; the stored surcharges appear only for a
        // saved invoice.
        reqValues_[i]->setText(amount(editing ? Money() : v.surcharges[i]));
        // The model decides per class whether the whole base, tax and surcharge group is shown.
        for (QWidget* w : std::initializer_list<QWidget*>{baseLabels_[i], baseValues_[i], taxLabels_[i], taxValues_[i],
                                                          reqLabels_[i], reqValues_[i]})
            w->setVisible(shown);
        baseLabels_[i]->setAccessibleName(baseLabels_[i]->text());
        taxLabels_[i]->setAccessibleName(taxLabels_[i]->text());
    }
    importe_->setText(amount(editing ? sums.importe() : v.importe));
    total_->setText(amount(editing ? sums.total() : v.total));
    // "(nueva)" as the draft number means a new invoice, so the status says a record is being
    // added rather than changed.
    status_->setText(editing ? (model_.draftNumberText() == QStringLiteral("(nueva)") ? QStringLiteral(" Añadiendo un registro")
                                                                                        : QStringLiteral(" Modificando un registro"))
                             : QStringLiteral(" Consultando un registro"));
    // Cleared only at the very end, so every signal emitted by the setters above is treated as
    // part of the repaint.
    showing_ = false;
}

void RunFacturarTicket(data::TDM_TABLAS& tables, const app::Workstation& workstation, ui::MessageService& messages,
                       QWidget* parent) {
    app::DataStateView view;
    view.attach(&workstation);
    const app::WorkstationState& state = workstation.state();
    // The fiscal recorder is created for the data folder and working year, and is declared before
    // the form so it outlives the form that holds a reference to it.
    std::unique_ptr<InvoiceFiscal> fiscal = MakeVerifactuInvoiceFiscal(state.data_folder, state.work_year);
    TF_FCDTO form(tables, view, state, messages, *fiscal, parent);
    // If the model failed to open, the dialog is never shown.
    if (!form.created()) return;
    // The callback captures the form and state by reference; it can only run while exec() is
    // running, when both are alive. It prints the model's current invoice with the workstation's
    // layout and printer.
    form.print = [&] {
        PreviewInvoice(form.model().book(), form.model().current().number, state.invoice_layout,
                       QString::fromStdString(state.invoice_printer), messages, &form);
    };
    form.exec();
}

}  // namespace korban::invoicing
