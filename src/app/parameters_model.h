// The parameters editor (TFConta) without its window. It holds every box's value by the
// control's name (parameters_fields.h), loads them from the workstation state and the work
// year's control record, applies each box's rules, and on acceptance stores them: KORBAN.INI
// in one atomic replacement, the control record, the four zones' table lists (all rebuilt or
// none) and the workstation state. It also recounts the counters ("Actualizar"), creates the
// general-sale article and switches help and the daily copy at once.
//
// Life: created when the form is (it opens TB_CONTROL exclusively through the data module and
// keeps it open), activate() when the form first shows, destroyed when the form closes (it
// closes TB_CONTROL and TB_CMESAS1..4 and clears their exclusive marks). Every message goes
// through the message service; nothing it does halts the program: table errors are caught and
// told in Spanish. A refused acceptance changes nothing and asks the form, through
// onFocusRequest, to show the box to correct.
#pragma once

#include "ini_file.h"
#include "parameters_fields.h"
#include "workstation_state.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MessageService;
}

namespace korban::app {

class TPreferencias;

inline constexpr const char* kLocalModeText = "FUNCIONAMIENTO SIN RED";

// The printer roles of page "Ptos./EAN": the port control and the printer box of each.
struct PortRole {
    const char* port;      // "imp_port"
    const char* device;    // "dev_imp_port": the device box beside the port
};
const std::array<PortRole, 4>& PortRoles();

class ParametersModel {
public:
    ParametersModel(Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages);
    Workstation& workstation() { return workstation_; }
    ~ParametersModel();
    ParametersModel(const ParametersModel&) = delete;
    ParametersModel& operator=(const ParametersModel&) = delete;

    // FormActivate: loads every box (once).
    void activate();
    bool controlAvailable() const { return controlOpen_; }
    // Network workstation: the zone boxes are not edited here.
    bool networkMode() const { return network_; }
    std::string notice() const;

    const std::string& value(const std::string& name) const;
    // A box's text as the user left it in the box (no rule applied yet).
    void setValue(const std::string& name, const std::string& text);
    // Leaving a box: its rule (an empty box's value, the operator's range) applied; returns
    // the value the box now shows.
    std::string leave(const std::string& name);
    // Choosing a zone's table count: refused, with the reason told, when the zone's state file
    // of the work year cannot record that many tables' tickets.
    bool setZoneCount(int zone, const std::string& count);
    // The ticket layout string the boxes make now (21 characters).
    std::string layoutString() const;

    // Devices: the device path behind the port chosen for a role; empty when the port is
    // "Nada" or "USB" (no device of its own). Changing it changes that port name's device.
    bool roleHasDevice(const std::string& portControl) const;
    std::string roleDevice(const std::string& portControl) const;
    void setRoleDevice(const std::string& portControl, const std::string& device);
    // "" when the device exists on this computer, else a short Spanish note.
    std::string roleDeviceNote(const std::string& portControl) const;

    bool helpEnabled() const;
    bool dailyCopyEnabled() const;
    void toggleHelp();
    void toggleDailyCopy();

    void useLocalMode();
    void chooseNetworkFolder(const std::string& folder);

    // "Actualizar": every counter from the last record of its table.
    void recountCounters();
    // Page "Varios": article 1 made the general-sale article; picture: the page's picture.
    void createGeneralSaleArticle(const std::string& picture);
    // "Aceptar": true when everything was stored and the form may close.
    bool accept();

    std::function<void(const std::string& name)> onValueChanged;
    std::function<void(const std::string& name)> onFocusRequest;

private:
    void loadSettings();
    void loadControl();
    void set(const std::string& name, const std::string& value);
    std::optional<long long> lastUsedNumber(const CounterSource& source, bool report);
    bool checkNetworkFolder(std::string& folder);
    bool checkOperator();
    bool checkDevices();
    bool checkZoneSizes();
    bool checkCounters();
    std::vector<IniEntry> settingsEntries(const std::string& network) const;
    bool storeControl();
    void updateState(const std::string& network);
    std::string selectedPort(const std::string& portControl) const;
    TPreferencias& preferences();

    Workstation& workstation_;
    data::TDM_TABLAS& tables_;
    ui::MessageService& messages_;
    std::unique_ptr<TPreferencias> ownPreferences_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> devices_;   // port name -> device, as edited
    std::map<std::string, std::string> loadedDevices_;
    bool controlOpen_ = false;
    bool activated_ = false;
    bool network_ = false;
};

}  // namespace korban::app
