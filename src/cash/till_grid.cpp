/*
 * Shows the manager's tills in a nine-column table and sends the two editable cells back to the
 * manager. TillGridModel reads TillManager::tills() on every call and keeps no copy, so it only
 * needs telling when rows change: rowChanged for one row, reset when the list was read again.
 * TillDelegate supplies the editors: an amount box for the float, a one-letter S/N box for the
 * closed mark. Its event filter makes Esc commit, and sends F10 to TillGrid::openCalculator.
 * setData passes typed text to editFloat or editClosed and remembers the outcome, which commitEdit
 * reports when the window closes.
 */
#include "till_grid.h"

#include "till_boxes.h"
#include "till_calculator.h"
#include "till_manager.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace korban::cash {
namespace {

// One entry per column, in the order of TillGridModel::Column. The width is used both for
// setColumnWidth and for the header size hint.
struct ColumnLook {
    const char* title;
    int width;
};

// Wide enough for an amount of six figures at the touch font; the mark column for a finger.
constexpr ColumnLook kColumns[TillGridModel::ColumnCount] = {
    {"Fecha", 100}, {"Turno", 52},  {"Ventas", 90}, {"Ptes. Cobro", 86}, {"Imp. Cobrado", 92},
    {"Pagos Caja", 84}, {"Cambio Dia ant.", 98}, {"Caja", 86}, {"?", 38},
};

// Display text of an amount in FormatTrimmed form. The float's edit text is built separately in
// data.
QString amount(Money m) { return QString::fromStdString(FormatTrimmed(m)); }

// The editors of the two columns that take typing. Esc stores the edit, as Enter does.
class TillDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the grid, so it lives as long as the grid. grid_ lets F10 in the
    // float editor reach openCalculator.
    TillDelegate(TillGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Only Cambio and Cerrada are editable (see flags), so any editor other than the float's is
    // the closed-mark box. The object names set here are what eventFilter checks for F10.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.column() == TillGridModel::Cambio) {
            auto* box = new TillBox(true, parent);
            box->setObjectName(QStringLiteral("editor_cambio"));
            box->setAccessibleName(QStringLiteral("Cambio Dia ant."));
            box->installEventFilter(const_cast<TillDelegate*>(this));
            return box;
        }
        auto* box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("editor_cerrada"));
        box->setAccessibleName(QStringLiteral("Caja cerrada (S/N)"));
        box->setMaxLength(1);
        // Accepts one of S, s, N or n. editClosed trims and upper-cases what arrives, so lower
        // case works too.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[SsNn]")), box));
        box->installEventFilter(const_cast<TillDelegate*>(this));
        return box;
    }
    // Both editors are handled as line edits here. The EditRole text fills them (for the float,
    // with every '.' removed) and is all selected, so the first key typed replaces it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QLineEdit*>(editor);
        box->setText(index.data(Qt::EditRole).toString());
        box->selectAll();
    }
    // The typed text goes through TillGridModel::setData, which hands it to the manager and
    // refreshes the row whatever the outcome.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

protected:
    // Esc commits and then closes the editor, instead of dropping the edit. Returning true keeps
    // the key from the editor. F10 works only in the float editor: it closes the editor without
    // committing what was typed, then the calculator's answer is written through setData.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* editor = qobject_cast<QWidget*>(watched);
            if (key->key() == Qt::Key_Escape && editor) {
                emit const_cast<TillDelegate*>(this)->commitData(editor);
                emit const_cast<TillDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
            if (key->key() == Qt::Key_F10 && editor && editor->objectName() == QLatin1String("editor_cambio")) {
                emit const_cast<TillDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                grid_->openCalculator();
                return true;
            }
        }
        // Every other event, Enter included, keeps the standard delegate handling.
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TillGrid* grid_;
};

}  // namespace

// One row per till in the manager's current list. The list is read anew on every call.
int TillGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(manager_.tills().size());
}

int TillGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TillGridModel::data(const QModelIndex& index, int role) const {
    // The row bound guards against an index left over from a longer list before reset() runs.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Till& t = manager_.tills()[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        const int column = index.column();
        if (column == Fecha) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == Turno || column == Cerrada) return int(Qt::AlignCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The closed mark shows red on a closed till and green on an open one.
    if (role == Qt::ForegroundRole && index.column() == Cerrada)
        return QColor(t.closed() ? QColor(160, 30, 20) : QColor(20, 110, 40));
    // Accessible text is the same as the display text, so screen readers hear the cell as shown.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
        case Fecha: return QString::fromStdString(t.FECHA.dmy());
        case Turno: return QString::fromStdString(t.TURNO);
        case Ventas: return amount(t.totals.CREDITO_EU);
        case PtesCobro: return amount(t.totals.P_COBRO_EU);
        case ImpCobrado: return amount(t.totals.COBRADO_EU);
        case PagosCaja: return amount(t.totals.PAGOS_EU);
        // The float's edit text drops every '.', while its display keeps FormatTrimmed as it is.
        case Cambio: return role == Qt::EditRole ? QString::fromStdString(FormatTrimmed(t.CAMBIO_EU)).remove('.') : amount(t.CAMBIO_EU);
        case Caja: return amount(t.CAJA_EU);
        case Cerrada: return QString::fromStdString(t.CERRADA);
        default: return {};
    }
}

QVariant TillGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    // Titles longer than eight characters get their first space turned into a line break. "Ptes.
    // Cobro" becomes "Ptes." over "Cobro", and "Cambio Dia ant." becomes "Cambio" over "Dia ant.".
    // "Ventas" stays on one line.
    const QString title = QString::fromUtf8(kColumns[section].title);
    // The longer titles do not fit their amount columns at the touch font: they take two lines
    // rather than losing their ends.
    if (role == Qt::DisplayRole) return title.size() > 8 ? QString(title).replace(title.indexOf(u' '), 1, u'\n') : title;
    // The tooltip and accessible text keep the title on one line.
    if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) return title;
    if (role == Qt::SizeHintRole) return QSize(kColumns[section].width, 50);
    return {};
}

Qt::ItemFlags TillGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Cambio || index.column() == Cerrada) f |= Qt::ItemIsEditable;
    return f;
}

// Any column other than Cambio is sent to editClosed, which relies on flags making only Cerrada
// editable besides the float. lastEditStored_ keeps the outcome for TillGrid::commitEdit.
bool TillGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const std::string text = value.toString().toStdString();
    const bool stored = index.column() == Cambio ? manager_.editFloat(index.row(), text)
                                                 : manager_.editClosed(index.row(), text);
    // Stored or not, the row shows what the file holds now.
    rowChanged(index.row());
    lastEditStored_ = stored;
    return stored;
}

// An empty reset pair makes the views read every row and column again after the manager replaced
// its list.
void TillGridModel::reset() {
    beginResetModel();
    endResetModel();
}

// Marks all nine columns of the row as changed.
void TillGridModel::rowChanged(int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

// AnyKeyPressed lets typing in a selected cell start an edit. A change of current row is forwarded
// as tillSelected. The default calculator rounds its Money answer to two decimals before handing
// it back as a double.
TillGrid::TillGrid(TillManager& manager, QWidget* parent) : QTableView(parent), model_(new TillGridModel(manager, this)) {
    setObjectName(QStringLiteral("dbg_cajas"));
    setAccessibleName(QStringLiteral("Cajas"));
    setModel(model_);
    setItemDelegate(new TillDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(36);
    horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < TillGridModel::ColumnCount; ++c) setColumnWidth(c, kColumns[c].width);
    horizontalHeader()->setStretchLastSection(false);
    setStyleSheet(QStringLiteral("QTableView { font-size: 11pt; } QHeaderView::section { font-weight: bold; padding: 2px; }"));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit tillSelected(current.row()); });
    calculator = [](QWidget* parent) -> std::optional<double> {
        const std::optional<Money> result = TillCalculator::ask(parent);
        if (!result) return std::nullopt;
        return result->rounded(2).toDouble();
    };
}

// Rows out of range are ignored. The current column is kept, or column 0 when there is none.
void TillGrid::goToRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, column));
    scrollTo(model_->index(row, column));
}

// Only acts when the current cell is the float. A cancelled calculator or a result that rounds to
// zero leaves the float as it was: 0.004 becomes 0.00 and is dropped. Any other value goes through
// setData as if it had been typed, so the manager's checks still apply.
void TillGrid::openCalculator() {
    const QModelIndex at = currentIndex();
    if (!at.isValid() || at.column() != TillGridModel::Cambio) return;
    const std::optional<double> result = calculator(this);
    if (!result) return;
    const Money value = Money::fromDouble(*result).rounded(2);
    if (value.isZero()) return;
    model_->setData(at, QString::fromStdString(value.text(2)), Qt::EditRole);
}

// Returns true when no editor is open. Otherwise it commits and closes the open editor and reports
// whether the manager stored the edit.
bool TillGrid::commitEdit() {
    if (state() != QAbstractItemView::EditingState) return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return model_->lastEditStored();
}

// This handles F10 when the float cell is current but not being edited. While it is being edited,
// the delegate's filter catches F10 first.
void TillGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && currentIndex().column() == TillGridModel::Cambio) {
        openCalculator();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace korban::cash
