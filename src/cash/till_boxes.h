// The till windows' typing boxes, for a finger and for a keyboard: a piece box takes only
// digits; an amount box takes digits, the decimal comma and a minus sign, a typed "." becoming
// ",". Both say when they lose the focus, so the window checks what was typed as the box is
// left. Kept small and local until the shared numeric boxes of src/ui are in place.
#pragma once

#include <QLineEdit>

namespace korban::cash {

class TillBox : public QLineEdit {
    Q_OBJECT
public:
    // amount: digits, "," and "-" ("." types ","); otherwise digits only.
    TillBox(bool amount, QWidget* parent = nullptr);
    bool isAmount() const { return amount_; }

signals:
    void focused();
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool amount_;
};

}  // namespace korban::cash
