// The logic of the login form TF_Clave: at start-up, when a master password is set, the typed
// text decides whether the user is restricted and may name the operator. A wrong or empty
// password does not stop the program: it starts restricted. The session holds the control
// table open from the form's creation to its closing.
#pragma once

#include "control_record.h"
#include "workstation_state.h"

#include <array>
#include <string>

namespace korban::ui {
class MessageService;
}

namespace korban::app {

class LoginSession {
public:
    // Opens the control table; when that fails it says so, and the operator passwords are empty.
    LoginSession(Workstation& workstation, ControlRecordStore& store, ui::MessageService& messages);
    ~LoginSession();
    LoginSession(const LoginSession&) = delete;
    LoginSession& operator=(const LoginSession&) = delete;

    // Finds the work year's record and takes its operator passwords (the form's activation).
    void activate();
    // Applies the typed text: the master password clears restricted_user; anything else makes
    // the user restricted, and an operator's password (the last match wins) names the operator.
    void check(const std::string& typed);

private:
    Workstation& workstation_;
    ControlRecordStore& store_;
    bool open_ = false;
    std::array<std::string, 10> operatorPasswords_;
};

}  // namespace korban::app
