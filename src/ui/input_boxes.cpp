/*
 * Builds the restricted boxes. A validator decides what each box may hold. RestrictedEdit compares
 * the text and cursor before and after a key or an on-screen insert to detect a refused character,
 * then shows the hint and emits refused. NumericBox derives its pattern and its hint from the same
 * digit counts, and LetterToggle steps through a fixed string of letters.
 */
#include "input_boxes.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QValidator>

namespace korban::ui {

namespace {

// Turns what is typed into capitals before a length check.
class CapitalsValidator : public QValidator {
public:
    CapitalsValidator(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength) {}
    // Rewrites the input in place, which is what shows capitals as they are typed; input longer
    // than maxLength_ is Invalid.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return input.size() <= maxLength_ ? Acceptable : Invalid;
    }

private:
    int maxLength_;
};

// Example: 5 digits, 2 decimals and negative give ^-?[0-9]{0,5}([.,][0-9]{0,2})?$, which also
// accepts an empty box, a lone minus and "12," on the way to a full number.
QString numericPattern(int integerDigits, int decimals, bool negative) {
    QString pattern = negative ? QStringLiteral("^-?") : QStringLiteral("^");
    pattern += QStringLiteral("[0-9]{0,%1}").arg(integerDigits);
    if (decimals > 0) pattern += QStringLiteral("([.,][0-9]{0,%1})?").arg(decimals);
    return pattern + QLatin1Char('$');
}

// Example: 5 digits, no decimals and negative give "Solo cifras, como máximo 5, con signo - si es
// negativo."
QString numericHint(int integerDigits, int decimals, bool negative) {
    QString hint = decimals > 0 ? QStringLiteral("Solo un número con %1 cifras y %2 decimales como máximo")
                                      .arg(integerDigits)
                                      .arg(decimals)
                                : integerDigits == 1 ? QStringLiteral("Solo una cifra")
                                                     : QStringLiteral("Solo cifras, como máximo %1").arg(integerDigits);
    if (negative) hint += QStringLiteral(", con signo - si es negativo");
    return hint + QLatin1Char('.');
}

}  // namespace

RestrictedEdit::RestrictedEdit(QValidator* validator, const QString& hint, QWidget* parent)
    : QLineEdit(parent), hint_(hint) {
    // The box takes ownership of the validator, which NumericBox and TextBox create without a
    // parent.
    validator->setParent(this);
    setValidator(validator);
    setMinimumHeight(kMinTouchSize - 8);
}

void RestrictedEdit::typeText(const QString& text) {
    const QString before = this->text();
    const int cursor = cursorPosition();
    insert(text);
    // insert obeys the validator, so a non-empty insert that changes neither the text nor the
    // cursor was refused.
    if (!text.isEmpty() && this->text() == before && cursorPosition() == cursor) refuse();
}

void RestrictedEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    const QString before = text();
    const int cursor = cursorPosition();
    const bool selection = hasSelectedText();
    QLineEdit::keyPressEvent(event);
    // Only printable text without Control counts, and never over a selection, so arrows or
    // shortcuts that change nothing never show the hint.
    if (printable && !isReadOnly() && text() == before && cursorPosition() == cursor && !selection) refuse();
}

void RestrictedEdit::focusOutEvent(QFocusEvent* event) {
    // setText does not emit textEdited, so it is emitted by hand; a read-only box is never filled.
    if (text().isEmpty() && !emptyValue_.isEmpty() && !isReadOnly()) {
        setText(emptyValue_);
        emit textEdited(emptyValue_);
    }
    QLineEdit::focusOutEvent(event);
}

void RestrictedEdit::refuse() {
    // The tooltip shows under the box's lower-left corner for 3 seconds and only while the box is
    // visible; refused is emitted either way.
    if (isVisible()) QToolTip::showText(mapToGlobal(QPoint(0, height())), hint_, this, QRect(), 3000);
    emit refused(hint_);
}

NumericBox::NumericBox(int integerDigits, int decimals, bool negative, QWidget* parent)
    : RestrictedEdit(new QRegularExpressionValidator(QRegularExpression(numericPattern(integerDigits, decimals, negative))),
                     numericHint(integerDigits, decimals, negative), parent),
      integerDigits_(integerDigits), decimals_(decimals), negative_(negative) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

std::optional<double> NumericBox::number() const {
    QString t = text();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<long long> NumericBox::integer() const {
    bool ok = false;
    // There is no comma handling here, so a box holding a decimal part gives nullopt.
    const long long value = text().toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

TextBox::TextBox(int maxLength, bool capitals, QWidget* parent)
    : RestrictedEdit(capitals ? static_cast<QValidator*>(new CapitalsValidator(maxLength, nullptr))
                              : new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.*$"))),
                     QStringLiteral("Como máximo %1 caracteres.").arg(maxLength), parent) {
    setMaxLength(maxLength);
}

LetterToggle::LetterToggle(const QString& letters, QWidget* parent) : TouchButton(QString(), parent), letters_(letters) {
    setFocusPolicy(Qt::StrongFocus);
    setProperty("letterToggle", true);
    QFont f = font();
    f.setPointSize(15);
    f.setBold(true);
    setFont(f);
    connect(this, &QPushButton::clicked, this, &LetterToggle::next);
}

void LetterToggle::setValue(const QString& value) {
    if (value == text()) return;
    setText(value);
    setAccessibleDescription(value);
    emit valueChanged(value);
}

QSize LetterToggle::sizeHint() const { return {64, kMinTouchSize}; }

void LetterToggle::next() {
    const int at = letters_.indexOf(text());
    // indexOf of an empty string is 0, so an empty value is tested apart to start at the first
    // letter, as a foreign value does. With "SN", "N" at 1 gives (1 + 1) % 2 = 0, which is "S".
    const int index = at < 0 || text().isEmpty() ? 0 : (at + 1) % letters_.size();
    setValue(letters_.mid(index, 1));
}

void LetterToggle::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text().toUpper();
    if (typed.size() == 1 && letters_.contains(typed)) {
        setValue(typed);
        return;
    }
    TouchButton::keyPressEvent(event);
}

}  // namespace korban::ui
