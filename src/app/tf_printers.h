// TF_Printers: the printer picker. The caller sets the mode (0 tickets, 1 kitchen or invoices,
// 2 bar), optionally the task shown in the explanation, and shows it modally; afterwards
// chosenName holds the accepted printer (empty after "Cancelar" or with no printer installed)
// and chosenIndex its position in the list (-1 after "Cancelar"). The list is given by the
// caller: the printers the system has (QPrinterInfo through SystemPrinterNames) in its order.
#pragma once

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace korban::app {

class TF_Printers : public QDialog {
    Q_OBJECT
public:
    explicit TF_Printers(const std::vector<std::string>& printers, QWidget* parent = nullptr);

    int mode = 0;
    int initialIndex = 0;
    QString task;            // "Cocina": named in the explanation when given
    QString chosenName;
    int chosenIndex = -1;

    QComboBox* list() const { return list_; }
    // The title the mode gives.
    static QString TitleFor(int mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accepted();
    void cancelled();

    QComboBox* list_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
};

}  // namespace korban::app
