// LinePicker: the lines of a table's sale with how much of each one the waiter has chosen, as
// "Mover líneas" and "Dividir cuenta" show them: + and − choose one unit more or less (a
// fraction left over goes whole), a touch on the row chooses the whole line or none again.
// Owned by the model of the window that shows it; LinePickList is its widget.
#pragma once

#include "table_moves.h"

#include "data/money.h"

#include <QString>

#include <vector>

namespace korban::sales {

class LinePicker {
public:
    struct Row {
        int line = 0;               // N_LINEA
        QString description;
        data::Money quantity;       // the line's quantity
        data::Money amount;         // its IMPORTE_EU
        data::Money picked;         // how much of it is chosen (0 .. |quantity|)
        bool marked = false;        // an invitation, advance or loan (shown in red)
        bool pickable = true;       // false: shown, never chosen
    };

    // The rows of a sale's lines, nothing chosen; `pickable` says which lines may be chosen.
    template <typename Pickable>
    void load(const std::vector<TableMoves::SaleLine>& lines, Pickable pickable) {
        rows_.clear();
        for (const TableMoves::SaleLine& l : lines)
            rows_.push_back({l.line, QString::fromStdString(l.description), l.quantity, l.amount, data::Money(), l.marked,
                             pickable(l)});
    }
    void clear() { rows_.clear(); }
    const std::vector<Row>& rows() const { return rows_; }
    bool any() const;
    // One unit more or less of a row; false when nothing changed.
    bool pick(int row, int delta);
    // All of the row, or none again.
    bool pickAll(int row);
    // What is chosen, with the sign of each line's quantity.
    std::vector<LinePick> picks() const;

private:
    Row* at(int row);
    std::vector<Row> rows_;
};

}  // namespace korban::sales
