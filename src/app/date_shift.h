// The logic of the working date and shift form TFident: a shift button changes the shift at
// once (even if the form is then closed without accepting); accepting writes the date and
// shift to KORBAN.INI, takes the new working date and makes its data and year folders.
#pragma once

#include "workstation_state.h"

#include <string>

namespace korban::ui {
class MessageService;
}

namespace korban::app {

class DateShiftSession {
public:
    DateShiftSession(Workstation& workstation, ui::MessageService& messages);

    store::Date shownDate() const { return workstation_.state().work_date; }
    // The form's shift label: its design text until a shift button is touched.
    const std::string& shiftLabel() const { return shiftLabel_; }
    // "U", "M", "T" or "N".
    void chooseShift(const std::string& letter);
    // False, with the message shown, when a folder could not be made; the form then stays open.
    bool accept(store::Date date);

    // "Turno Único", "Mañana", "Tarde", "Noche"; empty for other letters.
    static std::string FormLabel(const std::string& letter);

private:
    Workstation& workstation_;
    ui::MessageService& messages_;
    std::string shiftLabel_ = "Turno Ünico";
};

}  // namespace korban::app
