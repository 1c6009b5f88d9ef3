/*
 * UserVolumes copies what QStorageInfo reports for each mount into a Volume and keeps those
 * IsUserVolume accepts; CopyDrives then puts the program's copy folder first as "C" and letters
 * the kept volumes after it. archive() joins a drive's folder with COPIA.ZIP, so every drive keeps
 * its archive at the top of its folder.
 */
#include "copy_drives.h"

#include <QStorageInfo>

#include <algorithm>
#include <filesystem>

namespace korban::maintenance {

namespace {

bool under(const std::string& path, const std::string& folder) {
    // The trailing slash makes the match whole folders only: "/usr/share" is under "/usr",
    // "/usrdata" is not.
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

}  // namespace

std::string CopyDrive::archive() const { return (std::filesystem::path(folder) / kCopyArchiveName).string(); }

std::vector<Volume> UserVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        Volume v;
        v.root = info.rootPath().toStdString();
        v.name = info.name().toStdString();
        v.fsType = info.fileSystemType().toStdString();
        // A volume that is invalid or not ready is kept as not ready and refused by IsUserVolume.
        v.ready = info.isValid() && info.isReady();
        if (IsUserVolume(v)) volumes.push_back(v);
    }
    return volumes;
}

bool IsUserVolume(const Volume& volume) {
    static const std::vector<std::string> systemTypes = {
        "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "bpf",
        "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc",
        "efivarfs", "squashfs", "overlay", "nsfs", "ramfs", "rpc_pipefs", "fuse.gvfsd-fuse", "fuse.portal",
        "fuse.lxcfs", "nfsd", "selinuxfs", "zfs-snapshot"};
    static const std::vector<std::string> systemFolders = {"/boot", "/usr", "/var", "/opt", "/tmp", "/proc",
                                                           "/sys",  "/dev", "/etc", "/snap", "/run", "/root"};
    if (!volume.ready || volume.root.empty() || volume.root == "/") return false;
    if (std::find(systemTypes.begin(), systemTypes.end(), volume.fsType) != systemTypes.end()) return false;
    // Removable media mount under /run/media on some systems: those are the user's.
    if (under(volume.root, "/run/media")) return true;
    for (const std::string& folder : systemFolders)
        if (under(volume.root, folder)) return false;
    std::error_code ec;
    // The last test is that the mount point exists as a directory; errors come back through ec as
    // false instead of an exception.
    return std::filesystem::is_directory(volume.root, ec);
}

std::vector<CopyDrive> CopyDrives(const std::string& copyFolder, const std::vector<Volume>& volumes) {
    std::vector<CopyDrive> drives;
    drives.push_back({"C", "C: [COPIA]  " + copyFolder, copyFolder});
    char letter = 'D';
    for (const Volume& v : volumes) {
        // Letters D to Z give room for at most 23 volumes; any further volume is not offered.
        if (letter > 'Z') break;
        // An unlabelled volume is named by the last part of its mount point: "/mnt/backup" shows
        // as "backup".
        const std::string label = v.name.empty() ? std::filesystem::path(v.root).filename().string() : v.name;
        // For example the second volume, mounted at /mnt/backup without a label, becomes "E:
        // [backup]  /mnt/backup".
        drives.push_back({std::string(1, letter), std::string(1, letter) + ": [" + label + "]  " + v.root, v.root});
        ++letter;
    }
    return drives;
}

}  // namespace korban::maintenance
