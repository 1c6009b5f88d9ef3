// TF_Fpagos: the payment methods file form. The shared file-form pattern (ui::MaintenanceForm)
// over TB_FPAGOS with the code (given by the data module's counter, read-only), the name and
// the cash switch ("S" when money taken this way increases the cash in the till); F12 previews
// the list of payment methods. Opened from the menu's "Formas Pago" and, nested, from a form
// that already has TB_FPAGOS open.
#pragma once

#include "ui/maintenance_form.h"

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
}

namespace korban::catalogue {

class TF_Fpagos : public ui::MaintenanceForm {
    Q_OBJECT
public:
    // `dataFolder`: where DATOS_FP.DBF lives, for the search.
    TF_Fpagos(data::TDM_TABLAS& tables, const QString& dataFolder, ui::MessageService& messages, bool nested,
              QWidget* parent = nullptr);

    ui::DbEdit* codeEdit() const { return codigo_; }
    ui::DbEdit* nameEdit() const { return fpago_; }
    ui::DbEdit* cashEdit() const { return incrementa_; }

private:
    ui::DbEdit* codigo_ = nullptr;
    ui::DbEdit* fpago_ = nullptr;
    ui::DbEdit* incrementa_ = nullptr;
};

}  // namespace korban::catalogue
