// TF_Pcaja: the till movements file form (money paid out of the drawer and cash put in), the
// shared file-form pattern over TB_PAGOS of the work year. Opened from the menu's "Pago por
// Caja" and from the 1024 terminal's "Pagos" and "Cobros"; the opening sets the caption and
// the mode (cash in stores amounts negated, see StoredMovementAmount). A new movement takes
// the working date and shift. The record is locked while it is modified or deleted. F12 opens
// the listing dialog TF_IMP_caja.
#pragma once

#include "till_payments_rules.h"

#include "ui/maintenance_form.h"

#include <functional>
#include <optional>

namespace korban::app {
struct WorkstationState;
}
namespace korban::ui {
class DbEdit;
}

class QLabel;

namespace korban::cash {

class TF_Pcaja : public ui::MaintenanceForm {
    Q_OBJECT
public:
    TF_Pcaja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
             MovementOpening opening, QWidget* parent = nullptr);
    ~TF_Pcaja() override;

    MovementMode mode() const { return mode_; }
    ui::DbEdit* edit(const QString& objectName) const;
    QLabel* shiftLabel() const { return shiftLabel_; }
    QLabel* cashInLabel() const { return cashIn_; }

    // The provider helpers: the search button (fcImageBtn1) and Ins in PROVEEDOR.
    void fcImageBtn1Click();
    void Inserta_pro();
    // F10 in IMPORTE.
    void calculatorKey();

    // Replaceable for tests: the calculator (nullopt when left), the nested providers form
    // (the code it showed when closed) and the listing dialog.
    std::function<std::optional<double>(double start)> calculator;
    std::function<QString()> nestedProviders;
    std::function<void()> openListing;

protected:
    void stateShown(bool editing) override;

private:
    void showShift();
    void checkBeforeAccept(store::TTzDbf& t);
    void refuse(const QString& title, const std::string& text, QWidget* focus);

    data::TDM_TABLAS& tables_;
    const app::WorkstationState& state_;
    ui::MessageService& messages_;
    MovementMode mode_;
    ui::TFBusca1 providerSearch_;
    QLabel* shiftLabel_ = nullptr;
    QLabel* cashIn_ = nullptr;
    bool wasEditing_ = false;
    Money storedBefore_;
    int listener_ = 0;
};

// The form as the menu and the terminal open it: modal, over `parent`.
void OpenPagosCaja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
                   MovementOpening opening, QWidget* parent);

}  // namespace korban::cash
