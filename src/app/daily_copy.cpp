#include "daily_copy.h"

#include "store/codepage.h"
#include "text_helpers.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace korban::app {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::optional<uLong> crcOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> buffer(kChunk);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return crc;
}

zip_fileinfo fileInfo(const fs::path& file) {
    zip_fileinfo info{};
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    std::time_t t = std::time(nullptr);
    if (!ec) t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    localtime_r(&t, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

// Info-ZIP "Unicode Path" extra field: readers that know it take the UTF-8 name, the others
// the OEM name of the header.
std::string unicodePathField(const std::string& oemName, const std::string& utf8Name) {
    std::string field;
    auto put16 = [&](unsigned v) { field.push_back(static_cast<char>(v & 0xFF)); field.push_back(static_cast<char>(v >> 8)); };
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(oemName.data()), static_cast<uInt>(oemName.size()));
    put16(0x7075);
    put16(static_cast<unsigned>(1 + 4 + utf8Name.size()));
    field.push_back(1);
    for (int i = 0; i < 4; ++i) field.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    field += utf8Name;
    return field;
}

// Traditional PKWARE encryption. Done here rather than by minizip: the Debian build of minizip
// runs its key schedule over zlib's CRC table with the wrong element width, and what it writes
// cannot be opened by unzip.
class ZipCrypto {
public:
    explicit ZipCrypto(const std::string& password) {
        for (unsigned char c : password) update(c);
    }
    unsigned char encode(unsigned char plain) {
        const unsigned temp = (keys_[2] & 0xFFFF) | 2;
        const auto mask = static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xFF);
        update(plain);
        return plain ^ mask;
    }
    void encode(std::string& bytes) {
        for (char& c : bytes) c = static_cast<char>(encode(static_cast<unsigned char>(c)));
    }
    // The 12-byte header: random bytes, then the top byte of the CRC that readers check.
    std::string header(uLong crc) {
        std::string head;
        std::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(crc));
        for (int i = 0; i < 11; ++i) head.push_back(static_cast<char>(encode(static_cast<unsigned char>(std::rand() >> 7))));
        head.push_back(static_cast<char>(encode(static_cast<unsigned char>((crc >> 24) & 0xFF))));
        return head;
    }

private:
    static std::uint32_t crcByte(std::uint32_t crc, unsigned char b) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        return crc;
    }
    void update(unsigned char c) {
        keys_[0] = crcByte(keys_[0], c);
        keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
        keys_[2] = crcByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
    }
    std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Deflates the file at the fastest level and hands each piece of output to write.
bool deflateFile(const fs::path& file, const std::function<bool(std::string&)>& write) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::vector<char> input(kChunk);
    std::string output(kChunk, '\0');
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        in.read(input.data(), static_cast<std::streamsize>(input.size()));
        if (in.bad()) ok = false;
        flush = in.eof() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = static_cast<uInt>(in.gcount());
        do {
            output.resize(kChunk);
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = static_cast<uInt>(output.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) ok = false;
            output.resize(kChunk - z.avail_out);
            if (ok && !output.empty()) ok = write(output);
        } while (ok && z.avail_out == 0);
    }
    deflateEnd(&z);
    return ok;
}

bool addFile(zipFile zip, const fs::path& file, const std::string& name, const std::string& password) {
    const std::optional<uLong> crc = crcOf(file);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!crc || ec) return false;
    const std::string oemName = store::toFileText(name, store::TableLanguage::tlOem);
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string extra = ascii ? std::string() : unicodePathField(oemName, name);
    const zip_fileinfo info = fileInfo(file);
    const uLong encrypted = password.empty() ? 0 : 1;
    // Raw entry: the bytes written are the deflated (and encrypted) data; the flags still say
    // deflate at the fastest level, and encryption when there is a password.
    if (zipOpenNewFileInZip4_64(zip, oemName.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
                                extra.data(), static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED, Z_BEST_SPEED, 1,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypted, 0) != ZIP_OK)
        return false;
    std::optional<ZipCrypto> crypto;
    bool ok = true;
    if (encrypted) {
        crypto.emplace(password);
        const std::string head = crypto->header(*crc);
        ok = zipWriteInFileInZip(zip, head.data(), static_cast<unsigned>(head.size())) == ZIP_OK;
    }
    ok = ok && deflateFile(file, [&](std::string& bytes) {
        if (crypto) crypto->encode(bytes);
        return zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    });
    return zipCloseFileInZipRaw(zip, static_cast<uLong>(size), *crc) == ZIP_OK && ok && size <= 0xFFFFFFFFu;
}

std::vector<std::pair<fs::path, std::string>> filesUnder(const fs::path& root) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files.emplace_back(entry.path(), entry.path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return files;
}

}  // namespace

std::string DailyCopyName(store::Date date) {
    return std::to_string(date.year()) + "-" + std::to_string(date.month()) + "-" + std::to_string(date.day()) + ".zip";
}

std::optional<std::string> FindDailyCopy(const std::string& folder, store::Date date) {
    const std::string wanted = Upper(DailyCopyName(date));
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (Upper(it->path().filename().string()) == wanted && it->is_regular_file()) return it->path().string();
    return std::nullopt;
}

bool ZipFolder(const std::string& dataFolder, const std::string& archive, const std::string& password) {
    const std::string partial = archive + ".part";
    bool ok = false;
    try {
        const auto files = filesUnder(dataFolder);
        zipFile zip = zipOpen(partial.c_str(), APPEND_STATUS_CREATE);
        if (!zip) return false;
        ok = true;
        for (const auto& [path, name] : files) {
            ok = addFile(zip, path, name, password);
            if (!ok) break;
        }
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        if (ok) fs::rename(partial, archive);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(partial, ec);
    }
    return ok;
}

bool MakeDailyCopy(const std::string& dataFolder, const std::string& folder, store::Date date,
                   const std::string& password) {
    return ZipFolder(dataFolder, (fs::path(folder) / DailyCopyName(date)).string(), password);
}

}  // namespace korban::app
