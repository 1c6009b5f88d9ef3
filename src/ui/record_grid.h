// RecordGrid: a read-only grid bound to a table handle, the way the forms show the records of a
// file (the maintenance forms' browse grid, the record search, the terminal's lines). It shows
// a window of rows around the handle's current record in the handle's order, filter and scope,
// and follows the handle: a move of the handle moves the highlight, a change of the data reads
// the window again. A touch on a row moves the handle to that record. It holds only the texts
// of the rows it shows, so a file of any size costs one window of reads.
//
// The rows are read through a reader cursor of the grid's own on the same file, set to the
// handle's tag, filter and scope, so reading never moves the handle nor fires its events, and
// works while the handle inserts or edits (the stored rows show; the row being edited shows
// the handle's values). The handle must outlive the grid or be unbound with setDataSet(nullptr).
// A handle opened exclusive shows no rows (its file admits no second cursor).
#pragma once

#include "store/tzdbf.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korban::ui {

struct GridColumn {
    QString field;            // field name; empty when `text` gives the cell
    QString title;
    int width = 0;            // pixels; 0 shares the space left
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(store::TTzDbf&)> text;   // the cell's text, when not the field's
};

class RecordGrid : public QWidget {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);
    ~RecordGrid() override;

    void setDataSet(store::TTzDbf* dataSet);
    store::TTzDbf* dataSet() const { return dataSet_; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // Replaces a column's title and underlines it (the record search marks the search column).
    void setColumnTitle(int column, const QString& title, bool underlined);
    // The text colour of a row (the terminal's line colours); invalid keeps the normal one.
    void setRowColor(std::function<QColor(store::TTzDbf&)> color) { rowColor_ = std::move(color); }
    void setRowHeight(int pixels);
    // Shows the window of rows again from the handle.
    void reload();

    // What the grid shows, for tests and accessibility (read again first when the data changed).
    int rowCount() const {
        refreshIfStale();
        return static_cast<int>(rows_.size());
    }
    int currentRow() const {
        refreshIfStale();
        return currentRow_;
    }
    QString cellText(int row, int column) const;
    QColor rowTextColor(int row) const;
    std::uint32_t rowRecNo(int row) const;
    int visibleRows() const;

signals:
    // A row was touched (the handle has already moved to its record).
    void rowTouched(std::uint32_t recno);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        std::uint32_t recno = 0;
        std::vector<QString> cells;
        QColor color;
    };
    void dataEvent(store::DataEvent event);
    // The handle's events only mark the rows stale; they are read once, when next painted or
    // asked for, however many events a change of the handle sends.
    void markStale();
    void refreshIfStale() const;
    void fetch();
    // The reader on the handle's file, in the handle's order, filter and scope; nullptr when
    // there is nothing to read.
    store::TTzDbf* reader();
    Row readRow(store::TTzDbf& t) const;
    std::vector<int> columnWidths() const;
    void updateAccessibleName();

    store::TTzDbf* dataSet_ = nullptr;
    int listener_ = 0;
    std::unique_ptr<store::TTzDbf> reader_;
    std::uint32_t anchor_ = 0;   // the record the rows were read around
    std::vector<GridColumn> columns_;
    std::vector<int> underlined_;
    std::function<QColor(store::TTzDbf&)> rowColor_;
    std::vector<Row> rows_;
    int currentRow_ = -1;
    int rowHeight_ = 34;
    bool fetching_ = false;
    bool stale_ = true;
};

}  // namespace korban::ui
