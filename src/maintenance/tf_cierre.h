// TF_Cierre: "Cierre Anual". Explains the close, shows the gauge (grealizado) over the
// articles and runs YearEndClose at once on accept (no question); "Error de Bloqueo" when
// another workstation has the articles open. Esc or "Salir" leaves without changing anything.
// The articles and families are closed, the articles shared, however the form is left.
#pragma once

#include "maintenance_dialog.h"
#include "year_close.h"

namespace korban::app {
class Workstation;
}

namespace korban::ui {
class MessageService;
}

namespace korban::maintenance {

class TF_Cierre : public MaintenanceDialog {
    Q_OBJECT
public:
    TF_Cierre(data::TDM_TABLAS& tables, app::Workstation& workstation, app::ExclusiveAccessProbe& probe,
              ui::MessageService& messages, QWidget* parent = nullptr);
    ~TF_Cierre() override;

    const CloseResult& runResult() const { return result_; }
    void done(int result) override;

protected:
    void mainAction() override;
    void exitAction() override { reject(); }

private:
    ui::MessageService& messages_;
    YearEndClose run_;
    CloseResult result_;
};

}  // namespace korban::maintenance
