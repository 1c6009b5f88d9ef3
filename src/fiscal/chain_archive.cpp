/*
 * Moves a test chain's files out of the data folder into a dated archive folder beside them,
 * refusing when the settings say production. ArchiveTestChain gathers the files with chainFiles,
 * which puts the table last. It reuses an archive that unfinishedArchive finds without a table, or
 * else names a fresh one with newArchive. When the table is present, it locks the table's guard
 * bytes before moving anything. Renames stop at the first error, and the table is the last file
 * moved, so a retry finds the half-filled archive and finishes it.
 */
#include "fiscal/chain_archive.h"

#include "fiscal/settings.h"
#include "store/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korban::fiscal {

namespace fs = std::filesystem;

namespace {

// newArchive names archives with this prefix and unfinishedArchive recognises them by it, so both
// must keep using the same constant.
constexpr const char* kPrefix = "verifactu-pruebas-";


// Lowercases byte by byte, so ASCII letters fold and UTF-8 bytes pass through unchanged; the
// chain's file names are matched in any case this way.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The chain's files in the folder, whatever their case, the table last.
std::vector<fs::path> chainFiles(const fs::path& folder) {
    // The table is kept apart and appended after the loop, so that renaming in list order moves it
    // last.
    std::vector<fs::path> out;
    fs::path table;
    // With an error code, an unreadable or absent folder gives no entries instead of throwing, and
    // the caller then refuses with "nothing to archive".
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = lower(e.path().filename().string());
        if (name == "verifactu.dbf") table = e.path();
        else if (name == "verifactu.dbt" || name == "verifactu.mdx" || name == "verifactu.env") out.push_back(e.path());
    }
    if (!table.empty()) out.push_back(table);
    return out;
}

// An archive a stop left without its table: the files still in the folder belong to it.
fs::path unfinishedArchive(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // Only subfolders whose name starts with the prefix count (rfind at position 0 is a prefix
        // test); plain files and other folders are skipped.
        if (!e.is_directory() || e.path().filename().string().rfind(kPrefix, 0) != 0) continue;
        bool hasTable = false;
        for (const fs::directory_entry& f : fs::directory_iterator(e.path(), ec))
            hasTable = hasTable || lower(f.path().filename().string()) == "verifactu.dbf";
        // A folder created but left before any rename also has no table, so it is reused too.
        if (!hasTable) return e.path();
    }
    return {};
}

// The stamp is year, month, day, a dash, then hour, minute and second, all zero-padded. When that
// name is taken, -2, then -3 and so on are appended until a free name is found, so an earlier
// archive is never overwritten.
fs::path newArchive(const fs::path& folder, const LocalTime& now) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    fs::path candidate = folder / (std::string(kPrefix) + stamp);
    for (int n = 2; fs::exists(candidate); ++n) candidate = folder / (std::string(kPrefix) + stamp + "-" + std::to_string(n));
    return candidate;
}

// A refusal carries done false and no folder name, only the message.
ArchiveResult refused(std::string message) { return {false, {}, std::move(message)}; }

}  // namespace

// The order is: check the environment, list the files, pick the archive, lock, create the folder
// if needed, rename, unlock.
ArchiveResult ArchiveTestChain(const std::string& dataFolder, const LocalTime& now) {
    const fs::path folder(dataFolder);
    if (SettingsStore(dataFolder).load().environment == Environment::Production)
        return refused("La cadena de registros fiscales es del entorno de producción: sus registros son reales y se "
                       "conservan. Solo se archiva una cadena de pruebas.");
    const std::vector<fs::path> files = chainFiles(folder);
    if (files.empty()) return refused("No hay cadena de registros fiscales de pruebas que archivar.");
    // The unfinished archive is looked up before locking, but it is only created later, after the
    // locks are held.
    fs::path archive = unfinishedArchive(folder);

    // Held through the renames: the descriptor's locks go when it is closed.
    int fd = -1;
    // Locks are taken only when the table is still in the folder. If only the other files remain,
    // they are moved without any lock.
    if (lower(files.back().filename().string()) == "verifactu.dbf") {
        fd = ::open(files.back().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return refused("No se puede abrir la cadena de registros fiscales " + files.back().string() + ".");
        // Any workstation with the chain open holds the open guard for reading.
        if (!SetByteLock(fd, store::File::kOpenGuard, true)) {
            ::close(fd);
            return refused("Otro puesto tiene abierta la cadena de registros fiscales. Cierre KORBAN en todos los "
                           "demás puestos y vuelva a intentarlo.");
        }
        // The chain and sender bytes are tried only after the open guard is won. On either failure
        // the descriptor is closed, which drops every lock already taken.
        if (!SetByteLock(fd, kChainLockByte, true) || !SetByteLock(fd, kSenderLockByte, true)) {
            ::close(fd);
            return refused("Otro puesto está generando o enviando registros fiscales en este momento. Cierre KORBAN en "
                           "todos los demás puestos y vuelva a intentarlo.");
        }
    }
    std::error_code ec;
    if (archive.empty()) {
        archive = newArchive(folder, now);
        // A failed create_directory leaves ec set, so the rename loop breaks before its first
        // rename.
        fs::create_directory(archive, ec);
    }
    for (const fs::path& f : files) {
        if (ec) break;
        // Each file keeps its own name and case inside the archive. The first failing rename stops
        // the loop and leaves the rest, the table included, for the next call.
        fs::rename(f, archive / f.filename(), ec);
    }
    // The descriptor is closed only after all renames, so the locks cover the whole move.
    if (fd >= 0) ::close(fd);
    if (ec)
        return refused("No se ha podido archivar la cadena de pruebas en " + archive.string() + ": " + ec.message() +
                       ". Vuelva a intentarlo: se completará el mismo archivo.");
    // Only the folder's name, not its full path, goes into the result and the message.
    const std::string name = archive.filename().string();
    return {true, name,
            "La cadena de pruebas se ha archivado en la carpeta " + name +
                " de la carpeta de datos. Ya puede elegir el entorno de producción."};
}

}  // namespace korban::fiscal
