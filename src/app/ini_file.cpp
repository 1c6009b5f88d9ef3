#include "ini_file.h"

#include "store/codepage.h"

// Header-only use of SimpleIni, in this one file: no wide-character conversion needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <filesystem>
#include <fstream>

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
    Loaded file;
    load(file, path_);
    if (!file.ok) return false;
    if (file.ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), std::string(value).c_str()) < 0)
        return false;
    file.ini.SetSpaces(false);
    std::string text;
    if (file.ini.Save(text, false) < 0) return false;
    // Written beside and renamed over the old file, so a full disk never leaves it half written.
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path_, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

}  // namespace korban::app
