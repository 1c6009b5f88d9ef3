#include "db_edit.h"

#include "store/errors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace korban::ui {

using store::DataSetState;
using store::FieldType;
using store::TTzField;

namespace {

bool isNumber(const TTzField& f) { return f.DataType() == FieldType::Numeric || f.DataType() == FieldType::Float; }

// A whole date as the boxes take it: day and month of one or two digits, a year of two or four.
bool completeDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}/\\d{1,2}/(\\d{2}|\\d{4})$"));
    return date.match(text.trimmed()).hasMatch();
}

}  // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &DbEdit::write);
}

DbEdit::~DbEdit() { bind(nullptr, {}); }

void DbEdit::bind(store::TTzDbf* dataSet, const QString& field) {
    if (dataSet_ && listener_) dataSet_->RemoveDataListener(listener_);
    dataSet_ = dataSet;
    field_ = field;
    listener_ = 0;
    if (dataSet_)
        listener_ = dataSet_->AddDataListener([this](store::DataEvent) {
            if (!writing_) reload();
        });
    reload();
}

void DbEdit::setKeyAction(int key, std::function<void()> action) { keyActions_[key] = std::move(action); }

bool DbEdit::editing() const {
    return dataSet_ && (dataSet_->State() == DataSetState::Insert || dataSet_->State() == DataSetState::Edit);
}

void DbEdit::reload() {
    unstored_ = false;
    TTzField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(field_.toStdString()) : nullptr;
    if (!f) {
        setText({});
        return;
    }
    if (f->DataType() == FieldType::Character) setMaxLength(f->Size());
    else if (isNumber(*f) || f->DataType() == FieldType::Date) setMaxLength(f->DataType() == FieldType::Date ? 10 : f->Size());
    const bool empty = dataSet_->IsEmpty() && dataSet_->State() == DataSetState::Browse;
    QString text = empty ? QString() : QString::fromStdString(f->AsString());
    if (isNumber(*f)) text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text != this->text()) setText(text);
}

bool DbEdit::store(TTzField& f, const QString& text) {
    QString value = text.trimmed();
    if (f.DataType() == FieldType::Date && !value.isEmpty() && !completeDate(value)) return false;
    if (isNumber(f)) value.replace(QLatin1Char(','), QLatin1Char('.'));
    // The field refuses what it cannot hold; the box keeps the text until it is corrected.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        f.SetAsString(f.DataType() == FieldType::Character ? text.toStdString() : value.toStdString());
    } catch (const store::DbfError&) {
        return false;
    }
    return true;
}

void DbEdit::write(const QString& text) {
    if (!dataSet_ || !dataSet_->Active()) return;
    if (!editing()) {
        reload();
        return;
    }
    TTzField& f = dataSet_->FieldByName(field_.toStdString());
    writing_ = true;
    try {
        unstored_ = !store(f, text);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    if (auto action = keyActions_.find(event->key()); action != keyActions_.end() && editing() && !isReadOnly()) {
        action->second();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        if (!editing() || isReadOnly()) return;
        QChar c = typed.at(0);
        if (transform_) c = transform_(c, text());
        if (c.isNull() || (filter_ && !filter_(c, text()))) return;
        if (upper_) c = c.toUpper();
        if (maxLength() == 1) selectAll();   // a one-letter box takes the new letter
        if (c != typed.at(0)) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(c));
            QLineEdit::keyPressEvent(&changed);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    store::TTzField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(field_.toStdString()) : nullptr;
    before_ = f ? QString::fromStdString(f->AsString()) : QString();
}

// Leaving for another control runs the form's leave rule; a window losing the focus to a
// message box or a pop-up is not a leave. Text the field could not take gives the field back
// the value it had before: what was typed on the way (the first digits of a number too large,
// the two-digit year of half a date) must not stay behind.
void DbEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (!editing()) return;
    if (unstored_) {
        const QString refused = text();
        if (TTzField* f = dataSet_->FindField(field_.toStdString())) {
            writing_ = true;
            store(*f, before_);
            writing_ = false;
        }
        reload();
        emit invalidValue(refused);
    }
    emit left();
}

void DbEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (editing() && !isReadOnly()) emit doubleClicked();
}

bool DbEdit::digitsOnly(QChar c, const QString&) { return c.isDigit(); }

bool DbEdit::yesNo(QChar c, const QString&) {
    const QChar u = c.toUpper();
    return u == QLatin1Char('S') || u == QLatin1Char('N');
}

QChar DbEdit::pointAsComma(QChar c, const QString&) { return c == QLatin1Char('.') ? QLatin1Char(',') : c; }

}  // namespace korban::ui
