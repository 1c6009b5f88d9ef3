/*
 * Charges the sale shown on the terminal: it reads the amount typed into ENTREGA, works out the
 * change, lets the waiter pick a payment method, and on the "final" key either completes a full
 * charge or opens the pending-client panel for a short payment. Between steps the charge keeps its
 * own state (paid_, method_, changeDue_, splitOf_ and the two panel flags), while the header row
 * TB_CDTO_CAB is held in edit. stored() hands the decision to ChargeStore. complete() opens the
 * drawer, writes the summary and prints only after stored() succeeds. tenderedStep() must run
 * first, because it loads paid_, which dueNow() uses.
 */
#include "charge_model.h"

#include "table_moves.h"
#include "table_ops_texts.h"
#include "terminal_model.h"
#include "terminal_texts.h"

#include "devices/device_set.h"
#include "devices/customer_display.h"
#include "ui/number_format.h"

#include <QRegularExpression>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;

namespace {

// True while the header has unposted changes, in either Edit or Insert state.
bool editing(const TTzDbf& t) { return t.State() == DataSetState::Edit || t.State() == DataSetState::Insert; }

}  // namespace

ChargeModel::ChargeModel(TerminalModel& terminal)
    : terminal_(terminal), store_(terminal.tables(), terminal.states()) {}

std::int64_t ChargeModel::ticket() const { return terminal_.ticketNumber(); }

// Table "0" marks a counter sale.
bool ChargeModel::counterSale() const { return terminal_.tableText() == QStringLiteral("0"); }

// For example, due 30,00 with paid_ 10,00 leaves 20,00. paid_ comes from tenderedStep() and is
// refreshed when the store reports PaidChanged.
Money ChargeModel::dueNow() const { return terminal_.due() - paid_; }

bool ChargeModel::charging() const {
    if (terminal_.screen() != TerminalModel::Screen::Order || ticket() == 0) return false;
    // Only on the Order screen with a ticket: either charge mode "C", or no mode at all on a
    // counter sale.
    return terminal_.mode() == "C" || (terminal_.mode().empty() && counterSale());
}

// The typed amount: digits with one decimal comma, an optional leading minus; "" and "-" are 0.
// Points are the grouping of an amount the terminal wrote itself ("1.234,50").
std::optional<Money> ChargeModel::tendered() const {
    QString text = terminal_.entrega().trimmed();
    // Trace: "1.234,50" becomes "1234,50" and then "1234.50", which matches and parses. "12,5,3"
    // becomes "12.5.3", fails the pattern and yields nullopt.
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || text == QStringLiteral("-")) return Money();
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    return Money::parse(text.toStdString());
}

// ---------------------------------------------------------------- the tendered amount

void ChargeModel::tenderedStep() {
    // A counter sale first positions on its counter ticket, so the header read below is that
    // sale's.
    if (counterSale()) terminal_.positionOnTicket(terminal_.counterTicket());
    TTzDbf& header = terminal_.tables().TB_CDTO_CAB;
    if (!header.Active() || header.IsEmpty()) return;
    paymentPanel_ = pendingPanel_ = false;
    method_ = 0;
    terminal_.setEntrega(QString());
    // The header is put into edit here so that chooseMethod() can write FPAGO and stored() can
    // later Post or Cancel it.
    if (header.State() == DataSetState::Browse) header.Edit();
    PendingBook book(terminal_.tables());
    // paid_ is what the PendingBook records for this ticket and header date; the book is closed as
    // soon as it is read.
    paid_ = book.paid(ticket(), header.FieldByName("FECHA").AsDate());
    book.close();
    terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
    terminal_.setFocus(Field::None);
    terminal_.setFocus(Field::Entrega);
}

void ChargeModel::enterEntrega() {
    terminal_.setEntrega(QString());
    terminal_.setChangeLabel(QStringLiteral("0"));
    // Outside charge mode the change is recomputed at once, with the empty field then counting as
    // "0".
    if (terminal_.mode() != "C") changeStep();
}

void ChargeModel::changeStep() {
    TTzDbf& h = terminal_.tables().TB_CDTO_CAB;
    // Returns while the header is inactive, or empty and not being inserted.
    if (!h.Active() || (h.IsEmpty() && h.State() != DataSetState::Insert)) return;
    const auto m = [&](const char* f) { return Money::parse(h.FieldByName(f).AsString()); };
    // When TOTAL_EU plus ANTICIPO minus PRESTAMO is zero there is nothing to charge, and the
    // change is left untouched.
    if ((m("TOTAL_EU") + m("ANTICIPO") - m("PRESTAMO")).isZero()) return;
    changeDue_ = Money();
    if (terminal_.entrega().trimmed().isEmpty()) terminal_.setEntrega(QStringLiteral("0"));
    const std::optional<Money> amount = tendered();
    if (!amount) return;
    // For example, 50 tendered against 32,40 due gives 17,60, rounded to 4 decimals. An amount
    // that does not parse leaves the change at zero.
    changeDue_ = (*amount - dueNow()).rounded(4);
    // A counter sale with "0" typed shows no change instead of a negative amount.
    if (counterSale() && terminal_.entrega() == QStringLiteral("0")) changeDue_ = Money();
    terminal_.setChangeLabel(ui::formatN(changeDue_.toDouble()));
    if (devices::CustomerDisplay* display = terminal_.display())
        display->showChange(ticket(), m("TOTAL_EU"), terminal_.entrega().trimmed().toStdString(),
                            terminal_.changeLabel().trimmed().toStdString());
}

// ---------------------------------------------------------------- payment methods

void ChargeModel::readMethods() {
    methods_.clear();
    TTzDbf& t = terminal_.tables().TB_FPAGOS;
    if (!t.Active()) return;
    // Refreshed each time the panel opens, so every row of TB_FPAGOS is read afresh. INCREMENTA
    // "S" marks a cash method.
    t.Refresh();
    for (t.First(); !t.Eof(); t.Next())
        methods_.push_back({t.FieldByName("CODIGO").AsInteger(),
                            QString::fromStdString(t.FieldByName("FPAGO").AsString()).trimmed(),
                            t.FieldByName("INCREMENTA").AsString() == "S"});
}

void ChargeModel::paymentClick() {
    // The panel opens only on the Order screen, in charge mode or for a counter sale, and only
    // when at least one method exists.
    if (terminal_.screen() != TerminalModel::Screen::Order || (terminal_.mode() != "C" && !counterSale())) return;
    readMethods();
    if (methods_.empty()) return;
    methodsTop_ = 0;
    paymentPanel_ = true;
    terminal_.notify();
}

std::vector<PaymentMethod> ChargeModel::methodsPage() const {
    // Both ends are clamped: with 19 methods and methodsTop_ 16, the page holds 3 methods.
    const auto first = methods_.begin() + std::min<std::size_t>(methodsTop_, methods_.size());
    return {first, first + std::min<std::ptrdiff_t>(kMethodsPerPage, methods_.end() - first)};
}

void ChargeModel::pageMethods(int direction) {
    const int top = methodsTop_ + direction * kMethodsPerPage;
    // The new top must stay inside the list: with 19 methods, paging +1 from 16 gives 24 and is
    // ignored, and -1 from 0 gives -8 and is ignored.
    if (top < 0 || top >= static_cast<int>(methods_.size())) return;
    methodsTop_ = top;
    terminal_.notify();
}

void ChargeModel::chooseMethod(std::int64_t code) {
    if (!paymentPanel_) return;
    const auto it = std::find_if(methods_.begin(), methods_.end(), [&](const PaymentMethod& m) { return m.code == code; });
    if (it == methods_.end()) return;
    TTzDbf& header = terminal_.tables().TB_CDTO_CAB;
    if (header.State() == DataSetState::Browse) header.Edit();
    // The code goes into the header held in edit; it is stored with the charge.
    header.FieldByName("FPAGO").SetAsInteger(code);
    method_ = code;
    terminal_.setPaymentLabel(it->name);
    paymentPanel_ = false;
    terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
    // A card or a voucher pays the exact amount; cash is typed as it is handed over.
    if (!it->cash) terminal_.setEntrega(terminal_.totalText().trimmed());
    // Moving the focus into ENTREGA can clear the field (see enterEntrega), so the exact amount is
    // kept and written back afterwards.
    if (terminal_.focus() != Field::Entrega) {
        const QString exact = terminal_.entrega();
        terminal_.setFocus(Field::Entrega);
        terminal_.setEntrega(exact);
    }
    terminal_.notify();
}

void ChargeModel::leavePaymentPanel() {
    if (!paymentPanel_) return;
    paymentPanel_ = false;
    terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
    terminal_.notify();
}

// ---------------------------------------------------------------- the "final" key

void ChargeModel::charge() {
    // Ignored while nothing waits to be charged, and while the pending-client panel is open.
    if (!charging() || pendingPanel_) return;
    paymentPanel_ = false;
    // Kept so that the total can be shown again if the amount is rejected.
    const Money due = dueNow();
    terminal_.setTotalText(QString());
    // changeStep() turns an empty field into "0", so an untouched amount counts as zero paid.
    changeStep();
    const std::optional<Money> amount = tendered();
    if (!amount) {
        terminal_.messages().warning(texts::kAmountTitle, texts::badAmount(terminal_.entrega()));
        terminal_.setTotalText(ui::formatN(due.toDouble()));
        return;
    }
    // An amount equal to the due counts as a full charge. Anything less opens the client panel.
    if (amount->rounded(4) >= due) {
        complete(Kind::Full);
    } else {
        // Paid short: the rest is booked to a client. The header keeps its state until the
        // client is accepted, so nothing half-charged is ever stored.
        client_.clear();
        pendingPanel_ = true;
    }
    terminal_.notify();
}

// The name is cut to 45 characters.
void ChargeModel::setPendingClient(const QString& name) { client_ = name.left(45); }

void ChargeModel::acceptPending() {
    // A blank name is refused; the accepted name is trimmed and uppercased.
    if (!pendingPanel_ || client_.trimmed().isEmpty()) return;
    client_ = client_.trimmed().toUpper();
    pendingPanel_ = false;
    complete(Kind::Short);
    terminal_.notify();
}

void ChargeModel::cancelPending() {
    if (!pendingPanel_) return;
    pendingPanel_ = false;
    terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
    terminal_.notify();
}

void ChargeModel::escape() {
    if (!charging() || pendingPanel_) return;
    paymentPanel_ = false;
    if (splitOf_ != 0) {
        TableMoves moves(terminal_.tables(), terminal_.states());
        // Giving up the split returns its lines to the table. splitOf_ is cleared and the tables
        // screen shown even when the undo fails.
        if (!moves.undoSplit({terminal_.zone(), terminal_.tableText().toInt()}, splitOf_, ticket()))
            terminal_.messages().error(texts::kSplitNotSplit, texts::kProcessError);
        splitOf_ = 0;
        terminal_.showTablesScreen();
    } else {
        complete(Kind::Escape);
    }
    terminal_.notify();
}

void ChargeModel::startSplit(std::int64_t rest, std::int64_t split) {
    // Set before tenderedStep() so that escape() and stored() know the ticket on screen is a
    // split.
    splitOf_ = rest;
    terminal_.positionOnTicket(split);
    tenderedStep();
    terminal_.setStatus(texts::splitStatus(split, terminal_.tableText().toInt()));
    terminal_.notify();
}

// ---------------------------------------------------------------- completion

// Stores what the charge decided; false (with the reason shown) when the table could not be
// charged after all.
bool ChargeModel::stored(Kind kind) {
    TTzDbf& header = terminal_.tables().TB_CDTO_CAB;
    const int table = terminal_.tableText().toInt();
    if (kind == Kind::Escape) {
        // Tries to post the header and cancels it only if the post failed and left it editing. The
        // table is freed in every case.
        if (editing(header) && !header.Post() && editing(header)) header.Cancel();
        store_.freeTable(terminal_.zone(), table);
        return true;
    }
    // A sale is never charged without the fiscal record it needs: when the record cannot be
    // made now, nothing is stored and the sale stays on the screen.
    if (store_.issuer) {
        // A non-empty refusal from the issuer stops the charge before anything is written.
        if (const std::string why = store_.issuer->refusal(terminal_.tables()); !why.empty()) {
            terminal_.messages().error(texts::kFiscalTitle, QString::fromStdString(why));
            terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
            return false;
        }
    }
    ChargeRequest request;
    request.zone = terminal_.zone();
    request.table = table;
    request.ticket = ticket();
    request.paymentMethod = method_;
    request.shortPaid = kind == Kind::Short;
    request.client = client_.toStdString();
    request.due = terminal_.due();
    // For example, 20 due and 15 tendered leaves 5 owed. An amount that does not parse counts as
    // zero.
    request.owed = dueNow() - tendered().value_or(Money());
    request.shift = terminal_.state().shift_code;
    request.paidSeen = paid_;
    request.splitOf = splitOf_;
    ChargeResult result;
    try {
        result = store_.charge(request);
        // The split mark is dropped only when the store reports the sale charged.
        if (result == ChargeResult::Charged) splitOf_ = 0;
    } catch (const TicketNotIssued& e) {
        // A split ticket charged without its record: its table keeps the split mark, and the
        // repair (the next touch, the next start) issues the record and gives the rest back.
        splitOf_ = 0;
        terminal_.messages().error(texts::kFiscalTitle, texts::ticketNotIssued(request.ticket, QString::fromUtf8(e.what())));
        terminal_.showTablesScreen();
        return false;
    }
    switch (result) {
        case ChargeResult::Charged: return true;
        case ChargeResult::Busy: terminal_.messages().warning(texts::kBusyTitle, texts::kBusy); break;
        case ChargeResult::NotOpen: terminal_.messages().warning(texts::kCloseErrorTitle, texts::kNotOpen); break;
        case ChargeResult::NoSale: break;
        case ChargeResult::PaidChanged:
            // Takes the paid amount the store just read, then shows the new due like ItemBusy.
            paid_ = store_.paidNow;
            [[fallthrough]];
        case ChargeResult::ItemBusy: {
            // Nothing was written and the table is still this charge's to finish: the amount due
            // is shown again as it stands now, with what was typed, for another "final".
            terminal_.setTotalText(ui::formatN(dueNow().toDouble()));
            changeStep();
            terminal_.messages().warning(texts::kPendingChangedTitle,
                                         result == ChargeResult::PaidChanged
                                             ? texts::pendingChanged(ticket(), ui::formatN(dueNow().toDouble()))
                                             : texts::pendingInUse(ticket()));
            return false;
        }
    }
    // Busy, NotOpen and NoSale leave the charge: the tables screen returns and the caller is told
    // nothing was stored.
    terminal_.showTablesScreen();
    return false;
}

void ChargeModel::complete(Kind kind) {
    // Read before storing; it decides whether a new counter sale is started at the end.
    const bool counter = counterSale();
    if (!stored(kind)) return;
    const app::WorkstationState& state = terminal_.state();
    if (state.drawer_after_sale == "S") terminal_.makeDevices()->drawer().openAfterSale(state, {});
    TTzDbf& header = terminal_.tables().TB_CDTO_CAB;
    // Read from the header after storing: TOTAL_EU less ANTICIPO, so an advance is not counted
    // again.
    const Money charged =
        Money::parse(header.FieldByName("TOTAL_EU").AsString()) - Money::parse(header.FieldByName("ANTICIPO").AsString());
    lastCharge_ = QStringLiteral("ULTIMO CIERRE : ") + ui::formatN(charged.toDouble()) +
                  QStringLiteral("        ENTREGA : ") + terminal_.entrega() + QStringLiteral("        CAMBIO : ") +
                  ui::formatN(changeDue_.toDouble());
    terminal_.showTablesScreen();
    if (state.auto_ticket == "S") printTicketAfterCharge();
    if (counter) terminal_.counterSale();
}

// The sale is stored already: a printer that fails leaves it charged and says so; the "Ticket"
// button prints it again.
void ChargeModel::printTicketAfterCharge() {
    const std::int64_t number = ticket();
    const devices::TicketOutcome outcome = terminal_.printTicket();
    // Only these three outcomes warn; any other outcome passes silently.
    if (outcome == devices::TicketOutcome::PortNotDefined || outcome == devices::TicketOutcome::NotReady ||
        outcome == devices::TicketOutcome::WriteFailed)
        terminal_.messages().warning(texts::kTicketNotPrintedTitle, texts::ticketNotPrinted(number));
}

}  // namespace korban::sales
