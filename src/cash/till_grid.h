// dbg_cajas: the manager's list of tills, one row per till in date order. Only the float
// ("Cambio Dia ant.") and the closed mark ("?") can be typed in: the float takes an amount (a
// "." types ","), F10 there opens the calculator; the mark takes S or N. Enter or Esc stores a
// pending edit. Every edit goes to TillManager, which stores it under the till's lock; the row
// then shows what is stored. No row can be added from the grid.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>

namespace korban::cash {

class TillManager;

class TillGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Fecha, Turno, Ventas, PtesCobro, ImpCobrado, PagosCaja, Cambio, Caja, Cerrada, ColumnCount };

    explicit TillGridModel(TillManager& manager, QObject* parent = nullptr) : QAbstractTableModel(parent), manager_(manager) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool lastEditStored() const { return lastEditStored_; }

    // The tills were read again (or one row changed): show them.
    void reset();
    void rowChanged(int row);

private:
    TillManager& manager_;
    bool lastEditStored_ = true;
};

class TillGrid : public QTableView {
    Q_OBJECT
public:
    TillGrid(TillManager& manager, QWidget* parent = nullptr);
    TillGridModel* tills() const { return model_; }
    // Moves the current row (and the selected till).
    void goToRow(int row);
    // F10 in the float column: where the calculator comes from (tests answer it).
    std::function<std::optional<double>(QWidget*)> calculator;
    void openCalculator();
    // Stores an edit still open in a cell (the window closing); false when it was refused.
    bool commitEdit();

signals:
    void tillSelected(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TillGridModel* model_;
};

}  // namespace korban::cash
