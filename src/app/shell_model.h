// ShellModel: the main window's logic without the window. It owns the workstation state for
// the run, runs the start-up sequence (settings, folders, splash activation with the daily
// copy, control record, login, shift announcement), keeps what the menu window shows (labels,
// status panels, indicators, the sub-menu of the chosen group) and dispatches the menu's
// touches through the guards. Windows reach it through the hooks in ShellServices, so tests
// drive it with doubles and a fixed clock.
#pragma once

#include "clock.h"
#include "control_record.h"
#include "exclusive_access.h"
#include "ini_file.h"
#include "menu_catalogue.h"
#include "preferences.h"
#include "workstation_state.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korban::ui {
class MessageService;
}

namespace korban::app {

// The splash window: shown before its activation step runs, finished (held on screen for
// its time, then freed) afterwards.
class SplashScreen {
public:
    virtual ~SplashScreen() = default;
    virtual void show() = 0;
    virtual void finish() = 0;
};

// Opens a function's form modally and returns when it closes; false when this build has no
// form for it yet.
class FormLauncher {
public:
    virtual ~FormLauncher() = default;
    virtual bool open(FormId form) = 0;
};

struct ShellServices {
    Clock* clock = nullptr;
    ui::MessageService* messages = nullptr;
    FormLauncher* forms = nullptr;
    SplashScreen* splash = nullptr;
    ExclusiveAccessProbe* exclusive = nullptr;
    std::function<std::unique_ptr<ControlRecordStore>(const std::string& dataFolder)> controlStore;
    std::function<std::vector<std::string>()> printerNames;
    // Prints the drawer-opening report for a "USB" ticket port.
    std::function<void(const WorkstationState&)> drawerReport;
    // The housekeeping tick's memory trim.
    std::function<void()> trimMemory;
};

struct ShellSetup {
    std::string programFolder;            // ends with a separator
    std::vector<std::string> arguments;   // command line, without the program name
    std::string machineId;
    std::string version;                  // "1.2.3.4"
};

// What the menu window shows besides its buttons.
struct ShellStatus {
    std::string lb_turno;
    std::string statusp_0;
    std::string statusp_1;
    std::string lb_empresa;
    std::string lb_version;
    bool cp_si = false;
    bool cp_no = false;
    bool cp_red = false;
    bool hints = true;
    std::string module_notice;   // a module's warning (unsent fiscal records); empty: none
};

struct MenuView {
    int group = 0;
    std::array<std::string, kSubButtonCount> captions;
    std::array<bool, kSubButtonCount> visible{};
    bool torre = false;         // LB_TORRE
    bool information = false;   // pn_informacion
};

// Says that a function whose window is not in this version yet cannot open; the menu and the
// windows that open other windows (the statistics chooser) say it the same way.
void TellNotAvailable(ui::MessageService& messages, const std::string& caption);

// Opened: the form ran. Unavailable: this build has no form for it yet (said in a message).
// Hidden: no entry on that button. NotAllowed: the restricted-user picture. NetworkRefused:
// the network message. Refused: a message explained why nothing opened, or nothing opens.
enum class TouchResult { Opened, Unavailable, Hidden, NotAllowed, NetworkRefused, Refused };

class ShellModel : public Workstation {
public:
    ShellModel(ShellSetup setup, ShellServices services);
    ~ShellModel() override;

    // The start-up sequence of the main window's creation.
    void start();

    // Workstation
    const WorkstationState& state() const override { return state_; }
    WorkstationState& editState() override { return state_; }
    void stateChanged() override;

    const ShellStatus& status() const { return status_; }
    const MenuView& menu() const { return menu_; }
    bool timerEnabled() const { return timerEnabled_; }
    int summaryKind() const { return summaryKind_; }
    const std::vector<std::string>& printers() const { return printers_; }
    TPreferencias* preferences() const override { return preferences_.get(); }
    // Called whenever what the window shows may have changed.
    std::function<void()> onChanged;

    // The menu.
    void chooseGroup(int group);                 // BTN_1..BTN_10
    TouchResult touchSubButton(int slot);        // SBTN_1..SBTN_7
    void openDrawer();                           // BTN_11
    // What the drawer button does, handed in by the devices module when the program is put
    // together; without it the shell pulses through TPreferencias and prints its own report.
    using DrawerAction = std::function<void(const WorkstationState&, const std::vector<std::string>& printers)>;
    void setDrawer(DrawerAction drawer) { drawer_ = std::move(drawer); }
    // Run at start-up on a workstation with its own data, before the daily copy: puts right a
    // data folder that a stopped maintenance run left half changed (the maintenance module
    // hands it in), so the copy never packs such a folder.
    using DataRepair = std::function<void(const WorkstationState&)>;
    void setDataRepair(DataRepair repair) { dataRepair_ = std::move(repair); }
    void openDateShift();                        // BTN_12: the form, then afterDateShift()
    void afterDateShift();
    // The guarded opening of the parameters editor.
    TouchResult contadoresClick();
    void tick();                                 // Timer1, every second
    void hideInformation();

    void loadControlRecord();
    void computePrinterIndexes();

    static std::string ShiftLabel(const std::string& shift, bool startupSpelling = false);

private:
    bool activateSplash();
    bool makeFolder(const std::string& path);
    void copyControlRecordToNewYear(ControlRecordStore& store, const ControlRecord& previous);
    void adoptControlRecord(const ControlRecord& record);
    void announceShift();
    TouchResult openSalesTerminal();
    bool launch(FormId form, const std::string& caption);
    bool guardStartup();
    std::string operatorText() const;
    void changed();

    ShellSetup setup_;
    ShellServices services_;
    WorkstationState state_;
    ShellStatus status_;
    MenuView menu_;
    std::unique_ptr<IniFile> ini_;
    std::unique_ptr<TPreferencias> preferences_;
    std::vector<std::string> printers_;
    bool timerEnabled_ = false;
    int summaryKind_ = 0;
    int noticeTicks_ = 0;
    DrawerAction drawer_;
    DataRepair dataRepair_;
};

// Spanish texts the shell shows, shared with the forms that show the same ones.
namespace texts {
inline constexpr const char* kAppTitle = "KORBAN (Terminal Punto de Venta)";
}

}  // namespace korban::app
