#include "cash_forms.h"

#include "tf_resultado.h"
#include "tf_resultado1.h"
#include "till_session.h"

#include "app/form_launcher.h"
#include "devices/device_set.h"

namespace korban::cash {
namespace {

// Each window gets the devices of the workstation for as long as it is open.
template <typename Window>
void registerTill(app::ShellFormLauncher& launcher, app::FormId id) {
    launcher.registerForm(id, [&launcher](QWidget* parent, app::Workstation& workstation) {
        data::TDM_TABLAS* tables = launcher.tables();
        if (!tables) return;
        const app::WorkstationState& state = workstation.state();
        devices::Devices devices(state, launcher.messages());
        Window window(TillContext{*tables, state, launcher.messages(), devices.channel(), {}}, parent);
        window.exec();
    });
}

}  // namespace

void RegisterCashForms(app::ShellFormLauncher& launcher) {
    registerTill<TF_resultado>(launcher, app::FormId::ControlCaja);
    registerTill<TF_resultado1>(launcher, app::FormId::InicioCierreCaja);
}

}  // namespace korban::cash
