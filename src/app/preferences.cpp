#include "preferences.h"

#include "settings.h"
#include "text_helpers.h"
#include "ui/message_service.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace korban::app {

TPreferencias::TPreferencias(std::string settingsFile, ui::MessageService& messages)
    : ini_(std::move(settingsFile)), messages_(messages) {
    helpDisabled_ = readSwitch(ini::kAyudas, ini::kActivarAyuda);
    dailyCopyDisabled_ = readSwitch(ini::kCopias, ini::kActivarCopias);
}

bool TPreferencias::readSwitch(const char* section, const char* key) {
    std::string value = ini_.read(section, key, "ERROR");
    if (value == "ERROR") {
        value = "Si";
        ini_.write(section, key, value);
    }
    return value != "Si";
}

void TPreferencias::SetHelpEnabled(bool disabled) {
    if (disabled == helpDisabled_) return;
    helpDisabled_ = disabled;
    ini_.write(ini::kAyudas, ini::kActivarAyuda, disabled ? "No" : "Si");
}

void TPreferencias::SetDailyCopyEnabled(bool disabled) {
    if (disabled == dailyCopyDisabled_) return;
    dailyCopyDisabled_ = disabled;
    ini_.write(ini::kCopias, ini::kActivarCopias, disabled ? "No" : "Si");
}

bool TPreferencias::OpenDrawer(const std::string& port) {
    const std::string name = Trim(port);
    if (name.empty() || name == "Nada") return false;
    static const unsigned char kPulse[] = {0x1B, 0x70, 0x00, 0x3C, 0xF0, 0x0D, 0x0A};
    const std::string device = PortDevice(ini_, name);
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    bool sent = false;
    if (fd >= 0) {
        sent = ::write(fd, kPulse, sizeof kPulse) == static_cast<ssize_t>(sizeof kPulse);
        ::close(fd);
    }
    if (!sent)
        messages_.error(QStringLiteral("Error de Impresora"),
                        QStringLiteral("No se puede acceder a la impresora:\r\rCompruebe que la impresora de Ticket este "
                                       "\rconectada, encendida y que el puerto seleccionado\rsea el correcto : ") +
                            QString::fromStdString(port));
    return sent;
}

std::string TPreferencias::ToOem(const std::string& text) const { return ToOemText(text); }

}  // namespace korban::app
