// DbEdit: an edit box bound to one field of a table handle. It shows the field of the handle's
// current record and follows the handle (moves, posts, cancels, state changes); while the
// handle inserts or edits, typing writes the field. A key transform and a key filter decide
// which characters may be typed (the forms' digit-only and S/N boxes, a "." typed as ","),
// and an upper-case box capitalises as it types. Numbers show and take a decimal comma; dates
// show and take "dd/mm/yyyy". Text the field cannot hold (a lone "-", a number too large for
// the field, half a date) is not written: the field keeps its value and, when the box is
// left, invalidValue() says so and the box shows the stored value again. Owned by its form;
// the handle must outlive it or be unbound with bind(nullptr, {}).
#pragma once

#include "store/tzdbf.h"

#include <QLineEdit>

#include <functional>
#include <map>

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
    // Turns a typed character into the one the box takes before the filter sees it; a null
    // QChar refuses it.
    void setKeyTransform(std::function<QChar(QChar typed, const QString& current)> transform) {
        transform_ = std::move(transform);
    }
    // Upper-cases what is typed (accented letters included).
    void setUpperCase(bool on) { upper_ = on; }
    // A key the box handles itself while its handle is editing (F10 opens a search, Ins a
    // nested form); the key then goes no further.
    void setKeyAction(int key, std::function<void()> action);
    // Shows the field again from the handle.
    void reload();
    // Whether the handle is inserting or editing.
    bool editing() const;

    // Key filters the forms share.
    static bool digitsOnly(QChar c, const QString&);
    static bool yesNo(QChar c, const QString&);   // S or N, either case (stored upper-case)
    // Transforms the forms share: a "." becomes a decimal comma.
    static QChar pointAsComma(QChar c, const QString&);

signals:
    // The box lost the focus to another control of its window while its handle was editing:
    // the moment a form's leave rule for the field runs.
    void left();
    // The box was left holding text its field cannot take; the field has its value back.
    void invalidValue(const QString& text);
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void write(const QString& text);
    // Writes the text into the field; false when the field cannot take it.
    bool store(store::TTzField& f, const QString& text);
    store::TTzDbf* dataSet_ = nullptr;
    QString field_;
    int listener_ = 0;
    bool writing_ = false;
    bool upper_ = false;
    bool unstored_ = false;   // the text shown could not be written into the field
    QString before_;          // the field's value when the box took the focus
    std::function<bool(QChar, const QString&)> filter_;
    std::function<QChar(QChar, const QString&)> transform_;
    std::map<int, std::function<void()>> keyActions_;
};

}  // namespace korban::ui
