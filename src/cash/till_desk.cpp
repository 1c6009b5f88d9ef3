/*
 * Implements the waiter's till steps on top of TillSession. start finds the till of the working
 * date and shift. The opening steps store a new till with its float, and closeTill and print check
 * the count before they touch storage. Each step refreshes till_ and the stored-count text through
 * show or findCurrent, so the window can redraw from the accessors.
 */
#include "till_desk.h"

#include "till_texts.h"

#include "ui/message_service.h"

namespace korban::cash {

bool TillDesk::start() {
    if (!openTables()) return false;
    findCurrent();
    return true;
}

void TillDesk::findCurrent() {
    till_ = table_.find(context_.state.work_date, context_.state.shift_code);
    // With no till for the date and shift, the stored count shows "0".
    recuentoText_ = till_ ? FormatTrimmed(till_->RECUENTO) : "0";
}

void TillDesk::show(const Till& till) {
    till_ = till;
    recuentoText_ = FormatTrimmed(till.RECUENTO);
}

std::string TillDesk::dateText() const {
    return till_ ? till_->FECHA.dmy() : context_.state.work_date.dmy();
}

std::string TillDesk::floatText() const { return till_ ? FormatTrimmed(till_->CAMBIO_EU) : "0"; }

void TillDesk::beginOpening() {
    // Opening is offered only when no till exists; with a till present, the mode is left
    // unchanged.
    if (till_) return;
    mode_ = Mode::Opening;
}

bool TillDesk::acceptOpening(const std::string& typed) {
    if (mode_ != Mode::Opening) return false;
    const std::optional<Money> changeFund = readFloat(typed);
    // An unreadable float returns false and keeps the Opening mode, so the window stays in its
    // opening state.
    if (!changeFund) return false;
    const TillTable::Opening opening =
        table_.openTill(context_.state.work_date, context_.state.shift_code, *changeFund);
    if (!opening.write.ok()) {
        saveFailed(opening.write.error);
        return false;
    }
    mode_ = Mode::None;
    show(*opening.write.till);
    // The table may hand back a till already stored for the date and shift. That till is shown,
    // the user is told, and the call still counts as a success.
    if (!opening.created) context_.messages.information(texts::kTillTitle, texts::kOpenedElsewhere);
    return true;
}

void TillDesk::cancelOpening() {
    mode_ = Mode::None;
    // Nothing was stored, so the till is looked up again.
    findCurrent();
}

bool TillDesk::closeTill() {
    if (!till_) return false;
    // The mode is set before the checks, so it stays Closing even when the count check or the
    // question stops the close.
    mode_ = Mode::Closing;
    if (!checkCount()) return false;
    // The box shows the count about to be stored.
    recuentoText_ = FormatTrimmed(count_.total());
    // A zero count closes the till with no count (nullopt) rather than a stored zero, and the
    // question is told the till is uncounted.
    const bool counted = !count_.total().isZero();
    if (!askClose(*till_, !counted)) return false;
    const std::optional<Till> closed = close(*till_, counted ? std::optional<Money>(count_.total()) : std::nullopt);
    if (!closed) return false;
    show(*closed);
    // This hides the close button in this window only.
    closedHere_ = true;
    return true;
}

bool TillDesk::print() {
    if (!till_) {
        context_.messages.information(texts::kTillTitle, texts::kNoTillToPrint);
        return false;
    }
    if (!checkCount()) return false;
    // The printout uses the refreshed till together with the window's own count.
    const std::optional<RefreshedTill> refreshed = refresh(*till_, true);
    if (!refreshed) return false;
    show(refreshed->till);
    return TillSession::print(WaiterPrintout(refreshed->till, count_, timeOfDay()));
}

}  // namespace korban::cash
