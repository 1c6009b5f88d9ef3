// Restoring the data folder from an archive of the daily or security copies, so that it never
// leaves the data worse than it found it:
//  1. Every table of the data folder is held exclusively for the whole run; another
//     workstation with a table open stops it before anything happens.
//  2. The archive is unpacked into a staging folder beside the data folder ("Datos.restaurando")
//     and every entry checked (names that are absolute or climb out with ".." are refused,
//     then the password, the size and the CRC of each file). Meanwhile the data folder as it
//     is gets packed into one more archive in the undo folder, named with the date and time.
//  3. Only then are the files swapped in, each by a rename on the same disk, under a journal
//     in the staging folder. Files of the data folder that are not in the archive stay.
//  4. Any failure before the swap ends leaves the data folder exactly as it was. A process
//     stopped during the swap leaves the journal; RepairInterruptedRestore (run at the next
//     start and before every restore) puts every file back as it was.
// Plain C++ over the file system; the forms show its progress and its outcome.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace korban::maintenance {

struct RestoreRequest {
    std::string archive;
    std::string dataFolder;
    std::string password;
    // Where the archive of the data folder as it was goes; empty: none is made.
    std::string undoFolder;
    // The moment that names that archive (the system clock when unset).
    std::function<std::time_t()> now;
    // Told after each file swapped in, with how many are; the tests stop a restore there.
    std::function<void(std::size_t swapped)> onSwapped;
};

enum class RestoreOutcome { Restored, InUse, Failed };

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Failed;
    std::string reason;        // Failed: a Spanish sentence; InUse: the table held elsewhere
    std::string undoArchive;   // Restored: the archive of the data as it was (empty if none)
};

// Told the overall progress, 0..100, from the thread that called RestoreArchive.
using RestoreProgress = std::function<void(int percent)>;

RestoreResult RestoreArchive(const RestoreRequest& request, const RestoreProgress& progress = {});

// Puts back what a stopped restore left half swapped and removes its staging folder; a data
// folder with nothing to repair is left alone. Returns true when it rolled files back.
bool RepairInterruptedRestore(const std::string& dataFolder);

// "Datos.restaurando" beside the data folder.
std::string StagingFolderOf(const std::string& dataFolder);
// "Antes de restaurar 2026-12-13 14.05.33.zip": the archive of the data before a restore.
std::string UndoArchiveName(std::time_t moment);

}  // namespace korban::maintenance
