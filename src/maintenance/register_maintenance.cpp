#include "register_maintenance.h"

#include "app/exclusive_access.h"
#include "app/form_launcher.h"
#include "app/shell_model.h"
#include "copy_forms.h"
#include "data/tdm_tablas.h"
#include "restore.h"
#include "store/errors.h"
#include "tf_cierre.h"
#include "tf_sort.h"

namespace korban::maintenance {

namespace {

// A restore may bring another year's settings: the menu takes them from the control record
// again, as at start-up.
void reloadAfterRestore(app::Workstation& workstation, const RestoreResult& result) {
    if (result.outcome != RestoreOutcome::Restored) return;
    if (auto* shell = dynamic_cast<app::ShellModel*>(&workstation)) shell->loadControlRecord();
}

// The hold a restore, a pack or the close takes counts this workstation's own open handles as
// another user's, and the exclusive test does too. No function is open while the menu shows, and
// each opens the handles it needs when it starts, so they are all closed first.
void closeOwnHandles(app::ShellFormLauncher& launcher) {
    if (!launcher.tables()) return;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (store::TTzDbf* handle : launcher.tables()->Handles()) {
        try {
            const store::DataSetState state = handle->State();
            if (state == store::DataSetState::Insert || state == store::DataSetState::Edit) handle->Cancel();
            handle->Close();
        } catch (const store::DbfError&) {
            // A handle that cannot close holds nothing more worth keeping.
        }
    }
}

}  // namespace

void RegisterMaintenanceForms(app::ShellFormLauncher& launcher) {
    using app::FormId;
    launcher.registerForm(FormId::OrdenarPurgar, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (!launcher.tables()) return;
        closeOwnHandles(launcher);
        app::DbfExclusiveAccessProbe probe;
        Tf_sort form(*launcher.tables(), workstation, probe, launcher.messages(), parent);
        form.exec();
    });
    launcher.registerForm(FormId::CierreAnual, [&launcher](QWidget* parent, app::Workstation& workstation) {
        if (!launcher.tables()) return;
        closeOwnHandles(launcher);
        app::DbfExclusiveAccessProbe probe;
        TF_Cierre form(*launcher.tables(), workstation, probe, launcher.messages(), parent);
        form.exec();
    });
    launcher.registerForm(FormId::Seguridad, [&launcher](QWidget* parent, app::Workstation& workstation) {
        Tib_zip form(workstation, launcher.messages(), {}, parent);
        form.exec();
    });
    launcher.registerForm(FormId::Restaurar, [&launcher](QWidget* parent, app::Workstation& workstation) {
        closeOwnHandles(launcher);
        Tib_unzip form(workstation, launcher.messages(), {}, parent);
        form.exec();
        reloadAfterRestore(workstation, form.restoreResult());
    });
    launcher.registerForm(FormId::RecuperarDiarias, [&launcher](QWidget* parent, app::Workstation& workstation) {
        closeOwnHandles(launcher);
        TF_RCOPIA form(workstation, launcher.messages(), {}, parent);
        form.exec();
        reloadAfterRestore(workstation, form.restoreResult());
    });
    launcher.registerForm(FormId::BorrarDiarias, [&launcher](QWidget* parent, app::Workstation& workstation) {
        TF_BCOPIA form(workstation, launcher.messages(), parent);
        form.exec();
    });
}

void AttachToShell(app::ShellModel& shell) {
    shell.setDataRepair([](const app::WorkstationState& state) {
        try {
            RepairInterruptedRestore(state.data_folder);
        } catch (const std::exception&) {
            // Left for the next restore, which repairs first and refuses to go on if it cannot.
        }
    });
}

}  // namespace korban::maintenance
