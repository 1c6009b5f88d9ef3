#include "ini_file.h"

#include "store/codepage.h"

// Header-only use of SimpleIni, in this one file: no wide-character conversion needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korban::app {

namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += len;
    }
    return true;
}

struct Loaded {
    CSimpleIniA ini;   // the "A" class compares names without regard to case
    bool ok = false;
};

void load(Loaded& file, const std::string& path) {
    file.ini.SetUnicode(true);
    file.ini.SetMultiKey(false);
    file.ini.SetMultiLine(false);
    file.ok = !std::filesystem::exists(path) || file.ini.LoadFile(path.c_str()) >= 0;
}

}  // namespace

std::string IniFile::read(std::string_view section, std::string_view key, std::string_view fallback) const {
    Loaded file;
    load(file, path_);
    const char* value = file.ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    if (!value) return std::string(fallback);
    std::string text(value);
    if (!validUtf8(text)) text = store::fromFileText(text, store::TableLanguage::tlAnsi);
    return text;
}

bool IniFile::contains(std::string_view section, std::string_view key) const {
    Loaded file;
    load(file, path_);
    return file.ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr) != nullptr;
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const {
    return writeAll({IniEntry{std::string(section), std::string(key), std::string(value)}});
}

bool IniFile::writeAll(const std::vector<IniEntry>& entries, std::string* reason) const {
    const auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(path_, ec);
    // Renaming over a read-only file would succeed on Linux: the file's own protection is
    // what the installer set, and it is respected as the platform's INI routines do (also by
    // the administrator, who may write anything: a file nobody may write is read-only).
    struct stat info {};
    if (exists && (::access(path_.c_str(), W_OK) != 0 ||
                   (::stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)))
        return fail("el fichero es de solo lectura");
    Loaded file;
    load(file, path_);
    if (!file.ok) return fail("no se puede leer el fichero");
    for (const IniEntry& e : entries)
        if (file.ini.SetValue(e.section.c_str(), e.key.c_str(), e.value.c_str()) < 0)
            return fail("no se puede preparar el contenido");
    file.ini.SetSpaces(false);
    std::string text;
    if (file.ini.Save(text, false) < 0) return fail("no se puede preparar el contenido");
    // Written beside, flushed to the disk and renamed over the old file, so a full disk or a
    // power cut never leaves it half written.
    const std::string temporary = path_ + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno == EACCES || errno == EROFS ? "la carpeta no permite escribir" : "no se puede crear el fichero");
    bool written = true;
    std::size_t done = 0;
    while (written && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) written = false;
        else done += static_cast<std::size_t>(n);
    }
    const int writeError = written ? 0 : errno;
    if (written && exists && ::stat(path_.c_str(), &info) == 0) ::fchmod(fd, info.st_mode & 07777);
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(writeError == ENOSPC ? "no queda espacio en el disco" : "no se puede escribir el fichero");
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail("no se puede sustituir el fichero");
    }
    return true;
}

}  // namespace korban::app
