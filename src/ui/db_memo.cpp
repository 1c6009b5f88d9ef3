#include "db_memo.h"

#include <QKeyEvent>

namespace korban::ui {

using store::DataSetState;

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) write();
    });
}

DbMemo::~DbMemo() { bind(nullptr, {}); }

void DbMemo::bind(store::TTzDbf* dataSet, const QString& field) {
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

bool DbMemo::editing() const {
    return dataSet_ && (dataSet_->State() == DataSetState::Insert || dataSet_->State() == DataSetState::Edit);
}

void DbMemo::reload() {
    store::TTzField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(field_.toStdString()) : nullptr;
    const bool empty = !f || (dataSet_->IsEmpty() && dataSet_->State() == DataSetState::Browse);
    const QString text = empty ? QString() : QString::fromStdString(f->AsString());
    if (text == toPlainText()) return;
    loading_ = true;
    setPlainText(text);
    loading_ = false;
}

void DbMemo::write() {
    if (!dataSet_ || !dataSet_->Active()) return;
    if (!editing()) {
        reload();
        return;
    }
    writing_ = true;
    try {
        dataSet_->FieldByName(field_.toStdString()).SetAsString(toPlainText().toStdString());
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        if (!editing() || isReadOnly()) return;
        if (upper_ && typed.toUpper() != typed) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), typed.toUpper());
            QPlainTextEdit::keyPressEvent(&changed);
            return;
        }
    }
    // Enter starts a new line of the notes rather than moving to the next box.
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace korban::ui
