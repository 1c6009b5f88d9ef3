// Tfrm_anadido: the amount keypad dialog ("Artículos de Venta Libre" unless the caller gives a
// caption): one amount box and its own keys 0..9, ",", "-", "del" and "Salir". AmountEntry is
// its typing rules without the window: a key typed on a box that shows "0" replaces it, "." is
// a comma, one comma at most, "-" starts the text again as "-", after a comma only digits and
// minus, after a minus only digits and comma. "Salir" (or Escape) always gives a number: "-" or
// nothing is 0.
#pragma once

// moc cannot read the C++20 library headers these bring; it needs none of their types.
#ifndef Q_MOC_RUN
#include "data/money.h"
#endif

#include <QDialog>
#include <QString>

class QLineEdit;

namespace korban::sales {

class AmountEntry {
public:
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    // A typed character ("del" is '\b' clearing all, as the dialog's key does).
    void type(QChar c);
    void clear() { text_.clear(); }
    // The amount with four decimals.
    data::Money amount() const;

private:
    QString text_;
};

class Tfrm_anadido : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_anadido(const QString& caption = QString(), QWidget* parent = nullptr);
    // Shows the dialog and gives the amount typed (0 for nothing).
    data::Money ask();
    QLineEdit* amountEdit() const { return edit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { accept(); }

private:
    void typed(QChar c);
    AmountEntry entry_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace korban::sales
