/*
 * Connects the report classes to the program shell: six listing dialogs become launcher entries
 * that run modally, and five print functions each preview one table through a helper that restores
 * the table's open state and position afterwards.
 */
#include "report_forms.h"

#include "catalogue_layouts.h"
#include "listing_forms.h"
#include "tqr_standard_preview.h"

#include "app/form_launcher.h"
#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

namespace korban::reports {
namespace {

template <typename Form>
void registerListing(app::ShellFormLauncher& launcher, app::FormId id) {
    // The lambda keeps a reference to launcher, which must outlive the registration; without a
    // data module nothing opens.
    launcher.registerForm(id, [&launcher](QWidget* parent, app::Workstation& workstation) {
        data::TDM_TABLAS* tables = launcher.tables();
        if (!tables) return;
        const app::WorkstationState& state = workstation.state();
        Form form(*tables, state.data_folder, state.quantity_decimals, launcher.messages(), parent);
        form.exec();
    });
}

// Previews one file's report over its handle and leaves the handle as it found it.
template <typename Report>
void printFile(store::TTzDbf& table, ui::MessageService& messages, QWidget* parent) {
    // The handle is opened only if it was closed, and then closed again; an already open handle is
    // moved back to the bookmarked record, if it had one.
    const bool opened = !table.Active();
    if (opened) table.Open();
    const store::Bookmark here = table.GetBookmark();
    {
        // The report lives in its own block so it is destroyed before the handle is closed or
        // repositioned.
        Report report(table);
        PreviewReport(report, messages, parent);
    }
    if (opened) table.Close();
    else if (here.valid()) table.GotoBookmark(here);
}

}  // namespace

void RegisterReportForms(app::ShellFormLauncher& launcher) {
    registerListing<TF_IMP_ART>(launcher, app::FormId::ListArticulos);
    registerListing<TF_IMP_ART1>(launcher, app::FormId::ListTarifas);
    registerListing<TF_IMP_ART2>(launcher, app::FormId::Minimos);
    registerListing<TF_IMP_ART3>(launcher, app::FormId::Inventario);
    registerListing<TF_IMP_CLI>(launcher, app::FormId::ListClientes);
    registerListing<TF_IMP_PRV>(launcher, app::FormId::ListProveedores);
}

void PrintArticulos(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent) {
    printFile<Tprn_Articulos>(tables.TB_ARTICULOS, messages, parent);
}

void PrintFamilias(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent) {
    printFile<Tprn_Familias>(tables.TB_FAMILIAS, messages, parent);
}

void PrintFpagos(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent) {
    printFile<Tprn_Fpagos>(tables.TB_FPAGOS, messages, parent);
}

void PrintClientes(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent) {
    printFile<Tprn_clientes>(tables.TB_CLIENTES, messages, parent);
}

void PrintProveedores(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent) {
    printFile<Tprn_proveedores>(tables.TB_PROVEEDORES, messages, parent);
}

}  // namespace korban::reports
