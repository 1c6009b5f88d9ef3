// RowsGrid: a read-only grid over rows the query windows hold in memory (the Z's articles, the
// operations query's day lists), drawn like the grids bound to a table handle: bold headings
// on a blue-grey band, alternate rows shaded, a text colour per row, the current row
// highlighted. A touch on a row makes it current. Owned by its window.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <vector>

namespace korban::cash {

struct RowsColumn {
    QString title;
    int width = 0;   // pixels; 0: the column takes what is left
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

class RowsGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit RowsGrid(std::vector<RowsColumn> columns, QWidget* parent = nullptr);

    // The rows (cells in column order) and their text colours (invalid: the normal colour).
    void setRows(const std::vector<QStringList>& rows, const std::vector<QColor>& colours = {});
    // The row shown as current (-1: none); it is scrolled into view.
    void setCurrentRowShown(int row);
    int currentRowShown() const { return current_; }
    QString cellText(int row, int column) const;
    QColor rowTextColor(int row) const;

signals:
    void rowTouched(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    std::vector<RowsColumn> columns_;
    int current_ = -1;
};

}  // namespace korban::cash
