#include "daily_copy.h"

#include "store/codepage.h"
#include "text_helpers.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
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

bool addFile(zipFile zip, const fs::path& file, const std::string& name, const std::string& password) {
    const std::optional<uLong> crc = crcOf(file);
    if (!crc) return false;
    const std::string oemName = store::toFileText(name, store::TableLanguage::tlOem);
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string extra = ascii ? std::string() : unicodePathField(oemName, name);
    const zip_fileinfo info = fileInfo(file);
    if (zipOpenNewFileInZip3(zip, oemName.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()), extra.data(),
                             static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED, Z_BEST_SPEED, 0, -MAX_WBITS,
                             DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password.empty() ? nullptr : password.c_str(),
                             *crc) != ZIP_OK)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(kChunk);
    bool ok = static_cast<bool>(in);
    while (ok && (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0))
        ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(in.gcount())) == ZIP_OK;
    ok = ok && !in.bad();
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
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
