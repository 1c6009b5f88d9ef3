#include "daily_copy.h"

#include "store/codepage.h"
#include "text_helpers.h"
#include "zip_crypto.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

// Deflates the file at the fastest level and hands each piece of output to write; read(n) is
// told of every piece of input.
bool deflateFile(const fs::path& file, const std::function<bool(std::string&)>& write,
                 const std::function<void(std::uint64_t)>& read) {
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
        read(static_cast<std::uint64_t>(in.gcount()));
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

bool addFile(zipFile zip, const fs::path& file, const std::string& name, const std::string& password,
             const std::function<void(std::uint64_t)>& read) {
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
        const std::string head = crypto->header(static_cast<std::uint32_t>(*crc));
        ok = zipWriteInFileInZip(zip, head.data(), static_cast<unsigned>(head.size())) == ZIP_OK;
    }
    ok = ok && deflateFile(
                   file,
                   [&](std::string& bytes) {
                       if (crypto) crypto->encrypt(bytes.data(), bytes.size());
                       return zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
                   },
                   read);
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

// The archive reaches the disk before it takes its name, and the name before the copy is
// reported done: a copy on a USB stick pulled out right after must be whole.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

bool ZipFolder(const std::string& dataFolder, const std::string& archive, const std::string& password,
               const ZipProgress& progress) {
    const std::string partial = archive + ".part";
    bool ok = false;
    try {
        const auto files = filesUnder(dataFolder);
        std::uint64_t total = 0, done = 0;
        for (const auto& entry : files) total += fs::file_size(entry.first);
        const auto read = [&](std::uint64_t bytes) {
            done += bytes;
            if (progress) progress(done, total);
        };
        zipFile zip = zipOpen(partial.c_str(), APPEND_STATUS_CREATE);
        if (!zip) return false;
        ok = true;
        for (const auto& [path, name] : files) {
            ok = addFile(zip, path, name, password, read);
            if (!ok) break;
        }
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        ok = ok && syncFile(partial);
        if (ok) {
            fs::rename(partial, archive);
            syncFolderOf(archive);
        }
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
