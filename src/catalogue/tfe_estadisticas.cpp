/*
 * Implements a read-only dialog that walks a party table, either clients or providers, and charts
 * one party's monthly purchase totals on request. TFE_Estadisticas does all the work. The two
 * subclasses only choose a Kind of texts and file names, the party table from TDM_TABLAS and a
 * reader function. Buttons and keys both feed pressKey, which moves the table cursor, runs the
 * search dialog or calls query. query passes the current CODIGO to the reader and shows the
 * returned MonthTotals in the chart and the total label. A data listener on the party table clears
 * the shown figures whenever the cursor scrolls or the data set changes.
 */
#include "tfe_estadisticas.h"

#include "form_fields.h"
#include "purchase_chart.h"
#include "table_use.h"

#include "data/tdm_tablas.h"
#include "ui/db_edit.h"
#include "ui/dialog_frame.h"
#include "ui/maintenance_form.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::catalogue {

TFE_Estadisticas::TFE_Estadisticas(const Kind& kind, store::TTzDbf& parties, Reader reader, data::TDM_TABLAS& tables,
                                   const CatalogueSettings& settings, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      tables_(tables),
      parties_(parties),
      reader_(reader),
      messages_(messages),
      emptyTable_(QString::fromUtf8(kind.emptyTable)),
      search_(messages) {
    setObjectName(QString::fromLatin1(kind.objectName));
    const QString caption = QString::fromUtf8(kind.caption);
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    ui::frameWindow(this);

    // The table use is taken before the boxes are bound. opened_ records whether it succeeded and
    // gates every later move, search and query.
    use_ = std::make_unique<TableUse>(parties_);
    opened_ = use_->ok();

    auto* fields = new QWidget(this);
    fields->setObjectName("pn_datos");
    CompactPanel(fields);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    // Code and tax id share row 0, and the name spans three columns on row 1. All three boxes are
    // made display only just below.
    code_ = AddBox(grid, {0, 0, 1, 100}, QStringLiteral("Código :"), parties_, QStringLiteral("CODIGO"), fields);
    nif_ = AddBox(grid, {0, 2, 1, 160}, QStringLiteral("C.I.F :"), parties_, QStringLiteral("NIF"), fields);
    name_ = AddBox(grid, {1, 0, 3, 0}, QStringLiteral("Nombre :"), parties_, QStringLiteral("NOMBRE"), fields);
    for (ui::DbEdit* e : {code_, nif_, name_}) MakeReadOnly(e);
    code_->setAlignment(Qt::AlignRight);
    // Column 3 takes the spare width, so the name box grows with the window.
    grid->setColumnStretch(3, 1);

    struct Key {
        const char* name;
        const char* caption;
        const char* accessible;
        int key;
    };
    // Each entry carries the key its button stands for. The accessible text also serves as the
    // tooltip, and the Escape entry gets a stretch before it so Salir sits at the right.
    const Key keys[] = {
        {"btn_primero", "▲▲", "Primero", Qt::Key_Home},          {"btn_anterior", "▲", "Anterior", Qt::Key_PageUp},
        {"btn_siguiente", "▼", "Siguiente", Qt::Key_PageDown},   {"btn_ultimo", "▼▼", "Ultimo", Qt::Key_End},
        {"btn_busca", "Buscar", "Buscar (F10)", Qt::Key_F10},
        {"btn_consulta", "Comenzar la consulta", "Comenzar la consulta", Qt::Key_F5},
        {"btn_salir", "Salir", "Salir del Módulo actual", Qt::Key_Escape},
    };
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (const Key& k : keys) {
        auto* b = new ui::TouchButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setAccessibleName(QString::fromUtf8(k.accessible));
        b->setToolTip(QString::fromUtf8(k.accessible));
        const int key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        if (key == Qt::Key_Escape) bar->addStretch(1);
        bar->addWidget(b);
    }

    chart_ = new PurchaseChart(this);
    total_ = new QLabel(this);
    total_->setObjectName("lb_total");
    total_->setAccessibleName(QStringLiteral("Total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = total_->font();
    big.setPointSize(16);
    big.setBold(true);
    total_->setFont(big);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 6, 8, 6);
    content->setSpacing(6);
    content->addLayout(bar);
    content->addWidget(fields);
    content->addWidget(chart_, 1);
    content->addWidget(total_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(caption.trimmed(), this));
    layout->addLayout(content, 1);
    resize(800, 600);
    (new ui::WindowPin(this))->centerWhenShown(parent);

    // The search reads its table and index from the settings' data folder and returns CODIGO,
    // which F10 then seeks on the party table.
    search_.parent = this;
    search_.Titulo = QString::fromUtf8(kind.searchTitle);
    search_.Path = settings.dataFolder;
    search_.Tabla = QString::fromLatin1(kind.searchTable);
    search_.Indice = QString::fromLatin1(kind.searchIndex);
    search_.Retorno = QStringLiteral("CODIGO");
    search_.Columns = {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                       {QString::fromUtf8(kind.nameColumn), QStringLiteral("Código")},
                       {QStringLiteral("C"), QStringLiteral("N")},
                       {QStringLiteral("450"), QStringLiteral("75")},
                       {QString::fromLatin1(kind.nameTag), QString::fromLatin1(kind.codeTag)}};

    // Failure is reported only after the layout exists. On success the cursor is set to the first
    // tag, the same one F10 seeks on, and placed on the first record.
    if (!opened_) {
        messages_.error(ui::maintenance::kIncomplete, ui::maintenance::kOpenFailed);
    } else {
        parties_.SetOrderToTag(parties_.TagNames().front());
        parties_.First();
    }
    // Another party's chart is not this one's: moving clears it.
    listener_ = parties_.AddDataListener([this](store::DataEvent e) {
        if (e == store::DataEvent::Scrolled || e == store::DataEvent::DataSetChanged) clear();
    });
    // Clearing once more makes the dialog open blank, whether or not the listener fired during
    // First().
    clear();
}

// The listener captures this, and the table is held by reference and can outlive the dialog.
// Removing the listener here stops the table from calling into a destroyed form.
TFE_Estadisticas::~TFE_Estadisticas() { parties_.RemoveDataListener(listener_); }

ui::TouchButton* TFE_Estadisticas::buttonNamed(const QString& objectName) const {
    return findChild<ui::TouchButton*>(objectName);
}

// shown_ is reset along with the widgets, so shown() always matches what is on screen.
void TFE_Estadisticas::clear() {
    shown_ = MonthTotals{};
    chart_->clear();
    total_->clear();
}

void TFE_Estadisticas::query() {
    // Nothing happens without an opened, non-empty table. The reader receives the party's CODIGO
    // as an integer.
    if (!opened_ || parties_.IsEmpty()) return;
    shown_ = reader_(tables_, parties_.FieldByName("CODIGO").AsInteger());
    // An unread result is reported with the same texts as a failed open. The method then returns
    // before touching the chart or the label, although shown_ already holds the failed result.
    if (!shown_.read) {
        messages_.error(ui::maintenance::kIncomplete, ui::maintenance::kOpenFailed);
        return;
    }
    chart_->show(shown_);
    total_->setText(TotalText(shown_.total));
}

void TFE_Estadisticas::pressKey(int key) {
    // Moves need an opened table that has records. After each move, the listener clears the chart.
    const bool browsable = opened_ && !parties_.IsEmpty();
    switch (key) {
        case Qt::Key_Home:
            if (browsable) parties_.First();
            break;
        case Qt::Key_PageUp:
            if (browsable) parties_.Prior();
            break;
        case Qt::Key_PageDown:
            if (browsable) parties_.Next();
            break;
        case Qt::Key_End:
            if (browsable) parties_.Last();
            break;
        // F10 does nothing on a table that failed to open and only shows a message on an empty
        // one. After the search, an empty choice leaves the cursor where it was. Otherwise the
        // trimmed code is sought on the first tag.
        case Qt::Key_F10:
            if (!opened_) break;
            if (!browsable) {
                messages_.information(ui::maintenance::kSearchEmptyTitle, emptyTable_);
                break;
            }
            search_.Execute();
            if (!search_.chosen().isEmpty()) {
                parties_.SetOrderToTag(parties_.TagNames().front());
                parties_.FindExact(search_.chosen().trimmed().toStdString());
            }
            break;
        // F5, Return and Enter all run the same query.
        case Qt::Key_F5:
        case Qt::Key_Return:
        case Qt::Key_Enter: query(); break;
        case Qt::Key_Escape: reject(); break;
        default: break;
    }
}

// Only the keys pressKey knows are taken here; every other key goes to QDialog.
void TFE_Estadisticas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_F5:
        case Qt::Key_F10:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: pressKey(event->key()); return;
        default: QDialog::keyPressEvent(event);
    }
}

namespace {

// The fields follow Kind's order: object name, caption, empty-table text, search title, table,
// index, name column heading, name tag and code tag.
const TFE_Estadisticas::Kind kClientKind = {"TFE_Clientes",
                                           " Estadisticas de Compras de Clientes",
                                           "Tabla de Clientes Vacia.",
                                           "Busqueda en el Fichero de Clientes",
                                           "DATOS_C.DBF",
                                           "DATOS_C.MDX",
                                           "Cliente",
                                           "Datos_c2",
                                           "Datos_c1"};
const TFE_Estadisticas::Kind kProviderKind = {"TFE_Proveedores",
                                             " Estadisticas de Compras de Proveedores",
                                             "Tabla de Proveedores Vacia.",
                                             "Busqueda en el Fichero de Proveedores",
                                             "DATOS_P.DBF",
                                             "DATOS_P.MDX",
                                             "Proveedor",
                                             "Datos_p2",
                                             "Datos_p1"};

}  // namespace

// The client form uses TB_CLIENTES and ClientPurchases. The provider form below differs only in
// its Kind, its table and its reader.
TFE_Clientes::TFE_Clientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           QWidget* parent)
    : TFE_Estadisticas(kClientKind, tables.TB_CLIENTES, ClientPurchases, tables, settings, messages, parent) {}

TFE_Proveedores::TFE_Proveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings,
                                 ui::MessageService& messages, QWidget* parent)
    : TFE_Estadisticas(kProviderKind, tables.TB_PROVEEDORES, ProviderPurchases, tables, settings, messages, parent) {}

}  // namespace korban::catalogue
