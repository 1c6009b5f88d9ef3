#include "shell_model.h"

#include "module_hooks.h"

#include "daily_copy.h"
#include "folders.h"
#include "settings.h"
#include "text_helpers.h"
#include "ui/message_service.h"
#include "workstation_tag.h"

#include <QString>

#include <filesystem>

namespace fs = std::filesystem;

namespace korban::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const char* kShiftLetters = "UMTN";

}  // namespace

ShellModel::ShellModel(ShellSetup setup, ShellServices services)
    : setup_(std::move(setup)), services_(std::move(services)) {
    state_.program_folder = FolderWithSeparator(setup_.programFolder);
}

ShellModel::~ShellModel() = default;

std::string ShellModel::ShiftLabel(const std::string& shift, bool startupSpelling) {
    if (shift == "U") return "Turno Único";
    if (shift == "M") return "Turno de Mañana";
    if (shift == "T") return startupSpelling ? "Turno de tarde" : "Turno de Tarde";
    if (shift == "N") return "Turno de Noche";
    return {};
}

void ShellModel::start() {
    status_.lb_version = "Versión : " + setup_.version;
    chooseGroup(1);
    printers_ = services_.printerNames ? services_.printerNames() : std::vector<std::string>{};
    if (setup_.arguments.size() == 1) {
        const std::string arg = Trim(setup_.arguments.front());
        state_.invoice_layout = arg == "2" ? 2 : arg == "3" ? 3 : 0;
    }
    ini_ = std::make_unique<IniFile>(state_.settingsFile());
    state_.setWorkDate(services_.clock->today());
    state_.workstation_tag = MakeWorkstationTag(setup_.machineId, state_.program_folder);
    if (const auto error = ReadStartupSettings(*ini_, state_)) {
        services_.messages->error(texts::kAppTitle, q(*error));
        changed();
        return;
    }
    if (state_.network_folder == "ERROR") {
        ini_->write(ini::kRed, ini::kDirectorio, "");
        state_.network_folder.clear();
    }
    computePrinterIndexes();
    state_.resolveFolders();
    preferences_ = std::make_unique<TPreferencias>(state_.settingsFile(), *services_.messages);
    state_.help_enabled = !preferences_->HelpDisabled();
    state_.daily_copy_enabled = !preferences_->DailyCopyDisabled();
    status_.hints = state_.help_enabled;

    if (services_.splash) services_.splash->show();
    const bool activated = activateSplash();
    if (services_.splash) services_.splash->finish();
    if (!activated) {
        changed();
        return;
    }
    loadControlRecord();
    if (!Trim(state_.master_password).empty()) services_.forms->open(FormId::Login);
    announceShift();
    state_.setWorkDate(state_.work_date);
    const std::string label = ShiftLabel(state_.shift_code, true);
    status_.statusp_1 = LongDate(state_.work_date) + (label.empty() ? "" : "           /      " + label);
    status_.cp_red = state_.isNetwork();
    status_.statusp_0 = operatorText();
    state_.startup_complete = true;
    timerEnabled_ = true;
    changed();
}

bool ShellModel::makeFolder(const std::string& path) { return MakeFolderOrReport(path, *services_.messages); }

bool ShellModel::activateSplash() {
    state_.setWorkDate(state_.work_date);
    status_.cp_si = status_.cp_no = false;
    if (!state_.isNetwork()) {
        if (dataRepair_) dataRepair_(state_);
        bool created = false;
        if (!fs::exists(state_.data_folder)) {
            if (!makeFolder(state_.data_folder)) return false;
            created = true;
        }
        if (!fs::exists(state_.yearFolder())) {
            if (!makeFolder(state_.yearFolder())) return false;
            created = true;
            services_.messages->information("Inicio nuevo Año",
                                            "Aviso de Creación de nuevo año de trabajo.\n\n"
                                            "Revise en Parametros el nº de mesas en cada Zona\npara el nuevo año.");
        }
        makeFolder(state_.dailyCopyFolder());
        makeFolder(state_.copyFolder());
        const bool exists = FindDailyCopy(state_.dailyCopyFolder(), state_.work_date).has_value();
        if (!exists && state_.daily_copy_enabled && !created)
            MakeDailyCopy(state_.data_folder, state_.dailyCopyFolder(), state_.work_date, state_.copy_password);
        status_.cp_si = FindDailyCopy(state_.dailyCopyFolder(), state_.work_date).has_value();
        status_.cp_no = !status_.cp_si;
    }
    status_.statusp_1 = LongDate(state_.work_date);
    return true;
}

void ShellModel::loadControlRecord() {
    if (state_.isNetwork() && !FileExistsIgnoringCase(state_.data_folder, "control.dbf")) {
        services_.messages->information("Error de Conexión a la red.",
                                        "La ubicación especificada en parametros de Red no existe.\n"
                                        "Ejecute de nuevo la aplicación y reconfigure la conexión a red.");
        state_.app_folder = state_.program_folder;
        state_.data_folder = state_.app_folder + "Datos";
        // The local folders may never have been made on a workstation set up for the network.
        makeFolder(state_.data_folder) && makeFolder(state_.yearFolder());
    }
    bool newYear = false;
    try {
        std::unique_ptr<ControlRecordStore> store = services_.controlStore(state_.data_folder);
        ControlRecordScope scope(*store);
        if (const auto record = store->find(state_.work_year)) {
            adoptControlRecord(*record);
        } else if (const auto previous = store->find(state_.work_year - 1)) {
            copyControlRecordToNewYear(*store, *previous);
            newYear = true;
        } else {
            store->append(FirstYearControlRecord(state_.work_year));
            ApplyControlDefaults(state_);
        }
    } catch (const std::exception&) {
        ApplyControlDefaults(state_);
    }
    status_.statusp_0 = operatorText();
    changed();
    if (newYear) contadoresClick();
}

void ShellModel::copyControlRecordToNewYear(ControlRecordStore& store, const ControlRecord& previous) {
    store.append(NewYearControlRecord(previous, state_.work_year));
    if (const auto record = store.find(state_.work_year)) adoptControlRecord(*record);
}

// The work year's control record becomes the workstation's business settings.
void ShellModel::adoptControlRecord(const ControlRecord& record) {
    FillStateFromControl(record, state_);
    status_.lb_empresa = state_.company_name;
}

void ShellModel::announceShift() {
    if (state_.shift_code.empty()) state_.shift_code = "U";
    const std::string& s = state_.shift_code;
    if (s.size() != 1 || std::string_view(kShiftLetters).find(s[0]) == std::string_view::npos) return;
    status_.lb_turno = ShiftLabel(s);
    const std::string shiftLine = s == "U"   ? "Turno de Trabajo : Turno Unico "
                                  : s == "M" ? "Turno de Trabajo : Turno de Mañana "
                                  : s == "T" ? "Turno de Trabajo : Turno de Tarde "
                                             : "Turno de Trabajo : Turno de Noche ";
    const std::string date = LongDate(state_.work_date);
    services_.messages->information(
        q("Inicio Operaciones - " + date),
        q(shiftLine + "\n\nFecha Trabajo      : " + date +
          "\n\n------------------------------------------------------- \n\n"
          "Puede cambiar el Turno en el Menú Principal [FECHA TRABAJO]"));
}

void ShellModel::computePrinterIndexes() { state_.setPrinterIndexes(printers_); }

std::string ShellModel::operatorText() const {
    return "Operador Actual : " + std::to_string(state_.operator_number) + "-" + state_.operator_fixed;
}

void ShellModel::stateChanged() {
    if (state_.startup_complete) status_.statusp_0 = operatorText();
    status_.lb_empresa = state_.company_name;
    status_.cp_red = state_.isNetwork();
    status_.hints = state_.help_enabled;
    changed();
}

void ShellModel::changed() {
    if (onChanged) onChanged();
}

void ShellModel::chooseGroup(int group) {
    if (group < 1 || group > 10) return;
    menu_.group = group;
    for (int slot = 1; slot <= kSubButtonCount; ++slot) {
        const MenuEntry entry = MenuEntryAt(group, slot, state_.restricted_user);
        menu_.captions[slot - 1] = entry.caption ? entry.caption : "";
        menu_.visible[slot - 1] = entry.caption != nullptr;
    }
    menu_.torre = group >= 10;
    menu_.information = group == 10;
    changed();
}

void ShellModel::hideInformation() {
    menu_.information = false;
    changed();
}

bool ShellModel::guardStartup() {
    if (state_.startup_complete) return true;
    services_.messages->warning(texts::kAppTitle,
                                "KORBAN no ha terminado de arrancar por el error que se mostró al iniciar.\n\n"
                                "Corrija la causa y vuelva a abrir el programa.");
    return false;
}

TouchResult ShellModel::touchSubButton(int slot) {
    const MenuEntry entry = MenuEntryAt(menu_.group, slot, state_.restricted_user);
    if (!entry.caption) return TouchResult::Hidden;
    if (!guardStartup()) return TouchResult::Refused;
    if (entry.networkGuard && state_.isNetwork()) {
        services_.messages->information("Entorno de RED",
                                        "Ejecute este proceso desde el servidor central.\n\n"
                                        "La velocidad y seguridad en el proceso sera mucho\n"
                                        "mayor que desde este terminal.");
        return TouchResult::NetworkRefused;
    }
    if (entry.restrictedGuard && state_.restricted_user) return TouchResult::NotAllowed;
    switch (entry.form) {
        case FormId::Mesas: return openSalesTerminal();
        case FormId::Parametros: return contadoresClick();
        default:
            if (entry.summaryKind) summaryKind_ = entry.summaryKind;
            return launch(entry.form, entry.caption) ? TouchResult::Opened : TouchResult::Unavailable;
    }
}

void TellNotAvailable(ui::MessageService& messages, const std::string& caption) {
    messages.information(q(caption), q("«" + caption + "» todavía no está disponible en esta versión de KORBAN.\n\n"
                                       "El resto del menú funciona con normalidad."));
}

bool ShellModel::launch(FormId form, const std::string& caption) {
    if (services_.forms->open(form)) return true;
    TellNotAvailable(*services_.messages, caption);
    return false;
}

TouchResult ShellModel::openSalesTerminal() {
    bool defined = false;
    for (const std::string& tables : state_.zone_tables) defined = defined || tables != "0";
    if (!defined) {
        services_.messages->information("Mesas :Información Incompleta",
                                        "No se han definido las mesas. Vaya a Utilidades->Parametros y defina\n"
                                        "las Zonas y Mesas con las cuale va a trabajar.");
        return TouchResult::Refused;
    }
    const FormId form = state_.sales_screen == "1"   ? FormId::TerminalLarge
                        : state_.sales_screen == "0" ? FormId::TerminalSmall
                                                     : FormId::None;
    const bool display = !state_.display_port.empty() && state_.display_port != "Nada";
    if (display) timerEnabled_ = false;
    changed();
    const bool opened = form != FormId::None && launch(form, "Mesas");
    if (display) timerEnabled_ = true;
    changed();
    return form == FormId::None ? TouchResult::Refused : opened ? TouchResult::Opened : TouchResult::Unavailable;
}

TouchResult ShellModel::contadoresClick() {
    timerEnabled_ = false;
    changed();
    if (!services_.exclusive->tryExclusive(state_)) {
        services_.messages->information("Operación no Permitida",
                                        "Para realizar cambios en este módulo, es imprescindible que todos \n"
                                        "los terminales esten cerrado o en el Menú Principal,\n"
                                        "ya que necesitamos acceder a los ficheros en modo EXCLUSIVO.\n\n"
                                        "Cierre los demas puestos y vuelva a intentarlo.");
        return TouchResult::Refused;
    }
    const bool opened = launch(FormId::Parametros, "Parametros");
    services_.exclusive->release();
    computePrinterIndexes();
    loadControlRecord();
    return opened ? TouchResult::Opened : TouchResult::Unavailable;
}

void ShellModel::openDrawer() {
    if (!guardStartup()) return;
    if (drawer_) {
        drawer_(state_, printers_);
        return;
    }
    if (Trim(state_.ticket_port) == "USB") {
        if (services_.drawerReport) services_.drawerReport(state_);
        return;
    }
    preferences_->OpenDrawer(state_.ticket_port);
}

void ShellModel::openDateShift() {
    if (!guardStartup()) return;
    services_.forms->open(FormId::DateShift);
    afterDateShift();
}

void ShellModel::afterDateShift() {
    const std::string label = ShiftLabel(state_.shift_code);
    if (!label.empty()) status_.lb_turno = label;
    status_.statusp_1 = LongDate(state_.work_date) + (label.empty() ? "" : "           /      " + label);
    bool newYear = false;
    try {
        std::unique_ptr<ControlRecordStore> store = services_.controlStore(state_.data_folder);
        ControlRecordScope scope(*store);
        if (const auto record = store->find(state_.work_year)) {
            adoptControlRecord(*record);
        } else {
            if (const auto latest = store->last()) {
                copyControlRecordToNewYear(*store, *latest);
            } else {
                store->append(FirstYearControlRecord(state_.work_year));
                ApplyControlDefaults(state_);
            }
            newYear = true;
        }
    } catch (const std::exception&) {
        ApplyControlDefaults(state_);
    }
    changed();
    if (newYear) contadoresClick();
}

void ShellModel::tick() {
    status_.cp_red = state_.isNetwork();
    if (services_.trimMemory) services_.trimMemory();
    // The modules' warnings are asked every 15 seconds: they may read files of the data folder.
    if (moduleHooks().statusNotice && state_.startup_complete && noticeTicks_++ % 15 == 0)
        status_.module_notice = moduleHooks().statusNotice(state_);
    changed();
}

}  // namespace korban::app
