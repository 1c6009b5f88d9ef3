// DbMemo: a multi-line text box bound to a memo field (the notes of a client or provider). It
// shows the memo of the handle's current record and follows the handle; while the handle
// inserts or edits, typing writes the memo, upper-cased when asked. Owned by its form; the
// handle must outlive it or be unbound with bind(nullptr, {}).
#pragma once

#include "store/tzdbf.h"

#include <QPlainTextEdit>

namespace korban::ui {

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    ~DbMemo() override;

    void bind(store::TTzDbf* dataSet, const QString& field);
    void setUpperCase(bool on) { upper_ = on; }
    void reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool editing() const;
    void write();
    store::TTzDbf* dataSet_ = nullptr;
    QString field_;
    int listener_ = 0;
    bool writing_ = false;
    bool loading_ = false;
    bool upper_ = false;
};

}  // namespace korban::ui
