// The fiscal settings of a data folder ("verifactu.ini" beside control.dbf, shared by every
// workstation): on or off, the agency's environment, the issuer, the ticket series, the
// system's identity and installation number, and where the certificate is. The certificate's
// password is never in this file nor in KORBAN.INI: it lives in "verifactu.clave", readable
// only by the program's user, and nothing logs or shows it.
#pragma once

#include "fiscal/qr_url.h"
#include "fiscal/record.h"

#include <optional>
#include <string>

namespace korban::fiscal {

struct FiscalSettings {
    bool enabled = false;                      // off until the owner turns it on
    // When the owner turned the records on ("2027-07-01 09:30:00", local time). Sales charged
    // before it never get a record, whatever a later recovery finds; empty: not known.
    std::string activeSince;
    Environment environment = Environment::Test;
    std::string nif;                           // the issuer; empty: CIF of the control record
    std::string name;                          // empty: EMPRESA of the control record
    std::string series = "T";                  // ticket series prefix; the year follows it
    TaxKind taxKind = TaxKind::IVA;
    SystemInfo system;                         // producer, system name, code, version, installation
    std::string certificatePath;               // PKCS#12 file
    bool sealCertificate = false;              // a company seal certificate uses its own host
    // The producer's declaration (producer data beyond the record's SistemaInformatico).
    std::string producerAddress;
    std::string declarationPlace;
    std::string declarationDate;
};

class SettingsStore {
public:
    static constexpr const char* kFileName = "verifactu.ini";
    static constexpr const char* kSecretFileName = "verifactu.clave";

    explicit SettingsStore(std::string dataFolder);

    // The settings as stored, with the system's own name, code and version filled in, and the
    // issuer taken from the control record of `year` where the file leaves it empty.
    FiscalSettings load(int year = 0) const;
    // Writes every setting but the password in one replacement of the file; false with the
    // reason in Spanish when it cannot.
    bool save(const FiscalSettings& settings, std::string* reason = nullptr) const;

    // The installation number: generated once (time of installation and a random part), kept
    // in the data folder and never generated again while the file exists.
    std::string installationNumber() const;

    // The certificate's password: written with permissions 0600; empty when none.
    std::string certificatePassword() const;
    bool setCertificatePassword(const std::string& password, std::string* reason = nullptr) const;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// The system's own identity (name, code, version) that every record carries.
std::string SystemName();
std::string SystemCode();

// What keeps records from being generated with these settings; empty when complete.
std::string MissingSettings(const FiscalSettings& settings);

}  // namespace korban::fiscal
