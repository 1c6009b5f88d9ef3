/*
 * A frameless touch dialog for writing and browsing budgets, drawn from a BudgetModel that owns
 * the header and line records. It has a key bar, the header boxes, the boxes of the line being
 * typed, a grid of the saved lines, the totals and a status bar. Button clicks and unused key
 * presses go to pressKey(). Each box has the dialog as its event filter, so leaving a box runs
 * that box's rule in leave(), and a refused value sends the focus back. The model's changed signal
 * and the line table's data events redraw the form. The leaving_ flag marks focus moves the code
 * makes itself, so those moves skip the box rules. Searches, new records, preview, price check and
 * drawer are function hooks, and each is checked before it is called.
 */
#include "budget_form.h"

#include "budget_totals.h"

#include "app/form_launcher.h"
#include "catalogue/nested_forms.h"
#include "catalogue/tfb_articulo.h"
#include "data/tdm_tablas.h"
#include "app/drawer_report.h"
#include "devices/cash_drawer.h"
#include "devices/device_set.h"
#include "reports/report_icons.h"
#include "reports/tqr_standard_preview.h"
#include "store/tzdbf.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/number_format.h"
#include "ui/record_grid.h"
#include "ui/record_search.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace korban::invoicing {

using Box = BudgetModel::Box;
using store::DataSetState;
using store::TTzDbf;

namespace {

// Used as the window title, the accessible name and the text of the title band.
const QString kCaption = QStringLiteral("Confección de Presupuestos");
// The touch height; addBox gives every box a minimum height of kTouch - 8 = 40 px.
constexpr int kTouch = 48;

// Reads a field as text and trims the whitespace around it, so a box shows only the value.
QString fieldText(TTzDbf& t, const char* field) { return QString::fromStdString(t.FieldByName(field).AsString()).trimmed(); }

// Goes through double only to reach the shared amount formatter.
QString moneyText(data::Money value) { return ui::formatAmount(value.toDouble()); }

// The state lamp of the line panel: a 28 px disc inset 3 px in a 34 px transparent square, with a
// 2 px outline in a darker shade (darker(160)) of the same colour.
QPixmap statePixmap(const QColor& color) {
    QPixmap p(34, 34);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(QPen(color.darker(160), 2));
    painter.drawEllipse(3, 3, 28, 28);
    return p;
}

// A bold label for the headings beside or above the boxes.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

// A whole-number field as a box shows it: empty for 0 only in the client box's name.
QString integerText(TTzDbf& t, const char* field) { return QString::number(t.FieldByName(field).AsInteger()); }

}  // namespace

// Builds every widget, sets the default hooks and then opens the model. When opening fails, the
// model's status text is shown and reject is queued for the next turn of the event loop, so the
// constructor itself still finishes.
Tf_ppto::Tf_ppto(data::TDM_TABLAS& tables, const BudgetSettings& settings, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(tables, settings, messages) {
    setObjectName("Tf_ppto");
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    ui::frameWindow(this);
    setStyleSheet(QStringLiteral("QLineEdit { font-size: 13pt; min-height: 34px; } QLabel { font-size: 11pt; }"
                                 "QLineEdit:read-only { background: #eef0f4; }"));
    // The default preview keeps a reference to the message service, so that service must outlive
    // the dialog.
    runPreview = [&messages](reports::BandedReport& report, QWidget* owner) { reports::PreviewReport(report, messages, owner); };

    grid_ = new ui::RecordGrid(this);
    grid_->setObjectName("p_datos");
    grid_->setAccessibleName(QStringLiteral("Líneas del presupuesto"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    // Each column is keyed by a field name of the line table TB_PRE_DET, with a heading, a width
    // and an alignment.
    grid_->setColumns({{QStringLiteral("CANTIDAD"), QStringLiteral("Uds."), 70, right, {}},
                       {QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"), 110, left, {}},
                       {QStringLiteral("DESCRIPCIO"), QStringLiteral("Artículo"), 0, left, {}},
                       {QStringLiteral("PVP_EU"), QStringLiteral("PVP"), 90, right, {}},
                       {QStringLiteral("IMPORTE_EU"), QStringLiteral("Importe"), 100, right, {}}});
    grid_->setRowHeight(30);
    grid_->setDataSet(&tables.TB_PRE_DET);
    // A touched row is ignored while a line is being typed, so the record under the unsaved entry
    // cannot move. Otherwise the line table goes to that row's record number and the line boxes
    // show it.
    connect(grid_, &ui::RecordGrid::rowTouched, this, [this](std::uint32_t recno) {
        if (model_.lines().typing()) return;
        model_.lines().lines().GotoBookmark(store::Bookmark{recno});
        showLine();
    });

    // Holds two labels: the position "record : count" and the model's state text, which takes the
    // rest of the width.
    auto* status = new QWidget(this);
    status->setObjectName("StatusBar1");
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(6, 2, 6, 2);
    statusPosition_ = new QLabel(status);
    statusPosition_->setObjectName("status_posicion");
    statusState_ = new QLabel(status);
    statusState_->setObjectName("status_estado");
    sl->addWidget(statusPosition_);
    sl->addSpacing(20);
    sl->addWidget(statusState_, 1);
    status->setStyleSheet(QStringLiteral("QLabel { font-size: 10pt; color: #203050; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(ui::makeTitleBand(kCaption, this));
    layout->addWidget(buildButtons());
    layout->addWidget(buildHeader());
    layout->addWidget(buildLine());
    layout->addWidget(grid_, 1);
    layout->addWidget(buildTotals());
    layout->addWidget(status);
    // The layout is fixed at 800 x 600 and centred over the parent when shown.
    setFixedSize(800, 600);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);

    // The catalogue settings are captured by value in the hooks below, while the tables and the
    // message service are captured by reference.
    const catalogue::CatalogueSettings& cs = settings.catalogue;
    // Searches the budget headers file (DATOS_TC) in the folder of TB_PRE_CAB and answers
    // N_ALBARAN. The column table holds five rows: fields, headings, types, widths and index tags.
    // Only the number column has an index.
    chooseBudget = [this, &tables, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Busqueda en el Fichero de Ventas de Presupuestos");
        s.Path = QFileInfo(QString::fromStdString(tables.TB_PRE_CAB.DbfFileName)).absolutePath();
        s.Tabla = QStringLiteral("DATOS_TC.DBF");
        s.Indice = QStringLiteral("DATOS_TC.MDX");
        s.Retorno = QStringLiteral("N_ALBARAN");
        s.Columns = {{"N_ALBARAN", "FECHA", "OPERADOR", "FACTURA", "TOTAL_EU"},
                     {"N_ALBARAN", "FECHA", "OPERADOR", "FACTURA", "IMPORTE"},
                     {"N", "D", "N", "C", "N"},
                     {"115", "110", "100", "100", "100"},
                     {"DATOS_1", "", "", "", ""}};
        s.Execute();
        return s.chosen();
    };
    // Searches the client file of the catalogue folder and answers the client's CODIGO; the name
    // column is shown first with index Datos_c2.
    chooseClient = [this, cs, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Busqueda en el Fichero de Clientes");
        s.Path = cs.dataFolder;
        s.Tabla = QStringLiteral("DATOS_C.DBF");
        s.Indice = QStringLiteral("DATOS_C.MDX");
        s.Retorno = QStringLiteral("CODIGO");
        s.Columns = {{"NOMBRE", "CODIGO"}, {"Cliente", "Código"}, {"C", "N"}, {"450", "75"}, {"Datos_c2", "Datos_c1"}};
        s.Execute();
        return s.chosen();
    };
    // Opens the nested clients form. What it returns is put in the client box when Insert is
    // pressed there.
    createClient = [this, &tables, cs, &messages] { return catalogue::OpenNestedClientes(tables, cs, messages, this); };
    // Searches the articles with the column order chosen by the catalogue search mode. With mode
    // "R" the columns are Referencia then Descripción; any other mode puts Descripción first.
    chooseArticle = [this, cs, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Busqueda en el Fichero de Articulos");
        s.Path = cs.dataFolder;
        s.Tabla = QStringLiteral("DATOS_A.DBF");
        s.Indice = QStringLiteral("DATOS_A.MDX");
        // The reference box is looked up by article code, so the search answers the code.
        s.Retorno = QStringLiteral("CODIGO");
        const bool byReference = cs.searchMode == "R";
        ui::SearchColumns reference{{"REFERENCIA"}, {"Referencia"}, {"R"}, {"100"}, {"Datos_A4"}};
        ui::SearchColumns description{{"DESCRIPCIO"}, {"Descripción"}, {"C"}, {"425"}, {"Datos_A2"}};
        ui::SearchColumns first = byReference ? reference : description;
        const ui::SearchColumns& second = byReference ? description : reference;
        // first is a copy and second refers to the other local, so appending second's rows to
        // first gives one two-column table.
        first.campos << second.campos;
        first.columnas << second.columnas;
        first.tipos << second.tipos;
        first.longCol << second.longCol;
        first.indices << second.indices;
        s.Columns = first;
        s.Execute();
        return s.chosen();
    };
    // Opens the nested articles form. Its answer fills the reference box when Insert is pressed
    // there.
    createArticle = [this, &tables, cs, &messages] { return catalogue::OpenNestedArticulos(tables, cs, messages, this); };

    // Connected before open(), so every change the model reports from then on redraws the whole
    // form.
    connect(&model_, &BudgetModel::changed, this, &Tf_ppto::showAll);
    if (!model_.open()) {
        statusState_->setText(model_.statusText());
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Every data event on the line table redraws the current line. The listener id is kept so the
    // destructor can remove it; it is only added once the model opened.
    listener_ = tables.TB_PRE_DET.AddDataListener([this](store::DataEvent) { showLine(); });
    showAll();
}

// Removes the data listener and takes the grid off its data set, so neither calls back into a form
// being destroyed. The listener is removed only when its id is non-negative and the model opened.
Tf_ppto::~Tf_ppto() {
    if (listener_ >= 0 && model_.opened()) model_.lines().lines().RemoveDataListener(listener_);
    grid_->setDataSet(nullptr);
}

// A box's object name is its field name, which box() looks up later. Installing the dialog as
// event filter is what makes the leave rules and box keys run.
QLineEdit* Tf_ppto::addBox(QWidget* panel, const char* name, const QString& accessible, int maxLength) {
    auto* box = new QLineEdit(panel);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setMaxLength(maxLength);
    box->setMinimumHeight(kTouch - 8);
    box->installEventFilter(this);
    return box;
}

// Null when no line edit has that object name.
QLineEdit* Tf_ppto::box(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

// Every button sends its key through pressKey(), the same path as the keyboard. showAll() later
// hides all of them except Precios and Cajón while a budget is being edited.
QWidget* Tf_ppto::buildButtons() {
    auto* bar = new QWidget(this);
    bar->setObjectName("pn_botones");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(3);
    const struct {
        const char* name;
        const char* caption;
        int key;
        int icon;
    } buttons[] = {{"btn_insertar", "Nuevo F2", Qt::Key_F2, -1},         {"btn_borrar", "Borrar F3", Qt::Key_F3, -1},
                   {"btn_modificar", "Modificar F4", Qt::Key_F4, -1},    {"btn_precios", "Precios F8", Qt::Key_F8, -1},
                   {"btn_busca", "Buscar F10", Qt::Key_F10, -1},         {"btn_imprimir", "Imprimir F11", Qt::Key_F11, -1},
                   {"btn_cajon", "Cajón F12", Qt::Key_F12, -1},          {"btn_primero", "", Qt::Key_Home, reports::kFirst},
                   {"btn_anterior", "", Qt::Key_PageUp, reports::kPrior}, {"btn_siguiente", "", Qt::Key_PageDown, reports::kNext},
                   {"btn_ultimo", "", Qt::Key_End, reports::kLast},       {"btn_salir", "Salir", Qt::Key_Escape, reports::kExit}};
    // Parallel to buttons: entry i is the accessible name of button i, 12 in each.
    const char* const accessible[] = {"Nuevo",    "Borrar",   "Modificar", "Precios",   "Buscar",  "Imprimir",
                                      "Cajón",    "Primero",  "Anterior",  "Siguiente", "Ultimo",  "Salir"};
    int i = 0;
    for (const auto& b : buttons) {
        auto* button = new ui::TouchButton(QString::fromUtf8(b.caption), bar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAccessibleName(QString::fromUtf8(accessible[i++]));
        if (b.icon >= 0) {
            button->setIcon(reports::drawIcon(b.icon));
            button->setIconSize(QSize(26, 26));
        }
        const int key = b.key;
        connect(button, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        // Icon-only navigation buttons keep their natural width. Text buttons and the Exit button
        // share the extra space.
        row->addWidget(button, b.icon >= 0 && key != Qt::Key_Escape ? 0 : 1);
        browseButtons_.push_back(button);
    }
    return bar;
}

// Only the operator and client boxes can be typed in. Date, number, client name and rate are
// read-only with no focus, so Tab passes over them.
QWidget* Tf_ppto::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName("pn_op1");
    header_->setAccessibleName(QStringLiteral("Cabecera del presupuesto"));
    auto* g = new QGridLayout(header_);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    operator_ = addBox(header_, "OPERADOR", QStringLiteral("Operador"), 2);
    date_ = addBox(header_, "FECHA", QStringLiteral("Fecha"), 10);
    number_ = addBox(header_, "N_ALBARAN", QStringLiteral("Nº Albaran"), 12);
    client_ = addBox(header_, "CLIENTE", QStringLiteral("Cliente"), 6);
    clientName_ = addBox(header_, "NOMBRE", QStringLiteral("Nombre del cliente"), 50);
    rate_ = addBox(header_, "TARIFA", QStringLiteral("Tarifa"), 2);
    for (QLineEdit* ro : {date_, number_, clientName_, rate_}) {
        ro->setReadOnly(true);
        ro->setFocusPolicy(Qt::NoFocus);
    }
    operator_->setFixedWidth(60);
    client_->setFixedWidth(100);
    rate_->setFixedWidth(50);
    g->addWidget(caption(QStringLiteral("Operador :"), header_), 0, 0);
    g->addWidget(operator_, 0, 1);
    g->addWidget(caption(QStringLiteral("Fecha :"), header_), 0, 2);
    g->addWidget(date_, 0, 3);
    g->addWidget(caption(QStringLiteral("Nº Albaran :"), header_), 0, 4);
    g->addWidget(number_, 0, 5);
    g->addWidget(caption(QStringLiteral("Cliente :"), header_), 1, 0);
    g->addWidget(client_, 1, 1);
    g->addWidget(clientName_, 1, 2, 1, 3);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(caption(QStringLiteral("Tar :"), header_));
    rateRow->addWidget(rate_);
    g->addLayout(rateRow, 1, 5);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return header_;
}

// The amount box is always read-only. Description and price are switched between read-only and
// editable by showLine(), depending on whether the line is a free line.
QWidget* Tf_ppto::buildLine() {
    linePanel_ = new QWidget(this);
    linePanel_->setObjectName("pn_lineas");
    linePanel_->setAccessibleName(QStringLiteral("Línea del presupuesto"));
    auto* g = new QGridLayout(linePanel_);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(0);
    quantity_ = addBox(linePanel_, "CANTIDAD", QStringLiteral("Uds."), 8);
    reference_ = addBox(linePanel_, "REFERENCIA", QStringLiteral("Referencia"), 13);
    description_ = addBox(linePanel_, "DESCRIPCIO", QStringLiteral("Artículo"), 64);
    price_ = addBox(linePanel_, "PVP_EU", QStringLiteral("PVP"), 10);
    amount_ = addBox(linePanel_, "IMPORTE_EU", QStringLiteral("Importe"), 14);
    amount_->setReadOnly(true);
    amount_->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* n : {quantity_, price_, amount_}) n->setAlignment(Qt::AlignRight);
    const char* const headings[] = {"Uds.", "Referencia", "Artículo", "PVP", "Importe"};
    QLineEdit* const boxes[] = {quantity_, reference_, description_, price_, amount_};
    const int stretch[] = {2, 3, 8, 3, 3};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(caption(QString::fromUtf8(headings[i]), linePanel_), 0, i);
        g->addWidget(boxes[i], 1, i);
        g->setColumnStretch(i, stretch[i]);
    }
    const struct {
        const char* name;
        const char* accessible;
        QColor color;
    } pictures[] = {{"img_insertar", "Insertando una línea", QColor(40, 170, 60)},
                    {"img_editar", "Modificando una línea", QColor(200, 40, 40)},
                    {"img_consulta", "Consultando las líneas", QColor(150, 150, 150)}};
    // All three lamps sit in the same grid cell, and showLine() keeps exactly one visible.
    for (int i = 0; i < 3; ++i) {
        pictures_[i] = new QLabel(linePanel_);
        pictures_[i]->setObjectName(QString::fromLatin1(pictures[i].name));
        pictures_[i]->setAccessibleName(QString::fromUtf8(pictures[i].accessible));
        pictures_[i]->setToolTip(QString::fromUtf8(pictures[i].accessible));
        pictures_[i]->setPixmap(statePixmap(pictures[i].color));
        g->addWidget(pictures_[i], 1, 5);
    }
    // Tab goes operator, client, quantity, reference, description, price. The read-only boxes are
    // left out.
    setTabOrder(operator_, client_);
    setTabOrder(client_, quantity_);
    setTabOrder(quantity_, reference_);
    setTabOrder(reference_, description_);
    setTabOrder(description_, price_);
    return linePanel_;
}

// Four tax classes, each in a pair of columns (c*2 for the heading, c*2+1 for the value), fill
// columns 0 to 7. The discount box and the total take columns 8 and 9.
QWidget* Tf_ppto::buildTotals() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pn_totales");
    panel->setAccessibleName(QStringLiteral("Totales del presupuesto"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(0);
    for (int c = 0; c < 4; ++c) {
        netLabels_[c] = new QLabel(panel);
        nets_[c] = new QLabel(panel);
        taxLabels_[c] = new QLabel(panel);
        taxes_[c] = new QLabel(panel);
        nets_[c]->setObjectName(QStringLiteral("lb_neto%1").arg(c + 1));
        taxes_[c]->setObjectName(QStringLiteral("lb_iva%1").arg(c + 1));
        for (QLabel* v : {nets_[c], taxes_[c]}) v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(netLabels_[c], 0, c * 2);
        g->addWidget(nets_[c], 0, c * 2 + 1);
        g->addWidget(taxLabels_[c], 1, c * 2);
        g->addWidget(taxes_[c], 1, c * 2 + 1);
    }
    discount_ = addBox(panel, "DTO", QStringLiteral("Descuento"), 2);
    discount_->setFixedWidth(60);
    discount_->setAlignment(Qt::AlignRight);
    total_ = new QLabel(panel);
    total_->setObjectName("lb_total");
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
    total_->setAccessibleName(QStringLiteral("Total"));
    g->addWidget(caption(QStringLiteral("DTO :"), panel), 0, 8);
    g->addWidget(discount_, 0, 9);
    g->addWidget(total_, 1, 8, 1, 2);
    return panel;
}

// ---- Showing the model ----

void Tf_ppto::showAll() {
    // Outside editing the header, line panel and discount are inactive or hidden, and every key
    // button shows. While editing only Precios and Cajón stay, because pressKey() ignores the
    // others then.
    const bool editing = model_.editing();
    header_->setEnabled(editing);
    linePanel_->setVisible(editing);
    discount_->setEnabled(editing);
    grid_->setEnabled(true);
    for (ui::TouchButton* b : browseButtons_)
        b->setVisible(!editing || b->objectName() == QLatin1String("btn_precios") ||
                      b->objectName() == QLatin1String("btn_cajon"));
    // Shows the header's record number over the record count, or "0 : 0" when there is no budget.
    statusPosition_->setText(model_.hasBudget() ? QStringLiteral("%1 : %2")
                                                      .arg(model_.headers().RecNo())
                                                      .arg(model_.headers().RecordCount())
                                                : QStringLiteral("0 : 0"));
    statusState_->setText(model_.statusText());
    showHeader();
    showLine();
    showTotals();
}

// With no budget the operator, date, client and discount boxes are emptied. Number and client name
// come from the model in every case. The rate box is always cleared.
void Tf_ppto::showHeader() {
    if (!model_.opened()) return;
    const bool any = model_.hasBudget();
    TTzDbf& h = model_.headers();
    operator_->setText(any ? integerText(h, "OPERADOR") : QString());
    date_->setText(any ? fieldText(h, "FECHA") : QString());
    number_->setText(model_.numberText());
    client_->setText(any ? integerText(h, "CLIENTE") : QString());
    clientName_->setText(model_.clientName());
    rate_->clear();
    discount_->setText(any ? integerText(h, "DTO") : QString());
}

// A line is shown while one is being typed, or when the line table stands on a real record (not
// empty and not past the end); otherwise the boxes are emptied.
void Tf_ppto::showLine() {
    if (!model_.opened()) return;
    catalogue::LineEntry& entry = model_.lines();
    TTzDbf& l = entry.lines();
    const bool has = entry.typing() || (!l.IsEmpty() && !l.Eof());
    quantity_->setText(has ? fieldText(l, "CANTIDAD") : QString());
    reference_->setText(has ? fieldText(l, "REFERENCIA") : QString());
    description_->setText(has ? fieldText(l, "DESCRIPCIO") : QString());
    const data::Money price = data::Money::parse(l.FieldByName("PVP_EU").AsString());
    const data::Money quantity = data::Money::parse(l.FieldByName("CANTIDAD").AsString());
    price_->setText(has ? moneyText(price) : QString());
    // The amount is the line's cents from LineEntry::lineCents, multiplied by 100 into Money
    // units, so it follows the shown quantity and price.
    amount_->setText(has ? moneyText(data::Money::fromUnits(catalogue::LineEntry::lineCents(quantity, price) * 100))
                         : QString());
    // Description and price can be typed only on a free line. Otherwise they stay read-only with
    // no focus, and the article gives their values.
    const bool free = model_.freeLine();
    description_->setReadOnly(!free);
    price_->setReadOnly(!free);
    description_->setFocusPolicy(free ? Qt::StrongFocus : Qt::NoFocus);
    price_->setFocusPolicy(free ? Qt::StrongFocus : Qt::NoFocus);
    // Lamp 0 (green) while inserting, 1 (red) while typing into an existing line, 2 (grey) while
    // only browsing.
    const int shown = entry.inserting() ? 0 : entry.typing() ? 1 : 2;
    for (int i = 0; i < 3; ++i) pictures_[i]->setVisible(i == shown);
}

void Tf_ppto::showTotals() {
    if (!model_.opened()) return;
    bool ok = false;
    // A discount typed but not yet left is shown in the totals at once when it is a whole number
    // from 0 to 99. For example, "15" gives 15%; "abc" or "150" falls back to the model's stored
    // discount.
    int percent = discount_->text().trimmed().toInt(&ok);
    if (!ok || percent < 0 || percent > 99) percent = model_.discount();
    const BudgetAmounts a = model_.amounts(percent);
    for (int c = 0; c < 4; ++c) {
        netLabels_[c]->setText(model_.netLabel(c + 1));
        taxLabels_[c]->setText(model_.taxLabel(c + 1));
        nets_[c]->setText(moneyText(a.classes[c]));
        taxes_[c]->setText(moneyText(a.taxes[c]));
        nets_[c]->setAccessibleName(model_.netLabel(c + 1));
        taxes_[c]->setAccessibleName(model_.taxLabel(c + 1));
    }
    total_->setText(moneyText(a.total) + QStringLiteral(" €"));
}

// Visibility is checked relative to the line panel, so the lamp is found even while the panel or
// dialog is hidden. Null when no lamp is set visible.
QLabel* Tf_ppto::statePicture() const {
    for (QLabel* p : pictures_)
        if (p->isVisibleTo(linePanel_)) return p;
    return nullptr;
}

QString Tf_ppto::statusText() const { return statusState_->text(); }
QString Tf_ppto::totalText() const { return total_->text(); }

// ---- Focus and the box rules ----

QLineEdit* Tf_ppto::boxOf(Box box) const {
    // Box::None and any box with no widget here give null, which focusBox() ignores.
    switch (box) {
    case Box::Operator: return operator_;
    case Box::Client: return client_;
    case Box::Quantity: return quantity_;
    case Box::Reference: return reference_;
    case Box::Description: return description_;
    case Box::Discount: return discount_;
    case Box::None: break;
    }
    return nullptr;
}

void Tf_ppto::focusBox(Box box) { focusBox(boxOf(box)); }

void Tf_ppto::focusBox(QLineEdit* target) {
    if (!target) return;
    // After the event that is being handled, so that a leave in progress ends first; the box
    // the focus is taken from is not being left by the user, so its rule does not run.
    QTimer::singleShot(0, target, [this, target] {
        // leaving_ is set around the move so that the losing box's FocusOut and the reference
        // box's FocusIn are treated as the code's own move. selectAll() lets the next keystrokes
        // replace the value. The timer is tied to target, so it is dropped if the box is gone.
        leaving_ = true;
        target->setFocus(Qt::OtherFocusReason);
        target->selectAll();
        leaving_ = false;
    });
}

// Runs the rule of the box being left; false refuses the value and eventFilter() returns the focus
// to it. The client box goes on to the quantity. The reference box goes to whichever box the model
// names, and naming the reference box itself means refusal. A description is stored only on a free
// line and always accepted.
bool Tf_ppto::leave(QLineEdit* box) {
    catalogue::LineEntry& entry = model_.lines();
    if (box == operator_) return model_.leaveOperator(box->text());
    if (box == client_) {
        if (!model_.leaveClient(box->text())) return false;
        focusBox(Box::Quantity);
        return true;
    }
    if (box == quantity_) return entry.setQuantity(box->text());
    if (box == reference_) {
        const Box next = model_.leaveReference(box->text());
        if (next == Box::Reference) return false;
        focusBox(next);
        return true;
    }
    if (box == description_) {
        if (model_.freeLine()) entry.setDescription(box->text());
        return true;
    }
    // On a free line the price is stored first. Then completeLine() ends the line, and the focus
    // returns to quantity for the next line.
    if (box == price_) {
        if (model_.freeLine() && !entry.setAmount("PVP_EU", QStringLiteral("PVP"), box->text())) return false;
        if (!model_.completeLine()) return false;
        focusBox(Box::Quantity);
        return true;
    }
    if (box == discount_) return model_.leaveDiscount(box->text());
    return true;
}

bool Tf_ppto::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only line edits matter here, and only once the model opened.
    if (!box || !model_.opened()) return QDialog::eventFilter(watched, event);
    // Entering the reference box by hand while editing starts the reference entry of the line.
    if (event->type() == QEvent::FocusIn && box == reference_ && model_.editing() && !leaving_) {
        model_.lines().enterReference();
        showLine();
    }
    // Only a box the user can type in, left by the user while editing, runs its rule. Returning
    // false still lets the box handle its own focus-out.
    if (event->type() == QEvent::FocusOut && model_.editing() && !leaving_ && !box->isReadOnly()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or another window taking the focus is not the user leaving the box.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        leaving_ = true;
        const bool ok = leave(box);
        leaving_ = false;
        // A refused value keeps the user in that box, unless the rule ended the editing.
        if (!ok && model_.editing()) focusBox(box);
        showAll();
        return false;
    }
    // A key the box used is swallowed. Others go on to the box and, if it ignores them, to
    // keyPressEvent().
    if (event->type() == QEvent::KeyPress && boxKey(box, static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// The keys a box answers itself; true when the key was used.
bool Tf_ppto::boxKey(QLineEdit* box, QKeyEvent* event) {
    // Box keys act only while a budget is being edited. Otherwise every key falls through to the
    // browse keys.
    if (!model_.editing()) return false;
    catalogue::LineEntry& entry = model_.lines();
    const bool lineBox = box == quantity_ || box == reference_ || box == description_ || box == price_;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape in the operator box cancels the whole budget. In the discount box it applies the
        // discount rule and stays there if refused. In any other box the model ends or drops the
        // line and names the box to go to.
        leaving_ = true;
        if (box == operator_) {
            model_.cancelBudget();
        } else if (box == discount_) {
            if (!model_.leaveDiscount(box->text())) focusBox(Box::Discount);
        } else {
            focusBox(model_.escapeLine());
        }
        leaving_ = false;
        showAll();
        return true;
    // The chosen code is put in the box and the focus moves on, so the box's leave rule runs as
    // for a typed value. From the description box the code also goes to the reference box, since
    // the article search answers the article code.
    case Qt::Key_F10: {
        QString chosen;
        if (box == client_) chosen = chooseClient ? chooseClient() : QString();
        else if (box == reference_ || box == description_) chosen = chooseArticle ? chooseArticle() : QString();
        else return false;
        if (!chosen.trimmed().isEmpty()) {
            box->setText(chosen.trimmed());
            if (box == description_) reference_->setText(chosen.trimmed());
            focusNextChild();
        }
        return true;
    }
    // The new client or article code is put in the box without moving on. Its rule runs when the
    // user leaves the box.
    case Qt::Key_Insert: {
        QString made;
        if (box == client_) made = createClient ? createClient() : QString();
        else if (box == reference_) made = createArticle ? createArticle() : QString();
        else return false;
        if (!made.trimmed().isEmpty()) box->setText(made.trimmed());
        return true;
    }
    // Only in the line boxes: steps one line up or down, opens it for editing and goes back to
    // quantity.
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!lineBox) return false;
        leaving_ = true;
        entry.moveBy(event->key() == Qt::Key_Up ? -1 : 1);
        entry.editLine();
        leaving_ = false;
        showAll();
        focusBox(Box::Quantity);
        return true;
    // Ctrl+Delete in a line box removes the current line and then ends the line. When nothing is
    // removed, the line is opened for editing again.
    case Qt::Key_Delete:
        if (!lineBox || !(event->modifiers() & Qt::ControlModifier)) return false;
        leaving_ = true;
        if (entry.removeLine()) model_.completeLine();
        else entry.editLine();
        leaving_ = false;
        showAll();
        focusBox(Box::Quantity);
        return true;
    default: return false;
    }
}

// The price check (F8) and drawer (F12) answer even while editing, which is why their buttons
// stay. While editing every other key but Escape is ignored; Escape goes to the focused box's
// Escape rule, or ends the line when no box has the focus. The modifiers are not used.
void Tf_ppto::pressKey(int key, Qt::KeyboardModifiers) {
    if (!model_.opened()) return;
    if (key == Qt::Key_F8) {
        if (priceCheck) priceCheck();
        return;
    }
    if (key == Qt::Key_F12) {
        if (openDrawer) openDrawer();
        return;
    }
    if (model_.editing()) {
        if (key == Qt::Key_Escape) {
            QWidget* focused = focusWidget();
            if (auto* box = qobject_cast<QLineEdit*>(focused)) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                boxKey(box, &escape);
            } else {
                focusBox(model_.escapeLine());
            }
        }
        return;
    }
    switch (key) {
    case Qt::Key_F2: focusBox(model_.newBudget()); break;
    case Qt::Key_F3: model_.deleteBudget(); break;
    case Qt::Key_F4: focusBox(model_.modifyBudget()); break;
    case Qt::Key_F10: {
        const QString chosen = chooseBudget ? chooseBudget() : QString();
        if (!chosen.trimmed().isEmpty()) model_.findBudget(chosen);
        break;
    }
    case Qt::Key_F11: print(); break;
    case Qt::Key_Home: model_.firstBudget(); break;
    case Qt::Key_PageUp: model_.moveBudget(-1); break;
    case Qt::Key_PageDown: model_.moveBudget(1); break;
    case Qt::Key_End: model_.lastBudget(); break;
    // close() goes through closeEvent(), where the model may refuse.
    case Qt::Key_Escape: close(); break;
    default: break;
    }
}

// Nothing happens when the model builds no report. Without a preview hook the report is built and
// dropped unseen. After it, the line entry is refreshed and the form redrawn.
void Tf_ppto::print() {
    std::unique_ptr<reports::BandedReport> report = model_.printReport();
    if (!report) return;
    if (runPreview) runPreview(*report, this);
    report.reset();
    model_.lines().refresh();
    showAll();
}

// Replacing QDialog's handler means Escape no longer rejects directly: it goes through pressKey(),
// like every key the focused box did not use.
void Tf_ppto::keyPressEvent(QKeyEvent* event) { pressKey(event->key(), event->modifiers()); }

// The model may refuse the closing, for example while the editing cannot be left.
void Tf_ppto::closeEvent(QCloseEvent* event) {
    if (model_.opened() && !model_.mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// reject() does not pass through closeEvent(), so the same check is needed here for Escape
// handling and the queued reject.
void Tf_ppto::reject() {
    if (model_.opened() && !model_.mayClose()) return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------

void RegisterBudgetForm(app::ShellFormLauncher& launcher) {
    // Each opening builds the devices and a modal form on the stack. The price-check and drawer
    // hooks capture those locals by reference, which holds only because exec() blocks until the
    // form closes. A missing table set or a form that failed to open shows nothing.
    launcher.registerForm(app::FormId::Presupuestos, [&launcher](QWidget* parent, app::Workstation& workstation) {
        data::TDM_TABLAS* tables = launcher.tables();
        if (!tables) return;
        const app::WorkstationState& state = workstation.state();
        ui::MessageService& messages = launcher.messages();
        devices::Devices devices(state, messages);
        Tf_ppto form(*tables, BudgetSettingsOf(state), messages, parent);
        if (!form.opened()) return;
        form.priceCheck = [&] {
            // The price check runs on the temporary articles table with the device channel and the
            // ticket port, and is shown only when it opened.
            catalogue::TFB_Articulo check(tables->TEMP_ARTICULOS, devices.channel(), state.ticket_port, messages, &form);
            if (check.opened()) check.exec();
        };
        form.openDrawer = [&] { devices.drawer().open(state, app::SystemPrinterNames()); };
        form.exec();
    });
}

}  // namespace korban::invoicing
