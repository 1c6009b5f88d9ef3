#include "date_shift.h"

#include "folders.h"
#include "ini_file.h"
#include "settings.h"

namespace korban::app {

DateShiftSession::DateShiftSession(Workstation& workstation, ui::MessageService& messages)
    : workstation_(workstation), messages_(messages) {}

std::string DateShiftSession::FormLabel(const std::string& letter) {
    if (letter == "U") return "Turno Único";
    if (letter == "M") return "Mañana";
    if (letter == "T") return "Tarde";
    if (letter == "N") return "Noche";
    return {};
}

void DateShiftSession::chooseShift(const std::string& letter) {
    if (FormLabel(letter).empty()) return;
    workstation_.editState().shift_code = letter;
    shiftLabel_ = FormLabel(letter);
    workstation_.stateChanged();
}

bool DateShiftSession::accept(store::Date date) {
    WorkstationState& s = workstation_.editState();
    const IniFile ini(s.settingsFile());
    ini.write(ini::kOperativa, ini::kFecha, date.dmy());
    if (!FormLabel(s.shift_code).empty()) ini.write(ini::kOperativa, ini::kTurno, s.shift_code);
    s.setWorkDate(date);
    workstation_.stateChanged();
    return MakeFolderOrReport(s.data_folder, messages_) && MakeFolderOrReport(s.yearFolder(), messages_);
}

}  // namespace korban::app
