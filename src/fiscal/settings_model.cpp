/*
 * Holds the fiscal settings being edited, apart from any window, and decides on acceptance whether
 * they may be stored. The constructor reads the file once into two copies: stored_ keeps what the
 * file holds and values_ is what the window edits, so accept() can compare them to forbid changing
 * a chain's environment or switching off a chain in use. accept() runs its checks in order and
 * stops with a message at the first failure, before anything is written. Once all pass, it saves
 * the settings, then any new password, then takes the installation number, and finally makes the
 * edited values the stored ones.
 */
#include "fiscal/settings_model.h"

#include "fiscal/chain.h"
#include "fiscal/chain_archive.h"
#include "fiscal/transport.h"
#include "ui/message_service.h"

#include <cstdio>
#include <filesystem>

namespace korban::fiscal {

namespace {

// Title of every box this model raises, both errors and the archive confirmation.
constexpr const char* kTitle = "VERI*FACTU";

// Accepts exactly nine characters, each an ASCII digit or capital letter: "B12345678" passes,
// while "b12345678" and "B-1234567" fail. Only the shape is checked; no check digit is computed.
bool validNif(const std::string& nif) {
    if (nif.size() != 9) return false;
    for (char c : nif)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Allows 1 to 10 characters of digits, capitals, '-' or '/': "T" and "TK-25/" pass, "" and "t"
// fail. Ten is also the length of the series box in the window.
bool validSeries(const std::string& series) {
    if (series.empty() || series.size() > 10) return false;
    for (char c : series)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '/')) return false;
    return true;
}

}  // namespace

VerifactuSettingsModel::VerifactuSettingsModel(std::string dataFolder, int year, ui::MessageService& messages)
    : dataFolder_(std::move(dataFolder)), year_(year), messages_(messages) {
    const SettingsStore store(dataFolder_);
    stored_ = store.load();   // as the file holds it: an empty issuer stays empty
    // values_ starts equal to stored_; accept() later compares the two to see whether the
    // environment or the on/off switch changed.
    values_ = stored_;
}

// Loads again with year_ so empty issuer fields come from that year's control record, then lets
// any non-empty edited NIF or name win. For example, NIF "" and name "Bar Sol" give the control
// record's CIF, a space and "Bar Sol". The file is read on every call.
std::string VerifactuSettingsModel::effectiveIssuer() const {
    const FiscalSettings fromControl = SettingsStore(dataFolder_).load(year_);
    const std::string nif = values_.nif.empty() ? fromControl.nif : values_.nif;
    const std::string name = values_.name.empty() ? fromControl.name : values_.name;
    return nif + " " + name;
}

// Read from stored_, not values_, so it changes only after an accept that enables the records.
std::string VerifactuSettingsModel::installation() const { return stored_.system.installation; }

// Shows the text as an error and returns false, so every check can end with return refuse(...).
bool VerifactuSettingsModel::refuse(const std::string& text) {
    messages_.error(QString::fromUtf8(kTitle), QString::fromStdString(text));
    return false;
}

bool VerifactuSettingsModel::archiveTestChain() {
    const QString title = QString::fromUtf8(kTitle);
    // A "no" returns false with no message and nothing is moved.
    if (!messages_.askYesNo(title, QStringLiteral(
            "Se va a archivar la cadena de registros de pruebas (los ficheros verifactu.dbf, .dbt, .mdx y .env) en "
            "una carpeta fechada de la carpeta de datos, para poder pasar al entorno de producción.\r"
            "Antes, cierre KORBAN en todos los demás puestos.\r¿Archivar la cadena de pruebas?")))
        return false;
    const ArchiveResult result = ArchiveTestChain(dataFolder_, clock());
    // ArchiveTestChain's message is shown as it comes: as an error when done is false, as
    // information otherwise.
    if (!result.done) return refuse(result.message);
    messages_.information(title, QString::fromStdString(result.message));
    return true;
}

bool VerifactuSettingsModel::accept() {
    const SettingsStore store(dataFolder_);
    if (!values_.nif.empty() && !validNif(values_.nif))
        return refuse("El NIF del emisor debe tener 9 letras (mayúsculas) o cifras, sin guiones ni espacios.");
    if (!validSeries(values_.series))
        return refuse("La serie de los tickets debe tener de 1 a 10 caracteres: letras mayúsculas, cifras, '-' o '/'.");
    if (!values_.system.producerNif.empty() && !validNif(values_.system.producerNif))
        return refuse("El NIF del productor debe tener 9 letras (mayúsculas) o cifras.");
    // The certificate is tried with the password that will be in force, the one just typed or else
    // the stored one. Building the transport only loads the file and sends nothing; its load error
    // is shown as it is.
    if (!values_.certificatePath.empty()) {
        if (!std::filesystem::is_regular_file(values_.certificatePath))
            return refuse("No existe el fichero del certificado " + values_.certificatePath + ".");
        const std::string password = newPassword_.empty() ? store.certificatePassword() : newPassword_;
        const HttpsTransport probe(values_.certificatePath, password);
        if (!probe.loadError().empty()) return refuse(probe.loadError());
    }
    // Switching off: a system that sends its records stays so until the end of the year.
    const bool hasRecords = std::filesystem::exists(FiscalChain(dataFolder_).path()) &&
                            FiscalChain(dataFolder_).count() > 0;
    // The environment is the chain's: records go to the environment in force when they are
    // sent, so a chain begun with the agency's test service would carry its test records (and
    // their unsent tail) into the real one, where the first real record would be chained to
    // records the agency never received; and real records must never be sent to the test
    // service. A chain keeps the environment it was begun in.
    if (hasRecords && values_.environment != stored_.environment) {
        // With records present, leaving Test means going to Production. After archiveTestChain has
        // moved the test files away, this check passes.
        if (stored_.environment == Environment::Test)
            return refuse("La cadena de registros fiscales tiene registros de pruebas: no puede pasar a producción "
                          "con ella. Antes de empezar a remitir registros reales, archive la cadena de pruebas "
                          "(los ficheros verifactu.* de la carpeta de datos) con todos los puestos cerrados.");
        return refuse("VERI*FACTU ya remite registros reales a la Agencia Tributaria: no puede volver al entorno de "
                      "pruebas.");
    }
    // Only a production chain that already holds records blocks switching off; a test chain, or a
    // production one still empty, may be turned off.
    if (stored_.enabled && !values_.enabled && stored_.environment == Environment::Production && hasRecords)
        return refuse("VERI*FACTU ya remite registros a la Agencia Tributaria: no puede desactivarse antes del 31 de "
                      "diciembre.");
    if (values_.enabled) {
        // Completeness is judged on what records would carry: year_'s control-record issuer, with
        // any edited NIF and name and the edited series and producer laid over it.
        FiscalSettings effective = SettingsStore(dataFolder_).load(year_);
        if (!values_.nif.empty()) effective.nif = values_.nif;
        if (!values_.name.empty()) effective.name = values_.name;
        effective.series = values_.series;
        effective.system.producerName = values_.system.producerName;
        effective.system.producerNif = values_.system.producerNif;
        if (const std::string missing = MissingSettings(effective); !missing.empty())
            return refuse(missing + "\nComplételo antes de activar VERI*FACTU.");
    }
    // The moment is stamped only on the switch from off to on; accepting again while on keeps the
    // first stamp, such as "2027-07-01 09:30:00".
    if (values_.enabled && !stored_.enabled) {
        const LocalTime now = SystemLocalTime();
        // The 19 characters and the terminator fit in 32; snprintf cuts any longer text instead of
        // writing past the buffer.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                      now.minute, now.second);
        values_.activeSince = text;
    }
    std::string reason;
    // The settings are written before the password. If the password then fails, false comes back
    // with stored_ and newPassword_ left as they were.
    if (!store.save(values_, &reason)) return refuse("No se han podido guardar los datos de VERI*FACTU: " + reason);
    if (!newPassword_.empty() && !store.setCertificatePassword(newPassword_, &reason))
        return refuse("No se ha podido guardar la contraseña del certificado: " + reason);
    // Asked only when enabled: installationNumber() creates the number the first time and returns
    // the kept one afterwards.
    if (values_.enabled) values_.system.installation = store.installationNumber();
    // The accepted values become the reference for the next accept, and the typed password is
    // dropped so a second accept does not write it again.
    stored_ = values_;
    newPassword_.clear();
    return true;
}

}  // namespace korban::fiscal
