// Tf_sort: "Ordenar/Purgar". Explains the run, shows the general gauge from 0 to 27 tables,
// and runs SortAndPack on accept; "Error de Bloqueo" when another workstation has a table
// open. The form closes after the run in every case, and every handle of the run is closed and
// shared however the form is left.
#pragma once

#include "maintenance_dialog.h"
#include "sort_pack.h"

namespace korban::app {
class Workstation;
}

namespace korban::ui {
class MessageService;
}

namespace korban::maintenance {

class Tf_sort : public MaintenanceDialog {
    Q_OBJECT
public:
    Tf_sort(data::TDM_TABLAS& tables, app::Workstation& workstation, app::ExclusiveAccessProbe& probe,
            ui::MessageService& messages, QWidget* parent = nullptr);
    ~Tf_sort() override;

    const SortResult& runResult() const { return result_; }
    void done(int result) override;

protected:
    void mainAction() override;

private:
    app::Workstation& workstation_;
    ui::MessageService& messages_;
    SortAndPack run_;
    SortResult result_;
};

}  // namespace korban::maintenance
