/*
 * Keeps the components of the current composite article editable. ComponentsModel filters
 * TB_ENLACES to the current article's code on attach, drives append, post, cancel and delete on
 * that table, and removes the filter on detach. ComponentPanel builds the buttons, boxes and grid
 * over the same table and routes keys and clicks to the model through pressKey. A listener on the
 * table's state changes swaps the browse buttons (new, delete) for the edit ones (accept, cancel,
 * search) and enables the boxes only while a row is edited. Insert and remove refuse until attach
 * has run; the panel attaches when built and detaches on leaving and when destroyed.
 */
#include "component_panel.h"

#include "form_fields.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "ui/db_edit.h"
#include "ui/dialog_frame.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::catalogue {

using store::DataSetState;
using store::TTzDbf;

// ---------------------------------------------------------------- the model

ComponentsModel::ComponentsModel(data::TDM_TABLAS& tables, ui::MessageService& messages)
    : tables_(tables), messages_(messages) {}

// Detaching here removes the filter even when the panel was never left through its buttons.
ComponentsModel::~ComponentsModel() { detach(); }

bool ComponentsModel::composite() const {
    TTzDbf& a = tables_.TB_ARTICULOS;
    // An inactive or empty article table counts as not composite, so SIMPLE is read only when
    // there is a current record.
    return a.Active() && !a.IsEmpty() && a.FieldByName("SIMPLE").AsString() == "C";
}

bool ComponentsModel::editing() const {
    const TTzDbf& links = tables_.TB_ENLACES;
    // Only insert and edit mean a row is pending; browse or any other state does not.
    return links.State() == DataSetState::Insert || links.State() == DataSetState::Edit;
}

// The rows are those whose code is the article's code as text; comparing the numbers keeps a
// code "12" from taking the rows of "123".
void ComponentsModel::attach() {
    TTzDbf& links = tables_.TB_ENLACES;
    // With the links table closed attach does nothing, and attached_ keeps its previous value.
    if (!links.Active()) return;
    const long long code = tables_.TB_ARTICULOS.FieldByName("CODIGO").AsInteger();
    // For article code 12 the filter is VAL(CODIGO)=12.
    links.SetFilterTo("VAL(CODIGO)=" + std::to_string(code));
    links.First();
    attached_ = true;
}

void ComponentsModel::detach() {
    TTzDbf& links = tables_.TB_ENLACES;
    // When not attached or when the table is closed, only the flag is cleared; no filter is
    // touched.
    if (!attached_ || !links.Active()) {
        attached_ = false;
        return;
    }
    // Exceptions from Cancel or SetFilterTo are swallowed here, and attached_ is cleared either
    // way.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        // A pending row is cancelled before the filter is cleared.
        if (editing()) links.Cancel();
        links.SetFilterTo("");
    } catch (const std::exception&) {
    }
    attached_ = false;
}

bool ComponentsModel::insert() {
    // Refused when not attached or when a row is already in insert or edit, so there is at most
    // one pending new row.
    if (!attached_ || editing()) return false;
    tables_.TB_ENLACES.Append();
    return true;
}

bool ComponentsModel::remove() {
    TTzDbf& links = tables_.TB_ENLACES;
    if (!attached_ || editing()) return false;
    // An empty list gets a message and false, without the question.
    if (links.IsEmpty()) {
        messages_.information(QStringLiteral("No hay registros que borrar."), QStringLiteral("Tabla de Enlazados Vacia."));
        return false;
    }
    const QString name = QString::fromStdString(links.FieldByName("DESCRIPCIO").AsString());
    // The question names the row's description; answering no leaves the row and returns false.
    if (!messages_.askYesNo(QStringLiteral("Aviso de Borrado"),
                            QStringLiteral("Está seguro de Borrar este Artículo Enlazado : ") + name))
        return false;
    // Errors raised by Delete or Refresh are caught and ignored here.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        links.Delete();
        links.Refresh();
    } catch (const std::exception&) {
    }
    return true;
}

// A row that names no article would make the composite out of nothing: it stays in edit
// until its code is corrected.
bool ComponentsModel::accept() {
    TTzDbf& links = tables_.TB_ENLACES;
    if (!editing()) return false;
    // The code is read only to choose the message: 0 asks for a code, any other number says no
    // article has it.
    const long long component = links.FieldByName("ENLAZADO").AsInteger();
    // An empty DESCRIPCIO is taken to mean that the code names no article.
    if (links.FieldByName("DESCRIPCIO").AsString().empty()) {
        messages_.warning(QStringLiteral("Artículo Enlazado"),
                          component == 0 ? QStringLiteral("Indique el código del artículo enlazado.")
                                         : QStringLiteral("No existe ningún artículo con el código %1.").arg(component));
        return false;
    }
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        // A Post that answers false returns false with no message; one that throws shows its text
        // and also returns false.
        if (!links.Post()) return false;
    } catch (const std::exception& e) {
        messages_.error(QStringLiteral("Operación Incompleta."), QString::fromStdString(e.what()));
        return false;
    }
    // After the row is stored, the table is refreshed so the grid shows it.
    links.Refresh();
    return true;
}

void ComponentsModel::cancel() {
    TTzDbf& links = tables_.TB_ENLACES;
    if (!editing()) return;
    links.Cancel();
    // Re-attaching applies the filter again and moves to the article's first row.
    attach();
}

void ComponentsModel::setComponent(long long code) {
    // Outside insert or edit, the code is ignored.
    if (editing()) tables_.TB_ENLACES.FieldByName("ENLAZADO").SetAsInteger(code);
}

// ---------------------------------------------------------------- the window

namespace {

// One toolbar button: its object name, its caption, the key name shown in its tooltip, the Qt key
// it presses, and whether it shows only while a row is edited (true) or only while browsing
// (false).
struct PanelKey {
    const char* name;
    const char* caption;
    const char* key;
    int code;
    bool editState;
};

// F2 and F3 are browse buttons; F5, F6 and F10 are edit buttons. This order is their order on the
// bar.
const PanelKey kKeys[] = {
    {"btn_insertar_e", "Nuevo", "F2", Qt::Key_F2, false},  {"btn_borrar_e", "Borrar", "F3", Qt::Key_F3, false},
    {"Btn_aceptar_e", "Aceptar", "F5", Qt::Key_F5, true},  {"Btn_cancelar_e", "Cancelar", "F6", Qt::Key_F6, true},
    {"btn_busca_e", "Buscar", "F10", Qt::Key_F10, true},
};

}  // namespace

ComponentPanel::ComponentPanel(data::TDM_TABLAS& tables, ui::MessageService& messages, const QString& article,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(tables, messages), links_(tables.TB_ENLACES) {
    setObjectName("pn_enlaces");
    const QString title = QStringLiteral("Artículos Enlazados de : ") + article;
    setWindowTitle(title);
    setAccessibleName(title);
    ui::frameWindow(this);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (const PanelKey& k : kKeys) {
        auto* b = new ui::TouchButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(k.caption), QString::fromLatin1(k.key)));
        const int code = k.code;
        // A click takes the same path as its key, including the showState that follows.
        connect(b, &QPushButton::clicked, this, [this, code] { pressKey(code); });
        bar->addWidget(b);
        (k.editState ? editButtons_ : browseButtons_).push_back(b);
    }
    bar->addStretch(1);
    auto* back = new ui::TouchButton(QStringLiteral("Volver"), this);
    back->setObjectName("btn_salir_e");
    back->setToolTip(QStringLiteral("Volver a los artículos (Esc)"));
    // Volver leaves with closeAll false; Salir leaves with true, which the opener reads through
    // closeAll().
    connect(back, &QPushButton::clicked, this, [this] { leave(false); });
    auto* closeAll = new ui::TouchButton(QStringLiteral("Salir"), this);
    closeAll->setObjectName("btn_salir_todo");
    closeAll->setToolTip(QStringLiteral("Cerrar el mantenimiento de artículos"));
    connect(closeAll, &QPushButton::clicked, this, [this] { leave(true); });
    bar->addWidget(back);
    bar->addWidget(closeAll);

    TTzDbf& links = tables.TB_ENLACES;
    auto* fields = new QWidget(this);
    fields->setObjectName("pn_datos_e");
    CompactPanel(fields);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    code_ = AddBox(grid, {0, 0, 1, 110}, QStringLiteral("Código del Artículo enlazado :"), links,
                   QStringLiteral("ENLAZADO"), fields);
    // The code box takes digits only, and F10 typed in it runs the same search as the F10 button.
    MakeWhole(code_);
    code_->setKeyAction(Qt::Key_F10, [this] { pressKey(Qt::Key_F10); });
    ui::DbEdit* name = AddBox(grid, {0, 2, 1, 0}, QString(), links, QStringLiteral("DESCRIPCIO"), fields);
    // The description box cannot be typed in and takes no focus.
    MakeReadOnly(name);
    name->setAccessibleName(QStringLiteral("Artículo enlazado"));
    units_ = AddBox(grid, {1, 0, 1, 110}, QStringLiteral("Unidades que entran :"), links, QStringLiteral("CANTIDAD"),
                    fields);
    // The units box accepts a decimal comma.
    MakeStock(units_, true);
    grid->setColumnStretch(3, 1);

    grid_ = new ui::RecordGrid(this);
    grid_->setObjectName("DBGrid2");
    grid_->setAccessibleName(QStringLiteral("Artículos enlazados"));
    grid_->setColumns({{QStringLiteral("ENLAZADO"), QStringLiteral("Código"), 100, Qt::AlignRight | Qt::AlignVCenter, {}},
                       {QStringLiteral("DESCRIPCIO"), QStringLiteral("Artículo"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                       {QStringLiteral("CANTIDAD"), QStringLiteral("Uds."), 100, Qt::AlignRight | Qt::AlignVCenter, {}}});
    grid_->setDataSet(&links);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 6, 8, 8);
    content->addLayout(bar);
    content->addWidget(fields);
    content->addWidget(grid_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(title, this));
    layout->addLayout(content, 1);
    // The panel is 40 by 60 pixels smaller than its parent, or 740 by 480 without one.
    resize(parent ? parent->size() - QSize(40, 60) : QSize(740, 480));
    (new ui::WindowPin(this))->centerWhenShown(parent);

    // The listener id is kept so the destructor can unregister this lambda before the widgets it
    // touches are destroyed.
    listener_ = links.AddDataListener([this](store::DataEvent e) {
        if (e == store::DataEvent::StateChanged) showState();
    });
    // The panel filters to the current article first, then sets the buttons and boxes for the
    // table's present state.
    model_.attach();
    showState();
}

ComponentPanel::~ComponentPanel() {
    // The listener is unregistered first, so the detach below, which may cancel an edit and change
    // the table's state, does not call showState during destruction; the grid is unbound before
    // the filter is removed.
    links_.RemoveDataListener(listener_);
    grid_->setDataSet(nullptr);
    model_.detach();
}

ui::TouchButton* ComponentPanel::buttonNamed(const QString& objectName) const {
    return findChild<ui::TouchButton*>(objectName);
}

void ComponentPanel::showState() {
    const bool editing = model_.editing();
    // Browse and edit buttons are never visible together, and the grid is disabled while a row is
    // edited.
    for (ui::TouchButton* b : browseButtons_) b->setVisible(!editing);
    for (ui::TouchButton* b : editButtons_) b->setVisible(editing);
    code_->setEnabled(editing);
    units_->setEnabled(editing);
    grid_->setEnabled(!editing);
}

void ComponentPanel::pressKey(int key) {
    switch (key) {
        case Qt::Key_F2:
            if (model_.insert()) code_->setFocus();
            break;
        case Qt::Key_F3: model_.remove(); break;
        case Qt::Key_F5:
            // F5 with no row in edit does nothing.
            if (!model_.editing()) break;
            // Leaving the box being typed in completes it before the row is stored.
            if (ui::TouchButton* b = buttonNamed(QStringLiteral("Btn_aceptar_e"))) b->setFocus();
            // On refusal, focus returns to the code box so the code can be corrected.
            if (!model_.accept()) code_->setFocus();
            break;
        case Qt::Key_F6: model_.cancel(); break;
        case Qt::Key_F10:
            // F10 acts only while editing and only when a search has been set; an empty answer
            // keeps the typed code, and either way focus moves to the units box.
            if (model_.editing() && searchArticle) {
                const QString code = searchArticle();
                // A chosen code that is not a number is set as 0.
                if (!code.isEmpty()) model_.setComponent(code.toLongLong());
                units_->setFocus();
            }
            break;
        case Qt::Key_Escape: leave(false); break;
        default: break;
    }
    // After every key, the buttons and boxes are set again from the table's state.
    showState();
}

void ComponentPanel::leave(bool all) {
    // The flag is stored before the dialog closes, so the opener can read it once exec returns.
    closeAll_ = all;
    model_.detach();
    // This calls the base reject; calling the override would run leave again.
    QDialog::reject();
}

// Any reject of the dialog goes through leave(false), so the filter is removed however the window
// is closed.
void ComponentPanel::reject() { leave(false); }

void ComponentPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_F10:
        // These keys go to pressKey and are not passed on; every other key gets QDialog's
        // handling.
        case Qt::Key_Escape: pressKey(event->key()); return;
        default: QDialog::keyPressEvent(event);
    }
}

}  // namespace korban::catalogue
