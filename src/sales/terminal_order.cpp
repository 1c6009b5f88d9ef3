// The order side of the terminal: the current line, adding an article (prices, zone increase,
// free-sale articles, own consumption), the keypad and its boxes, moving through the lines,
// deleting lines, invitations, free prices and the calculator.
#include "terminal_model.h"

#include "charge_model.h"
#include "terminal_texts.h"
#include "touch_grids.h"

#include "ui/number_format.h"

#include <cmath>
#include <cstdlib>

namespace korban::sales {

using data::Money;
using store::AbortOperation;
using store::DataSetState;
using store::TTzDbf;

namespace {

// Amounts live in the fields as text. money parses that text, and setMoney writes a value back
// with two decimals, so every line amount passes through text.
Money money(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
void setMoney(TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.text(2)); }

// Gives the text for a box, with a decimal comma for numeric fields: 2.50 shows as 2,50. A field
// the table lacks shows as empty text and does not fail.
QString fieldShown(TTzDbf& t, const std::string& field) {
    store::TTzField* f = t.FindField(field);
    if (!f) return {};
    QString text = QString::fromStdString(f->AsString());
    if (f->DataType() == store::FieldType::Numeric) text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// The edit's text as the field takes it: decimal point, "-" alone is 0.
std::string fieldValue(const QString& text) {
    // Turns the box's comma back into a point, so "2,5" reaches the field as "2.5".
    QString value = text.trimmed();
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    // The Minus key leaves "-0" in the box, and a following digit replaces that 0 (see editText).
    // A bare sign is therefore stored as 0, not as text the field cannot read.
    if (value == QStringLiteral("-") || value == QStringLiteral("-0")) value = QStringLiteral("0");
    return value.toStdString();
}

}  // namespace

// ---------------------------------------------------------------- the current line

bool TerminalModel::lineBrowsing() const { return tables_.TB_CDTO_DET.State() == DataSetState::Browse; }
bool TerminalModel::lineInserting() const { return tables_.TB_CDTO_DET.State() == DataSetState::Insert; }

// A new empty line numbered after the newest line of the sale (the first of the view).
void TerminalModel::insertLine() {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    // Nothing happens unless the lines are open, no line is being typed and the header is being
    // edited, so a line being typed is never replaced by Append.
    if (!lines.Active() || !lineBrowsing() || !headerEditing()) return;
    lines.First();   // the view is the sale's lines, newest first
    const int next = lines.IsEmpty() ? 1 : static_cast<int>(lines.FieldByName("N_LINEA").AsInteger()) + 1;
    lines.Append();
    lines.FieldByName("N_LINEA").SetAsInteger(next);
    // The quantity box keeps its text apart from the field (see fieldText), so that text is
    // emptied for the new line.
    quantity_.clear();
}

void TerminalModel::cancelLine() {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    // Only a line in insert or edit state is cancelled. The typed quantity is cleared in every
    // case.
    if (lines.Active() && !lineBrowsing()) lines.Cancel();
    quantity_.clear();
}

std::string TerminalModel::lineField(Field field) const {
    // Price and amount come from the tax-included columns when price_mode is "I" and from the net
    // columns otherwise. Boxes without a line field get an empty name.
    const bool included = state().price_mode == "I";
    switch (field) {
        case Field::Quantity: return "CANTIDAD";
        case Field::Reference: return "REFERENCIA";
        case Field::Description: return "DESCRIPCIO";
        case Field::Price: return included ? "PVP_EU" : "PVPN_EU";
        case Field::Amount: return included ? "IMPORTE_EU" : "IMPORTEN_E";
        default: return {};
    }
}

QString TerminalModel::fieldText(Field field) const {
    TTzDbf& lines = const_cast<TTzDbf&>(tables_.TB_CDTO_DET);
    TTzDbf& header = const_cast<TTzDbf&>(tables_.TB_CDTO_CAB);
    // The header counts as shown when it has a record or is inserting one. Operator and client are
    // only shown on the order screen.
    const bool onHeader = header.Active() && (!header.IsEmpty() || header.State() == DataSetState::Insert);
    switch (field) {
        case Field::Mesa: return mesa_;
        case Field::Entrega: return entrega_;
        case Field::Operator: return onHeader && screen_ == Screen::Order ? fieldShown(header, "OPERADOR") : QString();
        case Field::Client: return onHeader && screen_ == Screen::Order ? fieldShown(header, "CLIENTE") : QString();
        case Field::None: return {};
        default: break;
    }
    // Every line box is blank while the lines are closed or the table is inactive.
    if (!lines.Active() || !linesOpen_) return {};
    // On a new line the quantity box shows what was typed, not the field. Numeric boxes whose
    // field is still zero show blank instead of 0,00.
    if (lines.State() == DataSetState::Insert) {
        if (field == Field::Quantity) return quantity_;
        if (field != Field::Reference && field != Field::Description &&
            Money::parse(lines.FieldByName(lineField(field)).AsString()).isZero())
            return {};
    } else if (lines.IsEmpty()) {
        // Browsing a sale without lines shows nothing; otherwise the current line's field is
        // shown.
        return {};
    }
    return fieldShown(lines, lineField(field));
}

void TerminalModel::setFieldText(Field field, const QString& text) {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    TTzDbf& header = tables_.TB_CDTO_CAB;
    switch (field) {
        // The table number is handled by setTableText and returns before notify. The delivery is
        // only kept in entrega_ and is never written to a table.
        case Field::Mesa: setTableText(text); return;
        case Field::Entrega: entrega_ = text; break;
        case Field::Operator:
        case Field::Client:
            // Header fields are written only while the header is being edited. The operator is not
            // written while operatorLocked holds.
            if (headerEditing() && !(field == Field::Operator && operatorLocked()))
                header.FieldByName(field == Field::Operator ? "OPERADOR" : "CLIENTE").SetAsString(fieldValue(text));
            break;
        case Field::None: return;
        default:
            // The quantity text is cut to quantityLength characters first, and that cut text is
            // what the field receives, so the box and the field agree.
            if (field == Field::Quantity) quantity_ = text.left(quantityLength());
            // Line fields are written only in insert or edit state. While browsing, the text is
            // dropped, except what quantity_ keeps.
            if (lines.Active() && !lineBrowsing()) {
                const std::string name = lineField(field);
                const bool number = field != Field::Reference && field != Field::Description;
                // Numeric boxes go through fieldValue (comma to point). Reference and description
                // are stored exactly as typed.
                lines.FieldByName(name).SetAsString(number ? fieldValue(field == Field::Quantity ? quantity_ : text)
                                                           : text.toStdString());
            }
            break;
    }
    notify();
}

// Entering the price box of a line without reference sends the focus to the reference box.
void TerminalModel::setFocus(Field field) {
    if (field == Field::Price && lineInserting() &&
        tables_.TB_CDTO_DET.FieldByName("REFERENCIA").AsString().empty())
        field = Field::Reference;
    // This is computed before focus_ changes, so enterEntrega runs only on the move into the
    // delivery box and not again while the focus stays there.
    const bool entering = field == Field::Entrega && focus_ != Field::Entrega;
    focus_ = field;
    if (entering) charge_->enterEntrega();
}

// ---------------------------------------------------------------- adding an article

Money TerminalModel::zoneIncrease() const {
    // zone_ counts from 1 into zone_increase. Each entry is a whole percentage kept as text, and
    // atoi gives 0 for text that is not a number.
    const std::string& p = state().zone_increase[static_cast<std::size_t>(zone_ - 1)];
    return Money::whole(std::atoi(p.c_str()));
}

void TerminalModel::touchFamily(std::int64_t code) {
    grids_->selectFamily(code);
    // With an operation mode set, choosing a family sends the focus back to the quantity box.
    if (!mode_.empty()) focus_ = Field::Quantity;
    notify();
}

void TerminalModel::touchArticle(std::int64_t code) {
    // Articles are only taken in modes A, S and I, and only while the lines are open.
    if ((mode_ != "A" && mode_ != "S" && mode_ != "I") || !linesOpen_) return;
    TTzDbf& line = tables_.TB_CDTO_DET;
    if (lineBrowsing()) insertLine();
    // insertLine may decline, for example when the header is not being edited. The table then
    // stays in browse state and the touch is ignored.
    if (lineBrowsing()) return;
    // An article touched with no quantity typed counts as one.
    if (Money::parse(line.FieldByName("CANTIDAD").AsString()).isZero()) line.FieldByName("CANTIDAD").SetAsInteger(1);

    TTzDbf& article = tables_.TB_ARTICULOS;
    // The reference is the code's text: sought on the code tag, the handle's first. It stays in
    // that order while the terminal is open, so the tag is set again only if something moved it.
    const std::vector<std::string> tags = article.TagNames();
    if (!tags.empty() && article.ActiveTag() != tags.front()) article.SetOrderToTag(tags.front());
    if (!article.FindExact(std::to_string(code))) {
        // Gone since the grid showed it: the line keeps only the code's text and is never stored.
        line.FieldByName("REFERENCIA").SetAsString(std::to_string(code));
        notify();
        return;
    }
    const int taxType = static_cast<int>(article.FieldByName("IVA").AsInteger());
    line.FieldByName("CODIGO").SetAsInteger(code);
    line.FieldByName("FECHA").SetAsDate(tables_.TB_CDTO_CAB.FieldByName("FECHA").AsDate());
    line.FieldByName("FAMILIA").SetAsInteger(article.FieldByName("FAMILIA").AsInteger());
    line.FieldByName("REFERENCIA").SetAsString(article.FieldByName("REFERENCIA").AsString());
    line.FieldByName("DESCRIPCIO").SetAsString(article.FieldByName("DESCRIPCIO").AsString());
    // T_IVA keeps the article's tax type. IVA gets the matching rate from vat_rates for types 1 to
    // 4, and the rate 0 for any other type.
    line.FieldByName("IVA").SetAsInteger(taxType >= 1 && taxType <= 4 ? state().vat_rates[taxType - 1] : 0);
    line.FieldByName("T_IVA").SetAsInteger(taxType);
    const Money quantity = money(line, "CANTIDAD");
    if (code < 21) {
        // A free-sale article: its price is typed now.
        for (const char* f : {"COSTO_EU", "DTO_EU", "COSTON_EU", "DTON_EU", "PVP_EU", "PVPN_EU"}) setMoney(line, f, Money());
        const Money amount = services_.askAmount
                                 ? services_.askAmount(QString::fromStdString(article.FieldByName("DESCRIPCIO").AsString()))
                                 : Money();
        // The typed price goes only into the active mode's column; the other price stays 0. In
        // included mode, price 5 and quantity 2 give IMPORTE_EU 10 and IMPORTEN_E 0.
        setMoney(line, state().price_mode == "I" ? "PVP_EU" : "PVPN_EU", amount);
        setMoney(line, "IMPORTE_EU", (money(line, "PVP_EU") - money(line, "DTO_EU")).times(quantity));
        setMoney(line, "IMPORTEN_E", (money(line, "PVPN_EU") - money(line, "DTON_EU")).times(quantity));
    } else {
        const Money p = zoneIncrease();
        // The article's PVP_EU becomes the line's net price and PVP0_EU its included price. Each
        // is raised by the zone's percentage: net 2,00 with 10 gives 2,00 + 20,00/100 = 2,20.
        const Money net = money(article, "PVP_EU"), gross = money(article, "PVP0_EU");
        setMoney(line, "PVPN_EU", net + net.times(p).scaled(1, 100));
        setMoney(line, "PVP_EU", gross + gross.times(p).scaled(1, 100));
        // An invitation marks only this line as invited and as own consumption. The mode then
        // falls back to A, so the next article is charged normally.
        if (mode_ == "I") {
            line.FieldByName("INVITACION").SetAsString("S");
            line.FieldByName("CON_PROPIO").SetAsString("S");
            mode_ = "A";
        }
        // The costs are paired the same way: the article's COSTO_EU becomes the line's net cost,
        // and COSTOI_EU becomes its included cost.
        setMoney(line, "COSTON_EU", money(article, "COSTO_EU"));
        setMoney(line, "COSTO_EU", money(article, "COSTOI_EU"));
        // DTO is a whole percentage on the line. DTO_EU and DTON_EU are that share of each price,
        // so 10 % of 2,20 gives 0,22.
        const Money discount = Money::whole(line.FieldByName("DTO").AsInteger());
        setMoney(line, "DTO_EU", money(line, "PVP_EU").times(discount).scaled(1, 100));
        setMoney(line, "DTON_EU", money(line, "PVPN_EU").times(discount).scaled(1, 100));
        if (large_) showStock(article);
    }
    // A line with a quantity is posted at once. afterLineChange starts the next line only if the
    // post left the table browsing.
    if (!quantity.isZero()) postLine();
    afterLineChange();
}

// The 1024 terminal shows stock against minimum stock of the article touched.
void TerminalModel::showStock(TTzDbf& article) {
    // The label is first reset to small green and empty, so an article whose minimum is zero or
    // negative shows nothing.
    payment_.clear();
    paymentColor_ = QColor(0, 128, 0);
    paymentSize_ = 10;
    const Money minimum = money(article, "STOCK_M"), stock = money(article, "EXISTENCIA");
    if (minimum.isZero() || minimum < Money()) return;
    payment_ = ui::formatAmount(stock.toDouble()) + QStringLiteral(" / ") + ui::formatAmount(minimum.toDouble());
    paymentSize_ = 18;
    // The label is red when stock is at or below the minimum: 3 / 5 is red and 6 / 5 is green.
    paymentColor_ = minimum >= stock ? QColor(200, 0, 0) : QColor(0, 128, 0);
}

// Posts the line being entered; the posting rules may refuse it (an article gone, no
// reference): then it stays as it is, their message shown.
bool TerminalModel::postLine() {
    TTzDbf& line = tables_.TB_CDTO_DET;
    // Returns true when there is nothing to post. AbortOperation from the posting rules gives
    // false and leaves the line as it is; any other exception passes on.
    if (lineBrowsing()) return true;
    try {
        return line.Post();
    } catch (const AbortOperation&) {
        return false;
    }
}

// After every change of the lines: the view again, the totals, the due amount, the display,
// and a new empty line with the focus in the quantity box.
void TerminalModel::afterLineChange(bool newLine) {
    // A line that did not post is still in insert or edit state. Only the screen is refreshed, so
    // the waiter can correct the line.
    if (!lineBrowsing()) {
        notify();
        return;
    }
    // The view is rescoped first, so totals and the due amount count the stored lines. The new
    // line comes last because insertLine needs browse state.
    scopeLines();
    recalcTotals();
    showDue();
    lineChangeOnDisplay();
    if (newLine) insertLine();
    focus_ = Field::Quantity;
    notify();
}

// ---------------------------------------------------------------- the keypad

void TerminalModel::editText(QString& text, Key key) {
    // A lone 0 counts as empty, so the first digit replaces it.
    if (text == QStringLiteral("0")) text.clear();
    switch (key) {
        // Minus restarts the box as "-0". The next digit turns that into "-" plus the digit, so
        // Minus then 5 gives "-5".
        case Key::Minus: text = QStringLiteral("-0"); break;
        case Key::Clear: text.clear(); break;
        case Key::Comma:
            // Only one comma is allowed. The quantity box takes none unless quantity_decimals is
            // set.
            if (text.contains(QLatin1Char(','))) break;
            if (focus_ == Field::Quantity && !state().quantity_decimals) break;
            text += QLatin1Char(',');
            break;
        default:
            // Digit keys must run without gaps from D0 to D9. Any other key leaves the text
            // unchanged.
            if (key >= Key::D0 && key <= Key::D9) {
                if (text == QStringLiteral("-0")) text = QStringLiteral("-");
                text += QChar('0' + (static_cast<int>(key) - static_cast<int>(Key::D0)));
            }
            break;
    }
}

void TerminalModel::key(Key k) {
    change_.clear();
    // A key pressed in the quantity box while browsing opens a new line first, so typing a
    // quantity always begins an article.
    if (focus_ == Field::Quantity && lineBrowsing() && linesOpen_) insertLine();
    if (focus_ == Field::Mesa || focus_ == Field::Entrega) {
        // In the table box, Final goes back to the tables. Enter runs the change step in the
        // delivery box and typedTableExit in the table box.
        if (k == Key::Final && focus_ == Field::Mesa) {
            backToTables();
        } else if (k == Key::Enter) {
            if (focus_ == Field::Entrega) hooks_->changeStep(*this);
            else typedTableExit();
        } else if (k != Key::Final) {
            QString text = fieldText(focus_);
            editText(text, k);
            setFieldText(focus_, text);
        }
    } else if (focus_ != Field::None && k != Key::Final) {
        // Other boxes take keys only when the focus is on the operator box or a line is being
        // inserted. Enter in the operator box moves to the reference box and skips the change
        // step.
        if (focus_ == Field::Operator || lineInserting()) {
            if (k == Key::Enter && focus_ == Field::Operator) {
                focus_ = Field::Reference;
                notify();
                return;
            }
            if (k != Key::Enter) {
                QString text = fieldText(focus_);
                editText(text, k);
                setFieldText(focus_, text);
            }
        }
        // changeStep runs after every non-final key outside the table and delivery boxes, even
        // when the box took no text.
        hooks_->changeStep(*this);
    }
    if (k == Key::Final) finalKey();
    notify();
}

void TerminalModel::finalKey() {
    const bool onSale = headerEditing() || screen_ == Screen::Order;
    if (onSale) {
        TTzDbf& h = tables_.TB_CDTO_CAB;
        // What the table pays now (a loan on the sale included, so a counter sale is never short).
        const Money due = h.Active() && !h.IsEmpty() ? charge_->dueNow() : Money();
        // An empty delivery becomes 0. At the counter (table 0) with nothing delivered, the
        // delivery is set to the whole due amount.
        if (entrega_.trimmed().isEmpty()) entrega_ = QStringLiteral("0");
        if (mesa_ == QStringLiteral("0") && entrega_ == QStringLiteral("0")) entrega_ = ui::formatAmount(due.toDouble());
        total_.clear();
    }
    // With mode C or no mode, the charge handles the key and nothing below runs.
    if (mode_ == "C" || mode_.empty()) {
        // The charge takes the key: a counter sale started by its completion stays open.
        hooks_->charge(*this);
        return;
    }
    // In the table box nothing more happens. From the reference, description, price or amount box,
    // Final only brings the focus back to quantity.
    if (focus_ == Field::Mesa) return;
    if (focus_ == Field::Reference || focus_ == Field::Description || focus_ == Field::Price ||
        focus_ == Field::Amount) {
        focus_ = Field::Quantity;
        return;
    }
    // In the order modes, Final pressed with the focus on quantity drops the typed line and ends
    // the service.
    if (mode_ == "A" || mode_ == "I" || mode_ == "S") {
        cancelLine();
        endService();
    }
}

// The "final" key in MESA: back to the tables. A sale on screen is left first, its table
// released, so no table is left held by this terminal.
void TerminalModel::backToTables() {
    if (headerEditing()) {
        abandonSale();
    } else {
        showTablesScreen();
    }
}

// ---------------------------------------------------------------- the lines

void TerminalModel::lineUp() { moveLine(-1); }
void TerminalModel::lineDown() { moveLine(1); }

void TerminalModel::moveLine(int step) {
    TTzDbf& lines = tables_.TB_CDTO_DET;
    if (!lines.Active() || screen_ != Screen::Order) return;
    // While a line is being typed, up or down only drops it and rescopes the view. In browse
    // state, Prior moves toward newer lines because the view is newest first.
    if (!lineBrowsing()) {
        cancelLine();
        scopeLines();
    } else if (step < 0) {
        lines.Prior();
    } else {
        lines.Next();
    }
    notify();
}

// The first press drops the empty new line; a second one deletes the line now current.
void TerminalModel::deleteLine() {
    // Deleting needs an operation mode, a header being edited and deleteAllowed.
    if (mode_.empty() || !headerEditing() || !deleteAllowed()) return;
    if (!lineBrowsing()) {
        cancelLine();
        scopeLines();
        notify();
        return;
    }
    // A sale without lines has nothing to delete. After Delete, the totals are redone without
    // starting a new empty line.
    if (saleLineCount() == 0) return;
    tables_.TB_CDTO_DET.Delete();
    afterLineChange(false);
}

void TerminalModel::askDeleteLine() {
    if (mode_.empty() || !headerEditing() || !deleteAllowed()) return;
    const QString description = QString::fromStdString(tables_.TB_CDTO_DET.FieldByName("DESCRIPCIO").AsString());
    // The question names the current line's description. A "no" answer returns without deleting.
    if (!messages().askYesNo(texts::kDeleteTitle, texts::kDeleteQuestion + description)) return;
    // Any std::exception raised by deleteLine is caught and dropped.
    try {
        deleteLine();
    } catch (const std::exception&) {
    }
}

void TerminalModel::invitation() {
    if (mode_ != "A" && mode_ != "S") return;
    TTzDbf& lines = tables_.TB_CDTO_DET;
    // While a line is being typed, the mode becomes I, so the next touched article is invited (see
    // touchArticle). A stored line instead has INVITACION switched between "S" and empty, then
    // posted.
    if (lineInserting()) {
        mode_ = "I";
    } else if (lineBrowsing() && saleLineCount() > 0) {
        const bool invited = lines.FieldByName("INVITACION").AsString() == "S";
        lines.Edit();
        lines.FieldByName("INVITACION").SetAsString(invited ? "" : "S");
        postLine();
        afterLineChange(false);
        return;
    }
    notify();
}

void TerminalModel::freePrice() {
    TTzDbf& line = tables_.TB_CDTO_DET;
    // Needs the free-price button shown, browse state, at least one line, a header being edited
    // and a reference on the current line.
    if (!freePriceShown() || !lineBrowsing() || saleLineCount() == 0 || !headerEditing()) return;
    if (line.FieldByName("REFERENCIA").AsString().empty()) return;
    const bool included = state().price_mode == "I";
    const QString description = QString::fromStdString(line.FieldByName("DESCRIPCIO").AsString()).trimmed();
    // The caption shows the current price of the active column, so the waiter sees the old value
    // beside the new one.
    const Money original = money(line, included ? "PVP_EU" : "PVPN_EU");
    const QString caption = QStringLiteral("Variación PVP : ") + description +
                            (included ? QStringLiteral(" / PVP Original : ") : QStringLiteral(" / Precio Neto Original : ")) +
                            ui::formatPlain(original.toDouble());
    // Without an askAmount service the new price is 0.
    const Money price = services_.askAmount ? services_.askAmount(caption) : Money();
    line.Edit();
    const Money quantity = money(line, "CANTIDAD");
    // Only the active column's price and amount are replaced. Price 2,00, discount 0,20 and
    // quantity 3 give 5,40, and the other column keeps its values.
    if (included) {
        setMoney(line, "PVP_EU", price);
        setMoney(line, "IMPORTE_EU", (price - money(line, "DTO_EU")).times(quantity));
    } else {
        setMoney(line, "PVPN_EU", price);
        setMoney(line, "IMPORTEN_E", (price - money(line, "DTON_EU")).times(quantity));
    }
    postLine();
    afterLineChange(false);
}

// CDBEdit4Exit: the typed line is stored and a new one begins.
void TerminalModel::priceExit() {
    if (!linesOpen_) return;
    // A typed line is posted only when its quantity is not zero. A new line is requested in every
    // case, and afterLineChange starts it only in browse state.
    if (!lineBrowsing() && !Money::parse(tables_.TB_CDTO_DET.FieldByName("CANTIDAD").AsString()).isZero()) postLine();
    afterLineChange(true);
}

void TerminalModel::calculator() {
    // Works only on a line being typed, and only for the quantity, description and price boxes.
    if (!services_.calculator || lineBrowsing()) return;
    if (focus_ != Field::Quantity && focus_ != Field::Description && focus_ != Field::Price) return;
    const double start = Money::parse(fieldValue(fieldText(focus_))).toDouble();
    const std::optional<double> result = services_.calculator(start);
    if (!result) return;
    // The result is rounded to two decimals and goes back with a comma, so 3.456 becomes "3,46". A
    // cancelled or zero result leaves the box as it was.
    const Money value = Money::fromDouble(*result).rounded(2);
    if (value.isZero()) return;
    setFieldText(focus_, QString::fromStdString(value.text(2)).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void TerminalModel::setClient(std::int64_t code) {
    // The client code is written only while the header is being edited.
    if (!headerEditing()) return;
    tables_.TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(code);
    notify();
}

}  // namespace korban::sales
