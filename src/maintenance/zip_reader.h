// Reading the archives of the daily and security copies: the list of entries with their names
// made safe, and each entry's bytes decrypted (traditional PKWARE encryption), inflated and
// checked against the archive's size and CRC. Nothing is written anywhere by this class; the
// restore decides where the bytes go. One reader serves one archive and one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korban::maintenance {

// Why an archive cannot be restored; what() is a Spanish sentence for the user.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveEntry {
    std::string name;                 // relative, "/"-separated, UTF-8 ("2026/datos_dc.dbf")
    bool folder = false;              // an entry for a folder only
    std::uint64_t size = 0;           // uncompressed
    std::uint32_t crc = 0;
};

// The entry's name as a safe path relative to the folder it unpacks into: "\" is taken as a
// separator (archives made on Windows), empty and "." parts are dropped. Nullopt for a name
// that is absolute ("/x", "C:x", "\\server\x"), climbs out with ".." or holds a control
// character.
std::optional<std::string> SafeEntryName(const std::string& name);

class ArchiveReader {
public:
    // Opens the archive and reads its list; throws ArchiveError when it is missing, is not a
    // ZIP archive, or names an entry unsafely.
    ArchiveReader(const std::string& path, std::string password);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    const std::vector<ArchiveEntry>& entries() const { return entries_; }
    std::uint64_t totalSize() const;

    // Hands the entry's plain bytes to write, piece by piece, and checks them at the end:
    // a wrong password, a damaged or cut archive, an unknown compression or a size or CRC
    // that does not match throw ArchiveError. write returning false stops with an error too.
    void extract(std::size_t index, const std::function<bool(const char* data, std::size_t size)>& write);

private:
    struct Handle;
    std::unique_ptr<Handle> zip_;
    std::string path_;
    std::string password_;
    std::vector<ArchiveEntry> entries_;
    std::vector<std::uint64_t> positions_;   // minizip's position of each entry
    std::vector<bool> encrypted_;
    std::vector<bool> descriptor_;           // sizes and CRC after the data (check byte from the time)
    std::vector<unsigned> dosTime_;
    std::vector<int> method_;
};

}  // namespace korban::maintenance
