// DbEdit: an edit box bound to one field of a table handle. It shows the field of the handle's
// current record and follows the handle (moves, posts, cancels, state changes); while the
// handle inserts or edits, typing writes the field. A key filter decides which characters may
// be typed (the forms' digit-only and S/N boxes), and an upper-case box capitalises as it
// types. Numbers show and take a decimal comma. Owned by its form; the handle must outlive it
// or be unbound with bind(nullptr, {}).
#pragma once

#include "store/tzdbf.h"

#include <QLineEdit>

#include <functional>

namespace korban::ui {

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    ~DbEdit() override;

    void bind(store::TTzDbf* dataSet, const QString& field);
    store::TTzDbf* dataSet() const { return dataSet_; }
    const QString& field() const { return field_; }
    // Which typed characters reach the box (control keys always do); none set: all.
    void setKeyFilter(std::function<bool(QChar typed, const QString& current)> filter) { filter_ = std::move(filter); }
    // Upper-cases what is typed (accented letters included).
    void setUpperCase(bool on) { upper_ = on; }
    // Shows the field again from the handle.
    void reload();

    // Key filters the forms share.
    static bool digitsOnly(QChar c, const QString&);
    static bool yesNo(QChar c, const QString&);   // S or N, either case (stored upper-case)

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(const QString& text);
    store::TTzDbf* dataSet_ = nullptr;
    QString field_;
    int listener_ = 0;
    bool writing_ = false;
    bool upper_ = false;
    std::function<bool(QChar, const QString&)> filter_;
};

}  // namespace korban::ui
