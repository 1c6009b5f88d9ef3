#include "parameters_model.h"

#include "preferences.h"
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

const std::string& empty() {
    static const std::string none;
    return none;
}

// What a letter box shows for a stored value: the value when it is one of its letters, the
// box's empty value when it is empty, and for a foreign value what the program makes of it
// (an "S"/"N" switch is on only when it is exactly "S").
std::string letterValue(const ParamField& field, const std::string& stored) {
    const std::string value = Upper(Trim(stored));
    const std::string letters = field.letters;
    if (value.size() == 1 && letters.find(value) != std::string::npos) return value;
    if (!value.empty() && letters == "SN") return "N";
    return field.emptyValue;
}

}  // namespace

const std::array<PortRole, 4>& PortRoles() {
    static const std::array<PortRole, 4> roles = {{{"imp_port", "dev_imp_port"},
                                                   {"coc_port", "dev_coc_port"},
                                                   {"bar_port", "dev_bar_port"},
                                                   {"visor_port", "dev_visor_port"}}};
    return roles;
}

ParametersModel::ParametersModel(Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages)
    : workstation_(workstation), tables_(tables), messages_(messages) {
    // The editor is alone with the control table for as long as it is open: the menu proved
    // that no other workstation has it, and holding it exclusive keeps it so.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& control = tables_.TB_CONTROL;
    try {
        control.Close();
        control.SetExclusive(true);
        control.HideDeletedRecs = true;
        control.Open();
        controlOpen_ = true;
    } catch (const store::DbfError&) {
        control.Close();
        messages_.error("Operación Incompleta.", "Se ha producido un Error: No se puede abrir el Fichero de Control");
    }
}

ParametersModel::~ParametersModel() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (store::TTzDbf* table : {&tables_.TB_CONTROL, &tables_.TB_CMESAS1, &tables_.TB_CMESAS2, &tables_.TB_CMESAS3,
                                 &tables_.TB_CMESAS4}) {
        try {
            if (table->State() == store::DataSetState::Edit || table->State() == store::DataSetState::Insert)
                table->Cancel();
            table->Close();
        } catch (const store::DbfError&) {
        }
        table->SetExclusive(false);
    }
}

void ParametersModel::activate() {
    if (activated_) return;
    activated_ = true;
    network_ = workstation_.state().isNetwork();
    loadSettings();
    loadControl();
}

std::string ParametersModel::notice() const {
    return network_ ? "* * * * * * Modifique estos parámetros desde el Servidor * * * * * * "
                    : "* * * * * * Para modifica estos valores cierre los otros terminales  * * * * * * ";
}

void ParametersModel::loadSettings() {
    const WorkstationState& s = workstation_.state();
    set("imp_port", s.ticket_port);
    set("coc_port", s.kitchen_port);
    set("bar_port", s.bar_port);
    set("visor_port", s.display_port);
    set("emulacion", s.ticket_emulation);
    set("OPERADOR", std::to_string(s.operator_number));
    const std::pair<const char*, std::string> switches[] = {
        {"OPE_FIJO", s.operator_fixed},    {"PVP_FIJO", s.fixed_prices},       {"IMP_AUTO", s.auto_ticket},
        {"IMP_AUTOC", s.auto_kitchen},     {"IMP_AUTOB", s.auto_bar},          {"Agrupa", s.group_articles},
        {"DEC_CANT", s.quantity_decimals ? "S" : "N"}, {"APERTURA_C", s.drawer_after_sale}, {"pantalla", s.sales_screen}};
    for (const auto& [name, stored] : switches) set(name, letterValue(*FindParameterField(name), stored));
    for (int zone = 1; zone <= 4; ++zone) {
        set(ZoneCountName(zone), s.zone_tables[zone - 1]);
        set(ZoneCaptionName(zone), s.zone_names[zone - 1]);
        set(ZoneIncreaseName(zone), s.zone_increase[zone - 1]);
    }
    set("pre_ticket", s.ticket_printer);
    set("pre_cocina", s.kitchen_printer);
    set("pre_barra", s.bar_printer);
    set("pre_facturas", s.invoice_printer);
    const auto& checks = TicketLayoutChecks();
    for (std::size_t i = 0; i < checks.size(); ++i)
        set(checks[i], i < s.ticket_config.size() && s.ticket_config[i] == 'S' ? "S" : "N");
    const char lines = s.ticket_config.size() > 20 ? s.ticket_config[20] : '0';
    set("TK_LN", std::string(1, lines >= '0' && lines <= '9' ? lines : '0'));
    const std::string network = Trim(s.network_folder);
    set("Edit1", network.empty() || network == "ERROR" ? kLocalModeText : s.network_folder);

    const IniFile ini(s.settingsFile());
    for (const std::string& port : PrinterPortNames())
        if (IsDevicePortName(port)) devices_[port] = PortDevice(ini, port);
    loadedDevices_ = devices_;
}

void ParametersModel::loadControl() {
    for (const ParamField& f : ParameterFields())
        if (*f.field && !std::string(f.name).starts_with("Mesas") && !std::string(f.name).starts_with("Dmesas") &&
            !std::string(f.name).starts_with("Imesas"))
            set(f.name, "");
    if (!controlOpen_) return;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& control = tables_.TB_CONTROL;
    try {
        if (!control.FindExact(std::to_string(workstation_.state().work_year))) {
            for (const char* name : {"BUSQUEDA", "MODO"}) set(name, FindParameterField(name)->emptyValue);
            return;
        }
        for (const ParamField& f : ParameterFields()) {
            const std::string name = f.name;
            if (!*f.field || name.starts_with("Mesas") || name.starts_with("Dmesas") || name.starts_with("Imesas"))
                continue;
            std::string text = control.FieldByName(f.field).AsString();
            if (name == "COD_POSTAL" && !text.empty()) text = PadLeft(text, 5, "0");
            if (f.input == ParamInput::Letters && name != "IMPUESTO") text = letterValue(f, text);
            set(name, text);
        }
    } catch (const store::DbfError&) {
        messages_.error("Operación Incompleta.", "Se ha producido un Error: No se puede abrir el Fichero de Control");
    }
}

const std::string& ParametersModel::value(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? empty() : it->second;
}

void ParametersModel::set(const std::string& name, const std::string& text) {
    auto& slot = values_[name];
    if (slot == text) return;
    slot = text;
    if (onValueChanged) onValueChanged(name);
}

void ParametersModel::setValue(const std::string& name, const std::string& text) { values_[name] = text; }

std::string ParametersModel::leave(const std::string& name) {
    const ParamField* field = FindParameterField(name);
    if (!field) return value(name);
    if (name == "OPERADOR") {
        const long long number = std::atoll(value(name).c_str());
        if (number == 0) {
            set(name, "1");
        } else if (number > 10) {
            messages_.warning("Valor Incorrecto", "El operador debe ser (1-10).");
            set(name, "0");
        }
    } else if (value(name).empty() && *field->emptyValue) {
        set(name, field->emptyValue);
    }
    return value(name);
}

bool ParametersModel::setZoneCount(int zone, const std::string& count) {
    const int tables = std::atoi(count.c_str());
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    std::optional<int> capacity;
    const std::filesystem::path file = tables_.FileOf(tables_.Handle("TB_MESAS" + std::to_string(zone)));
    try {
        capacity = data::StateTableTicketSlots(file);
    } catch (const store::DbfError&) {
        capacity.reset();
    }
    if (capacity && tables > *capacity) {
        messages_.warning(
            "Nº de Mesas",
            q("La ZONA " + std::to_string(zone) + " no puede tener " + std::to_string(tables) + " mesas en " +
              std::to_string(workstation_.state().work_year) + ".\n\nSu fichero de mesas abiertas (" +
              file.filename().string() + ") es de una versión anterior y solo guarda el ticket de las mesas 1 a " +
              std::to_string(*capacity) + ".\nElija " + std::to_string(*capacity) +
              " mesas o menos para esta zona; el fichero del año próximo admitirá hasta 120."));
        if (onValueChanged) onValueChanged(ZoneCountName(zone));
        return false;
    }
    set(ZoneCountName(zone), count);
    return true;
}

std::string ParametersModel::layoutString() const {
    std::string layout;
    for (const char* check : TicketLayoutChecks()) layout += value(check) == "S" ? 'S' : 'N';
    const std::string& lines = value("TK_LN");
    layout += lines.size() == 1 && lines[0] >= '0' && lines[0] <= '9' ? lines[0] : ' ';
    return layout;
}

std::string ParametersModel::selectedPort(const std::string& portControl) const {
    return Upper(Trim(value(portControl)));
}

bool ParametersModel::roleHasDevice(const std::string& portControl) const {
    return IsDevicePortName(selectedPort(portControl));
}

std::string ParametersModel::roleDevice(const std::string& portControl) const {
    const auto it = devices_.find(selectedPort(portControl));
    return it == devices_.end() ? std::string() : it->second;
}

void ParametersModel::setRoleDevice(const std::string& portControl, const std::string& device) {
    if (!roleHasDevice(portControl)) return;
    devices_[selectedPort(portControl)] = device;
    // Two roles on the same port share its device: both boxes show the change.
    for (const PortRole& role : PortRoles())
        if (role.port != portControl && selectedPort(role.port) == selectedPort(portControl) && onValueChanged)
            onValueChanged(role.device);
}

std::string ParametersModel::roleDeviceNote(const std::string& portControl) const {
    if (!roleHasDevice(portControl)) return {};
    const std::string device = Trim(roleDevice(portControl));
    std::error_code ec;
    if (device.empty() || std::filesystem::exists(device, ec)) return {};
    return "No existe en este equipo";
}

TPreferencias& ParametersModel::preferences() {
    if (TPreferencias* shared = workstation_.preferences()) return *shared;
    if (!ownPreferences_)
        ownPreferences_ = std::make_unique<TPreferencias>(workstation_.state().settingsFile(), messages_);
    return *ownPreferences_;
}

bool ParametersModel::helpEnabled() const { return workstation_.state().help_enabled; }
bool ParametersModel::dailyCopyEnabled() const { return workstation_.state().daily_copy_enabled; }

void ParametersModel::toggleHelp() {
    TPreferencias& prefs = preferences();
    prefs.SetHelpEnabled(workstation_.state().help_enabled);
    workstation_.editState().help_enabled = !prefs.HelpDisabled();
    workstation_.stateChanged();
}

void ParametersModel::toggleDailyCopy() {
    TPreferencias& prefs = preferences();
    prefs.SetDailyCopyEnabled(workstation_.state().daily_copy_enabled);
    workstation_.editState().daily_copy_enabled = !prefs.DailyCopyDisabled();
    workstation_.stateChanged();
}

void ParametersModel::useLocalMode() { set("Edit1", kLocalModeText); }

void ParametersModel::chooseNetworkFolder(const std::string& folder) {
    if (!Trim(folder).empty()) set("Edit1", FolderWithSeparator(Trim(folder)));
}

// The number of the last record in the table's first order, the highest number used.
// nullopt when the table cannot be opened (told when `report`).
std::optional<long long> ParametersModel::lastUsedNumber(const CounterSource& source, bool report) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& table = tables_.Handle(source.handle);
    const bool wasOpen = table.Active();
    try {
        if (!wasOpen) {
            table.HideDeletedRecs = true;
            table.Open();
        }
        table.Last();
        const long long number = table.IsEmpty() ? 0 : std::atoll(Trim(table.FieldByName(source.codeField).AsString()).c_str());
        if (!wasOpen) table.Close();
        return number;
    } catch (const store::DbfError&) {
        try {
            if (!wasOpen) table.Close();
        } catch (const store::DbfError&) {
        }
        if (report)
            messages_.error("Operación Incompleta.",
                            q(std::string("Se ha producido un Error: No se puede abrir el Fichero de ") + source.fileText));
        return std::nullopt;
    }
}

void ParametersModel::recountCounters() {
    for (const CounterSource& source : CounterSources())
        if (const auto number = lastUsedNumber(source, true)) set(source.counter, std::to_string(*number));
}

void ParametersModel::createGeneralSaleArticle(const std::string& picture) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& articles = tables_.TB_ARTICULOS;
    const bool wasOpen = articles.Active();
    try {
        if (!wasOpen) {
            articles.HideDeletedRecs = true;
            articles.Open();
        }
        articles.SetOrderToTag("Datos_a1");
        const bool found = articles.FindExact("1");
        if (found) articles.Edit();
        else articles.Insert();
        auto setText = [&](const char* field, const std::string& text) { articles.FieldByName(field).SetAsString(text); };
        articles.FieldByName("CODIGO").SetAsInteger(1);
        setText("REFERENCIA", found ? "1" : "0");
        setText("R_CODIGO", found ? "0" : "1");
        articles.FieldByName("FAMILIA").SetAsInteger(1);
        articles.FieldByName("IVA").SetAsInteger(1);
        setText("DESCRIPCIO", "VENTAS VARIAS");
        articles.FieldByName("PICTURE").SetAsBytes(picture);
        setText("DESC_CTA", " VARIOS ");
        setText("SIMPLE", "S");
        setText("MOSTRAR", "S");
        setText("SALIDA", "N");
        articles.Post();
        if (!wasOpen) articles.Close();
        // A new article takes a number from the articles' counter; the box follows, so that
        // accepting does not give the number back.
        if (controlOpen_ && tables_.TB_CONTROL.FindExact(std::to_string(workstation_.state().work_year))) {
            const long long counter = tables_.TB_CONTROL.FieldByName("N_ARTICULO").AsInteger();
            if (counter > std::atoll(value("N_ARTICULO").c_str())) set("N_ARTICULO", std::to_string(counter));
        }
        messages_.information("Varios", found ? "El artículo 1 es ahora el de VENTAS VARIAS."
                                              : "Se ha creado el artículo 1, VENTAS VARIAS.");
    } catch (const std::exception& e) {
        try {
            if (articles.State() != store::DataSetState::Browse && articles.Active()) articles.Cancel();
            if (!wasOpen) articles.Close();
        } catch (const std::exception&) {
        }
        messages_.error("Varios", q(std::string("No se ha podido crear el artículo de VENTAS VARIAS:\n\n") + e.what()));
    }
}

}  // namespace korban::app
