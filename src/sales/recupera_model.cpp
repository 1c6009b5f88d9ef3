/*
 * Runs the re-open form as state that the window reads through getters. Every change ends in
 * notify, which calls the changed hook when one is set. activate decides whether the password
 * panel covers the form, and while it does, accept refuses. setNumber and chooseZone gather a
 * table number and a zone checked against that zone's table count. accept then finds the latest
 * sale of the work date and shift for that table, asks TableMoves to put it back, and turns each
 * refusal into its own message.
 */
#include "recupera_model.h"

#include "table_ops_texts.h"
#include "terminal_model.h"
#include "terminal_texts.h"

#include "ui/message_service.h"

namespace korban::sales {

namespace {

QString trimmed(const std::string& text) { return QString::fromStdString(text).trimmed(); }

}  // namespace

RecuperaModel::RecuperaModel(TerminalModel& terminal)
    : terminal_(terminal), messages_(terminal.messages()), moves_(terminal.tables(), terminal.states()),
      label_(texts::kNoTableToReopen) {}

void RecuperaModel::notify() {
    if (changed) changed();
}

void RecuperaModel::activate() {
    // The panel shows only when the master password is not blank after trimming.
    passwordPanel_ = !trimmed(terminal_.state().master_password).isEmpty();
    notify();
}

bool RecuperaModel::acceptPassword(const QString& typed) {
    // Both sides are trimmed before they are compared. A wrong password leaves the panel up, and
    // with no password set this returns true.
    if (passwordPanel_ && typed.trimmed() == trimmed(terminal_.state().master_password)) passwordPanel_ = false;
    notify();
    return !passwordPanel_;
}

bool RecuperaModel::zoneShown(int zone) const { return terminal_.zoneShown(zone); }
QString RecuperaModel::zoneName(int zone) const { return terminal_.zoneName(zone); }

void RecuperaModel::setNumber(const QString& text) {
    QString digits;
    // Keeps only the first three digits and drops everything else: "a12b34" gives "123".
    for (QChar ch : text)
        if (ch.isDigit() && digits.size() < 3) digits += ch;
    focus_ = false;
    // Any real change to the number shows accept again after a successful re-open hid it.
    if (digits != number_) acceptShown_ = true;   // another table may be re-opened
    number_ = digits;
    // Emptying the number also drops the chosen zone.
    if (digits.isEmpty()) {
        zone_ = 0;
        label_ = texts::kNoTableEmptied;
    }
    notify();
}

void RecuperaModel::chooseZone(int zone) {
    if (!zoneShown(zone)) return;
    label_ = texts::kNoTableToReopen;
    // The zone is reset before the checks, so a failed choice leaves no zone and accept then asks
    // for one.
    zone_ = 0;
    focus_ = false;
    acceptShown_ = true;
    if (number_.isEmpty() || number_.toInt() == 0) {
        messages_.warning(texts::kTableNumberTitle2, texts::kChooseTable);
        focus_ = true;
    } else if (number_.toInt() > terminal_.zoneTableCount(zone)) {
        messages_.warning(texts::kTableNumberTitle2, texts::tableCount(terminal_.zoneTableCount(zone)));
        focus_ = true;
    } else {
        zone_ = zone;
        // Drops leading zeros: "007" becomes "7".
        number_ = QString::number(number_.toInt());
        label_ = texts::tableChosen(number_, zoneName(zone));
    }
    notify();
}

bool RecuperaModel::accept() {
    // Does nothing while accept is hidden or the password panel is up.
    if (!acceptShown_ || passwordPanel_) return false;
    const auto done = [this](bool ok) {
        notify();
        return ok;
    };
    if (number_.isEmpty() || number_.toInt() == 0) {
        messages_.warning(texts::kTableNumberTitle2, texts::kChooseTable);
        focus_ = true;
        return done(false);
    }
    if (zone_ == 0) {
        messages_.warning(texts::kZoneTitle, texts::kChooseZone);
        return done(false);
    }
    const TableRef table{zone_, number_.toInt()};
    const QString zone = zoneName(zone_);
    using R = TableMoves::Refusal;
    try {
        const app::WorkstationState& s = terminal_.state();
        // A ticket of 0 means the table has no sale in this work date and shift.
        const std::int64_t ticket = moves_.latestSale(table, s.work_date, s.shift_code);
        if (ticket == 0) {
            messages_.warning(texts::kNotFoundTitle, texts::kNotFound);
            return done(false);
        }
        const TableMoves::Result result = moves_.reopen(table, ticket);
        switch (result.refusal) {
            case R::None:
                messages_.information(texts::kReopenedTitle, texts::kDone);
                // Accept is hidden until the number or zone changes, so the same sale is not put
                // back twice.
                acceptShown_ = false;
                return done(true);
            case R::Busy: messages_.warning(texts::kBusyTitle, texts::tableBusy(table.number, zone)); break;
            case R::Charging: messages_.warning(texts::kBusyTitle, texts::tableCharging(table.number, zone)); break;
            case R::Open:
                messages_.warning(texts::kTableTakenTitle,
                                  texts::tableHoldsSale(table.number, zone, moves_.seen(table).ticket));
                break;
            case R::Invoiced:
                messages_.warning(texts::kNotReopenedTitle, texts::kSaleInvoiced);
                break;
            case R::Same:
                messages_.information(texts::kReopenedTitle, texts::saleAlreadyOpen(table.number, zone, ticket));
                break;
            default: messages_.error(texts::kNotReopenedTitle, texts::kProcessError); break;
        }
    } catch (const std::exception&) {
        messages_.error(texts::kNotReopenedTitle, texts::kProcessError);
    }
    return done(false);
}

}  // namespace korban::sales
