/*
 * Restores a zip archive over the data folder so that a stop at any moment leaves either the old
 * data or the new, never a mix. Restore::run takes a hold on the tables and repairs any earlier
 * restore left half done. stageAndSave() then unpacks the archive into a staging folder beside the
 * data folder while another thread zips the current data as an undo archive. swap() writes a
 * journal of what it will touch, renames each staged file into place with the old one set aside,
 * and removes the journal as the commit. RepairInterruptedRestore reads a leftover journal and
 * rolls the swap back, so it can run both at start-up and before each restore.
 */
#include "restore.h"

#include "app/daily_copy.h"
#include "table_hold.h"
#include "zip_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace korban::maintenance {

namespace fs = std::filesystem;

namespace {

// Staging keeps the unpacked new files under kNew and the data files they replace under kOld, each
// at the same relative path it has in the data folder.
constexpr const char* kNew = "nuevo";
constexpr const char* kOld = "anterior";
// Present from the moment the first file is swapped until the last one is: its lines name
// what the swap touches ("F name" a file, "D name" a folder it creates).
constexpr const char* kJournal = "CAMBIANDO";

// A trailing separator is dropped: "base/datos/" and "base/datos" both give "base/datos", so the
// staging folder is named after the folder itself.
fs::path folderPath(const std::string& folder) {
    fs::path p = fs::path(folder).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    return p;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Flushes the folder's entries so that renames and removals inside it reach the disk. A folder
// that cannot be opened is skipped.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The name with each part spelt as the data folder already spells it, ignoring case: an
// archive made on Windows says "DATOS_A.DBF" for the datos_a.dbf the tables open.
std::string existingSpelling(const fs::path& root, const std::string& name) {
    fs::path at = root;
    fs::path result;
    for (const fs::path& part : fs::path(name)) {
        fs::path chosen = part;
        std::error_code ec;
        // Only missing parts are looked up, and only while the folder so far exists. If no entry
        // matches, the part keeps the archive's spelling, as does every later part under a folder
        // that does not exist yet.
        if (!fs::exists(at / part, ec) && fs::is_directory(at, ec)) {
            const std::string wanted = lower(part.string());
            for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                if (lower(it->path().filename().string()) == wanted) {
                    chosen = it->path().filename();
                    break;
                }
        }
        result /= chosen;
        at /= chosen;
    }
    return result.generic_string();
}

// Returns whether the folder holds any regular file at any depth, and leaves their total size in
// bytes, which becomes the undo archive's first progress total.
bool hasFiles(const fs::path& folder, std::uint64_t& bytes) {
    bytes = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    bool any = false;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        any = true;
        bytes += e.file_size();
    }
    return any;
}

struct Journal {
    std::vector<std::string> files;
    std::vector<std::string> folders;   // in the order they are made, parents first
};

// The journal is written under a temporary name, flushed, then renamed into place, so kJournal is
// either absent or lists the whole swap. A crash while writing leaves only the ".part" file, which
// readJournal does not read and the staging folder's removal deletes.
void writeJournal(const fs::path& staging, const Journal& journal) {
    const fs::path partial = staging / (std::string(kJournal) + ".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (const std::string& f : journal.folders) out << "D " << f << '\n';
        for (const std::string& f : journal.files) out << "F " << f << '\n';
        out.flush();
        if (!out) throw ArchiveError("No se ha podido preparar la restauración en " + staging.string() + ".");
    }
    const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    fs::rename(partial, staging / kJournal);
    syncFolder(staging);
}

std::optional<Journal> readJournal(const fs::path& staging) {
    std::ifstream in(staging / kJournal, std::ios::binary);
    if (!in) return std::nullopt;
    Journal journal;
    for (std::string line; std::getline(in, line);) {
        // Lines are "D name" or "F name"; anything shorter than a letter, a space and one
        // character is skipped.
        if (line.size() < 3) continue;
        (line[0] == 'D' ? journal.folders : journal.files).push_back(line.substr(2));
    }
    return journal;
}

// Puts one file back as it was before the swap. Each step is one rename, and every state
// between the steps is one that this function recognises, so it may itself be stopped and run
// again: with the old version aside (anterior) the target holds the new one or nothing; with
// the new version gone from staging (nuevo) the target holds it.
void rollBackFile(const fs::path& data, const fs::path& staging, const std::string& name) {
    const fs::path target = data / name, fresh = staging / kNew / name, old = staging / kOld / name;
    std::error_code ec;
    // The target is moved back to staging only if the new copy is no longer there, which means the
    // swap already moved it in. symlink_status makes a link count as present even when it points
    // nowhere.
    if (!fs::exists(fresh, ec) && fs::exists(fs::symlink_status(target, ec))) {
        fs::create_directories(fresh.parent_path());
        fs::rename(target, fresh);
    }
    // With no old copy, the file did not exist before the swap, and the target is left absent.
    if (fs::exists(old, ec)) fs::rename(old, target);
}

// Files go back first, then the created folders are removed children before parents, so each is
// empty by the time it is checked; a folder holding anything else is kept. The journal is removed
// last, so a stop before that reruns the whole rollback.
void rollBack(const fs::path& data, const fs::path& staging, const Journal& journal) {
    for (const std::string& name : journal.files) rollBackFile(data, staging, name);
    for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) {
        std::error_code ec;
        if (fs::is_directory(data / *it, ec) && fs::is_empty(data / *it, ec)) fs::remove(data / *it, ec);
    }
    syncFolder(data);
    fs::remove(staging / kJournal);
    syncFolder(staging);
}

// Writes a staged file and flushes it to the disk before it may be swapped in.
class StagedFile {
public:
    // Mode 0644 applies only when the file is created.
    explicit StagedFile(const fs::path& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) throw ArchiveError("No se ha podido escribir en " + path.string() + ".");
    }
    ~StagedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool write(const char* data, std::size_t size) {
        // Loops because write may take only part of the buffer or be interrupted by a signal. Any
        // other error, or a write of zero bytes, returns false.
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // The fsync makes the file's contents reach the disk before swap() renames it into place. The
    // descriptor is marked closed even on failure, so the destructor does not close it again.
    void finish() {
        const bool ok = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!ok || !closed) throw ArchiveError("No se ha podido escribir en " + path_.string() + ".");
    }

private:
    fs::path path_;
    int fd_ = -1;
};

class Restore {
public:
    Restore(const RestoreRequest& request, const RestoreProgress& progress)
        : request_(request), progress_(progress), data_(folderPath(request.dataFolder)),
          staging_(StagingFolderOf(request.dataFolder)) {}

    RestoreResult run() {
        RestoreResult result;
        // The hold is a local, so it lives until run() returns, across the repair, the staging and
        // the swap.
        TableHold hold;
        switch (hold.acquire(data_.string())) {
            case TableHold::Result::InUse:
                result.outcome = RestoreOutcome::InUse;
                // Here reason carries the name of the table in use, not a sentence.
                result.reason = hold.file();
                return result;
            case TableHold::Result::Failed:
                result.reason = "No se puede abrir la tabla " + hold.file() + ": " + hold.reason() + ".";
                return result;
            case TableHold::Result::Held: break;
        }
        // The repair must come before stageAndSave, which wipes the staging folder along with any
        // journal that an earlier stopped swap left there.
        try {
            RepairInterruptedRestore(request_.dataFolder);
        } catch (const std::exception& e) {
            result.reason = "No se ha podido deshacer una restauración anterior que quedó a medias en " +
                            staging_.string() + ": " + e.what() + ".";
            return result;
        }
        try {
            stageAndSave();
            swap();
            result.outcome = RestoreOutcome::Restored;
            result.undoArchive = undoArchive_;
        } catch (const std::exception& e) {
            result.reason = e.what();
            discard();
        }
        return result;
    }

private:
    void report() {
        if (!progress_) return;
        const std::uint64_t total = unpackTotal_ + saveTotal_.load();
        const std::uint64_t done = unpacked_ + saved_.load();
        // The percent is capped at 99 until swap() sends 100. With 600 bytes to unpack and 400 to
        // save, 300 unpacked and 200 saved give 500 * 99 / 1000 = 49. A zero total reports 99. The
        // callback runs only when the percent changes.
        const int percent = total ? static_cast<int>(done * 99 / total) : 99;
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            progress_(percent);
        }
    }

    // The archive unpacked and checked in staging while the data folder as it is gets saved.
    void stageAndSave() {
        ArchiveReader reader(request_.archive, request_.password);
        unpackTotal_ = reader.totalSize();
        std::error_code ec;
        fs::remove_all(staging_, ec);
        fs::create_directories(staging_ / kNew);
        std::future<bool> saving = startSaving();
        try {
            unpack(reader);
        } catch (...) {
            // The saving thread uses this object's members, so it must finish before the exception
            // leaves and the object can go away.
            if (saving.valid()) saving.wait();
            throw;
        }
        while (saving.valid() && saving.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready) report();
        if (saving.valid() && !saving.get())
            throw ArchiveError("No se ha podido guardar una copia de los datos actuales en " + request_.undoFolder +
                               " antes de restaurar.");
    }

    std::future<bool> startSaving() {
        std::uint64_t bytes = 0;
        // An empty future means no save, because no undo folder was given or the data folder holds
        // no files. The checks in stageAndSave skip it through valid().
        if (request_.undoFolder.empty() || !hasFiles(data_, bytes)) return {};
        fs::create_directories(request_.undoFolder);
        // request_.now, when set, replaces the clock, so the archive name can be fixed.
        const std::time_t moment = request_.now ? request_.now() : std::time(nullptr);
        undoArchive_ = (fs::path(request_.undoFolder) / UndoArchiveName(moment)).string();
        saveTotal_ = bytes;
        return std::async(std::launch::async, [this] {
            return app::ZipFolder(data_.string(), undoArchive_, request_.password,
                                  [this](std::uint64_t done, std::uint64_t total) {
                                      // These atomics are written by the saving thread and read by
                                      // report() on the calling thread.
                                      saveTotal_ = total;
                                      saved_ = done;
                                  });
        });
    }

    void unpack(ArchiveReader& reader) {
        std::set<std::string> files, folders;
        for (std::size_t i = 0; i < reader.entries().size(); ++i) {
            const ArchiveEntry& entry = reader.entries()[i];
            // Names are matched to the data folder's existing spelling before staging, so the swap
            // replaces existing files rather than adding a twin spelt in a different case.
            const std::string name = existingSpelling(data_, entry.name);
            const fs::path staged = staging_ / kNew / name;
            if (entry.folder) {
                fs::create_directories(staged);
                folders.insert(name);
                continue;
            }
            fs::create_directories(staged.parent_path());
            StagedFile out(staged);
            reader.extract(i, [&](const char* bytes, std::size_t size) {
                unpacked_ += size;
                report();
                return out.write(bytes, size);
            });
            out.finish();
            files.insert(name);
            // Every parent folder of each file is recorded; for a file "a/b/c.dbf" that is both
            // "a" and "a/b".
            for (fs::path p = fs::path(name).parent_path(); !p.empty(); p = p.parent_path()) folders.insert(p.generic_string());
        }
        journal_.files.assign(files.begin(), files.end());
        // Parents sort before their children.
        for (const std::string& f : folders) {
            std::error_code ec;
            // Only folders the data folder lacks go in the journal, so a rollback removes just the
            // ones the swap creates.
            if (!fs::exists(data_ / f, ec)) journal_.folders.push_back(f);
        }
        // The check runs after staging and before any swap, so a bad name aborts with the data
        // untouched.
        checkInside();
    }

    // A restore never writes outside the data folder, not even through a link inside it.
    void checkInside() {
        // weakly_canonical resolves links in the existing part of each path. A name such as
        // "x/../../f", or one below a link pointing outside, gives a parent that is not under the
        // data folder. A file at the top level gives ".", which passes.
        const fs::path root = fs::weakly_canonical(data_);
        for (const std::string& name : journal_.files) {
            const fs::path parent = fs::weakly_canonical(data_ / name).parent_path();
            const auto rel = parent.lexically_relative(root);
            if (rel.empty() || *rel.begin() == "..")
                throw ArchiveError("La copia escribiría fuera de la carpeta de datos: «" + name + "».");
        }
    }

    void swap() {
        fs::create_directories(data_);
        // The journal exists before the first rename, so a stop anywhere after this point is
        // rolled back by RepairInterruptedRestore.
        writeJournal(staging_, journal_);
        std::size_t swapped = 0;
        try {
            for (const std::string& f : journal_.folders) fs::create_directories(data_ / f);
            for (const std::string& name : journal_.files) {
                const fs::path target = data_ / name, old = staging_ / kOld / name;
                std::error_code ec;
                if (fs::exists(fs::symlink_status(target, ec))) {
                    fs::create_directories(old.parent_path());
                    // A file already present is set aside in kOld rather than deleted, so
                    // rollBackFile can put it back.
                    fs::rename(target, old);
                }
                fs::rename(staging_ / kNew / name, target);
                // onSwapped gets the running count of files in place, 1 for the first.
                if (request_.onSwapped) request_.onSwapped(++swapped);
            }
            for (const std::string& f : journal_.folders) syncFolder(data_ / f);
            syncFolder(data_);
            for (const std::string& name : journal_.files) syncFolder((data_ / name).parent_path());
        } catch (const fs::filesystem_error& e) {
            // Only filesystem errors are caught here. The rollback puts back every file and
            // removes the created empty folders before the error is reported.
            rollBack(data_, staging_, journal_);
            throw ArchiveError("No se han podido cambiar los ficheros de datos (" + e.code().message() +
                               "); se han dejado como estaban.");
        }
        // The commit: with the journal gone the new files are the data.
        fs::remove(staging_ / kJournal);
        // Flushing the staging folder makes the journal's removal reach the disk before the
        // staging files are thrown away. After this, a repair finds no journal and only removes
        // the staging folder.
        syncFolder(staging_);
        std::error_code ec;
        fs::remove_all(staging_, ec);
        if (progress_) progress_(100);
    }

    void discard() {
        std::error_code ec;
        // While the journal is still there, the staging folder holds the old files a rollback
        // needs, so it is left for RepairInterruptedRestore.
        if (!fs::exists(staging_ / kJournal, ec)) fs::remove_all(staging_, ec);
        // The undo archive of a restore that did not happen is removed.
        if (!undoArchive_.empty()) fs::remove(undoArchive_, ec);
        undoArchive_.clear();
    }

    // request_ and progress_ are references; Restore lives only inside RestoreArchive, while both
    // arguments are alive.
    const RestoreRequest& request_;
    const RestoreProgress& progress_;
    fs::path data_;
    fs::path staging_;
    Journal journal_;
    std::string undoArchive_;
    std::uint64_t unpackTotal_ = 0;
    std::uint64_t unpacked_ = 0;
    std::atomic<std::uint64_t> saveTotal_{0};
    std::atomic<std::uint64_t> saved_{0};
    int lastPercent_ = -1;
};

}  // namespace

// For data folder "base/datos" the staging folder is "base/datos.restaurando". As a sibling, it is
// not inside the folder being zipped for the undo archive.
std::string StagingFolderOf(const std::string& dataFolder) {
    const fs::path data = folderPath(dataFolder);
    return (data.parent_path() / (data.filename().string() + ".restaurando")).string();
}

std::string UndoArchiveName(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[64];
    // The name follows the undo pattern that the copy list recognises, using the local time of the
    // moment; a restore at 14:05:09 ends in "14.05.09.zip".
    std::strftime(text, sizeof text, "Antes de restaurar %Y-%m-%d %H.%M.%S.zip", &local);
    return text;
}

RestoreResult RestoreArchive(const RestoreRequest& request, const RestoreProgress& progress) {
    return Restore(request, progress).run();
}

// Returns true only when a journal was found and rolled back. A staging folder without a journal,
// from a restore stopped before its swap or after its commit, is just removed.
bool RepairInterruptedRestore(const std::string& dataFolder) {
    const fs::path data = folderPath(dataFolder);
    const fs::path staging = StagingFolderOf(dataFolder);
    std::error_code ec;
    if (!fs::exists(staging, ec)) return false;
    bool rolled = false;
    if (const std::optional<Journal> journal = readJournal(staging)) {
        rollBack(data, staging, *journal);
        rolled = true;
    }
    fs::remove_all(staging, ec);
    return rolled;
}

}  // namespace korban::maintenance
