/*
 * Keeps the manager window's copy of the till table (tills_) and the index of the selected till
 * (selected_), which is -1 when there is none. Every write goes through table_. The record it
 * returns replaces that one row, or, after a new till is opened, the whole list is read again and
 * the till is found by record number. methods_ and methodsShown_ hold the payment-method totals of
 * the last refresh or printout of the selected till, and are cleared whenever another till is
 * selected.
 */
#include "till_manager.h"

#include "period_walk.h"
#include "till_texts.h"

#include "app/text_helpers.h"
#include "ui/message_service.h"

namespace korban::cash {

// Selects the last till, which is -1 when the table has no tills.
bool TillManager::start() {
    if (!openTables()) return false;
    tills_ = table_.all();
    selected_ = static_cast<int>(tills_.size()) - 1;
    return true;
}

// The selected till is found again by record number. If it is gone, or nothing was selected, the
// last till is selected instead.
void TillManager::reload() {
    const std::uint32_t keep = current() ? current()->recno : 0;
    tills_ = table_.all();
    selected_ = static_cast<int>(tills_.size()) - 1;
    for (std::size_t i = 0; i < tills_.size(); ++i)
        if (tills_[i].recno == keep) selected_ = static_cast<int>(i);
}

// Choosing the row already selected is ignored, so its method totals stay shown. Any other valid
// row drops them.
void TillManager::select(int row) {
    if (row < 0 || row >= static_cast<int>(tills_.size()) || row == selected_) return;
    selected_ = row;
    methods_.clear();
    methodsShown_ = false;
}

const Till* TillManager::current() const {
    return selected_ >= 0 && selected_ < static_cast<int>(tills_.size()) ? &tills_[static_cast<std::size_t>(selected_)]
                                                                         : nullptr;
}

void TillManager::replace(int row, const Till& till) { tills_[static_cast<std::size_t>(row)] = till; }

// A till that already has this date-and-shift key is only selected. Otherwise it is stored with a
// zero float and the list is read again, since the new record's row is unknown. A till the table
// reports as not created by this call still gets selected, after an information message.
int TillManager::openTill() {
    const store::Date date = context_.state.work_date;
    const std::string& shift = context_.state.shift_code;
    const std::string key = TillKey(date, shift);
    for (std::size_t i = 0; i < tills_.size(); ++i)
        if (tills_[i].CLAVE == key) {
            select(static_cast<int>(i));
            return selected_;
        }
    const TillTable::Opening opening = table_.openTill(date, shift, Money());
    if (!opening.write.ok()) {
        saveFailed(opening.write.error);
        return -1;
    }
    const std::uint32_t recno = opening.write.till->recno;
    tills_ = table_.all();
    for (std::size_t i = 0; i < tills_.size(); ++i)
        if (tills_[i].recno == recno) selected_ = static_cast<int>(i);
    methods_.clear();
    methodsShown_ = false;
    if (!opening.created) context_.messages.information(texts::kTillTitle, texts::kOpenedElsewhere);
    return selected_;
}

// askClose is asked with false, and close gets no count, so no count is stored from this window.
bool TillManager::closeSelected() {
    const Till* till = current();
    if (!till) {
        context_.messages.information(texts::kTillTitle, texts::kNoTillToClose);
        return false;
    }
    if (!askClose(*till, false)) return false;
    const std::optional<Till> closed = close(*till, std::nullopt);
    if (!closed) return false;
    replace(selected_, *closed);
    return true;
}

// Text that readFloat refuses ends here with false and nothing written. A stored float replaces
// the row with the record the table returns.
bool TillManager::editFloat(int row, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(tills_.size())) return false;
    const std::optional<Money> changeFund = readFloat(text);
    if (!changeFund) return false;
    const TillWrite written = table_.setFloat(tills_[static_cast<std::size_t>(row)].recno, *changeFund);
    if (!written.ok()) {
        saveFailed(written.error);
        return false;
    }
    replace(row, *written.till);
    return true;
}

// A letter equal to the current mark returns true and writes nothing, so "s" on a closed till does
// nothing. "S" closes through close() without askClose. "N" reopens through the table. Anything
// else gets the warning and returns false.
bool TillManager::editClosed(int row, const std::string& typed) {
    if (row < 0 || row >= static_cast<int>(tills_.size())) return false;
    const std::string letter = app::Upper(app::Trim(typed));
    const Till& till = tills_[static_cast<std::size_t>(row)];
    if (letter == till.CERRADA) return true;
    std::optional<Till> stored;
    if (letter == "S") {
        stored = close(till, std::nullopt);
    } else if (letter == "N") {
        const TillWrite written = table_.reopen(till.recno);
        if (written.ok()) stored = written.till;
        else saveFailed(written.error);
    } else {
        context_.messages.warning(texts::kTillTitle, QStringLiteral("Escriba S (cerrada) o N (abierta)."));
    }
    if (!stored) return false;
    replace(row, *stored);
    return true;
}

// Besides the refreshed record, keeps the payment-method totals for the window's tab.
bool TillManager::refreshSelected() {
    const Till* till = current();
    if (!till) return false;
    const std::optional<RefreshedTill> refreshed = refresh(*till, false);
    if (!refreshed) return false;
    replace(selected_, refreshed->till);
    methods_ = refreshed->figures.methods;
    methodsShown_ = true;
    return true;
}

// The count is checked before the refresh, so a failed check prints nothing and leaves the row as
// it was.
bool TillManager::printSelected() {
    const Till* till = current();
    if (!till) {
        context_.messages.information(texts::kTillTitle, texts::kNoTillToPrint);
        return false;
    }
    if (!checkCount()) return false;
    const std::optional<RefreshedTill> refreshed = refresh(*till, true);
    if (!refreshed) return false;
    replace(selected_, refreshed->till);
    methods_ = refreshed->figures.methods;
    methodsShown_ = true;
    return TillSession::print(ManagerPrintout(refreshed->till, refreshed->figures, count_, timeOfDay()));
}

// Reads the table again instead of tills_, so tills stored elsewhere since the last read count
// too.
bool TillManager::canListTills() {
    if (!table_.all().empty()) return true;
    context_.messages.information(texts::kEmptyTillsTitle, texts::kEmptyTillsList);
    return false;
}

// Both dates must fall in context_.state.work_year. A range that reaches into another year is
// refused with a message, as is a range with no tills.
std::optional<TillManager::TillRange> TillManager::tillsBetween(const std::string& fromText, const std::string& toText) {
    // The same date checks and messages as every other period of the cash functions.
    const PeriodCheck checked = CheckPeriod(fromText, toText);
    if (!checked.period) {
        context_.messages.warning(QString::fromStdString(checked.title), QString::fromStdString(checked.text));
        return std::nullopt;
    }
    const store::Date from = checked.period->first, to = checked.period->last;
    const int year = context_.state.work_year;
    if (from.year() != year || to.year() != year) {
        context_.messages.information(
            kDateErrorTitle,
            QString::fromStdString("Las cajas de cada año están en la carpeta de ese año: elija fechas de " +
                                   std::to_string(year) + "."));
        return std::nullopt;
    }
    TillRange range{from, to, table_.between(from, to)};
    if (range.tills.empty()) {
        context_.messages.information(texts::kEmptyTillsTitle, texts::kNoTillsInRange);
        return std::nullopt;
    }
    return range;
}

}  // namespace korban::cash
