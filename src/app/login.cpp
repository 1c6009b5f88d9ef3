#include "login.h"

#include "text_helpers.h"
#include "ui/message_service.h"

#include <QString>

namespace korban::app {

LoginSession::LoginSession(Workstation& workstation, ControlRecordStore& store, ui::MessageService& messages)
    : workstation_(workstation), store_(store) {
    try {
        store_.open();
        open_ = true;
    } catch (const std::exception&) {
        try {
            store_.close();
        } catch (const std::exception&) {
        }
        messages.error(QStringLiteral("Control de Acceso"),
                       QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de Control"));
    }
}

LoginSession::~LoginSession() {
    if (!open_) return;
    try {
        store_.close();
    } catch (const std::exception&) {
    }
}

void LoginSession::activate() {
    if (!open_) return;
    try {
        if (const auto record = store_.find(workstation_.state().work_year)) {
            for (int i = 0; i < 10; ++i) {
                const std::string key = std::string("ACCESO") + (i < 9 ? "0" : "") + std::to_string(i + 1);
                const auto it = record->find(key);
                operatorPasswords_[i] = it == record->end() ? std::string() : Trim(it->second);
            }
        }
    } catch (const std::exception&) {
    }
}

void LoginSession::check(const std::string& typed) {
    WorkstationState& s = workstation_.editState();
    const std::string text = Trim(typed);
    if (text == Trim(s.master_password)) {
        s.restricted_user = false;
    } else {
        if (!text.empty())
            for (int i = 0; i < 10; ++i)
                if (text == operatorPasswords_[i]) s.operator_number = i + 1;
        s.restricted_user = true;
    }
    workstation_.stateChanged();
}

}  // namespace korban::app
