// The two Z windows: Tf_cajaz ("Resumen de Ventas ( Z) del dia", one date) and Tf_cajafz
// (" Caja entre fechas (Z)", a range of dates). Both show the articles of the period in three
// pairs of units and amount (sales, internal consumption, invitations), the three class
// totals, and print the result in the preview or on the ticket printer. Keys: Enter runs the
// query, Esc closes, F12 previews even while the print button is hidden. The work is ZQuery's.
#pragma once

#include "z_query.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace korban::ui {
class TouchButton;
}

namespace korban::cash {

class RowsGrid;

class ZWindow : public QDialog {
    Q_OBJECT
public:
    ZWindow(ZMode mode, data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
            devices::PrinterChannel& channel, QWidget* parent = nullptr);

    ZQuery& query() { return query_; }
    QLineEdit* firstDate() const { return first_; }
    QLineEdit* lastDate() const { return last_; }   // nullptr in the day window
    RowsGrid* grid() const { return grid_; }
    QLabel* totalLabel(int k) const { return totals_[k - 1]; }
    ui::TouchButton* printButton() const { return print_; }
    ui::TouchButton* ticketButton() const { return ticket_; }

    void runQuery();       // Btn_aceptarClick
    void previewReport();  // Btn_ImprimirClick
    void printTicket();    // Btn_ImprimirtClick

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildDates();
    QWidget* buildGrid();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void showResult();

    ZQuery query_;
    QLineEdit* first_ = nullptr;
    QLineEdit* last_ = nullptr;
    RowsGrid* grid_ = nullptr;
    QLabel* totals_[3] = {};
    ui::TouchButton* print_ = nullptr;
    ui::TouchButton* ticket_ = nullptr;
};

class Tf_cajaz : public ZWindow {
    Q_OBJECT
public:
    Tf_cajaz(data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
             devices::PrinterChannel& channel, QWidget* parent = nullptr);
};

class Tf_cajafz : public ZWindow {
    Q_OBJECT
public:
    Tf_cajafz(data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
              devices::PrinterChannel& channel, QWidget* parent = nullptr);
};

}  // namespace korban::cash
