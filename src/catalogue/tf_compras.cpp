/*
 * The purchase-note entry dialog, the user interface over a PurchaseNotes model. It shows a note
 * header, an entry row for the line being typed, a grid of the note's lines, the note total and a
 * status bar. Every box installs this dialog as its event filter. Keys, focus entry and focus loss
 * therefore arrive in eventFilter, which runs the leave rules of each box against the model
 * (number, provider, quantity, reference, description, cost, price). The model's changed signal
 * and the lines table's data listener both redraw through showState, showHeader and showLine.
 * Focus moves are always deferred with focusLater, and the leaving_ flag stops focus changes made
 * during a leave step from starting another leave step. The search, nested form and print helpers
 * are replaceable function members.
 */
#include "tf_compras.h"

#include "nested_forms.h"
#include "tprn_alb_compra.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"
#include "ui/calculator.h"
#include "ui/dialog_frame.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"
#include "ui/number_format.h"
#include "ui/record_grid.h"
#include "ui/record_search.h"
#include "ui/touch_button.h"

#include <QApplication>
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

#include <cmath>

namespace korban::catalogue {

using store::DataSetState;
using store::TTzDbf;

namespace {

const char* const kCaption = "Entrada de Mercancias";
constexpr int kTouch = 48;

// Field text is trimmed, so trailing padding of fixed-width fields never reaches the boxes or the
// comparisons made on them.
QString fieldText(TTzDbf& t, const char* field) { return QString::fromStdString(t.FieldByName(field).AsString()).trimmed(); }

// An amount as the boxes show it: "1,50"; an empty field shows empty.
QString amountText(TTzDbf& t, const char* field) {
    const QString raw = fieldText(t, field);
    if (raw.isEmpty()) return raw;
    // For example a stored "1.5" becomes "1.50" with two decimals and then "1,50" with the decimal
    // comma the boxes use.
    return QString::fromStdString(data::Money::parse(raw.toStdString()).text(2)).replace('.', ',');
}

// Draws the round state lamp: a filled 30-pixel circle with a darker rim, centred on a transparent
// 36-pixel square.
QPixmap statePixmap(const QColor& color) {
    QPixmap p(36, 36);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(QPen(color.darker(160), 2));
    painter.drawEllipse(3, 3, 30, 30);
    return p;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

}  // namespace

TF_Compras::TF_Compras(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(tables, settings, messages),
      tone_(std::make_unique<AudioTonePlayer>()) {
    setObjectName("TF_Compras");
    const QString title = QString::fromLatin1(kCaption);
    setWindowTitle(title);
    setAccessibleName(title);
    ui::frameWindow(this);
    setStyleSheet(QStringLiteral("QLineEdit { font-size: 13pt; min-height: 34px; } QLabel { font-size: 11pt; }"
                                 "QLineEdit:read-only { background: #eef0f4; }"));

    auto* bar = new QWidget(this);
    bar->setObjectName("pn_botones");
    buildButtons(bar);

    // The note header.
    header_ = new QWidget(this);
    header_->setObjectName("pn_op1");
    header_->setAccessibleName(QStringLiteral("Cabecera del albarán"));
    auto* hg = new QGridLayout(header_);
    hg->setContentsMargins(6, 4, 6, 4);
    date_ = addBox(header_, "FECHA", QStringLiteral("Fecha"), 10);
    number_ = addBox(header_, "N_ALBARAN", QStringLiteral("Nº Albaran"), 15);
    provider_ = addBox(header_, "PROVEEDOR", QStringLiteral("Código"), 6);
    providerName_ = addBox(header_, "NOMBRE", QStringLiteral("Proveedor"), 50);
    cif_ = addBox(header_, "CIF", QStringLiteral("CIF"), 13);
    date_->setMinimumWidth(140);
    for (QLineEdit* ro : {date_, providerName_, cif_}) {
        ro->setReadOnly(true);
        ro->setFocusPolicy(Qt::NoFocus);
    }
    hg->addWidget(caption(QStringLiteral("Fecha :"), header_), 0, 0);
    hg->addWidget(date_, 0, 1);
    hg->addWidget(caption(QStringLiteral("Nº Albaran :"), header_), 0, 2);
    hg->addWidget(number_, 0, 3);
    hg->addWidget(caption(QStringLiteral("Código :"), header_), 0, 4);
    hg->addWidget(provider_, 0, 5);
    hg->addWidget(caption(QStringLiteral("Proveedor :"), header_), 1, 0);
    hg->addWidget(providerName_, 1, 1, 1, 3);
    hg->addWidget(caption(QStringLiteral("CIF :"), header_), 1, 4);
    hg->addWidget(cif_, 1, 5);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(1, 1);

    // The line being typed.
    linePanel_ = new QWidget(this);
    linePanel_->setObjectName("pn_lineas");
    linePanel_->setAccessibleName(QStringLiteral("Línea del albarán"));
    auto* lg = new QGridLayout(linePanel_);
    lg->setContentsMargins(6, 2, 6, 2);
    lg->setVerticalSpacing(0);
    // When quantities take decimals the box allows seven characters instead of four, room for a
    // comma and two decimals.
    quantity_ = addBox(linePanel_, "CANTIDAD", QStringLiteral("Uds."), settings.quantityDecimals ? 7 : 4);
    reference_ = addBox(linePanel_, "REFERENCIA", QStringLiteral("Referencia"), 13);
    description_ = addBox(linePanel_, "DESCRIPCIO", QStringLiteral("Artículo"), 50);
    cost_ = addBox(linePanel_, "COSTOI_EU", QStringLiteral("Costo Uds."), 10);
    costTotal_ = addBox(linePanel_, "COSTO_TT_EU", QStringLiteral("Costo Total"), 14);
    price_ = addBox(linePanel_, "VENTAFI_EU", QStringLiteral("PVP"), 10);
    costTotal_->setReadOnly(true);
    costTotal_->setFocusPolicy(Qt::NoFocus);
    quantity_->setMinimumWidth(100);
    reference_->setMinimumWidth(150);
    description_->setReadOnly(true);
    for (QLineEdit* n : {quantity_, cost_, costTotal_, price_}) n->setAlignment(Qt::AlignRight);
    const char* const headings[] = {"Uds.", "Referencia", "Artículo", "Costo Uds.", "Costo Total", "PVP"};
    QLineEdit* const boxes[] = {quantity_, reference_, description_, cost_, costTotal_, price_};
    const int stretch[] = {2, 3, 8, 3, 3, 3};
    for (int i = 0; i < 6; ++i) {
        lg->addWidget(caption(QString::fromUtf8(headings[i]), linePanel_), 0, i);
        lg->addWidget(boxes[i], 1, i);
        lg->setColumnStretch(i, stretch[i]);
    }
    // The three lamps share one grid cell; showLine keeps exactly one of them visible: green while
    // inserting a line, red while editing one, grey otherwise.
    const struct {
        const char* name;
        const char* accessible;
        QColor color;
    } pictures[] = {{"img_insertar", "Insertando una línea", QColor(40, 170, 60)},
                    {"img_editar", "Modificando una línea", QColor(200, 40, 40)},
                    {"img_consulta", "Consultando las líneas", QColor(150, 150, 150)}};
    for (int i = 0; i < 3; ++i) {
        pictures_[i] = new QLabel(linePanel_);
        pictures_[i]->setObjectName(QString::fromLatin1(pictures[i].name));
        pictures_[i]->setAccessibleName(QString::fromUtf8(pictures[i].accessible));
        pictures_[i]->setPixmap(statePixmap(pictures[i].color));
        pictures_[i]->setToolTip(QString::fromUtf8(pictures[i].accessible));
        lg->addWidget(pictures_[i], 1, 6);
    }
    // This chain is the order that Enter follows through focusNextChild: quantity, reference,
    // description, cost, price.
    setTabOrder(quantity_, reference_);
    setTabOrder(reference_, description_);
    setTabOrder(description_, cost_);
    setTabOrder(cost_, price_);

    // The not-found notice, over the line panel's place.
    notice_ = new QWidget(this);
    notice_->setObjectName("pn_Ref");
    notice_->setAccessibleName(QStringLiteral("Referencia no encontrada"));
    notice_->setStyleSheet(QStringLiteral("#pn_Ref { background: #b00000; } #pn_Ref QLabel { color: white; font-size: 13pt; "
                                          "font-weight: bold; }"));
    notice_->setAttribute(Qt::WA_StyledBackground);
    auto* nl = new QHBoxLayout(notice_);
    auto* noticeText = new QLabel(QStringLiteral("La referencia no existe en el fichero de artículos."), notice_);
    noticeText->setObjectName("lb_ref");
    auto* noticeBack = new ui::TouchButton(QStringLiteral("Volver (Esc)"), notice_);
    noticeBack->setObjectName("btn_ref");
    noticeBack->setAccessibleName(QStringLiteral("Volver a la referencia"));
    // The notice's button behaves like Esc in the reference box: it hides the notice and returns
    // to the reference.
    connect(noticeBack, &QPushButton::clicked, this, [this] { escape(reference_); });
    nl->addWidget(noticeText, 1);
    nl->addWidget(noticeBack);
    notice_->hide();

    grid_ = new ui::RecordGrid(this);
    grid_->setObjectName("p_datos");
    grid_->setAccessibleName(QStringLiteral("Líneas del albarán"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    grid_->setColumns({{QStringLiteral("CANTIDAD"), QStringLiteral("Uds."), 66, right, {}},
                       {QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"), 140, left, {}},
                       {QStringLiteral("DESCRIPCIO"), QStringLiteral("Artículo"), 0, left, {}},
                       {QStringLiteral("COSTOI_EU"), QStringLiteral("Costo Uds."), 95, right, {}},
                       {QStringLiteral("COSTO_TT_EU"), QStringLiteral("Costo Total"), 105, right, {}},
                       {QStringLiteral("VENTAFI_EU"), QStringLiteral("PVP"), 85, right, {}}});
    grid_->setRowHeight(30);
    grid_->setDataSet(&tables.TB_COMPRAS_DET);
    // A touch on a row moves the lines table to that record, unless a line is being typed; moving
    // away would then abandon the half-entered line.
    connect(grid_, &ui::RecordGrid::rowTouched, this, [this](std::uint32_t recno) {
        if (model_.lines().typing()) return;
        model_.lines().lines().GotoBookmark(store::Bookmark{recno});
        showLine();
    });

    total_ = new QLabel(this);
    total_->setObjectName("lb_total");
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));

    keyboard_ = new ui::KeyboardPanel(this);
    keyboard_->setObjectName("teclado");

    auto* status = new QWidget(this);
    status->setObjectName("StatusBar1");
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(6, 2, 6, 2);
    statusPosition_ = new QLabel(status);
    statusPosition_->setObjectName("status_posicion");
    statusState_ = new QLabel(status);
    statusState_->setObjectName("status_estado");
    auto* prices = new QLabel(purchase_texts::kPrices, status);
    prices->setObjectName("status_precios");
    sl->addWidget(statusPosition_);
    sl->addSpacing(20);
    sl->addWidget(statusState_, 1);
    sl->addWidget(prices);
    status->setStyleSheet(QStringLiteral("QLabel { font-size: 10pt; color: #203050; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(ui::makeTitleBand(title, this));
    layout->addWidget(bar);
    layout->addWidget(header_);
    layout->addWidget(linePanel_);
    layout->addWidget(notice_);
    layout->addWidget(grid_, 1);
    layout->addWidget(total_);
    layout->addWidget(keyboard_);
    layout->addWidget(status);
    resize(800, 600);

    // Any model change redraws all three parts, because a note move, a new note or a finished note
    // can change the header and the lines together.
    connect(&model_, &PurchaseNotes::changed, this, [this] {
        showState();
        showHeader();
        showLine();
    });
    chooseArticle = [this, settings, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Busqueda en el Fichero de Articulos");
        s.Path = settings.dataFolder;
        s.Tabla = QStringLiteral("DATOS_A.DBF");
        s.Indice = QStringLiteral("DATOS_A.MDX");
        s.Retorno = QStringLiteral("CODIGO");
        ui::SearchColumns reference{{"REFERENCIA"}, {"Referencia"}, {"R"}, {"100"}, {"Datos_A4"}};
        ui::SearchColumns description{{"DESCRIPCIO"}, {"Descripción"}, {"C"}, {"425"}, {"Datos_A2"}};
        // Search mode "R" puts the reference columns first, with the description columns after
        // them; any other mode puts the description first. The article's code is returned either
        // way.
        ui::SearchColumns& first = settings.searchMode == "R" ? reference : description;
        const ui::SearchColumns& second = settings.searchMode == "R" ? description : reference;
        first.campos << second.campos;
        first.columnas << second.columnas;
        first.tipos << second.tipos;
        first.longCol << second.longCol;
        first.indices << second.indices;
        s.Columns = first;
        s.Execute();
        return s.chosen();
    };
    createArticle = [this, &tables, settings, &messages] { return OpenNestedArticulos(tables, settings, messages, this); };
    chooseProvider = [this, settings, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Búsqueda en el Fichero de Proveedores");
        s.Path = settings.dataFolder;
        s.Tabla = QStringLiteral("DATOS_P.DBF");
        s.Indice = QStringLiteral("DATOS_P.MDX");
        s.Retorno = QStringLiteral("CODIGO");
        s.Columns = {{"NOMBRE", "CODIGO"}, {"Proveedor", "Código"}, {"C", "N"}, {"450", "75"}, {"DATOS_P2", "DATOS_P1"}};
        s.Execute();
        return s.chosen();
    };
    createProvider = [this, &tables, settings, &messages] { return OpenNestedProveedores(tables, settings, messages, this); };
    // Searches the purchase headers in the folder of the open headers file and returns the chosen
    // note number.
    chooseNote = [this, &tables, &messages] {
        ui::TFBusca1 s(messages);
        s.parent = this;
        s.Titulo = QStringLiteral("Búsqueda en el Fichero de Compras");
        const QFileInfo file(QString::fromStdString(tables.TB_COMPRAS_CAB.DbfFileName));
        s.Path = file.absolutePath();
        s.Tabla = QStringLiteral("DATOS_PC.DBF");
        s.Indice = QStringLiteral("DATOS_PC.MDX");
        s.Retorno = QStringLiteral("N_ALBARAN");
        // The provider's tax id is looked up, not stored, so the search's own handle on the
        // file cannot show it: the provider's code stands for it.
        s.Columns = {{"N_ALBARAN", "FECHA", "PROVEEDOR"},
                     {"N_ALBARAN", "FECHA", "PROVEEDOR"},
                     {"C", "D", "N"},
                     {"125", "125", "125"},
                     {"DATOS_1", "DATOS_3", "DATOS_2"}};
        s.Execute();
        return s.chosen();
    };
    printNote = [this, &tables, settings, &messages] {
        // Printing is skipped when no note is current; afterwards the line is shown again, because
        // the preview may have moved the tables.
        if (!model_.hasNote()) return;
        PreviewPurchaseNote(tables, settings, messages, this);
        showLine();
    };

    // When the model cannot open its tables, the status shows why and the reject is queued, so it
    // runs once the dialog's event loop has started instead of inside the constructor.
    if (!model_.open()) {
        statusState_->setText(model_.statusText());
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Every data event on the lines table redraws the line boxes, whatever part of the model
    // caused it.
    listener_ = tables.TB_COMPRAS_DET.AddDataListener([this](store::DataEvent) { showLine(); });
    showState();
    showHeader();
    showLine();
}

TF_Compras::~TF_Compras() {
    // The listener is removed only when the model opened, since only then was it added; the grid
    // is detached before the tables go.
    if (listener_ >= 0 && model_.opened()) model_.lines().lines().RemoveDataListener(listener_);
    grid_->setDataSet(nullptr);
}

QLineEdit* TF_Compras::addBox(QWidget* panel, const char* name, const QString& accessible, int maxLength) {
    auto* box = new QLineEdit(panel);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setMaxLength(maxLength);
    box->setMinimumHeight(kTouch - 10);
    // Routes each box's keys and focus changes through eventFilter, which is where the leave rules
    // run.
    box->installEventFilter(this);
    return box;
}

QLineEdit* TF_Compras::box(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

void TF_Compras::buildButtons(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    // Nine buttons fit an 800 pixel screen at this size.
    bar->setStyleSheet(QStringLiteral("QPushButton { font-size: 11pt; padding: 2px 4px; }"));
    const struct {
        const char* name;
        const char* caption;
        const char* key;
        bool browsing;   // shown only in "Consulta"
        std::function<void()> action;
    } buttons[] = {
        {"btn_anterior", "<", "Albarán anterior", true, [this] { model_.moveNote(-1); }},
        {"btn_siguiente", ">", "Albarán siguiente", true, [this] { model_.moveNote(1); }},
        {"btn_insertar", "Nuevo", "F2", true, [this] {
             model_.newNote();
             focusLater(number_);
         }},
        {"btn_borrar", "Borrar", "F3", true, [this] { model_.deleteNote(); }},
        {"btn_modificar", "Modificar", "F4", true, [this] {
             if (model_.modifyNote()) focusLater(provider_);
         }},
        {"btn_busca", "Buscar", "F10", true, [this] {
             const QString number = chooseNote ? chooseNote() : QString();
             if (!number.isEmpty()) model_.findNote(number);
         }},
        {"btn_imprimir", "Imprimir", "F11", true, [this] { if (printNote) printNote(); }},
        {"btn_keyboard", "Teclado", "", false, [this] { keyboard_->toggle(); }},
        {"btn_salir", "Salir", "Esc", false, [this] { reject(); }},
    };
    for (const auto& b : buttons) {
        const QString captionText = QString::fromUtf8(b.caption);
        auto* button = new ui::TouchButton(captionText, bar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFocusPolicy(Qt::NoFocus);
        button->ensurePolished();
        const int textWidth = button->fontMetrics().horizontalAdvance(captionText) + 20;
        // Single-character buttons such as "<" and ">" are square at the touch size. The others
        // are at least 72 pixels wide, or the text width plus 20 if that is larger.
        button->setMinimumSize(captionText.size() == 1 ? kTouch : std::max(72, textWidth), kTouch);
        const QString key = QString::fromUtf8(b.key);
        if (captionText.size() == 1) button->setAccessibleName(key);
        // For example "Nuevo" gets the tooltip "Nuevo (F2)", "Teclado" has no key and gets just
        // its caption, and "<" gets "Albarán anterior" as both its tooltip and its accessible
        // name.
        button->setToolTip(captionText.size() == 1 ? key : key.isEmpty() ? captionText : captionText + " (" + key + ")");
        connect(button, &QPushButton::clicked, this, b.action);
        if (b.browsing) browseButtons_.push_back(button);
        row->addWidget(button);
        // A small gap separates the two note-moving arrows from the action buttons.
        if (std::string(b.name) == "btn_siguiente") row->addSpacing(8);
    }
    row->addStretch(1);
}

// ---- Showing the model ----

QLabel* TF_Compras::statePicture() const {
    // Returns whichever lamp showLine left visible, or null before any line has been shown.
    for (QLabel* p : pictures_)
        if (!p->isHidden()) return p;
    return nullptr;
}

QString TF_Compras::statusText() const { return statusState_->text(); }

void TF_Compras::showState() {
    const bool editing = model_.editing();
    header_->setEnabled(editing);
    linePanel_->setVisible(editing);
    grid_->setEnabled(!editing);
    if (!editing) notice_->hide();
    for (ui::TouchButton* b : browseButtons_) b->setVisible(!editing);
    // The note number is editable only while a new note is being inserted; an existing note keeps
    // its number.
    number_->setReadOnly(!model_.insertingNote());
    number_->setFocusPolicy(model_.insertingNote() ? Qt::StrongFocus : Qt::NoFocus);
    statusPosition_->setText(model_.position() + QStringLiteral(" "));
    statusState_->setText(model_.statusText());
}

void TF_Compras::showHeader() {
    if (!model_.opened()) return;
    TTzDbf& h = model_.headers();
    const bool record = model_.hasNote() || model_.insertingNote();
    date_->setText(record ? fieldText(h, "FECHA") : QString());
    // A focused number or provider box is not overwritten, so a redraw in the middle of typing
    // does not erase what is being typed.
    if (!number_->hasFocus()) number_->setText(record ? fieldText(h, "N_ALBARAN") : QString());
    if (!provider_->hasFocus()) provider_->setText(record ? fieldText(h, "PROVEEDOR") : QString());
    providerName_->setText(model_.providerName());
    cif_->setText(model_.providerCif());
    statusPosition_->setText(model_.position() + QStringLiteral(" "));
    // The total is kept in cents, so 12345 shows as 123.45 in the amount format.
    total_->setText(QStringLiteral("Total Albarán :  %1")
                        .arg(ui::formatAmount(static_cast<double>(model_.lines().totals().total) / 100)));
}

void TF_Compras::showLine() {
    if (!model_.opened()) return;
    TTzDbf& l = model_.lines().lines();
    const bool record = model_.lines().typing() || !l.IsEmpty();
    const auto set = [&](QLineEdit* box, const QString& text) {
        // A box keeps its unsaved text only while it has focus and has been modified; in every
        // other case it takes the field's value. The modified flag is then cleared, so the next
        // redraw overwrites it.
        if (!box->hasFocus() || !box->isModified()) box->setText(text);
        box->setModified(false);
    };
    set(quantity_, record ? amountText(l, "CANTIDAD") : QString());
    set(reference_, record ? fieldText(l, "REFERENCIA") : QString());
    set(description_, record ? fieldText(l, "DESCRIPCIO") : QString());
    set(cost_, record ? amountText(l, "COSTOI_EU") : QString());
    set(price_, record ? amountText(l, "VENTAFI_EU") : QString());
    // The total is computed from the stored quantity and cost, not from the boxes, so it follows
    // the record even while a box holds unsaved text.
    const std::int64_t cents = LineEntry::lineCents(data::Money::parse(l.FieldByName("CANTIDAD").AsString()),
                                                    data::Money::parse(l.FieldByName("COSTOI_EU").AsString()));
    costTotal_->setText(record ? ui::formatAmount(static_cast<double>(cents) / 100) : QString());
    // Maps the table state to a lamp: Insert shows the green one, Edit the red one, and any other
    // state the grey one.
    const int shown = l.State() == DataSetState::Insert ? 0 : l.State() == DataSetState::Edit ? 1 : 2;
    for (int i = 0; i < 3; ++i) pictures_[i]->setVisible(i == shown);
    showHeader();
}

void TF_Compras::focusLater(QLineEdit* box) {
    QTimer::singleShot(0, box, [box] {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    });
}

// ---- Keys ----

void TF_Compras::keyPressEvent(QKeyEvent* event) {
    // While editing, Esc is the only key the dialog handles itself; other keys are handled by the
    // focused box's filter or by the default handling.
    if (model_.editing()) {
        if (event->key() == Qt::Key_Escape) {
            escape(nullptr);
            return;
        }
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_F2: model_.newNote(); focusLater(number_); return;
        case Qt::Key_F3: model_.deleteNote(); return;
        case Qt::Key_F4:
            if (model_.modifyNote()) focusLater(provider_);
            return;
        case Qt::Key_F10:
            if (const QString number = chooseNote ? chooseNote() : QString(); !number.isEmpty()) model_.findNote(number);
            return;
        case Qt::Key_F11:
            if (printNote) printNote();
            return;
        // When browsing, Page Up, Page Down, Home and End move through the current note's lines
        // instead of the notes.
        case Qt::Key_PageUp: model_.lines().moveBy(-1); showLine(); return;
        case Qt::Key_PageDown: model_.lines().moveBy(1); showLine(); return;
        case Qt::Key_Home: model_.lines().lines().First(); showLine(); return;
        case Qt::Key_End: model_.lines().lines().Last(); showLine(); return;
        case Qt::Key_Escape: reject(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void TF_Compras::reject() {
    // The model can refuse to close, for example while a note has pending work, and then the
    // dialog stays open.
    if (model_.opened() && !model_.mayClose()) return;
    QDialog::reject();
}

void TF_Compras::closeEvent(QCloseEvent* event) {
    if (model_.opened() && !model_.mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TF_Compras::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || !model_.opened()) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) return handleKey(box, static_cast<QKeyEvent*>(event));
    // Entering the reference box starts a fresh lookup in the model, and the description stays
    // read-only until a lookup allows free text.
    if (event->type() == QEvent::FocusIn && box == reference_ && model_.editing() && !leaving_) {
        description_->setReadOnly(true);
        model_.lines().enterReference();
        showLine();
    }
    if (event->type() == QEvent::FocusOut && model_.editing() && !leaving_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup is not a real leave, so a message or dialog
        // opened from here does not trigger the leave rules again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leaveBox(box, QApplication::focusWidget());
    }
    return QDialog::eventFilter(watched, event);
}

bool TF_Compras::handleKey(QLineEdit* box, QKeyEvent* event) {
    if (!model_.editing()) return false;
    // Only the boxes of the entry row count as line boxes for the arrow keys and Ctrl+Del.
    const bool lineBox = box->parentWidget() == linePanel_;
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        escape(box);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter moves along the tab order, so the focus loss runs the same leave rule as Tab
        // would.
        focusNextChild();
        return true;
    }
    // While the not-found notice shows, the reference box takes no keys except Esc and Enter.
    if (box == reference_ && notice_->isVisible()) return true;   // nothing typed under the notice
    if (lineBox && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        model_.lines().moveBy(key == Qt::Key_Up ? -1 : 1);
        showLine();
        focusLater(quantity_);
        return true;
    }
    if (lineBox && key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Del removes the current line and opens an empty one in its place, so typing
        // continues from the quantity.
        model_.lines().removeLine();
        model_.lines().newLine();
        showLine();
        focusLater(quantity_);
        return true;
    }
    if (key == Qt::Key_Insert && (box == provider_ || box == reference_)) {
        if (box == provider_) {
            if (const QString code = createProvider ? createProvider() : QString(); !code.isEmpty()) provider_->setText(code);
            // The name is cleared even when no code came back; it is looked up again when the
            // provider box is left.
            providerName_->clear();
        } else {
            articleChosen(createArticle ? createArticle() : QString());
        }
        return true;
    }
    if (key == Qt::Key_F10) {
        if (box == reference_) articleChosen(chooseArticle ? chooseArticle() : QString());
        else if (box == provider_) {
            if (const QString code = chooseProvider ? chooseProvider() : QString(); !code.isEmpty()) provider_->setText(code);
        } else if (box == quantity_) calculator();
        return true;
    }
    // W in the quantity box jumps straight to the reference, leaving the quantity as typed.
    if (box == quantity_ && (event->text() == "W" || event->text() == "w")) {
        focusLater(reference_);
        return true;
    }
    return filterCharacter(box, event);
}

// The characters each box takes; navigation and editing keys pass.
bool TF_Compras::filterCharacter(QLineEdit* box, QKeyEvent* event) {
    const QString text = event->text();
    // Non-printing keys such as arrows, Backspace and Tab always pass to the box.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    const QChar c = text.at(0);
    // The reference box swallows W and w; every other character is typed normally.
    if (box == reference_) return c == 'W' || c == 'w';
    const bool decimals = box == cost_ || box == price_ || (box == quantity_ && model_.settings().quantityDecimals);
    if (box == quantity_ || box == cost_ || box == price_ || box == provider_) {
        // Digits always pass; the minus sign passes in the amount boxes but never in the provider
        // code.
        if (c.isDigit() || (c == '-' && box != provider_)) return false;
        // Either decimal key types a comma, so "1.5" and "1,5" both end up as "1,5"; a box without
        // decimals refuses both.
        if (decimals && (c == ',' || c == '.')) {
            box->insert(QStringLiteral(","));
            return true;
        }
        return true;
    }
    return false;
}

void TF_Compras::escape(QLineEdit* box) {
    if (!model_.editing()) {
        reject();
        return;
    }
    // Esc first closes the not-found notice. It stops there only for the reference box or for a
    // key pressed outside any box; from another box it goes on to that box's own Esc rule.
    if (notice_->isVisible()) {
        notice_->hide();
        if (box == reference_ || box == nullptr) {
            focusLater(reference_);
            return;
        }
    }
    // From the reference, description or cost, Esc goes back to the quantity without ending the
    // note.
    if (box == reference_ || box == description_ || box == cost_) {
        focusLater(quantity_);
        return;
    }
    // Quantity, sale price, the header or anywhere else: the pending line goes, the note ends.
    leaving_ = true;
    model_.finishNote();
    leaving_ = false;
    setFocus();
}

void TF_Compras::calculator() {
    const std::optional<double> value = ui::Calculator::ask(quantity_->text().replace(',', '.').toDouble(), this);
    if (!value) return;
    // Rounds to cents by adding half a cent: 2.345 gives 235 hundredths and 2,35 in the box.
    const double rounded = std::floor(*value * 100 + 0.5) / 100;
    // A result of zero leaves the box unchanged.
    if (rounded == 0) return;
    quantity_->setText(QString::number(rounded, 'f', 2).replace('.', ','));
    // Marking the box as modified keeps showLine from overwriting the new value before the
    // quantity box is left.
    quantity_->setModified(true);
}

void TF_Compras::articleChosen(const QString& code) {
    if (code.trimmed().isEmpty()) return;
    reference_->setText(code.trimmed());
    reference_->setModified(true);
    // The reference lookup is run here directly, with leaving_ set so the focus moves it makes are
    // not taken as leaving the reference.
    leaving_ = true;
    referenceLeft(cost_);
    leaving_ = false;
}

// ---- Leave rules ----

void TF_Compras::leaveBox(QLineEdit* box, QWidget* next) {
    // leaving_ stays set for the whole rule, including showLine, and is cleared only before the
    // deferred focus move is queued.
    leaving_ = true;
    LineEntry& lines = model_.lines();
    QLineEdit* stay = nullptr;
    QLineEdit* go = nullptr;
    if (box == number_) {
        // A refused note number keeps the focus in the number box.
        if (!model_.leaveNumber(number_->text())) stay = number_;
    } else if (box == provider_) {
        if (model_.leaveProvider(provider_->text())) go = quantity_;
        else {
            // A refused provider is reset to "0" and the focus stays in the box, so an unknown
            // code is never kept.
            provider_->setText(QStringLiteral("0"));
            stay = provider_;
        }
    } else if (box == quantity_) {
        if (!lines.setQuantity(quantity_->text())) stay = quantity_;
    } else if (box == reference_) {
        // Going back to the quantity box, or leaving while the notice shows, skips the lookup, so
        // stepping back never refuses the reference.
        if (next != quantity_ && !notice_->isVisible()) referenceLeft(next);
    } else if (box == description_) {
        // A description is written only when the lookup made it free text; a found article keeps
        // its own description.
        if (!description_->isReadOnly()) lines.setDescription(description_->text());
    } else if (box == cost_) {
        if (!lines.setAmount("COSTOI_EU", QStringLiteral("Costo Uds."), cost_->text())) stay = cost_;
    } else if (box == price_) {
        // The sale price completes the line; a refused line goes back to its reference.
        if (!lines.setAmount("VENTAFI_EU", QStringLiteral("PVP"), price_->text())) stay = price_;
        else if (model_.completeLine()) go = quantity_;
        else stay = reference_;
    }
    // Clearing the modified flag lets the following showLine replace the box with the value the
    // model stored.
    box->setModified(false);
    showLine();
    leaving_ = false;
    // A refusal wins over a forward move, and both are deferred so they happen after the current
    // focus event.
    if (stay) focusLater(stay);
    else if (go) focusLater(go);
}

void TF_Compras::referenceLeft(QWidget* next) {
    Q_UNUSED(next);
    // The lookup result decides where the focus goes: empty stays in the reference, not found
    // shows the notice, free text opens the description, and a found article goes to its cost.
    switch (model_.lines().setReference(reference_->text())) {
        case LineEntry::Lookup::Empty: focusLater(reference_); break;
        case LineEntry::Lookup::NotFound:
            description_->setReadOnly(true);
            showNotFound();
            focusLater(reference_);
            break;
        case LineEntry::Lookup::FreeText:
            description_->setReadOnly(false);
            focusLater(description_);
            break;
        case LineEntry::Lookup::Found:
            description_->setReadOnly(true);
            focusLater(cost_);
            break;
    }
    showLine();
}

void TF_Compras::showNotFound() {
    // The refused reference is cleared before the notice shows, so an Esc returns to an empty
    // reference box.
    reference_->clear();
    notice_->show();
    if (tone_) tone_->play(900, 100, 10);
}

}  // namespace korban::catalogue
