// TFB_Articulo: the price check the budget form opens. The user types an article's code and
// sees its description and price with tax; F11 prints that line on the ticket printer and F12
// feeds the paper. PriceCheck is the look-up and the two printouts without the window; the
// form is thin over it. The article is read through the second article cursor
// (TEMP_ARTICULOS, in code order for the look-up; the caller's order is put back), opened for
// the form when the caller has it closed. Owned by the caller for one opening.
#pragma once

#include "ui/message_service.h"

#include "data/money.h"
#include "store/tzdbf.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;

namespace korban::devices {
class PrinterChannel;
}

namespace korban::catalogue {

class TableUse;

class PriceCheck {
public:
    PriceCheck(store::TTzDbf& articles, devices::PrinterChannel& channel, std::string ticketPort,
               ui::MessageService& messages);

    // Looks the text up as an article code. Found: description and price are set; not found
    // (or not a code): both texts become the not-found message.
    bool lookUp(const QString& text);
    bool found() const { return found_; }
    QString description() const { return description_; }
    QString priceText() const { return priceText_; }   // "%8.2n", or "!ERROR¡ "

    // F11: the description in 24 characters and the price in 9, on the ticket printer.
    bool printLine();
    // F12: five empty lines.
    bool feed();
    // The bytes F11 sends for the current article (OEM code page).
    std::string lineBytes() const;

private:
    bool send(const std::string& bytes, const QString& failure);

    store::TTzDbf& articles_;
    devices::PrinterChannel& channel_;
    std::string ticketPort_;
    ui::MessageService& messages_;
    bool found_ = false;
    QString description_;
    QString priceText_;
    data::Money price_;
};

class TFB_Articulo : public QDialog {
    Q_OBJECT
public:
    TFB_Articulo(store::TTzDbf& articles, devices::PrinterChannel& channel, const std::string& ticketPort,
                 ui::MessageService& messages, QWidget* parent = nullptr);
    ~TFB_Articulo() override;

    bool opened() const { return opened_; }
    PriceCheck& check() { return check_; }
    QLineEdit* referenceEdit() const { return reference_; }
    QLabel* descriptionLabel() const { return description_; }
    QLabel* priceLabel() const { return price_; }
    void pressKey(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUp();

    PriceCheck check_;
    std::unique_ptr<TableUse> articles_;
    bool opened_ = false;
    QLineEdit* reference_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* price_ = nullptr;
};

}  // namespace korban::catalogue
