/*
 * Shows rows of text held in memory as a read-only grid where one row at a time is selected, and
 * that current row is set by code or by a touch. setRows replaces every cell and clears the
 * current row. setCurrentRowShown then selects one row, scrolls to it and repeats its non-empty
 * cells in the accessible description. Column widths come from the column list: fixed columns keep
 * their pixels and the rest share what the viewport has left, recomputed on every resize.
 */
#include "rows_grid.h"

#include <QHeaderView>

namespace korban::cash {

RowsGrid::RowsGrid(std::vector<RowsColumn> columns, QWidget* parent)
    : QTableWidget(parent), columns_(std::move(columns)) {
    setColumnCount(static_cast<int>(columns_.size()));
    QStringList titles;
    for (const RowsColumn& c : columns_) titles << c.title;
    setHorizontalHeaderLabels(titles);
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* h = horizontalHeaderItem(c)) h->setTextAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setFixedHeight(30);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; alternate-background-color: rgb(244,246,250);"
        " border: 1px solid rgb(120,136,160); selection-background-color: rgb(36,56,110); selection-color: white; }"
        "QHeaderView::section { background: rgb(214,223,235); color: rgb(20,32,90); font-weight: bold;"
        " border: none; border-right: 1px solid rgb(160,170,190); }"));
    // A press both makes the row current here and reports it, so the owner can follow the touch.
    connect(this, &QTableWidget::cellPressed, this, [this](int row, int) {
        setCurrentRowShown(row);
        emit rowTouched(row);
    });
    fitColumns();
}

void RowsGrid::setRows(const std::vector<QStringList>& rows, const std::vector<QColor>& colours) {
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const QStringList& cells = rows[static_cast<std::size_t>(r)];
        // Rows past the end of colours get an invalid colour and keep the normal text colour.
        const QColor colour = static_cast<std::size_t>(r) < colours.size() ? colours[static_cast<std::size_t>(r)] : QColor();
        // Cells beyond the column count are dropped, and missing cells stay empty.
        for (int c = 0; c < columnCount() && c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(columns_[static_cast<std::size_t>(c)].align);
            if (colour.isValid()) item->setForeground(colour);
            setItem(r, c, item);
        }
    }
    current_ = -1;
    clearSelection();
}

void RowsGrid::setCurrentRowShown(int row) {
    // An out-of-range row, such as 5 in a 3-row grid, becomes -1 and leaves nothing selected.
    current_ = row >= 0 && row < rowCount() ? row : -1;
    clearSelection();
    if (current_ < 0) return;
    selectRow(current_);
    scrollToItem(item(current_, 0));
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        if (!cellText(current_, c).trimmed().isEmpty()) cells << cellText(current_, c).trimmed();
    setAccessibleDescription(cells.join(QStringLiteral(", ")));
}

QString RowsGrid::cellText(int row, int column) const {
    const QTableWidgetItem* i = item(row, column);
    return i ? i->text() : QString();
}

QColor RowsGrid::rowTextColor(int row) const {
    const QTableWidgetItem* i = item(row, 0);
    // The colour is read from the first column. A row without an item there, or without a set
    // foreground, gives an invalid colour.
    return i && i->foreground().style() != Qt::NoBrush ? i->foreground().color() : QColor();
}

void RowsGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    fitColumns();
}

void RowsGrid::fitColumns() {
    int fixed = 0, flexible = 0;
    // Example: widths 100, 64, 44, 0, 86 and 90 give fixed 384 and one flexible column, so a
    // 700-pixel viewport leaves 316 for it. When the viewport is narrower than the fixed sum,
    // flexible columns get 0.
    for (const RowsColumn& c : columns_) c.width ? fixed += c.width : ++flexible;
    const int left = std::max(0, viewport()->width() - fixed);
    for (int c = 0; c < columnCount(); ++c) {
        const int w = columns_[static_cast<std::size_t>(c)].width;
        setColumnWidth(c, w ? w : (flexible ? left / flexible : 0));
    }
}

}  // namespace korban::cash
