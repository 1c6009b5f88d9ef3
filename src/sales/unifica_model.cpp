/*
 * Drives the three pages of the table-join dialog. Each page keeps two Choices. check() validates
 * them against the tables as currently seen and records the open tickets in checked_. accept()
 * then hands those tickets to TableMoves, which does the work and may refuse. Any edit to a choice
 * or a pick clears that page's acceptShown_ flag, so accept() runs only right after a passing
 * check with nothing changed since. The lines page also keeps the origin sale's rows in the
 * LinePicker, tagged with linesTicket_, and every change ends in notify(), which calls changed
 * when it is set.
 */
#include "unifica_model.h"

#include "table_ops_texts.h"
#include "terminal_model.h"
#include "terminal_texts.h"

#include "ui/message_service.h"

#include <algorithm>

namespace korban::sales {

namespace {

using Page = UnificaModel::Page;
using Which = UnificaModel::Which;

// The texts of each choice: the number missing when its zone is chosen, the label a zone button
// resets to, the label emptying the number resets to.
struct ChoiceTexts {
    QString missing;
    QString zoneReset;
    QString emptied;
};

// The sets are function statics built on first call, so the returned references stay valid for the
// program's life.
const ChoiceTexts& textsOf(Page page, Which which) {
    static const ChoiceTexts join1{QStringLiteral("Debe seleccionar primero la Mesa 1ª."),
                                   QStringLiteral("No ha seleccionado Mesa 1º"), QStringLiteral("No ha seleccionado Mesa 1º")};
    static const ChoiceTexts join2{QStringLiteral("Debe seleccionar primero la Mesa 2ª."),
                                   QStringLiteral("No ha seleccionado Mesa 2º"), QStringLiteral("No ha seleccionado Mesa 2º")};
    static const ChoiceTexts origin{QStringLiteral("Debe seleccionar primero la Mesa origen."),
                                    QStringLiteral("No ha seleccionado Mesa origen"),
                                    QStringLiteral("No ha seleccionado Mesa originalº")};
    static const ChoiceTexts destination{QStringLiteral("Debe seleccionar primero la Mesa destino."),
                                         QStringLiteral("No ha seleccionado Mesa destinoº"),
                                         QStringLiteral("No ha seleccionado Mesa destino")};
    if (page == Page::Join) return which == Which::First ? join1 : join2;
    return which == Which::First ? origin : destination;   // the lines page asks the same
}

// A number counts as chosen only when it is non-empty and not zero: "007" is chosen, "000" is not.
bool chosen(const UnificaModel::Choice& c) { return !c.number.isEmpty() && c.number.toInt() != 0; }

}  // namespace

UnificaModel::UnificaModel(TerminalModel& terminal)
    : terminal_(terminal), messages_(terminal.messages()), moves_(terminal.tables(), terminal.states()) {
    // Starts every choice of every page with its zone-reset label, before anything is chosen.
    for (Page page : {Page::Join, Page::Move, Page::Lines})
        for (Which which : {Which::First, Which::Second}) at(page, which).label = textsOf(page, which).zoneReset;
}

bool UnificaModel::zoneShown(int zone) const { return terminal_.zoneShown(zone); }
QString UnificaModel::zoneName(int zone) const { return terminal_.zoneName(zone); }

UnificaModel::Choice& UnificaModel::at(Page page, Which which) {
    return choices_[index(page)][which == Which::First ? 0 : 1];
}

const UnificaModel::Choice& UnificaModel::choice(Page page, Which which) const {
    return choices_[index(page)][which == Which::First ? 0 : 1];
}

TableRef UnificaModel::ref(Page page, Which which) const {
    const Choice& c = choice(page, which);
    return {c.zone, c.number.toInt()};
}

void UnificaModel::notify() {
    if (changed) changed();
}

void UnificaModel::setNumber(Page page, Which which, const QString& text) {
    Choice& c = at(page, which);
    QString digits;
    // Keeps the first three digits and drops everything else, so "12a345" becomes "123".
    for (QChar ch : text)
        if (ch.isDigit() && digits.size() < 3) digits += ch;
    c.focus = false;
    // The accept hides only when the digits really changed, so retyping the same number keeps it
    // shown.
    if (digits != c.number) acceptShown_[index(page)] = false;
    c.number = digits;
    if (digits.isEmpty()) {
        c.zone = 0;
        c.label = textsOf(page, which).emptied;
    }
    // With no origin zone on the lines page, the rows and the sale they came from are forgotten.
    if (page == Page::Lines && which == Which::First && c.zone == 0) {
        picker_.clear();
        linesTicket_ = 0;
    }
    notify();
}

void UnificaModel::chooseZone(Page page, Which which, int zone) {
    if (!zoneShown(zone)) return;
    Choice& c = at(page, which);
    const ChoiceTexts& t = textsOf(page, which);
    // The zone is dropped before the checks, so a refused zone leaves the choice without one and
    // the number box asking for focus.
    acceptShown_[index(page)] = false;
    c.label = t.zoneReset;
    c.zone = 0;
    c.focus = false;
    if (!chosen(c)) {
        messages_.warning(texts::kTableNumberTitle2, t.missing);
        c.focus = true;
    } else if (c.number.toInt() > terminal_.zoneTableCount(zone)) {
        messages_.warning(texts::kTableNumberTitle2, texts::tableCount(terminal_.zoneTableCount(zone)));
        c.focus = true;
    } else {
        c.zone = zone;
        // Stores the number without leading zeros, "007" becoming "7".
        c.number = QString::number(c.number.toInt());
        c.label = texts::tableChosen(c.number, zoneName(zone));
        if (page == Page::Lines && which == Which::First) loadLines();
    }
    notify();
}

bool UnificaModel::refuseBusy(const TableSeen& seen, const TableRef& table) {
    // Charging is checked first, so its message wins. The return value follows busy() alone.
    if (seen.charging()) messages_.warning(texts::kBusyTitle, texts::tableCharging(table.number, zoneName(table.zone)));
    else if (seen.busy()) messages_.warning(texts::kBusyTitle, texts::tableBusy(table.number, zoneName(table.zone)));
    return seen.busy();
}

bool UnificaModel::check(Page page) {
    acceptShown_[index(page)] = false;
    const Choice& first = choice(page, Which::First);
    const Choice& second = choice(page, Which::Second);
    // Every exit of check goes through done, so the view is notified whether the check passed or
    // not.
    const auto done = [this](bool ok) {
        notify();
        return ok;
    };
    if (!chosen(first) || !chosen(second)) {
        messages_.warning(texts::kTableNumberTitle2, texts::kChooseTables);
        return done(false);
    }
    if (first.zone == 0 || second.zone == 0) {
        messages_.warning(texts::kZoneTitle, texts::kChooseZones);
        return done(false);
    }
    const TableRef a = ref(page, Which::First), b = ref(page, Which::Second);
    const TableSeen seenA = moves_.seen(a), seenB = moves_.seen(b);
    // The first table is tested before the second, so only the first busy one is reported.
    if (refuseBusy(seenA, a) || refuseBusy(seenB, b)) return done(false);
    const std::int64_t ticketA = seenA.openTicket(), ticketB = seenB.openTicket();
    // Join needs both tables open with different sales, and keeps both tickets for accept.
    if (page == Page::Join) {
        if (ticketA == 0) messages_.warning(texts::kValuesTitle, texts::kFirstNotOpen);
        else if (ticketB == 0) messages_.warning(texts::kValuesTitle, texts::kSecondNotOpen);
        else if (ticketA == ticketB) messages_.warning(texts::kValuesTitle, texts::kSameValues);
        else {
            checked_ = {ticketA, ticketB};
            acceptShown_[index(page)] = true;
        }
    } else if (page == Page::Lines) {
        // Read before the reload below, which would clear the picks.
        const bool anyPicked =
            picker_.any();
        if (ticketA == 0) messages_.warning(texts::kValuesTitle, texts::kOriginNotOpen);
        else if (a == b) messages_.warning(texts::kValuesTitle, texts::kSameValues);
        else if (ticketA != linesTicket_) {
            loadLines();
            messages_.warning(texts::kValuesTitle, texts::tableChanged(a.number, zoneName(a.zone)));
        } else if (!anyPicked) messages_.warning(texts::kValuesTitle, texts::kChooseLines);
        else {
            checked_ = {ticketA, ticketB};
            acceptShown_[index(page)] = true;
        }
    } else {
        // Move needs an open origin and a free, different destination. Only the origin ticket is
        // kept.
        if (ticketA == 0) messages_.warning(texts::kValuesTitle, texts::kOriginNotOpen);
        else if (ticketB != 0 || a == b) messages_.warning(texts::kValuesTitle, texts::kDestinationOpen);
        else {
            checked_ = {ticketA, 0};
            acceptShown_[index(page)] = true;
        }
    }
    return done(acceptShown_[index(page)]);
}

void UnificaModel::refused(const TableMoves::Result& result, Page page) {
    const TableRef& t = result.table;
    const QString zone = zoneName(t.zone);
    // Tells whether the refused table is the page's first choice. This only picks the not-open
    // message on the join and lines pages.
    const bool first = t == ref(page, Which::First);
    using R = TableMoves::Refusal;
    switch (result.refusal) {
        case R::None: break;
        case R::Busy: messages_.warning(texts::kBusyTitle, texts::tableBusy(t.number, zone)); break;
        case R::Charging: messages_.warning(texts::kBusyTitle, texts::tableCharging(t.number, zone)); break;
        case R::NotOpen:
            messages_.warning(texts::kValuesTitle, page == Page::Move ? texts::kOriginNotOpen
                                                   : first            ? texts::kFirstNotOpen
                                                                      : texts::kSecondNotOpen);
            break;
        case R::Open: messages_.warning(texts::kValuesTitle, texts::kDestinationOpen); break;
        case R::BadPick: messages_.warning(texts::kValuesTitle, texts::tableChanged(t.number, zone)); break;
        case R::Changed: messages_.warning(texts::kValuesTitle, texts::tableChanged(t.number, zone)); break;
        case R::Same: messages_.warning(texts::kValuesTitle, texts::kSameValues); break;
        case R::Invoiced: messages_.warning(texts::kValuesTitle, texts::kSaleInvoiced); break;
        case R::NoSale:
        case R::Failed:
            messages_.error(page == Page::Join   ? texts::kNotJoinedTitle
                            : page == Page::Move ? texts::kNotMovedTitle
                                                 : texts::kLinesNotMovedTitle,
                            texts::kProcessError);
            break;
    }
}

bool UnificaModel::accept(Page page) {
    // Runs only after a passing check. It hides the accept before acting, so a second press cannot
    // repeat the move.
    if (!acceptShown_[index(page)]) return false;
    acceptShown_[index(page)] = false;
    TableMoves::Result result;
    try {
        if (page == Page::Join)
            result = moves_.join(ref(page, Which::First), checked_[0], ref(page, Which::Second), checked_[1]);
        else if (page == Page::Move)
            result = moves_.move(ref(page, Which::First), checked_[0], ref(page, Which::Second));
        else
            result = moves_.moveLines(ref(page, Which::First), checked_[0], picker_.picks(), ref(page, Which::Second));
    } catch (const std::exception&) {
        // Any standard exception from TableMoves is reported as a failed process instead of
        // leaving the dialog.
        result.refusal = TableMoves::Refusal::Failed;
    }
    if (result.done())
        messages_.information(page == Page::Join   ? texts::kJoinedTitle
                              : page == Page::Move ? texts::kMovedTitle
                                                   : texts::kLinesMovedTitle,
                              texts::kDone);
    else
        refused(result, page);
    // Rows are reread after every outcome, so they show the origin's sale as it now is.
    if (page == Page::Lines) loadLines();
    notify();
    return result.done();
}

}  // namespace korban::sales

namespace korban::sales {

// The rows of the origin's open sale, nothing picked.
void UnificaModel::loadLines() {
    // Cleared first, so any early return leaves no rows and a zero ticket.
    picker_.clear();
    linesTicket_ = 0;
    const Choice& origin = choice(Page::Lines, Which::First);
    if (origin.zone == 0) return;
    const TableSeen seen = moves_.seen(ref(Page::Lines, Which::First));
    linesTicket_ = seen.openTicket();
    if (linesTicket_ == 0) return;
    // Every line of the sale is offered, since the filter accepts all of them.
    picker_.load(moves_.saleLines(linesTicket_), [](const TableMoves::SaleLine&) { return true; });
}

void UnificaModel::pick(int row, int delta) {
    // The picker reports false when nothing changed. Any change hides the accept, so the check
    // must pass again.
    if (!picker_.pick(row, delta)) return;
    acceptShown_[index(Page::Lines)] = false;
    notify();
}

void UnificaModel::pickAll(int row) {
    if (!picker_.pickAll(row)) return;
    acceptShown_[index(Page::Lines)] = false;
    notify();
}

}  // namespace korban::sales
