// Boxes that take only what their field allows, for every form of the program:
//  - RestrictedEdit: a one-line box with a validator; a key or an on-screen key it refuses
//    shows the box's hint beside it ("Solo cifras, como máximo 5.") and emits refused(), so
//    a wrong key is never silently lost. An "empty value" may be set: the box takes it when
//    it is left empty.
//  - NumericBox: digits only, a given number of integer digits, optionally a decimal comma
//    with a given number of decimals and a minus sign. The on-screen keyboard panel shows the
//    numeric keypad for it.
//  - TextBox: any text up to a length, optionally turned to capitals as it is typed.
//  - LetterToggle: a one-letter choice among a few letters ("S"/"N", "A"/"R", "0"/"1") as a
//    finger-sized button: a touch moves to the next letter; with the focus, typing one of the
//    letters chooses it. Its value may be empty or foreign until it is touched or set.
// All belong to the form that creates them.
#pragma once

#include "touch_button.h"

#include <QLineEdit>
#include <QString>

#include <optional>

namespace korban::ui {

class RestrictedEdit : public QLineEdit {
    Q_OBJECT
public:
    RestrictedEdit(QValidator* validator, const QString& hint, QWidget* parent = nullptr);

    const QString& hint() const { return hint_; }
    // Text the box takes when it is left empty (nothing by default).
    void setEmptyValue(const QString& value) { emptyValue_ = value; }
    const QString& emptyValue() const { return emptyValue_; }
    // Types as a key would (the on-screen keyboards use it): refused text shows the hint.
    void typeText(const QString& text);

signals:
    void refused(const QString& hint);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refuse();
    QString hint_;
    QString emptyValue_;
};

class NumericBox : public RestrictedEdit {
    Q_OBJECT
public:
    explicit NumericBox(int integerDigits, int decimals = 0, bool negative = false, QWidget* parent = nullptr);

    int integerDigits() const { return integerDigits_; }
    int decimals() const { return decimals_; }
    bool negative() const { return negative_; }
    // The value, with a comma or a point as decimal sign; nullopt when the box is empty or
    // holds only a sign.
    std::optional<double> number() const;
    std::optional<long long> integer() const;

private:
    int integerDigits_;
    int decimals_;
    bool negative_;
};

class TextBox : public RestrictedEdit {
    Q_OBJECT
public:
    explicit TextBox(int maxLength, bool capitals = false, QWidget* parent = nullptr);
};

class LetterToggle : public TouchButton {
    Q_OBJECT
public:
    // letters: the choices in the order a touch goes through them ("SN").
    explicit LetterToggle(const QString& letters, QWidget* parent = nullptr);

    QString value() const { return text(); }
    // Any text is shown as it is (a value read from a file may be foreign).
    void setValue(const QString& value);
    const QString& letters() const { return letters_; }
    QSize sizeHint() const override;

signals:
    void valueChanged(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void next();
    QString letters_;
};

}  // namespace korban::ui
