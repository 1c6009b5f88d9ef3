// KORBAN.INI: the defaults of every key, names matched without regard to case, the values
// written back, files with garbage or from Windows, the preferences switches and the drawer.
#include "app/ini_file.h"
#include "app/preferences.h"
#include "app/settings.h"
#include "app/workstation_tag.h"
#include "common/test_files.h"

#include <gtest/gtest.h>
#include "ui/message_service.h"

using namespace korban::app;
using korban::testing::readAll;
using korban::testing::TempFolder;
using korban::testing::writeAll;

// Each test gets its own TempFolder, so KORBAN.INI starts out absent, and messages records what
// TPreferencias would show instead of showing it.
class SettingsTest : public ::testing::Test {
protected:
    // Only builds the path inside the temporary folder; the file itself exists only once a test
    // writes it.
    std::string iniPath() const { return folder.file("KORBAN.INI"); }
    TempFolder folder;
    korban::ui::RecordingMessageService messages;
};

// ReadStartupSettings returns an empty optional when it succeeds, so ASSERT_FALSE means no error
// and every field must then hold its default.
TEST_F(SettingsTest, AbsentFileGivesEveryDefault) {
    WorkstationState s;
    ASSERT_FALSE(ReadStartupSettings(IniFile(iniPath()), s));
    EXPECT_EQ(s.network_folder, "ERROR");
    for (const std::string* port : {&s.ticket_port, &s.kitchen_port, &s.bar_port, &s.display_port})
        EXPECT_EQ(*port, "Nada");
    EXPECT_EQ(s.ticket_emulation, "Normal");
    EXPECT_EQ(s.operator_number, 1);
    EXPECT_EQ(s.operator_fixed, "S");
    EXPECT_EQ(s.fixed_prices, "S");
    // The five one-letter flags are joined into one string so a single check proves that each of
    // them is "N".
    EXPECT_EQ(s.auto_ticket + s.auto_kitchen + s.auto_bar + s.drawer_after_sale + s.group_articles, "NNNNN");
    EXPECT_FALSE(s.quantity_decimals);
    EXPECT_EQ(s.sales_screen, "0");
    EXPECT_EQ(s.ticket_config, "SSSSSSSSSSSSSSSSSSNS5");
    // The four printer names joined give "" only if every one of them is empty.
    EXPECT_EQ(s.ticket_printer + s.kitchen_printer + s.invoice_printer + s.bar_printer, "");
    EXPECT_EQ(s.shift_code, "U");
    EXPECT_EQ(s.copy_password, "zbt4710");
    EXPECT_FALSE(std::filesystem::exists(iniPath())) << "reading writes nothing";
}

// Lookup ignores case in section and key names. A write to an existing key keeps the spelling
// already in the file and replaces only the value, while a new section keeps the spelling the
// caller gave.
TEST_F(SettingsTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
    writeAll(iniPath(),
             "[OPCIONES]\r\nimp_ automatica=S\r\nDECIMALES=S\r\noperador_asignado=7\r\n"
             "[impresora]\r\nFactura=Oficina\r\n[Operativa]\r\nTurno=N\r\n");
    WorkstationState s;
    ASSERT_FALSE(ReadStartupSettings(IniFile(iniPath()), s));
    EXPECT_EQ(s.auto_ticket, "S");
    EXPECT_TRUE(s.quantity_decimals);
    EXPECT_EQ(s.operator_number, 7);
    EXPECT_EQ(s.invoice_printer, "Oficina");
    EXPECT_EQ(s.shift_code, "N");

    IniFile ini(iniPath());
    ASSERT_TRUE(ini.write("Impresora", "factura", "Caja"));   // the parameters editor's spelling
    ASSERT_TRUE(ini.write("Copias", "Activar Copias", "No"));
    const std::string text = readAll(iniPath());
    EXPECT_NE(text.find("Factura=Caja"), std::string::npos) << text;
    // A rewrite leaves unrelated keys exactly as they were, spelling included.
    EXPECT_NE(text.find("imp_ automatica=S"), std::string::npos) << text;
    EXPECT_NE(text.find("[Copias]"), std::string::npos) << text;
    // The section written as "Copias" is found again through a different case.
    EXPECT_EQ(ini.read("COPIAS", "activar copias", ""), "No");
}

// The operator number must be a whole integer. "3x" and "2.5" show that a partial parse is
// refused, and the empty value is rejected too. The error quotes the raw value between single
// quotes.
TEST_F(SettingsTest, NonIntegerOperatorStopsTheRead) {
    for (const char* value : {"uno", "", "3x", "2.5"}) {
        writeAll(iniPath(), std::string("[Opciones]\nOperador_Asignado=") + value + "\nOperador_Fijo=N\n");
        WorkstationState s;
        const auto error = ReadStartupSettings(IniFile(iniPath()), s);
        ASSERT_TRUE(error) << value;
        EXPECT_EQ(*error, std::string("'") + value + "' no es un valor entero válido.");
        // An empty operator_fixed, rather than its default "S", shows that later keys get no
        // default either once the read stops.
        EXPECT_EQ(s.operator_fixed, "") << "keys after it are not read";
    }
    // Surrounding spaces and a leading plus sign are accepted: " +4 " gives 4.
    writeAll(iniPath(), "[Opciones]\nOperador_Asignado= +4 \n");
    WorkstationState s;
    EXPECT_FALSE(ReadStartupSettings(IniFile(iniPath()), s));
    EXPECT_EQ(s.operator_number, 4);
}

// Junk lines, bare brackets, a line with no key and control bytes are skipped without an error,
// and the sections after them are still found.
TEST_F(SettingsTest, GarbageAndWindowsFilesAreRead) {
    writeAll(iniPath(), std::string("\xEF\xBB\xBF") + "basura sin igual\n[[[\n=sin clave\n\x01\x02\n"
                        "[Impresora]\r\nTicket=Impresora de Ca\xF1" "a\r\n[Opciones]\nPantalla=1\n");
    WorkstationState s;
    ASSERT_FALSE(ReadStartupSettings(IniFile(iniPath()), s));
    EXPECT_EQ(s.ticket_printer, "Impresora de Caña");   // Windows-1252 bytes read as such
    EXPECT_EQ(s.sales_screen, "1");
    // A key missing from a file that does exist still gets its default.
    EXPECT_EQ(s.ticket_port, "Nada");
}

// A path that is a folder, or whose parent folder is missing, makes write return false rather than
// throw.
TEST_F(SettingsTest, WriteFailureKeepsTheFile) {
    std::filesystem::create_directory(folder.file("ini-is-a-folder"));
    EXPECT_FALSE(IniFile(folder.file("ini-is-a-folder")).write("Red", "Directorio Applicacion", ""));
    EXPECT_FALSE(IniFile(folder.file("missing/KORBAN.INI")).write("Red", "Directorio Applicacion", ""));

    // A read-only file stays as it is, even for the administrator, and nothing is left beside it.
    writeAll(iniPath(), "[Opciones]\nPantalla=0\n");
    // The file keeps no write bit. For the test to pass when run as root, writeAll has to refuse
    // because of the mode itself, since opening the file would not fail.
    std::filesystem::permissions(iniPath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::string reason;
    EXPECT_FALSE(IniFile(iniPath()).writeAll({{"Opciones", "Pantalla", "1"}, {"Red", "Directorio Applicacion", ""}},
                                             &reason));
    EXPECT_EQ(reason, "el fichero es de solo lectura");
    EXPECT_EQ(readAll(iniPath()), "[Opciones]\nPantalla=0\n");
    // No ".new" file may be left beside the original after the refused write.
    EXPECT_FALSE(std::filesystem::exists(iniPath() + ".new"));
}

// writeAll applies all the entries in one replacement. "PANTALLA" updates the existing key, the
// Ticket section is added, and the 0600 mode is kept on the new file.
TEST_F(SettingsTest, SeveralValuesReplaceTheFileAtOnceAndKeepItsPermissions) {
    writeAll(iniPath(), "[Opciones]\nPantalla=0\n");
    std::filesystem::permissions(iniPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.writeAll({{"Opciones", "PANTALLA", "1"}, {"Ticket", "Config_Impresion", "NNNNNNNNNNNNNNNNNNNN0"}}));
    EXPECT_EQ(ini.read("Opciones", "Pantalla", ""), "1");
    EXPECT_EQ(ini.read("Ticket", "Config_Impresion", ""), "NNNNNNNNNNNNNNNNNNNN0");
    EXPECT_EQ(std::filesystem::status(iniPath()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Building TPreferencias writes "Si" for keys that are missing. Because the value is compared with
// "Si", a lowercase "no" counts as disabled.
TEST_F(SettingsTest, PreferencesWriteSiWhenAbsentAndFollowToggles) {
    writeAll(iniPath(), "[Copias]\nActivar Copias=no\n");
    TPreferencias prefs(iniPath(), messages);
    EXPECT_FALSE(prefs.HelpDisabled());
    EXPECT_TRUE(prefs.DailyCopyDisabled()) << "anything but \"Si\" disables";
    IniFile ini(iniPath());
    EXPECT_EQ(ini.read("Ayudas", "Activar Ayuda", ""), "Si");
    EXPECT_EQ(ini.read("Copias", "Activar Copias", ""), "no") << "a present key is not rewritten";

    // Each toggle flips the setting and writes it to the file at once: help goes from "Si" to
    // "No", and the daily copy from "no" to "Si".
    prefs.ToggleHelp();
    prefs.ToggleDailyCopy();
    EXPECT_TRUE(prefs.HelpDisabled());
    EXPECT_FALSE(prefs.DailyCopyDisabled());
    EXPECT_EQ(ini.read("Ayudas", "Activar Ayuda", ""), "No");
    EXPECT_EQ(ini.read("Copias", "Activar Copias", ""), "Si");
}

// LPTn maps to /dev/lp(n-1) and COMn to /dev/ttyS(n-1), so LPT1 gives /dev/lp0 and COM3 gives
// /dev/ttyS2. A [Puertos] entry overrides this, and any other name is taken as a device path once
// trimmed.
TEST_F(SettingsTest, PortsMapToDevicesAndTheDrawerPulseIsWritten) {
    // The key is written as "lpt2", yet the lookup for "LPT2" still finds it.
    writeAll(iniPath(), "[Puertos]\nlpt2=" + folder.file("printer") + "\n");
    IniFile ini(iniPath());
    EXPECT_EQ(PortDevice(ini, "LPT1"), "/dev/lp0");
    EXPECT_EQ(PortDevice(ini, "COM3"), "/dev/ttyS2");
    EXPECT_EQ(PortDevice(ini, "LPT2"), folder.file("printer"));
    EXPECT_EQ(PortDevice(ini, " /dev/usb/lp0 "), "/dev/usb/lp0");
    // Set from the parameters editor: a device of its own, then back to the default.
    ASSERT_TRUE(ini.writeAll({PortDeviceEntry("com1", "/dev/ttyUSB0"), PortDeviceEntry("LPT2", "/dev/lp1")}));
    EXPECT_EQ(PortDevice(ini, "COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevice(ini, "LPT2"), "/dev/lp1");
    EXPECT_EQ(ini.read("Puertos", "LPT2", "?"), "") << "the default is not written out";
    EXPECT_NE(readAll(iniPath()).find("COM1=/dev/ttyUSB0"), std::string::npos);
    // IsDevicePortName accepts LPT and COM names in any case; "USB" and "Nada" are not device
    // ports.
    EXPECT_FALSE(IsDevicePortName("USB"));
    EXPECT_FALSE(IsDevicePortName("Nada"));
    EXPECT_TRUE(IsDevicePortName("lpt4"));
    EXPECT_EQ(PrinterPortNames().size(), 10u);
    EXPECT_EQ(PrinterPortNames().back(), "USB");
    EXPECT_EQ(DisplayPortNames().back(), "COM4");
    // LPT2 is pointed back at the plain file so that OpenDrawer writes somewhere the test can
    // read.
    ASSERT_TRUE(ini.write("Puertos", "LPT2", folder.file("printer")));

    writeAll(folder.file("printer"), "");
    TPreferencias prefs(iniPath(), messages);
    // OpenDrawer resolves the port through PortDevice and writes the pulse there. The expected
    // string is given its length of seven explicitly because it contains a NUL byte, which would
    // otherwise end the literal.
    EXPECT_TRUE(prefs.OpenDrawer("LPT2"));
    EXPECT_EQ(readAll(folder.file("printer")), std::string("\x1B\x70\x00\x3C\xF0\r\n", 7));
    // The "Nada" port returns false and shows no message.
    EXPECT_FALSE(prefs.OpenDrawer("Nada"));
    EXPECT_TRUE(messages.shown().empty());

    // A device that cannot be opened shows exactly one "Error de Impresora" message, and that
    // message ends with the path.
    EXPECT_FALSE(prefs.OpenDrawer(folder.file("no-such-dir/lp")));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "Error de Impresora");
    EXPECT_TRUE(messages.last().text.endsWith("sea el correcto : " + QString::fromStdString(folder.file("no-such-dir/lp"))));
}

// The tag is stable for the same inputs, eight characters long, and changes with either the
// machine or the folder. The pair "ab"/"c" against "a"/"bc" shows the two parts are not simply
// joined before the tag is made.
TEST(WorkstationTag, StableAndDistinct) {
    const std::string a = MakeWorkstationTag("machine-a", "/opt/korban/");
    EXPECT_EQ(a, MakeWorkstationTag("machine-a", "/opt/korban/"));
    EXPECT_EQ(a.size(), 8u);
    EXPECT_NE(a, MakeWorkstationTag("machine-b", "/opt/korban/"));
    EXPECT_NE(a, MakeWorkstationTag("machine-a", "/opt/korban2/"));
    EXPECT_NE(MakeWorkstationTag("ab", "c"), MakeWorkstationTag("a", "bc"));
    EXPECT_FALSE(MachineIdentity().empty());
}
