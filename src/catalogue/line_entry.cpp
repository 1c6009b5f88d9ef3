/*
 * Carries out the line-entry loop on the lines handle, whose current record is the typed line.
 * attach() scopes the handle to one document and calls refresh(), which walks that scope to count
 * the totals and find the highest line number. newLine(), editLine() and ensureTyping() put a
 * record into insert or edit. The setters check what was typed and write it into that record.
 * storeLine() runs the layout's beforeStore hook, posts the record and then reattaches, so every
 * store or removal recounts the totals before linesChanged is emitted. lookUp() finds an article
 * first by its code tag and then by its reference tag.
 */
#include "line_entry.h"

#include "table_use.h"

#include "data/money.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace korban::catalogue {

using data::Money;
using store::DataSetState;
using store::TTzDbf;

namespace {

// "12", "-3", "1,5", "0.25", ",5": a sign, digits, one decimal separator.
bool isNumberText(const QString& text) {
    // Matches "1," and ",5" but refuses "", "+3", "1.2.3" and any spaces, so callers trim the text
    // first.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    return number.match(text).hasMatch();
}

// The comma becomes a point so Money::parse sees a single form: "1,5" is parsed as "1.5".
Money moneyOfText(const QString& text) {
    QString plain = text;
    plain.replace(QChar(','), QChar('.'));
    return Money::parse(plain.toStdString());
}

// The field is read through its stored text, so a blank field is parsed from whatever that text
// holds.
Money fieldMoney(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }

// The largest value a numeric field holds: its width less the decimals and the point, less
// one more place for a minus sign.
Money fieldLimit(TTzDbf& t, const char* field, bool negative) {
    const store::TTzField& f = t.FieldByName(field);
    const int whole = f.Size() - (f.Decimals() > 0 ? f.Decimals() + 1 : 0) - (negative ? 1 : 0);
    // step is kScale divided by ten once for each decimal, which is one unit of the field's last
    // place. That unit is taken off 10^whole to give the all-nines value.
    std::int64_t power = 1, step = Money::kScale;
    for (int i = 0; i < whole; ++i) power *= 10;
    for (int i = 0; i < f.Decimals(); ++i) step /= 10;
    return Money::fromUnits(power * Money::kScale - step);
}

// The limit is shown to the user with two decimals and a comma, the way the boxes take numbers.
QString spanish(Money value) {
    QString text = QString::fromStdString(value.text(2));
    text.replace(QChar('.'), QChar(','));
    return text;
}

}  // namespace

// byClass holds cents, which become Money units by ×100 and cents again by /100. For example,
// 19.99 less 10% takes off 1.999, rounded to 2.00, and leaves 17.99. The total is built from these
// reduced classes and not from a discounted total.
LineEntry::Totals LineEntry::Totals::discounted(int percent) const {
    Totals out;
    for (std::size_t c = 0; c < byClass.size(); ++c) {
        const Money amount = Money::fromUnits(byClass[c] * 100);
        const Money less = amount.scaled(percent, 100).rounded(2);
        out.byClass[c] = (amount - less).units() / 100;
        out.total += out.byClass[c];
    }
    return out;
}

LineEntry::LineEntry(data::TDM_TABLAS& tables, TTzDbf& lines, TTzDbf& articles, LineLayout layout,
                     ui::MessageService& messages, QObject* parent)
    : QObject(parent), tables_(tables), lines_(lines), articles_(articles), layout_(std::move(layout)),
      messages_(messages) {}

bool LineEntry::typing() const {
    return lines_.State() == DataSetState::Insert || lines_.State() == DataSetState::Edit;
}

bool LineEntry::inserting() const { return lines_.State() == DataSetState::Insert; }

// The product is rounded once rather than each factor. For example, 3 × 1.333 = 3.999 rounds to
// 4.00, which gives 400 cents.
std::int64_t LineEntry::lineCents(Money quantity, Money unit) { return quantity.times(unit).rounded(2).units() / 100; }

// A typed line is cancelled before the scope changes, because changing the order and scope moves
// the cursor off that record.
void LineEntry::attach(const std::string& key) {
    if (typing()) lines_.Cancel();
    key_ = key;
    // The old scope is cleared first so that Find searches the whole tag and not only the previous
    // document.
    lines_.SetWhileTo("");
    lines_.SetOrderToTag(layout_.tag);
    std::string quoted = key;
    // The number goes into the scope as a quoted text: a quote of its own would end it early.
    std::replace(quoted.begin(), quoted.end(), '"', '\'');
    // With nothing of this document yet the scope is anchored where no record meets it, so
    // the grid shows none; the first line stored joins it at reattach().
    if (!key.empty()) lines_.Find(key);
    // The scope keeps only records whose document field equals the key. Because Find placed the
    // cursor at the key, the scope begins there.
    lines_.SetWhileTo(std::string(layout_.document) + "==\"" + quoted + "\"");
    lines_.First();
    // The totals and the highest line are counted afresh for the new document.
    refresh();
}

// With recno 0 the cursor stays on the first line, where attach() left it.
void LineEntry::reattach(std::uint32_t recno) {
    attach(key_);
    if (recno != 0) lines_.GotoBookmark(store::Bookmark{recno});
}

// The totals and the highest line are zeroed before the early return, so while a line is typed
// they read zero until the next count.
void LineEntry::refresh() {
    totals_ = {};
    highestLine_ = 0;
    if (!lines_.Active() || typing()) return;
    // The cursor is remembered so that the walk below leaves it where it was. DisableControls
    // keeps the bound boxes and grid from following every record the walk visits.
    const store::Bookmark at = lines_.GetBookmark();
    lines_.DisableControls();
    for (lines_.First(); !lines_.Eof(); lines_.Next()) {
        highestLine_ = std::max(highestLine_, static_cast<int>(lines_.FieldByName(layout_.lineNumber).AsInteger()));
        const std::int64_t cents = lineCents(fieldMoney(lines_, layout_.quantity), fieldMoney(lines_, layout_.price));
        const std::int64_t c = lines_.FieldByName(layout_.taxClass).AsInteger();
        // Any class outside 1..4, 0 included, is added to slot [0]. Every line is still added to
        // the total.
        totals_.byClass[c >= 1 && c <= 4 ? static_cast<std::size_t>(c) : 0] += cents;
        totals_.total += cents;
    }
    // A bookmark with recno 0 means no record was current, so the cursor goes to the first line
    // instead.
    if (at.recno != 0) lines_.GotoBookmark(at);
    else lines_.First();
    lines_.EnableControls();
}

void LineEntry::newLine() {
    if (typing()) cancelLine();
    refresh();
    tables_.next_line = highestLine_ + 1;
    lines_.Append();
}

void LineEntry::editLine() {
    if (typing() || lines_.IsEmpty()) return;
    lines_.Edit();
}

// An empty document gets a new line. Otherwise the current stored line goes into edit.
void LineEntry::ensureTyping() {
    if (typing()) return;
    if (lines_.IsEmpty()) newLine();
    else lines_.Edit();
}

// Nothing typed means nothing to store, and that counts as success. While the error mode is Catch,
// a rule's AbortOperation ends the call quietly with false. Any other exception shows its text,
// and the line stays typed.
bool LineEntry::storeLine() {
    if (!typing()) return true;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        // The beforeStore hook fills the members computed from what was typed just before the
        // post, so they match the final values.
        if (layout_.beforeStore) layout_.beforeStore(lines_);
        if (!lines_.Post()) return false;
        // The scope is set again on the stored record number. That way a first line stored in an
        // empty document joins the scope, the cursor stays on it and the totals are recounted.
        reattach(lines_.RecNo());
    } catch (const store::AbortOperation&) {
        return false;
    } catch (const std::exception& e) {
        messages_.error(QStringLiteral("Operación Incompleta."),
                        QStringLiteral("No se ha podido guardar la línea:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
    emit linesChanged();
    return true;
}

void LineEntry::cancelLine() {
    if (typing()) lines_.Cancel();
}

// A line that was never stored is just cancelled and counts as removed. A stored line being typed
// over is cancelled first, so the question shows its stored description.
bool LineEntry::removeLine() {
    if (inserting()) {
        cancelLine();
        return true;
    }
    cancelLine();
    if (lines_.IsEmpty()) return false;
    const QString description = QString::fromStdString(lines_.FieldByName(layout_.description).AsString()).trimmed();
    if (!messages_.askYesNo(line_texts::kDeleteTitle, line_texts::kDeleteQuestion + description)) return false;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        lines_.Delete();
        // After the deletion the scope is rebuilt with the cursor on the first line, and the
        // totals are recounted.
        reattach(0);
    } catch (const std::exception& e) {
        messages_.error(QStringLiteral("Operación Incompleta."),
                        QStringLiteral("No se ha podido borrar la línea:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
    emit linesChanged();
    return true;
}

// Whatever was typed is dropped, never stored, before the cursor moves.
void LineEntry::moveBy(int step) {
    cancelLine();
    if (!lines_.IsEmpty()) lines_.MoveBy(step);
}

// An empty quantity reads as zero, so a new line gets 1 when the reference box is entered.
void LineEntry::enterReference() {
    ensureTyping();
    if (fieldMoney(lines_, layout_.quantity).isZero()) lines_.FieldByName(layout_.quantity).SetAsString("1");
}

// The code goes through the same path as typed text, so a chosen article also puts the line into
// typing.
LineEntry::Lookup LineEntry::chooseArticle(std::int64_t code) { return setReference(QString::number(code)); }

LineEntry::Lookup LineEntry::setReference(const QString& text) {
    ensureTyping();
    return lookUp(text.trimmed());
}

// An empty reference clears the field. It does not count as an unknown article, so no signal is
// sent.
LineEntry::Lookup LineEntry::lookUp(const QString& reference) {
    if (reference.isEmpty()) {
        lines_.FieldByName(layout_.reference).SetAsString("");
        return Lookup::Empty;
    }
    // A leading "*" or "#" is stripped and the rest is trimmed. For example, "* 123" looks up code
    // 123 and still marks the line as free text.
    const bool freeText = reference.startsWith('*') || reference.startsWith('#');
    const QString code = freeText ? reference.mid(1).trimmed() : reference;
    bool numeric = false;
    const qlonglong number = code.toLongLong(&numeric);
    bool found = false;
    {
        TableUse articles(articles_);
        if (articles.ok()) {
            store::ErrorModeScope catching(store::ErrorMode::Catch);
            try {
                // A positive number is tried first as an article code on DATOS_A1. Failing that,
                // text of up to 13 characters is tried as a reference on DATOS_A4. So
                // "8412345678901" is first tried as a code, and then as a bar-code reference.
                if (numeric && number > 0) {
                    articles_.SetOrderToTag("DATOS_A1");
                    found = articles_.FindExact(std::to_string(number));
                }
                // Not a code: a reference of its own (a bar code read by a scanner, articles
                // brought in from another program keep theirs).
                if (!found && code.size() <= 13) {
                    articles_.SetOrderToTag("DATOS_A4");
                    found = articles_.FindExact(code.toStdString());
                }
            } catch (const std::exception&) {
                // A failed search counts as no article, and it is reported like any unknown
                // reference.
                found = false;
            }
        }
        if (found) {
            TTzDbf& a = articles_;
            lines_.FieldByName("CODIGO").SetAsInteger(a.FieldByName("CODIGO").AsInteger());
            lines_.FieldByName("FAMILIA").SetAsInteger(a.FieldByName("FAMILIA").AsInteger());
            lines_.FieldByName(layout_.taxClass).SetAsInteger(a.FieldByName("IVA").AsInteger());
            // A free-text line keeps the reference as typed, prefix included (for example "*123").
            // A plain line takes the article's own reference.
            lines_.FieldByName(layout_.reference)
                .SetAsString(freeText ? reference.toStdString() : a.FieldByName("REFERENCIA").AsString());
            // A "*" line keeps a description already typed on it; it starts from the article's.
            TTzDbf& l = lines_;
            if (!freeText || QString::fromStdString(l.FieldByName(layout_.description).AsString()).trimmed().isEmpty())
                l.FieldByName(layout_.description).SetAsString(a.FieldByName("DESCRIPCIO").AsString());
            if (layout_.fromArticle) layout_.fromArticle(a, l);
        }
    }
    // The cleared reference means that a later storeLine() meets an empty reference.
    if (!found) {
        lines_.FieldByName(layout_.reference).SetAsString("");
        emit articleNotFound();
        return Lookup::NotFound;
    }
    return freeText ? Lookup::FreeText : Lookup::Found;
}

void LineEntry::setDescription(const QString& text) {
    ensureTyping();
    lines_.FieldByName(layout_.description).SetAsString(text.toStdString());
}

bool LineEntry::setQuantity(const QString& text) {
    return checkNumber(layout_.quantity, QStringLiteral("Uds."), text, true);
}

bool LineEntry::setAmount(const char* field, const QString& caption, const QString& text) {
    return checkNumber(field, caption, text, false);
}

// An empty box stores 0 and is accepted.
bool LineEntry::checkNumber(const char* field, const QString& caption, const QString& text, bool negativeAllowed) {
    ensureTyping();
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        lines_.FieldByName(field).SetAsString("0");
        return true;
    }
    if (!isNumberText(typed)) {
        messages_.warning(line_texts::kBadValueTitle, QStringLiteral("%1: \"%2\" no es un número.").arg(caption, typed));
        return false;
    }
    const Money value = moneyOfText(typed);
    if (value < Money() && !negativeAllowed) {
        messages_.warning(line_texts::kBadValueTitle, QStringLiteral("%1: no se admiten valores negativos.").arg(caption));
        return false;
    }
    // The value is rounded to the field's decimals before the limit test, so the test judges what
    // will be stored. The limit gives up one place when the value is negative.
    const Money rounded = value.rounded(lines_.FieldByName(field).Decimals());
    const Money limit = fieldLimit(lines_, field, rounded < Money());
    // Worked example: width 8 with 2 decimals has the limit 99999.99 for positive values.
    // "-12345,678" rounds to -12345.68, and its limit is 9999.99, so it is refused.
    if (rounded > limit || -rounded > limit) {
        messages_.warning(line_texts::kBadValueTitle,
                          QStringLiteral("%1: el valor es demasiado grande (máximo %2).").arg(caption, spanish(limit)));
        return false;
    }
    // The value is written as text with exactly the field's decimals. For example, "1,5" in a
    // 3-decimal field becomes "1.500".
    lines_.FieldByName(field).SetAsString(rounded.text(lines_.FieldByName(field).Decimals()));
    return true;
}

}  // namespace korban::catalogue
