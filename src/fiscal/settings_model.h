// The fiscal settings window without its window: the values being edited, the checks made when
// they are accepted, and the store. Tests drive it directly; TF_Verifactu only shows it.
#pragma once

#include "fiscal/chain.h"
#include "fiscal/settings.h"

#include <string>

namespace korban::ui {
class MessageService;
}

namespace korban::fiscal {

class VerifactuSettingsModel {
public:
    VerifactuSettingsModel(std::string dataFolder, int year, ui::MessageService& messages);

    // The settings as stored (issuer left empty when it comes from the control record).
    FiscalSettings& values() { return values_; }
    // A new certificate password typed in the window; empty keeps the stored one.
    void setNewPassword(std::string password) { newPassword_ = std::move(password); }
    // The issuer the records will carry: the values, else the control record's.
    std::string effectiveIssuer() const;
    std::string installation() const;

    // Checks and stores; false (with a message, nothing stored) when something is wrong.
    bool accept();

    // "Archivar cadena de pruebas": after the owner confirms (every other workstation closed),
    // the test chain moves to a dated folder (ArchiveTestChain), so the environment can then
    // be switched to production. True when it was archived; every outcome is said.
    bool archiveTestChain();
    TimeSource clock = SystemLocalTime;

private:
    bool refuse(const std::string& text);

    std::string dataFolder_;
    int year_;
    ui::MessageService& messages_;
    FiscalSettings stored_;
    FiscalSettings values_;
    std::string newPassword_;
};

}  // namespace korban::fiscal
