/*
 * Reads and writes the fiscal settings kept in an INI file in the data folder, in one section for
 * the records and one for the system's producer. load fills in defaults, then takes the issuer's
 * NIF and name and the tax regime from the year's control record when the settings leave them
 * empty. save writes back only the editable keys. The installation number is generated once per
 * folder under an exclusive marker file. The certificate password lives in its own file, written
 * with owner-only permissions through a temporary file and a rename.
 */
#include "fiscal/settings.h"

#include "app/control_record.h"
#include "app/ini_file.h"
#include "app/version.h"
#include "store/errors.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace korban::fiscal {

namespace {

constexpr const char* kSection = "VeriFactu";
constexpr const char* kProducer = "Productor";

// Keeps only ASCII letters and digits, upper-casing the letters, so "b-1234567x" becomes
// "B1234567X". Every other byte is dropped, including each byte of a multibyte UTF-8 character.
std::string upperAlnum(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 32);
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += static_cast<char>(c);
    }
    return out;
}

// Returns the whole file as bytes; a missing file gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string SystemName() { return "KORBAN TPV"; }
std::string SystemCode() { return "KB"; }

SettingsStore::SettingsStore(std::string dataFolder) : folder_(std::move(dataFolder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

FiscalSettings SettingsStore::load(int year) const {
    const app::IniFile ini(folder_ + kFileName);
    FiscalSettings s;
    // Only the exact value "S" turns the records on; any other value, or a missing key, leaves
    // them off.
    s.enabled = ini.read(kSection, "Activo", "N") == "S";
    s.activeSince = ini.read(kSection, "Activo desde", "");
    // Any value other than exactly "Produccion" selects the test environment.
    s.environment = ini.read(kSection, "Entorno", "Pruebas") == "Produccion" ? Environment::Production : Environment::Test;
    s.nif = upperAlnum(ini.read(kSection, "NIF", ""));
    s.name = ini.read(kSection, "Nombre", "");
    s.series = ini.read(kSection, "Serie", "T");
    s.certificatePath = ini.read(kSection, "Certificado", "");
    s.sealCertificate = ini.read(kSection, "Certificado de sello", "N") == "S";
    s.system.producerName = ini.read(kProducer, "Nombre", "");
    s.system.producerNif = upperAlnum(ini.read(kProducer, "NIF", ""));
    s.producerAddress = ini.read(kProducer, "Domicilio", "");
    s.declarationPlace = ini.read(kProducer, "Lugar", "");
    s.declarationDate = ini.read(kProducer, "Fecha", "");
    s.system.systemName = SystemName();
    s.system.systemId = SystemCode();
    s.system.version = app::ProgramVersion();
    // The installation number is read here, but save does not write it; only installationNumber
    // does.
    s.system.installation = ini.read(kSection, "Instalacion", "");

    // The issuer and the tax regime come from the year's control record unless set here.
    std::string regime;
    // A year of 0 or less skips the control table, so the regime stays empty and the tax defaults
    // to IVA.
    if (year > 0 && app::FileExistsIgnoringCase(folder_, "control.dbf")) {
        try {
            store::ErrorModeScope catching(store::ErrorMode::Catch);
            app::DbfControlRecordStore control(folder_);
            app::ControlRecordScope scope(control);
            if (const auto record = control.find(year)) {
                // Settings values take precedence: the control record fills in the NIF and the
                // name only when they are empty.
                if (s.nif.empty()) s.nif = upperAlnum(record->at("CIF"));
                if (s.name.empty()) s.name = record->at("EMPRESA");
                regime = record->at("IMPUESTO");
            }
        } catch (const store::DbfError&) {
            // An unreadable control table leaves the issuer as the settings give it.
        }
    }
    // The control record's regime: "P" peninsula (IVA), "I" Canary Islands (IGIC), "C" Ceuta
    // and Melilla (IPSI).
    if (regime == "I") s.taxKind = TaxKind::IGIC;
    else if (regime == "C") s.taxKind = TaxKind::IPSI;
    else s.taxKind = TaxKind::IVA;
    return s;
}

// The installation number is left out, so saving the form never replaces the generated one. The
// outcome is whatever writeAll returns.
bool SettingsStore::save(const FiscalSettings& s, std::string* reason) const {
    const app::IniFile ini(folder_ + kFileName);
    std::vector<app::IniEntry> entries = {
        {kSection, "Activo", s.enabled ? "S" : "N"},
        {kSection, "Activo desde", s.activeSince},
        {kSection, "Entorno", s.environment == Environment::Production ? "Produccion" : "Pruebas"},
        {kSection, "NIF", s.nif},
        {kSection, "Nombre", s.name},
        {kSection, "Serie", s.series},
        {kSection, "Certificado", s.certificatePath},
        {kSection, "Certificado de sello", s.sealCertificate ? "S" : "N"},
        {kProducer, "Nombre", s.system.producerName},
        {kProducer, "NIF", s.system.producerNif},
        {kProducer, "Domicilio", s.producerAddress},
        {kProducer, "Lugar", s.declarationPlace},
        {kProducer, "Fecha", s.declarationDate},
    };
    return ini.writeAll(entries, reason);
}

std::string SettingsStore::installationNumber() const {
    const app::IniFile ini(folder_ + kFileName);
    std::string number = ini.read(kSection, "Instalacion", "");
    if (!number.empty()) return number;
    // Generated under an exclusive creation of a marker that keeps it, so two workstations
    // starting together cannot each write a different number, and a settings file written
    // without it gets the same number back.
    const std::string marker = folder_ + "verifactu.ins";
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Another process created the marker first. This waits up to 100 × 20 ms, two seconds in all,
    // for that number to appear, then copies it into the settings. An empty result means none
    // appeared in time.
    if (fd < 0) {
        for (int i = 0; i < 100 && number.empty(); ++i) {
            number = readAll(marker);
            if (number.empty()) ::usleep(20000);
        }
        if (!number.empty()) ini.write(kSection, "Instalacion", number);
        return number;
    }
    std::random_device random;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    // The number combines the system code, the UTC time to the second, and one random_device value
    // printed as at least 8 hexadecimal digits.
    std::snprintf(text, sizeof text, "%s-%04d%02d%02d%02d%02d%02d-%08X", SystemCode().c_str(), utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, random());
    number = text;
    (void)!::write(fd, number.data(), number.size());
    ::fsync(fd);
    ::close(fd);
    ini.write(kSection, "Instalacion", number);
    return number;
}

// Trailing CR and LF are stripped, so a hand-edited file still gives the bare password. A missing
// file gives an empty one.
std::string SettingsStore::certificatePassword() const {
    std::string text = readAll(folder_ + kSecretFileName);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool SettingsStore::setCertificatePassword(const std::string& password, std::string* reason) const {
    const std::string path = folder_ + kSecretFileName;
    const std::string temporary = path + ".tmp";
    // The mode given to open applies only when the file is created. A leftover temporary file
    // keeps its old mode, which is why fchmod sets 0600 again.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    const bool ok = ::write(fd, password.data(), password.size()) == static_cast<ssize_t>(password.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    // The rename happens only after a complete write and an fsync, so the password file is
    // replaced whole or not at all. On failure the temporary file is removed.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (reason) *reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Returns the first missing item as a message for the user, or an empty string when nothing is
// missing. Each NIF must have exactly 9 characters, and the series must have 1 to 20.
std::string MissingSettings(const FiscalSettings& s) {
    if (s.nif.size() != 9) return "Falta el NIF del emisor (9 caracteres) en los datos de VERI*FACTU o de la empresa.";
    if (s.name.empty()) return "Falta el nombre o razón social del emisor.";
    if (s.series.empty() || s.series.size() > 20) return "Falta la serie de los tickets.";
    if (s.system.producerName.empty() || s.system.producerNif.size() != 9)
        return "Faltan el nombre y el NIF del productor del sistema.";
    return {};
}

}  // namespace korban::fiscal
