#include "db_edit.h"

#include <QKeyEvent>

namespace korban::ui {

using store::DataSetState;
using store::FieldType;
using store::TTzField;

namespace {

bool isNumber(const TTzField& f) { return f.DataType() == FieldType::Numeric || f.DataType() == FieldType::Float; }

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

void DbEdit::reload() {
    TTzField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(field_.toStdString()) : nullptr;
    if (!f) {
        setText({});
        return;
    }
    if (f->DataType() == FieldType::Character) setMaxLength(f->Size());
    const bool empty = dataSet_->IsEmpty() && dataSet_->State() == DataSetState::Browse;
    QString text = empty ? QString() : QString::fromStdString(f->AsString());
    if (isNumber(*f)) text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text != this->text()) setText(text);
}

void DbEdit::write(const QString& text) {
    if (!dataSet_ || !dataSet_->Active()) return;
    const DataSetState state = dataSet_->State();
    if (state != DataSetState::Insert && state != DataSetState::Edit) {
        reload();
        return;
    }
    TTzField& f = dataSet_->FieldByName(field_.toStdString());
    QString value = text;
    if (isNumber(f)) value.replace(QLatin1Char(','), QLatin1Char('.'));
    writing_ = true;
    try {
        f.SetAsString(value.toStdString());
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        const bool editing = dataSet_ && (dataSet_->State() == DataSetState::Insert ||
                                          dataSet_->State() == DataSetState::Edit);
        if (!editing || isReadOnly()) return;
        QChar c = typed.at(0);
        if (filter_ && !filter_(c, text())) return;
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

bool DbEdit::digitsOnly(QChar c, const QString&) { return c.isDigit(); }

bool DbEdit::yesNo(QChar c, const QString&) {
    const QChar u = c.toUpper();
    return u == QLatin1Char('S') || u == QLatin1Char('N');
}

}  // namespace korban::ui
