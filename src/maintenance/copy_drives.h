// The drives the security copy can go to and come from: first "C", the program's copy folder
// (COPIA.ZIP inside it), then the mounted volumes a user would pick (USB sticks and disks,
// network shares), lettered from "D" on, with COPIA.ZIP at the root of each. The system's own
// mounts (the root, /boot, /proc, snaps, overlays...) are not offered.
#pragma once

#include <string>
#include <vector>

namespace korban::maintenance {

// What the system says about one mounted volume (QStorageInfo).
struct Volume {
    std::string root;      // where it is mounted
    std::string name;      // its label, or empty
    std::string fsType;
    bool ready = true;
};

struct CopyDrive {
    std::string letter;    // "C", "D", ...
    std::string text;      // what the list shows and the note repeats: "D: [USBKEY]  /media/ana/USBKEY"
    std::string folder;    // where COPIA.ZIP lives
    std::string archive() const;
};

inline constexpr const char* kCopyArchiveName = "COPIA.ZIP";

// True for a volume a user would copy to: a real or network file system mounted outside the
// system's own folders.
bool IsUserVolume(const Volume& volume);
// The volumes mounted now that a user would copy to, as the system lists them.
std::vector<Volume> UserVolumes();
// "C" for the copy folder, then one drive per volume given, lettered in that order (to "Z").
std::vector<CopyDrive> CopyDrives(const std::string& copyFolder, const std::vector<Volume>& volumes);

}  // namespace korban::maintenance
