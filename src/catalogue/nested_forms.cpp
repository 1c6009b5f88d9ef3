/*
 * Opens a catalogue form modally from another form and returns the code the form left in its code
 * box. One template, runNested, does the work for every kind. It guards the caller's table while
 * the form runs, builds the form in nested mode through a small factory, and then either hands the
 * form to the caller's run function or runs its modal loop. Afterwards it cancels any open edit,
 * reads the code, and closes the tables the form opened for itself. The public functions differ
 * only in which table of the data module is guarded and which factory builds the form.
 */
#include "nested_forms.h"

#include "party_forms.h"
#include "tf_articulos.h"
#include "tf_familias.h"
#include "table_use.h"
#include "tf_fpagos.h"

#include "data/tdm_tablas.h"
#include "ui/db_edit.h"

#include <memory>

namespace korban::catalogue {

namespace {

// The caller's handle is guarded by TableUse for the whole run, before the form is built and so
// before it touches the table.
template <typename Form>
QString runNested(store::TTzDbf& table, std::unique_ptr<Form> (*make)(data::TDM_TABLAS&, const CatalogueSettings&,
                                                                      ui::MessageService&, QWidget*),
                  data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                  QWidget* parent, const NestedRun& run) {
    TableUse caller(table);
    std::unique_ptr<Form> form = make(tables, settings, messages, parent);
    // A given run function replaces exec(). A test drives the form through it, and the cleanup
    // below still runs afterwards.
    if (run) run(*form);
    else form->exec();
    // A form closed from outside while a record was open for editing leaves nothing half done.
    if (form->model().editing()) form->model().cancel();
    // The code box text is trimmed. An empty file leaves it empty, and that is what the caller
    // receives.
    const QString code = form->codeEdit()->text().trimmed();
    // The tables the form opened for itself (its companions) go with it, however it ended.
    if (form->model().opened()) form->model().close();
    return code;
}

// Each factory passes true as the nested flag, so the form is built in its nested mode.
std::unique_ptr<TF_Articulos> makeArticulos(data::TDM_TABLAS& t, const CatalogueSettings& s, ui::MessageService& m,
                                            QWidget* p) {
    return std::make_unique<TF_Articulos>(t, s, m, true, p);
}
std::unique_ptr<TF_Familias> makeFamilias(data::TDM_TABLAS& t, const CatalogueSettings& s, ui::MessageService& m,
                                          QWidget* p) {
    return std::make_unique<TF_Familias>(t, s, m, true, p);
}
std::unique_ptr<TF_Clientes> makeClientes(data::TDM_TABLAS& t, const CatalogueSettings& s, ui::MessageService& m,
                                          QWidget* p) {
    return std::make_unique<TF_Clientes>(t, s, m, true, p);
}
std::unique_ptr<TF_Proveedores> makeProveedores(data::TDM_TABLAS& t, const CatalogueSettings& s,
                                                ui::MessageService& m, QWidget* p) {
    return std::make_unique<TF_Proveedores>(t, s, m, true, p);
}
// TF_Fpagos takes only the data folder from the settings, not the whole settings object.
std::unique_ptr<TF_Fpagos> makeFpagos(data::TDM_TABLAS& t, const CatalogueSettings& s, ui::MessageService& m,
                                      QWidget* p) {
    return std::make_unique<TF_Fpagos>(t, s.dataFolder, m, true, p);
}

}  // namespace

QString OpenNestedArticulos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                            QWidget* parent, const NestedRun& run) {
    return runNested<TF_Articulos>(tables.TB_ARTICULOS, makeArticulos, tables, settings, messages, parent, run);
}

QString OpenNestedFamilias(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           QWidget* parent, const NestedRun& run) {
    return runNested<TF_Familias>(tables.TB_FAMILIAS, makeFamilias, tables, settings, messages, parent, run);
}

QString OpenNestedClientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           QWidget* parent, const NestedRun& run) {
    return runNested<TF_Clientes>(tables.TB_CLIENTES, makeClientes, tables, settings, messages, parent, run);
}

QString OpenNestedProveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings,
                              ui::MessageService& messages, QWidget* parent, const NestedRun& run) {
    return runNested<TF_Proveedores>(tables.TB_PROVEEDORES, makeProveedores, tables, settings, messages, parent, run);
}

QString OpenNestedFpagos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         QWidget* parent, const NestedRun& run) {
    return runNested<TF_Fpagos>(tables.TB_FPAGOS, makeFpagos, tables, settings, messages, parent, run);
}

}  // namespace korban::catalogue
