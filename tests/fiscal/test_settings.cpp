// The fiscal settings of a data folder: the issuer from the control record, the installation
// number generated once for every workstation, the certificate's password kept apart and
// private, the settings window's checks, and the producer's declaration.
#include "fiscal_fixture.h"

#include "app/control_record.h"
#include "fiscal/declaration.h"
#include "fiscal/settings_model.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;

TEST(FiscalSettings, InstallationNumberIsMadeOnceForEveryWorkstation) {
    korban::testing::TempFolder folder;
    // Four child processes race to create the number; each writes what it got to one shared pipe
    // as a line.
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Each child builds its own SettingsStore over the shared folder, so only the folder's
            // contents coordinate them.
            const std::string n = SettingsStore(folder.folder()).installationNumber() + "\n";
            (void)!write(pipes[1], n.data(), n.size());
            // _exit leaves the child without running the parent's exit handlers or the test
            // framework's teardown.
            _exit(0);
        }
        children.push_back(pid);
    }
    // The parent closes its own write end, so read returns 0 once every child has exited.
    close(pipes[1]);
    // Each line is short, so the children can finish before the pipe is read without filling it.
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    std::string all;
    char buffer[512];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    close(pipes[0]);
    std::set<std::string> numbers;
    // The output is split on newlines, and the set keeps each distinct number once.
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        numbers.insert(all.substr(at, end - at));
    // Four lines but one distinct number: every process ended with the same installation.
    ASSERT_EQ(numbers.size(), 1u) << all;
    EXPECT_EQ(numbers.begin()->substr(0, 3), "KB-");
    // Kept: the settings file rewritten without it gets the same number back.
    std::ofstream(folder.file("verifactu.ini")) << "[VeriFactu]\nActivo=N\n";
    // The number must therefore be kept outside verifactu.ini.
    EXPECT_EQ(SettingsStore(folder.folder()).installationNumber(), *numbers.begin());
}

TEST(FiscalSettings, PasswordIsKeptApartAndPrivate) {
    korban::testing::TempFolder folder;
    writeSettings(folder.folder());
    const SettingsStore store(folder.folder());
    // The password goes to its own file, verifactu.clave, with mode 0600: readable and writable by
    // the owner only.
    ASSERT_TRUE(store.setCertificatePassword("S3creta"));
    EXPECT_EQ(store.certificatePassword(), "S3creta");
    struct stat st{};
    ASSERT_EQ(stat(folder.file("verifactu.clave").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    FiscalSettings s = store.load();
    s.certificatePath = "/srv/cert.p12";
    // Saving the other settings must not carry the password into verifactu.ini, while the
    // certificate path does come back.
    ASSERT_TRUE(store.save(s));
    EXPECT_EQ(korban::testing::readAll(folder.file("verifactu.ini")).find("S3creta"), std::string::npos);
    EXPECT_EQ(store.load().certificatePath, "/srv/cert.p12");
}

TEST(FiscalSettings, IssuerComesFromTheControlRecordUnlessSet) {
    korban::testing::TempFolder folder;
    // The settings name no issuer, so the NIF, name and tax kind must come from the control
    // record.
    std::ofstream(folder.file("verifactu.ini")) << "[VeriFactu]\nActivo=S\n";
    {
        korban::app::DbfControlRecordStore control(folder.folder());
        // The scope closes with the block, before the settings are loaded.
        korban::app::ControlRecordScope scope(control);
        // The control record for reference 2026 holds a lower-case NIF with a dash, a name with an
        // accent and the tax code I.
        control.append({{"REFERENCIA", "2026"}, {"CIF", "b-12345678"}, {"EMPRESA", "MESÓN EL CRUCE"}, {"IMPUESTO", "I"}});
    }
    const FiscalSettings s = SettingsStore(folder.folder()).load(2026);
    // The NIF is upper-cased and its dash dropped; the name is kept as written.
    EXPECT_EQ(s.nif, "B12345678");
    EXPECT_EQ(s.name, "MESÓN EL CRUCE");
    EXPECT_EQ(s.taxKind, TaxKind::IGIC);
    // There is no control record for 2025, so that year's issuer NIF is empty.
    EXPECT_EQ(SettingsStore(folder.folder()).load(2025).nif, "");
}

namespace {

class SettingsWindow : public ::testing::Test {
protected:
    // Each test starts with the service off.
    void SetUp() override { writeSettings(folder.folder(), false); }
    // Every model is for 2026 and shows its messages through the recording service.
    VerifactuSettingsModel model() { return VerifactuSettingsModel(folder.folder(), 2026, messages); }
    std::string lastMessage() const {
        // The text of the last message shown, or empty when none was.
        return messages.shown().empty() ? std::string() : messages.shown().back().text.toStdString();
    }
    korban::testing::TempFolder folder;
    korban::ui::RecordingMessageService messages;
};

}  // namespace

TEST_F(SettingsWindow, RefusesWhatCannotWork) {
    const struct {
        const char* what;
        void (*change)(FiscalSettings&);
        const char* words;
    } cases[] = {
        {"NIF with a dash", [](FiscalSettings& s) { s.nif = "B-1234567"; }, "NIF del emisor"},
        {"series with a quote", [](FiscalSettings& s) { s.series = "T'"; }, "serie"},
        {"empty series", [](FiscalSettings& s) { s.series.clear(); }, "serie"},
        {"missing certificate", [](FiscalSettings& s) { s.certificatePath = "/no/existe.p12"; }, "No existe"},
        {"on without producer", [](FiscalSettings& s) {
             s.enabled = true;
             s.system.producerNif.clear();
         }, "productor"},
    };
    for (const auto& c : cases) {
        // A fresh model per case; accept must refuse, and the last message must name the problem.
        VerifactuSettingsModel m = model();
        c.change(m.values());
        EXPECT_FALSE(m.accept()) << c.what;
        EXPECT_NE(lastMessage().find(c.words), std::string::npos) << c.what << ": " << lastMessage();
    }
    // After every refusal the stored settings are still off.
    EXPECT_FALSE(SettingsStore(folder.folder()).load().enabled);
}

TEST_F(SettingsWindow, TurningOnGivesTheInstallationAndProductionStaysOn) {
    VerifactuSettingsModel on = model();
    on.values().enabled = true;
    on.values().environment = Environment::Production;
    ASSERT_TRUE(on.accept()) << lastMessage();
    // Turning the service on gives an installation number.
    EXPECT_FALSE(on.installation().empty());
    // One ticket issued in production makes the chain hold real records.
    Verifactu(folder.folder(), 2026).issueTicket(ticket(1, "10.00", "1.00", "11.00", korban::store::Date::fromYmd(2026, 3, 14)));
    VerifactuSettingsModel off = model();
    off.values().enabled = false;
    // Turning off is then refused, and the message shown must contain the wording checked below.
    EXPECT_FALSE(off.accept());
    EXPECT_NE(lastMessage().find("31 de diciembre"), std::string::npos);
    // Real records are never sent to the test service.
    off.values().environment = Environment::Test;
    off.values().enabled = true;
    // Going back to the test environment is refused as well.
    EXPECT_FALSE(off.accept());
    EXPECT_NE(lastMessage().find("no puede volver al entorno de pruebas"), std::string::npos) << lastMessage();
}

TEST_F(SettingsWindow, TurningOnIsDatedAndATestChainNeverGoesToProduction) {
    VerifactuSettingsModel on = model();
    on.values().enabled = true;
    ASSERT_TRUE(on.accept()) << lastMessage();
    // activeSince is written when the service is turned on.
    const std::string since = SettingsStore(folder.folder()).load().activeSince;
    // 19 characters, with a dash after the four-digit year and a colon two places after the hour
    // starts: a date then a time.
    ASSERT_EQ(since.size(), 19u) << since;
    EXPECT_EQ(since[4], '-');
    EXPECT_EQ(since[13], ':');
    // Accepted again while on: the moment it was turned on stays.
    VerifactuSettingsModel again = model();
    again.values().series = "TB";
    ASSERT_TRUE(again.accept());
    // Accepting again while on, even with a new series, leaves activeSince unchanged.
    EXPECT_EQ(SettingsStore(folder.folder()).load().activeSince, since);

    // While the chain is empty the environment may change either way.
    VerifactuSettingsModel toProduction = model();
    toProduction.values().environment = Environment::Production;
    ASSERT_TRUE(toProduction.accept()) << lastMessage();
    VerifactuSettingsModel back = model();
    back.values().environment = Environment::Test;
    ASSERT_TRUE(back.accept()) << lastMessage();

    // With test records in the chain it stays in the test environment; off is still allowed.
    Verifactu(folder.folder(), 2026).issueTicket(ticket(1, "10.00", "1.00", "11.00"));
    // One test record pins the environment: production is refused and the stored environment stays
    // Test.
    VerifactuSettingsModel production = model();
    production.values().environment = Environment::Production;
    EXPECT_FALSE(production.accept());
    EXPECT_NE(lastMessage().find("tiene registros de pruebas"), std::string::npos) << lastMessage();
    EXPECT_EQ(SettingsStore(folder.folder()).load().environment, Environment::Test);
    VerifactuSettingsModel off = model();
    off.values().enabled = false;
    // Turning off is still allowed while the chain holds test records.
    EXPECT_TRUE(off.accept()) << lastMessage();
}

TEST(Declaration, HoldsTheItemsInOrder) {
    FiscalSettings s;
    s.system = {"PRODUCTOR DE PRUEBA S.L.", "A00000000", "KORBAN TPV", "KB", "0.1.0.0", "KB-1", false};
    s.producerAddress = "Calle Mayor 1, 28001 Madrid, España";
    s.declarationPlace = "Madrid, España";
    s.declarationDate = "14 de diciembre de 2026";
    const std::string text = DeclarationText(s);
    // The text must begin with the title: rfind from position 0 only matches there.
    EXPECT_EQ(text.rfind("DECLARACIÓN RESPONSABLE DEL SISTEMA INFORMÁTICO DE FACTURACIÓN", 0), 0u);
    std::size_t at = 0;
    for (const char* item : {"a) Nombre del sistema informático: KORBAN TPV", "b) Código identificador del sistema informático: KB",
                             "c) Identificador completo de la versión: 0.1.0.0", "d) ", "e) ", "f) ", "g) ",
                             "h) Productor: PRODUCTOR DE PRUEBA S.L.", "i) NIF del productor: A00000000",
                             "j) Dirección postal completa: Calle Mayor 1", "k) ", "artículo 29.2.j)",
                             "Real Decreto 1007/2023", "Orden HAC/1177/2024",
                             "l) Fecha y lugar de la firma: 14 de diciembre de 2026, Madrid, España"}) {
        // Each item is searched for from where the previous one was found, so the items must
        // appear in this order.
        const std::size_t found = text.find(item, at);
        ASSERT_NE(found, std::string::npos) << item;
        at = found;
    }
    // Empty settings leave a placeholder wherever a field is still to be filled in.
    EXPECT_NE(DeclarationText(FiscalSettings{}).find("(pendiente de completar)"), std::string::npos);
}

// The test chain leaves the data folder for a dated folder of its own (never over an earlier
// one), only with the owner's yes, never while another workstation has it open, never in
// production; the settings stay, and production can then be chosen.
TEST_F(SettingsWindow, TheTestChainIsArchivedBeforeProduction) {
    namespace fs = std::filesystem;
    const fs::path data(folder.folder());
    VerifactuSettingsModel on = model();
    on.values().enabled = true;
    ASSERT_TRUE(on.accept()) << lastMessage();
    // A fixed clock makes the archive folder's name predictable: year, month and day, then hour,
    // minute and second.
    const auto fixed = [] {
        korban::fiscal::LocalTime t;
        t.year = 2026, t.month = 3, t.day = 14, t.hour = 10, t.minute = 15, t.second = 0;
        return t;
    };
    // Each attempt gets a new model with the fixed clock and a scripted answer to the owner's
    // confirmation.
    const auto archive = [&](bool yes = true) {
        VerifactuSettingsModel m = model();
        m.clock = fixed;
        messages.scriptAnswer(yes ? korban::ui::MessageAnswer::Yes : korban::ui::MessageAnswer::No);
        return m.archiveTestChain();
    };
    Verifactu(folder.folder(), 2026).issueTicket(ticket(1, "10.00", "1.00", "11.00"));

    // Answering no moves nothing, and the chain stays in the data folder.
    EXPECT_FALSE(archive(false)) << "the owner said no";
    EXPECT_TRUE(fs::exists(data / "verifactu.dbf"));
    {
        FiscalChain other(folder.folder());
        // While another chain object has it open, the archive is refused and nothing moves.
        other.open();
        EXPECT_FALSE(archive());
        EXPECT_NE(lastMessage().find("Otro puesto tiene abierta la cadena"), std::string::npos) << lastMessage();
        EXPECT_TRUE(fs::exists(data / "verifactu.dbf"));
    }
    // With the chain closed and a yes, the three chain files move to the dated folder and the
    // settings file stays behind.
    ASSERT_TRUE(archive()) << lastMessage();
    EXPECT_NE(lastMessage().find("verifactu-pruebas-20260314-101500"), std::string::npos) << lastMessage();
    const fs::path first = data / "verifactu-pruebas-20260314-101500";
    for (const char* name : {"verifactu.dbf", "verifactu.dbt", "verifactu.mdx"}) {
        EXPECT_TRUE(fs::exists(first / name)) << name;
        EXPECT_FALSE(fs::exists(data / name)) << name;
    }
    EXPECT_TRUE(fs::exists(data / "verifactu.ini")) << "the settings stay";
    // Appending an empty part gives the folder path a trailing separator.
    FiscalChain archived((first / "").string());
    // The chain read back from the archive must verify as a whole.
    EXPECT_TRUE(VerifyChain(archived, true).sound()) << "the archive is a whole chain";
    // With the chain moved away, another archive finds nothing to move.
    EXPECT_FALSE(archive());
    EXPECT_NE(lastMessage().find("No hay cadena"), std::string::npos) << lastMessage();

    // Tried again the same second: a folder of its own.
    Verifactu(folder.folder(), 2026).issueTicket(ticket(2, "10.00", "1.00", "11.00"));
    // A second archive at the same fixed time takes the suffix -2 and leaves the first folder in
    // place.
    ASSERT_TRUE(archive()) << lastMessage();
    EXPECT_TRUE(fs::exists(data / "verifactu-pruebas-20260314-101500-2" / "verifactu.dbf"));
    EXPECT_TRUE(fs::exists(first / "verifactu.dbf"));

    VerifactuSettingsModel production = model();
    production.values().environment = Environment::Production;
    // With the test chain archived, production can now be chosen.
    ASSERT_TRUE(production.accept()) << lastMessage();
    Verifactu(folder.folder(), 2026).issueTicket(ticket(3, "10.00", "1.00", "11.00"));
    // Once a production record exists, archiving is refused and the chain stays where it is.
    EXPECT_FALSE(archive());
    EXPECT_NE(lastMessage().find("entorno de producción"), std::string::npos) << lastMessage();
    EXPECT_TRUE(fs::exists(data / "verifactu.dbf")) << "real records are never archived away";
}
