/*
 * Holds the state of the split-bill panel for one table's sale that is waiting for payment. open
 * captures the table and ticket and loads the sale's lines once. After that, every amount or plan
 * query recomputes from that loaded snapshot using PlanEven or PlanPicks. accept passes the plan
 * to TableMoves::splitOff. On success, the charge is handed to ChargeModel::startSplit; on
 * refusal, the lines are reloaded and the panel stays open. Every change goes through notify to
 * the terminal.
 */
#include "split_model.h"

#include "charge_model.h"
#include "table_ops_texts.h"
#include "terminal_model.h"
#include "terminal_texts.h"

#include <algorithm>

namespace korban::sales {

using data::Money;

SplitModel::SplitModel(TerminalModel& terminal) : terminal_(terminal), moves_(terminal.tables(), terminal.states()) {}

bool SplitModel::available() const {
    const ChargeModel& charge = terminal_.charging();
    // The last two conditions reject counter sales (table number 0) and any terminal mode other
    // than "C".
    return !shown_ && charge.charging() && charge.splitOf() == 0 && !charge.pendingPanel() && !charge.paymentPanel() &&
           terminal_.tableText().toInt() != 0 && terminal_.mode() == "C";
}

void SplitModel::open() {
    if (!available()) return;
    // The table and ticket are fixed at opening, so later changes to the terminal's selection do
    // not affect this split.
    table_ = {terminal_.zone(), terminal_.tableText().toInt()};
    ticket_ = terminal_.ticketNumber();
    mode_ = Mode::Lines;
    parts_ = 2;
    load();
    shown_ = true;
    notify();
}

void SplitModel::load() {
    saleLines_ = moves_.saleLines(ticket_);
    // Advances and loans are the table's account, not something a customer takes away.
    picker_.load(saleLines_, [](const TableMoves::SaleLine& l) { return !l.advanceOrLoan; });
    // The sale on screen again: reading the lines moved the headers.
    terminal_.positionOnTicket(ticket_);
}

void SplitModel::cancel() {
    if (!shown_) return;
    shown_ = false;
    notify();
}

QString SplitModel::heading() const { return texts::splitHeading(table_.number, terminal_.zoneName(table_.zone), ticket_); }

void SplitModel::setMode(Mode mode) {
    mode_ = mode;
    notify();
}

void SplitModel::pick(int row, int delta) {
    if (picker_.pick(row, delta)) notify();
}

void SplitModel::pickAll(int row) {
    if (picker_.pickAll(row)) notify();
}

void SplitModel::changeParts(int delta) {
    // The parts are kept between 2 and kMaxParts. A change that the clamp cancels, such as -1 at
    // 2, does not notify.
    const int next = std::clamp(parts_ + delta, 2, kMaxParts);
    if (next == parts_) return;
    parts_ = next;
    notify();
}

SplitPlan SplitModel::plan() const {
    // The plan is rebuilt from the snapshot on each call, so amount and accept always see the
    // current mode, picks and parts.
    return mode_ == Mode::Even ? PlanEven(ticket_, saleLines_, parts_) : PlanPicks(ticket_, saleLines_, picker_.picks());
}

Money SplitModel::amount() const { return plan().amount(); }

bool SplitModel::accept() {
    if (!shown_) return false;
    ui::MessageService& messages = terminal_.messages();
    const SplitPlan p = plan();
    // An empty plan in Lines mode gets the "choose lines" warning only when nothing is picked at
    // all. Picks that make an invalid plan fall through to the next warning.
    if (p.empty() && mode_ == Mode::Lines && !picker_.any()) {
        messages.warning(texts::kValuesTitle, texts::kSplitChooseLines);
        return false;
    }
    // A plan with a zero or negative total is also refused, since there would be nothing to
    // charge.
    if (p.empty() || p.amount().units() <= 0) {
        messages.warning(texts::kValuesTitle, texts::kSplitNothing);
        return false;
    }
    std::int64_t split = 0;
    const TableMoves::Result result = moves_.splitOff(table_, p, &split);
    const QString zone = terminal_.zoneName(table_.zone);
    switch (result.refusal) {
        case TableMoves::Refusal::None: break;
        case TableMoves::Refusal::Busy: messages.warning(texts::kBusyTitle, texts::tableBusy(table_.number, zone)); break;
        case TableMoves::Refusal::Charging:
            messages.warning(texts::kBusyTitle, texts::tableCharging(table_.number, zone));
            break;
        case TableMoves::Refusal::Changed:
        // A changed sale and a pick that no longer fits show the same message, since both mean the
        // table's lines differ from what was shown.
        case TableMoves::Refusal::BadPick:
            messages.warning(texts::kValuesTitle, texts::splitChanged(table_.number, zone));
            break;
        default: messages.error(texts::kSplitNotSplit, texts::kProcessError); break;
    }
    if (!result.done()) {
        // What is on the table now, to choose again (or to leave).
        load();
        terminal_.charging().tenderedStep();
        notify();
        return false;
    }
    shown_ = false;
    // split receives the new sale's number from splitOff.
    terminal_.charging().startSplit(ticket_, split);
    return true;
}

void SplitModel::notify() { terminal_.notify(); }

}  // namespace korban::sales
