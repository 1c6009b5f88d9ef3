#include "workstation_tag.h"

#include "text_helpers.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace korban::app {

std::string MakeWorkstationTag(const std::string& machineId, const std::string& programFolder) {
    std::uint32_t hash = 2166136261u;   // FNV-1a
    for (const std::string* part : {&machineId, &programFolder}) {
        for (unsigned char c : *part) {
            hash ^= c;
            hash *= 16777619u;
        }
        hash ^= 0xFFu;   // separates the two texts
        hash *= 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hash));
    return text;
}

std::string MachineIdentity() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (std::getline(in, id) && !Trim(id).empty()) return Trim(id);
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

}  // namespace korban::app
