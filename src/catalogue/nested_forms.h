// Opening a catalogue file form from another form ("nested"): the goods receipt, budget,
// invoicing and payments-out forms, and the catalogue forms themselves, let the user add or
// look up an article, family, client, provider or payment method without leaving the document
// they are on. Each function shows the form modally over `parent` and answers the text of the
// form's code box when it closed: the code of the record the user left current (a new one
// just added, or one found with F10), empty when the file is empty. The caller puts that code
// into its own box.
//
// The caller's tables are left as they are: a table the caller has open stays open, keeps its
// order and is not closed; a table the form needs that the caller has closed is opened for the
// form and closed again afterwards. The caller's handle keeps its order, filter and scope; its
// current record is the one the form left current (the caller reads the code, not the
// position). `run` replaces the modal loop (tests drive the form with it and then let it
// close); by default the form runs until the user closes it.
#pragma once

#include "catalogue_settings.h"

#include <QString>

#include <functional>

class QWidget;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MaintenanceForm;
class MessageService;
}  // namespace korban::ui

namespace korban::catalogue {

using NestedRun = std::function<void(ui::MaintenanceForm& form)>;

QString OpenNestedArticulos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                            QWidget* parent, const NestedRun& run = {});
QString OpenNestedFamilias(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           QWidget* parent, const NestedRun& run = {});
QString OpenNestedClientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           QWidget* parent, const NestedRun& run = {});
QString OpenNestedProveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings,
                              ui::MessageService& messages, QWidget* parent, const NestedRun& run = {});
QString OpenNestedFpagos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         QWidget* parent, const NestedRun& run = {});

}  // namespace korban::catalogue
