// SplitModel: "Dividir cuenta", the panel a waiter opens while a table's amount is on screen
// waiting for its money, when the customers pay separately. It chooses what one of them pays,
// either lines and quantities (2 of the 4 beers) or one of N equal parts, shows what that
// amounts to, and on "Cobrar parte" takes it to a ticket of its own (TableMoves::splitOff)
// that the terminal then charges through the normal charge (ChargeModel), the rest staying
// on the table. Owned by TerminalModel; the panel's widget (SplitPanel) only shows it.
#pragma once

#include "line_picker.h"
#include "split_bill.h"
#include "table_moves.h"

#include "data/money.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace korban::sales {

class TerminalModel;

class SplitModel {
public:
    enum class Mode { Lines, Even };
    static constexpr int kMaxParts = 20;

    explicit SplitModel(TerminalModel& terminal);

    // The "Dividir" button: a table's sale waits for its money (not a counter sale, not a part
    // being charged already, no panel over it).
    bool available() const;
    void open();
    bool shown() const { return shown_; }
    void cancel();

    QString heading() const;
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const std::vector<LinePicker::Row>& lines() const { return picker_.rows(); }
    void pick(int row, int delta);
    void pickAll(int row);
    int parts() const { return parts_; }
    void changeParts(int delta);
    // What the part chosen amounts to now.
    data::Money amount() const;

    // "Cobrar parte": the part becomes a ticket of its own and waits for its money; false
    // (with the reason shown) when nothing was split.
    bool accept();

private:
    SplitPlan plan() const;
    void load();
    void notify();

    TerminalModel& terminal_;
    TableMoves moves_;
    bool shown_ = false;
    Mode mode_ = Mode::Lines;
    int parts_ = 2;
    TableRef table_;
    std::int64_t ticket_ = 0;
    std::vector<TableMoves::SaleLine> saleLines_;
    LinePicker picker_;
};

}  // namespace korban::sales
