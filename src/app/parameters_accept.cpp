// Accepting the parameters editor: every check first, then the stores in the order that keeps
// them whole. The four zones' new table lists are written beside the old ones; KORBAN.INI is
// replaced in one step; only then do the lists take the place of the old ones and is the
// control record posted. A refusal or a failure before that point changes nothing.
#include "parameters_model.h"

#include "control_record.h"
#include "settings.h"
#include "text_helpers.h"

#include "data/tdm_tablas.h"
#include "data/zone_tables.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <QString>

#include <filesystem>

namespace korban::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

long long numberOf(const std::string& text) { return std::atoll(Trim(text).c_str()); }

}  // namespace

bool ParametersModel::checkNetworkFolder(std::string& folder) {
    folder = Trim(value("Edit1"));
    if (folder == kLocalModeText) folder.clear();
    if (folder.empty()) return true;
    folder = FolderWithSeparator(folder);
    std::error_code ec;
    std::string problem;
    if (!std::filesystem::is_directory(folder, ec))
        problem = "La carpeta de red\n" + folder + "\nno existe o no está accesible desde este equipo.";
    else if (!FileExistsIgnoringCase(folder + "Datos", "control.dbf"))
        problem = "La carpeta de red\n" + folder + "\nno contiene los datos de KORBAN (falta Datos/control.dbf).";
    if (problem.empty()) return true;
    messages_.warning("Red", q(problem + "\n\nElija la carpeta del programa en el servidor, o \"" + kLocalModeText +
                               "\" para trabajar con los datos de este equipo."));
    if (onFocusRequest) onFocusRequest("Edit1");
    return false;
}

// The operator box's rule as when it is left: 0 or nothing becomes 1 silently, above 10 is
// refused with its message (and the box then reads 0, which the next try takes as 1).
bool ParametersModel::checkOperator() {
    if (numberOf(value("OPERADOR")) <= 10) {
        leave("OPERADOR");
        return true;
    }
    leave("OPERADOR");
    if (onFocusRequest) onFocusRequest("OPERADOR");
    return false;
}

bool ParametersModel::checkDevices() {
    for (const PortRole& role : PortRoles()) {
        if (!roleHasDevice(role.port)) continue;
        const std::string device = Trim(roleDevice(role.port));
        bool sound = !device.empty() && device.front() == '/';
        for (unsigned char c : device) sound = sound && c >= 0x20;
        if (sound) continue;
        messages_.warning("Puertos", q("El dispositivo del puerto " + selectedPort(role.port) +
                                       " debe ser una ruta completa de este equipo,\npor ejemplo /dev/usb/lp0 o "
                                       "/dev/ttyUSB0."));
        if (onFocusRequest) onFocusRequest(role.device);
        return false;
    }
    return true;
}

bool ParametersModel::checkZoneSizes() {
    for (int zone = 1; zone <= 4; ++zone)
        if (!setZoneCount(zone, value(ZoneCountName(zone)))) {
            if (onFocusRequest) onFocusRequest(ZoneCountName(zone));
            return false;
        }
    return true;
}

// A counter below the last number used would give new documents and codes numbers that exist
// already: the user is asked to take the last number used instead.
bool ParametersModel::checkCounters() {
    if (!controlOpen_) return true;
    for (const CounterSource& source : CounterSources()) {
        const auto used = lastUsedNumber(source, false);
        const long long counter = numberOf(value(source.counter));
        if (!used || counter >= *used) continue;
        const std::string label = Trim(FindParameterField(source.counter)->label);
        const bool take = messages_.askYesNo(
            "Contadores",
            q("El contador " + label.substr(0, label.size() - 2) + " (" + std::to_string(counter) +
              ") es menor que el último número usado (" + std::to_string(*used) +
              ").\nLos nuevos se numerarían con números que ya existen.\n\n¿Pongo el contador en " +
              std::to_string(*used) + "?"));
        if (!take) {
            if (onFocusRequest) onFocusRequest(source.counter);
            return false;
        }
        set(source.counter, std::to_string(*used));
    }
    return true;
}

std::vector<IniEntry> ParametersModel::settingsEntries(const std::string& network) const {
    std::vector<IniEntry> entries = {{ini::kRed, ini::kDirectorio, network}};
    for (const ParamField& f : ParameterFields()) {
        if (!*f.section || f.input == ParamInput::Check || f.input == ParamInput::Folder) continue;
        if (std::string(f.name) == "TK_LN") continue;
        entries.push_back({f.section, f.key, value(f.name)});
    }
    entries.push_back({ini::kTicket, ini::kConfigImpresion, layoutString()});
    for (const auto& [port, device] : devices_)
        if (device != loadedDevices_.at(port)) entries.push_back(PortDeviceEntry(port, device));
    return entries;
}

bool ParametersModel::storeControl() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& control = tables_.TB_CONTROL;
    const std::string year = std::to_string(workstation_.state().work_year);
    try {
        if (control.FindExact(year)) {
            control.Edit();
        } else {
            control.Append();
            control.FieldByName("REFERENCIA").SetAsString(year);
        }
        for (const ParamField& f : ParameterFields()) {
            if (!*f.field) continue;
            store::TTzField& field = control.FieldByName(f.field);
            std::string text = value(f.name);
            if (std::string(f.name) == "BUSQUEDA" && text.empty()) text = "R";
            if (text.empty() && field.DataType() != store::FieldType::Character) field.Clear();
            else field.SetAsString(text);
        }
        if (!control.Post()) throw store::DbfError(store::ErrorCode::LockFailed, "control.dbf");
        return true;
    } catch (const std::exception& e) {
        try {
            if (control.State() != store::DataSetState::Browse) control.Cancel();
        } catch (const std::exception&) {
        }
        messages_.error("Operación Incompleta.",
                        q(std::string("No se han podido guardar los datos de la empresa en el fichero de control:\n\n") +
                          e.what()));
        return false;
    }
}

void ParametersModel::updateState(const std::string& network) {
    WorkstationState& s = workstation_.editState();
    s.ticket_port = value("imp_port");
    s.kitchen_port = value("coc_port");
    s.bar_port = value("bar_port");
    s.display_port = value("visor_port");
    s.ticket_emulation = value("emulacion");
    s.operator_number = static_cast<int>(numberOf(value("OPERADOR")));
    s.operator_fixed = value("OPE_FIJO");
    s.fixed_prices = value("PVP_FIJO");
    s.auto_ticket = value("IMP_AUTO");
    s.auto_kitchen = value("IMP_AUTOC");
    s.auto_bar = value("IMP_AUTOB");
    s.quantity_decimals = value("DEC_CANT") == "S";
    s.drawer_after_sale = value("APERTURA_C");
    s.sales_screen = value("pantalla");
    s.group_articles = value("Agrupa");
    s.ticket_config = layoutString();
    s.ticket_printer = value("pre_ticket");
    s.kitchen_printer = value("pre_cocina");
    s.bar_printer = value("pre_barra");
    s.invoice_printer = value("pre_facturas");
    if (controlOpen_) {
        const char* rates[] = {"IVA1", "IVA2", "iva3", "iva4"};
        for (int i = 0; i < 4; ++i) {
            s.vat_rates[i] = static_cast<int>(numberOf(value(rates[i])));
            s.zone_tables[i] = std::to_string(numberOf(value(ZoneCountName(i + 1))));
            s.zone_names[i] = value(ZoneCaptionName(i + 1));
            s.zone_increase[i] = std::to_string(numberOf(value(ZoneIncreaseName(i + 1))));
        }
        s.search_mode = value("BUSQUEDA").empty() ? "R" : value("BUSQUEDA");
        s.master_password = Trim(value("ACCESO"));
        s.tax_regime = value("IMPUESTO");
        s.price_mode = value("MODO");
        s.company_name = Trim(value("EMPRESA"));
    }
    s.network_folder = network;
    s.resolveFolders();
    workstation_.stateChanged();
}

bool ParametersModel::accept() {
    std::string network;
    if (!checkNetworkFolder(network) || !checkOperator() || !checkDevices()) return false;
    if (controlOpen_ && (!checkZoneSizes() || !checkCounters())) return false;
    // Every box that is left empty takes its value, as if it had been left by hand.
    for (const ParamField& f : ParameterFields())
        if (*f.emptyValue && value(f.name).empty()) set(f.name, f.emptyValue);

    // The zones' lists are rebuilt in the folder whose control record is being edited, even
    // when the network folder changes: the new folder's lists belong to its own records.
    std::vector<std::unique_ptr<data::TableListRebuild>> lists;
    if (controlOpen_) {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        for (int zone = 1; zone <= 4; ++zone) {
            try {
                lists.push_back(std::make_unique<data::TableListRebuild>(
                    tables_, zone, static_cast<int>(numberOf(value(ZoneCountName(zone))))));
            } catch (const store::DbfError& e) {
                messages_.error("Operación Incompleta.",
                                q("No se ha podido rehacer la lista de mesas de la ZONA " + std::to_string(zone) + ":\n\n" +
                                  store::haltText(e) + "\n\nNo se ha cambiado nada."));
                return false;
            }
        }
    }

    std::string reason;
    if (!IniFile(workstation_.state().settingsFile()).writeAll(settingsEntries(network), &reason)) {
        messages_.error("Operación Incompleta.",
                        q("No se puede guardar la configuración de este puesto en\n" +
                          workstation_.state().settingsFile() + ":\n" + reason + ".\n\nNo se ha cambiado nada."));
        return false;
    }

    if (controlOpen_) {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        for (auto& list : lists) {
            try {
                list->commit();
            } catch (const store::DbfError& e) {
                messages_.error("Operación Incompleta.", q("No se ha podido poner la nueva lista de mesas de la ZONA " +
                                                            std::to_string(list->zone()) + ":\n\n" + store::haltText(e)));
                return false;
            }
        }
        if (!storeControl()) return false;
    }
    updateState(network);
    return true;
}

}  // namespace korban::app
