/*
 * Reads a ZIP archive's entry list through minizip and streams each entry's bytes to a caller's
 * write callback. The constructor walks the central directory once. For each entry it decodes the
 * name, refuses unsafe names, and stores the entry's position, encryption flag, data-descriptor
 * flag, DOS time and method in parallel vectors indexed like entries_. extract seeks to a stored
 * position and reads the raw data, then checks the password against the encryption header. It
 * decrypts and inflates chunk by chunk, then compares the total size and CRC-32 with the
 * directory's values.
 */
#include "zip_reader.h"

#include "app/zip_crypto.h"
#include "store/codepage.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace korban::maintenance {

namespace {

// Size of both the raw read buffer and the inflate output buffer in extract.
constexpr std::size_t kChunk = 256 * 1024;
// ZIP method 0, stored without compression; Z_DEFLATED is the only other method extract accepts.
constexpr int kStored = 0;

std::string quoted(const std::string& name) { return "«" + name + "»"; }

// Little-endian reads, the byte order of ZIP headers: the bytes 34 12 give 0x1234.
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Checks only the byte shape of each sequence, not the code points it encodes; empty text counts
// as valid.
bool validUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Length from the lead byte: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is 0xE, so 3; a stray
        // continuation byte such as 0x80 gives 0 and fails.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

// The systems whose ZIP tools write names in the OEM code page (the high byte of "version made
// by": MS-DOS and FAT, OS/2 HPFS, Windows NTFS, VFAT).
bool madeOnDos(unsigned long versionMadeBy) {
    // The host is the high byte, so a versionMadeBy of 0x0B14 gives host 11.
    const unsigned long host = versionMadeBy >> 8;
    return host == 0 || host == 6 || host == 11 || host == 14;
}

// The name as text: UTF-8 when the entry says so, else the Info-ZIP Unicode Path extra field
// when it belongs to this very name, else the OEM code page of ZIP tools on Windows; a name
// written on Linux or a Mac without the flag is taken as the UTF-8 it is there.
std::string decodeName(const std::string& raw, const std::string& extra, unsigned long flag,
                       unsigned long versionMadeBy) {
    // Bit 11 of the general-purpose flag says the raw name is already UTF-8.
    if (flag & (1u << 11)) return raw;
    const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
    std::size_t at = 0;
    // Each extra block is a 2-byte id and a 2-byte length followed by that many data bytes; a
    // block that runs past the end stops the walk.
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = get16(p + at), length = get16(p + at + 2);
        if (at + 4 + length > extra.size()) break;
        // The block must carry version 1 and at least one name byte after its 5-byte head, and it
        // is used only when its stored CRC matches the raw name, so a block belonging to another
        // name is ignored.
        if (id == 0x7075 && length > 5 && p[at + 4] == 1) {
            const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
            // The name starts 9 bytes in (4 header, 1 version, 4 CRC), and its length is the block
            // length less 5.
            if (get32(p + at + 5) == crc) return extra.substr(at + 9, length - 5);
        }
        at += 4 + length;
    }
    // Names that are not valid UTF-8 fall back to the OEM code page even when they were made on
    // another host.
    if (!madeOnDos(versionMadeBy) && validUtf8(raw)) return raw;
    return store::fromFileText(raw, store::TableLanguage::tlOem);
}

}  // namespace

// Separators are unified first, so "a\..\b" is judged like "a/../b". For example, "./dir//f.dbf"
// gives "dir/f.dbf", while "\\server\x" becomes "//server/x" and is refused for its leading "/".
std::optional<std::string> SafeEntryName(const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.front() == '/') return std::nullopt;
    // Control characters have no place in a file name (and a line break would end the
    // restore's journal line).
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
    // A drive letter, as in "C:x" or "c:/x", makes the name absolute on Windows.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::string safe;
    std::stringstream parts(text);
    // Splitting on '/' yields empty parts between doubled slashes, which are skipped like "."; a
    // ".." anywhere refuses the whole name rather than being resolved.
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        safe += (safe.empty() ? "" : "/") + part;
    }
    // A name made only of separators and dots, such as "./", leaves no path.
    if (safe.empty()) return std::nullopt;
    return safe;
}

// Closes the archive on every exit, including a throw from the constructor after unzOpen64
// succeeded, because the already-built zip_ is destroyed.
struct ArchiveReader::Handle {
    unzFile file = nullptr;
    ~Handle() {
        if (file) unzClose(file);
    }
};

ArchiveReader::ArchiveReader(const std::string& path, std::string password)
    : zip_(std::make_unique<Handle>()), path_(path), password_(std::move(password)) {
    // The error_code overload does not throw, so a missing path and a folder both give the "not
    // found" message.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw ArchiveError("No se encuentra el archivo de copia " + path + ".");
    zip_->file = unzOpen64(path.c_str());
    if (!zip_->file) throw ArchiveError(path + " no es un archivo de copia (ZIP) que se pueda leer.");
    for (int rc = unzGoToFirstFile(zip_->file); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip_->file)) {
        if (rc != UNZ_OK) throw ArchiveError("La lista de ficheros de " + path + " está dañada.");
        unz_file_info64 info{};
        // Names and extra fields longer than these buffers are cut short; the min calls below keep
        // each string within the bytes minizip wrote.
        char name[1024];
        char extra[1024];
        if (unzGetCurrentFileInfo64(zip_->file, &info, name, sizeof name, extra, sizeof extra, nullptr, 0) != UNZ_OK)
            throw ArchiveError("La lista de ficheros de " + path + " está dañada.");
        const std::string raw(name, std::min<std::size_t>(info.size_filename, sizeof name - 1));
        const std::string text =
            decodeName(raw, std::string(extra, std::min<std::size_t>(info.size_file_extra, sizeof extra)), info.flag,
                       info.version);
        const std::optional<std::string> safe = SafeEntryName(text);
        if (!safe) throw ArchiveError("La copia contiene un nombre de fichero no permitido: " + quoted(text) + ".");
        ArchiveEntry entry;
        entry.name = *safe;
        // folder is judged on the decoded name, because SafeEntryName drops the trailing
        // separator.
        entry.folder = !text.empty() && (text.back() == '/' || text.back() == '\\');
        entry.size = info.uncompressed_size;
        entry.crc = static_cast<std::uint32_t>(info.crc);
        entries_.push_back(entry);
        // The offset is read while this entry is current, so extract can jump straight back to it.
        // Every vector gets exactly one push per entry, so index i names the same entry in each.
        positions_.push_back(unzGetOffset64(zip_->file));
        // Flag bit 0 marks traditional encryption. Bit 3 means the sizes and CRC follow the data,
        // which changes which check byte extract expects.
        encrypted_.push_back(info.flag & 1u);
        descriptor_.push_back(info.flag & 8u);
        // The low 16 bits of dosDate hold the DOS time; its high byte is the check byte for
        // entries that have a data descriptor.
        dosTime_.push_back(static_cast<unsigned>(info.dosDate & 0xFFFF));
        method_.push_back(static_cast<int>(info.compression_method));
    }
}

ArchiveReader::~ArchiveReader() = default;

std::uint64_t ArchiveReader::totalSize() const {
    std::uint64_t total = 0;
    for (const ArchiveEntry& e : entries_) total += e.size;
    return total;
}

void ArchiveReader::extract(std::size_t index, const std::function<bool(const char*, std::size_t)>& write) {
    const ArchiveEntry& entry = entries_.at(index);
    const std::string damaged = "La copia está dañada: el fichero " + quoted(entry.name) + " no se puede leer completo.";
    // The method is checked before seeking, so an unsupported entry fails with its own message and
    // not as damage.
    if (method_[index] != kStored && method_[index] != Z_DEFLATED)
        throw ArchiveError("El fichero " + quoted(entry.name) + " de la copia usa una compresión que KORBAN no lee.");
    if (unzSetOffset64(zip_->file, positions_[index]) != UNZ_OK) throw ArchiveError(damaged);
    int method = 0, level = 0;
    // The last argument 1 opens the raw bytes, so minizip neither decrypts nor inflates; both are
    // done below.
    if (unzOpenCurrentFile2(zip_->file, &method, &level, 1) != UNZ_OK) throw ArchiveError(damaged);
    // Closes the current entry on every exit, including a throw from write or inflate.
    struct CloseEntry {
        unzFile file;
        ~CloseEntry() { unzCloseCurrentFile(file); }
    } closeEntry{zip_->file};

    std::string raw(kChunk, '\0');
    auto readRaw = [&]() -> std::size_t {
        const int n = unzReadCurrentFile(zip_->file, raw.data(), static_cast<unsigned>(raw.size()));
        if (n < 0) throw ArchiveError(damaged);
        return static_cast<std::size_t>(n);
    };

    std::optional<app::ZipCrypto> crypto;
    std::size_t n = readRaw();
    std::size_t start = 0;
    if (encrypted_[index]) {
        // The whole encryption header must arrive in the first chunk; with a 256 KiB buffer, only
        // an entry shorter than the header fails here.
        if (n < app::ZipCrypto::kHeaderSize) throw ArchiveError(damaged);
        crypto.emplace(password_);
        const unsigned char check = crypto->readHeader(raw.data());
        // The check byte is the high byte of the DOS time when a data descriptor is used, and the
        // high byte of the CRC otherwise; a mismatch is reported as a wrong password.
        const unsigned char expected = descriptor_[index] ? static_cast<unsigned char>(dosTime_[index] >> 8)
                                                          : static_cast<unsigned char>(entry.crc >> 24);
        if (check != expected) throw ArchiveError("La clave de la copia no es la que tiene KORBAN en sus parámetros.");
        // Only the first chunk skips the header; start is reset to 0 for every later chunk.
        start = app::ZipCrypto::kHeaderSize;
    }

    z_stream z{};
    const bool deflated = method_[index] == Z_DEFLATED;
    // Negative window bits select raw deflate with no zlib header, which is how ZIP stores it.
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) throw ArchiveError(damaged);
    struct EndInflate {
        z_stream* z;
        bool on;
        ~EndInflate() {
            if (on) inflateEnd(z);
        }
    } endInflate{&z, deflated};

    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t size = 0;
    std::string plain(kChunk, '\0');
    // A stored entry has no stream end to wait for, so ended starts true and the finishing loop is
    // skipped.
    bool ended = !deflated;
    auto deliver = [&](const char* data, std::size_t length) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
        size += length;
        // Stops before writing anything beyond the listed size, so write never receives more bytes
        // than the directory declares.
        if (size > entry.size) throw ArchiveError(damaged);
        if (length && !write(data, length))
            throw ArchiveError("No se ha podido escribir el fichero " + quoted(entry.name) + ".");
    };
    // Ends when a read returns 0 bytes; an encrypted entry holding only its header never enters
    // the loop.
    while (n > start) {
        char* data = raw.data() + start;
        const std::size_t length = n - start;
        // Decrypts in place, in stream order, because the cipher state carries over from one chunk
        // to the next.
        if (crypto) crypto->decrypt(data, length);
        if (!deflated) {
            deliver(data, length);
        } else {
            z.next_in = reinterpret_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0 && !ended) {
                z.next_out = reinterpret_cast<Bytef*>(plain.data());
                z.avail_out = static_cast<uInt>(plain.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR means no progress is possible with this input, so the inner loop
                // breaks to fetch the next chunk.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw ArchiveError(damaged);
                deliver(plain.data(), plain.size() - z.avail_out);
                ended = rc == Z_STREAM_END;
                if (rc == Z_BUF_ERROR) break;
            }
        }
        start = 0;
        n = readRaw();
    }
    // Whatever output inflate still holds once the input is all in.
    while (deflated && !ended) {
        z.next_out = reinterpret_cast<Bytef*>(plain.data());
        z.avail_out = static_cast<uInt>(plain.size());
        const int rc = inflate(&z, Z_FINISH);
        // Z_BUF_ERROR with a full output buffer means more output is waiting; with room left, the
        // input ended before the stream did, so the entry was cut.
        if (rc != Z_STREAM_END && (rc != Z_BUF_ERROR || z.avail_out != 0)) throw ArchiveError(damaged);
        deliver(plain.data(), plain.size() - z.avail_out);
        ended = rc == Z_STREAM_END;
    }
    // Both checks run only after all output has been delivered: first the total size, then the
    // CRC-32 of the plain bytes.
    if (size != entry.size) throw ArchiveError(damaged);
    if (static_cast<std::uint32_t>(crc) != entry.crc)
        throw ArchiveError("La copia está dañada: el fichero " + quoted(entry.name) +
                           " no coincide con su comprobación (CRC).");
}

}  // namespace korban::maintenance
