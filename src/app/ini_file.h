// A workstation settings file (KORBAN.INI) read and written key by key, as the platform's INI
// routines do: every read sees the file as it is on disk now, every write rewrites it at once,
// so several holders of the same file (the shell, the preferences) never disagree. Section and
// key names match without regard to case and keep their spelling ("Imp_ Automatica"). Text is
// UTF-8; a file copied from a Windows installation (Windows-1252) is read correctly too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korban::app {

// One value to write: section, key, value.
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // The value of section/key, or fallback when the key is absent.
    std::string read(std::string_view section, std::string_view key, std::string_view fallback) const;
    bool contains(std::string_view section, std::string_view key) const;
    // Writes one value; false when the file cannot be written (read-only file or folder, full
    // disk). The file is replaced as a whole: it holds either the old values or the new ones.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;
    // Writes several values in one replacement of the file: all of them or, on failure, none.
    // `reason` receives the cause in Spanish ("el fichero es de solo lectura").
    bool writeAll(const std::vector<IniEntry>& entries, std::string* reason = nullptr) const;

private:
    std::string path_;
};

}  // namespace korban::app
