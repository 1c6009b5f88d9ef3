/*
 * Registers the catalogue's forms with the shell launcher, one factory per menu form id. Each
 * registration goes through the add helper. At the moment the form is opened, that helper checks
 * that the data module is loaded, builds the catalogue settings from the workstation's state,
 * makes the form with the factory and runs it modally. The form is destroyed when exec returns,
 * because the unique_ptr holding it goes out of scope.
 */
#include "catalogue_forms.h"

#include "catalogue_settings.h"
#include "party_forms.h"
#include "tf_articulos.h"
#include "tf_familias.h"
#include "tf_fpagos.h"
#include "tfe_estadisticas.h"
#include "tf_borrado.h"
#include "tf_compras.h"
#include "tm_tarifa.h"

#include "app/form_launcher.h"
#include "data/tdm_tablas.h"

namespace korban::catalogue {

namespace {

// A form made from the data module, the workstation's settings and the launcher's messages,
// shown modally until the user closes it.
template <typename Make>
void add(app::ShellFormLauncher& launcher, app::FormId id, Make make) {
    // The launcher is captured by reference, so it must outlive every registered callback; the
    // factory is captured by copy.
    launcher.registerForm(id, [&launcher, make](QWidget* parent, app::Workstation& workstation) {
        // With no data module loaded, opening the entry does nothing and shows no message.
        if (!launcher.tables()) return;
        // The settings are built again at each opening, so a form gets the work date, rates and
        // price mode current when it opens, not when it was registered.
        const CatalogueSettings settings = SettingsOf(workstation.state());
        auto form = make(*launcher.tables(), settings, launcher.messages(), parent);
        form->exec();
    });
}

}  // namespace

void RegisterCatalogueForms(app::ShellFormLauncher& launcher) {
    using app::FormId;
    using data::TDM_TABLAS;
    using ui::MessageService;
    add(launcher, FormId::Articulos, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TF_Articulos>(t, s, m, false, p);
    });
    add(launcher, FormId::Familias, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TF_Familias>(t, s, m, false, p);
    });
    add(launcher, FormId::Clientes, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TF_Clientes>(t, s, m, false, p);
    });
    add(launcher, FormId::Proveedores, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TF_Proveedores>(t, s, m, false, p);
    });
    add(launcher, FormId::EstClientes, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TFE_Clientes>(t, s, m, p);
    });
    add(launcher, FormId::EstProveedores,
        [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
            return std::make_unique<TFE_Proveedores>(t, s, m, p);
        });
    add(launcher, FormId::FormasPago, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        // The payment-methods form gets only the data folder out of the settings.
        return std::make_unique<TF_Fpagos>(t, s.dataFolder, m, false, p);
    });
    add(launcher, FormId::ModTarifas, [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
        return std::make_unique<TM_Tarifa>(t, s, m, p);
    });
    add(launcher, FormId::EntradaMercancia,
        [](TDM_TABLAS& t, const CatalogueSettings& s, MessageService& m, QWidget* p) {
            return std::make_unique<TF_Compras>(t, s, m, p);
        });
    add(launcher, FormId::ReiniciarStock,
        [](TDM_TABLAS& t, const CatalogueSettings&, MessageService& m, QWidget* p) {
            return std::make_unique<TF_Borrado>(t, m, p);
        });
}

}  // namespace korban::catalogue
