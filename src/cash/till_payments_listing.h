// The printed list of till movements: the page report Tprn_r_Caja ("Relación de Pagos por
// Caja", letter landscape, one line per movement and the sum of the amounts) fed from rows
// read by ReadMovements, and the dialog TF_IMP_caja that asks by provider or by date and
// previews it on the invoice printer. The dialog never filters the payments handle: the
// selection is compared value by value while the rows are read.
#pragma once

#include "till_payments_rules.h"

#include "reports/banded_report.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace korban::app {
struct WorkstationState;
}
namespace korban::ui {
class MessageService;
class TouchButton;
}

namespace korban::cash {

class Tprn_r_Caja : public reports::BandedReport {
public:
    explicit Tprn_r_Caja(std::vector<MovementRow> rows);

private:
    std::vector<MovementRow> rows_;
};

class TF_IMP_caja : public QDialog {
    Q_OBJECT
public:
    TF_IMP_caja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
                QWidget* parent = nullptr);

    QRadioButton* byProvider() const { return byProvider_; }
    QRadioButton* byDate() const { return byDate_; }
    QLineEdit* EDIT1() const { return from_; }
    QLineEdit* EDIT2() const { return to_; }
    void choose(ListingBy by);
    // BOTON_PREVIEW: checks the boxes; previews and closes, or says why and focuses EDIT1.
    void BOTON_PREVIEWClick();

    // Tests and screenshots look at the report instead of the preview window.
    std::function<void(reports::BandedReport&)> previewReport;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    data::TDM_TABLAS& tables_;
    const app::WorkstationState& state_;
    ui::MessageService& messages_;
    ListingBy by_ = ListingBy::Provider;
    QLabel* title_ = nullptr;
    QRadioButton* byProvider_ = nullptr;
    QRadioButton* byDate_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
};

}  // namespace korban::cash
