// Start-up scenarios on a temporary application folder with a fixed clock: folders, files,
// the control record, the workstation state and the exact messages of each path.
#include "app/daily_copy.h"
#include "app/data_bridge.h"
#include "app/ini_file.h"
#include "shell_fixture.h"

using namespace korban;
using namespace korban::app;
using korban::store::Date;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

// Expected text for shift "U" on the fixed clock date. The trailing spaces before the line breaks
// are part of the exact comparison.
const QString kShiftAnnouncement =
    "Turno de Trabajo : Turno Unico \n\nFecha Trabajo      : domingo, 1 de marzo de 2026\n\n"
    "------------------------------------------------------- \n\n"
    "Puede cambiar el Turno en el Menú Principal [FECHA TRABAJO]";

}  // namespace

// startShell builds and starts a shell; makeShell only builds one, so a test can install hooks
// before calling start().
class StartupTest : public korban::testing::ShellTest {};

// The first start creates Datos, the year folder, diaria and copia. It makes no daily copy,
// because this start created the year folder, and it shows the new-year notice before the shift
// announcement.
TEST_F(StartupTest, FirstStartEver) {
    auto shell = startShell();
    const WorkstationState& s = shell->state();

    for (const char* sub : {"Datos", "Datos/2026", "diaria", "copia"}) EXPECT_TRUE(fs::is_directory(folder.file(sub))) << sub;
    EXPECT_TRUE(fs::is_empty(folder.file("diaria"))) << "no daily copy on the start that made the folders";
    EXPECT_TRUE(shell->status().cp_no);
    EXPECT_FALSE(shell->status().cp_si);
    EXPECT_FALSE(shell->status().cp_red);
    EXPECT_EQ(splash.shown, 1);
    EXPECT_EQ(splash.finished, 1);

    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].title, "Inicio nuevo Año");
    EXPECT_EQ(messages.shown()[0].text, "Aviso de Creación de nuevo año de trabajo.\n\n"
                                        "Revise en Parametros el nº de mesas en cada Zona\npara el nuevo año.");
    EXPECT_EQ(messages.shown()[1].title, "Inicio Operaciones - domingo, 1 de marzo de 2026");
    EXPECT_EQ(messages.shown()[1].text, kShiftAnnouncement);

    const auto record = controlRecord(2026);
    ASSERT_TRUE(record);
    // The three one-letter fields are joined in the order IMPUESTO, BUSQUEDA, MODO, which gives
    // "PRI".
    EXPECT_EQ(record->at("IMPUESTO") + record->at("BUSQUEDA") + record->at("MODO"), "PRI");
    EXPECT_EQ(record->at("N_CREDITO"), "0");
    EXPECT_EQ(record->at("ACCESO"), "");
    // This check runs only when python3 can import dbfread, since an empty output from the import
    // means it succeeded. It reads the raw table to prove the zone fields are stored blank.
    if (run("/usr/bin/python3 -c 'import dbfread' 2>&1").empty()) {
        const std::string zones = run("/usr/bin/python3 -c \"import dbfread; r=list(dbfread.DBF('" + data("control.dbf") +
                                      "'))[0]; print(r['REFERENCIA'], r['MESAS1'], repr(r['DMESAS1']), r['IVA1'])\"");
        EXPECT_EQ(zones, "2026 None '' 0\n") << "zone fields stay blank";
    }

    // The "0" table counts and the "ZONA n" names therefore come from defaults applied when the
    // record is read, not from values stored in it.
    EXPECT_EQ(s.zone_tables, (std::array<std::string, 4>{"0", "0", "0", "0"}));
    EXPECT_EQ(s.zone_names, (std::array<std::string, 4>{"ZONA 1", "ZONA 2", "ZONA 3", "ZONA 4"}));
    // The same three values appear here in a different order: search, tax, then price.
    EXPECT_EQ(s.search_mode + s.tax_regime + s.price_mode, "RPI");
    // folder.folder() ends with a separator, so "Datos" is appended with no slash.
    EXPECT_EQ(s.data_folder, folder.folder() + "Datos");
    EXPECT_EQ(s.work_year, 2026);
    EXPECT_EQ(s.work_month, 3);
    EXPECT_EQ(s.workstation_tag.size(), 8u);
    // The label spells "Único" with an accent, while the announcement uses "Unico"; both are
    // compared exactly. The status line puts spaces and a slash between the date and the shift.
    EXPECT_EQ(shell->status().lb_turno, "Turno Único");
    EXPECT_EQ(shell->status().statusp_0, "Operador Actual : 1-S");
    EXPECT_EQ(shell->status().statusp_1, "domingo, 1 de marzo de 2026           /      Turno Único");
    EXPECT_EQ(shell->status().lb_version, "Versión : 1.2.3.4");
    EXPECT_TRUE(shell->timerEnabled());
    EXPECT_TRUE(s.startup_complete);

    IniFile settings(ini());
    // The network key is written but left empty, which marks a local workstation.
    EXPECT_TRUE(settings.contains("Red", "Directorio Applicacion"));
    EXPECT_EQ(settings.read("Red", "Directorio Applicacion", "x"), "");
    EXPECT_EQ(settings.read("Ayudas", "Activar Ayuda", ""), "Si");
    EXPECT_EQ(settings.read("Copias", "Activar Copias", ""), "Si");

    messages.clear();
    // Without defined tables, this button shows the incomplete-information message and opens no
    // form.
    shell->chooseGroup(4);
    shell->touchSubButton(1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "Mesas :Información Incompleta");
    EXPECT_EQ(messages.last().text, "No se han definido las mesas. Vaya a Utilidades->Parametros y defina\n"
                                    "las Zonas y Mesas con las cuale va a trabajar.");
    EXPECT_TRUE(forms.opened.empty());
}

// The first start only made folders, so the copy is made on the second start. The archive name
// uses year-month-day without zero padding, giving 2026-3-1.zip.
TEST_F(StartupTest, SecondStartOfTheDayMakesTheCopyOnce) {
    startShell();
    writeAll(data("2026/datos_dc.dbf"), "tickets");
    messages.clear();
    auto second = startShell();
    const std::string archive = folder.file("diaria/2026-3-1.zip");
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_TRUE(second->status().cp_si);
    EXPECT_FALSE(second->status().cp_no);
    EXPECT_EQ(messages.titles(), QStringList{"Inicio Operaciones - domingo, 1 de marzo de 2026"});
    int status = -1;
    // unzip -p writes the member to its output, so the output must equal the contents written
    // before the start.
    EXPECT_EQ(run("unzip -p -P zbt4710 '" + archive + "' 2026/datos_dc.dbf", &status), "tickets");

    // A third start on the same day must leave the archive byte for byte unchanged, even though
    // the data has changed.
    const std::string before = readAll(archive);
    writeAll(data("2026/datos_dc.dbf"), "changed");
    auto third = startShell();
    EXPECT_EQ(readAll(archive), before) << "one copy per day";
    EXPECT_TRUE(third->status().cp_si);
}

TEST_F(StartupTest, DataRepairRunsBeforeTheDailyCopyOnlyWithLocalData) {
    startShell();
    auto shell = makeShell();
    bool copyExisted = true;
    int repairs = 0;
    // The hook counts its calls and records whether the day's archive already existed when it ran.
    // It also leaves a file that the archive must then contain.
    shell->setDataRepair([&](const WorkstationState& s) {
        ++repairs;
        copyExisted = FindDailyCopy(s.dailyCopyFolder(), s.work_date).has_value();
        writeAll(s.data_folder + "/reparado.txt", "ok");
    });
    shell->start();
    EXPECT_EQ(repairs, 1);
    EXPECT_FALSE(copyExisted);
    int status = -1;
    EXPECT_EQ(run("unzip -p -P zbt4710 '" + folder.file("diaria/2026-3-1.zip") + "' reparado.txt", &status), "ok")
        << "the copy packs the repaired folder";

    TempFolder share;
    fs::create_directories(share.file("Datos/2026"));
    // Pointing the Red key at a folder that holds Datos/2026 turns this into a network
    // workstation, whose start must not call the repair hook.
    writeAll(ini(), "[Red]\nDirectorio Applicacion=" + share.folder() + "\n");
    auto network = makeShell();
    network->setDataRepair([&](const WorkstationState&) { ++repairs; });
    network->start();
    EXPECT_EQ(repairs, 1) << "a network workstation leaves the data to the one that owns it";
}

// With copies turned off, no archive appears, cp_no is set and the state records the copy as
// disabled.
TEST_F(StartupTest, DisabledCopiesAreNotMade) {
    startShell();
    IniFile(ini()).write("Copias", "Activar Copias", "No");
    auto shell = startShell();
    EXPECT_TRUE(fs::is_empty(folder.file("diaria")));
    EXPECT_TRUE(shell->status().cp_no);
    EXPECT_FALSE(shell->state().daily_copy_enabled);
}

// A 2025 record and a clock on 2 January 2026 trigger the new-year path. The new record copies
// company, VAT, zone and access fields, resets N_CREDITO and N_PRESUP to "0", and opens the
// parameters form once.
TEST_F(StartupTest, NewYearCopiesLastYearsRecordAndOpensTheParameters) {
    fs::create_directories(data("2025"));
    ControlRecord last = FirstYearControlRecord(2025);
    last["EMPRESA"] = "Bar Pepe";
    last["IVA1"] = "10";
    last["IVA2"] = "21";
    last["MESAS1"] = "20";
    last["DMESAS1"] = "TERRAZA";
    last["IMESAS1"] = "5";
    last["ACCESO01"] = "1111";
    last["N_CREDITO"] = "57";
    last["N_PRESUP"] = "8";
    last["N_FAMILIAS"] = "9";
    last["N_ARTICULO"] = "120";
    addControlRecord(last);
    clock.set(Date::fromYmd(2026, 1, 2));

    WorkstationState seenByEditor;
    auto shell = makeShell();
    // The action runs when the Parametros form opens, capturing the state as it is at that moment.
    forms.actions[FormId::Parametros] = [&] { seenByEditor = shell->state(); };
    shell->start();

    EXPECT_EQ(probe.calls, 1) << "the guarded entry, with its exclusive test";
    EXPECT_EQ(forms.opened, std::vector<FormId>{FormId::Parametros});
    EXPECT_EQ(seenByEditor.zone_tables[0], "20") << "the state holds the new record while the editor runs";
    EXPECT_TRUE(shell->timerEnabled()) << "start-up starts the timer after the editor has run";

    const auto record = controlRecord(2026);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->at("EMPRESA"), "Bar Pepe");
    EXPECT_EQ(record->at("IVA2"), "21");
    EXPECT_EQ(record->at("DMESAS1"), "TERRAZA");
    EXPECT_EQ(record->at("ACCESO01"), "1111");
    EXPECT_EQ(record->at("N_FAMILIAS"), "9");
    EXPECT_EQ(record->at("N_ARTICULO"), "120");
    EXPECT_EQ(record->at("N_CREDITO"), "0");
    EXPECT_EQ(record->at("N_PRESUP"), "0");
    EXPECT_EQ(controlRecord(2025)->at("N_CREDITO"), "57") << "last year's record is left alone";

    const WorkstationState& s = shell->state();
    EXPECT_EQ(s.zone_tables[0], "20");
    EXPECT_EQ(s.zone_names[0], "TERRAZA");
    EXPECT_EQ(s.zone_increase[0], "5");
    // The rates come from IVA1 to IVA4; the two fields left unset read as 0.
    EXPECT_EQ(s.vat_rates, (std::array<int, 4>{10, 21, 0, 0}));
    EXPECT_EQ(shell->status().lb_empresa, "Bar Pepe");
    EXPECT_EQ(messages.titles().first(), "Inicio nuevo Año");
    EXPECT_TRUE(fs::is_empty(folder.file("diaria"))) << "a start that made the year folder makes no copy";
}

// Only a single integer argument is taken, after trimming, so " 2 " gives 2. Two arguments, a
// non-number, or 4 all fall back to 0.
TEST_F(StartupTest, CommandLineChoosesTheInvoiceLayout) {
    struct Case {
        std::vector<std::string> args;
        int layout;
    } cases[] = {{{}, 0}, {{"3"}, 3}, {{" 2 "}, 2}, {{"3", "x"}, 0}, {{"4"}, 0}, {{"A5"}, 0}};
    for (const Case& c : cases) EXPECT_EQ(startShell(c.args)->state().invoice_layout, c.layout) << c.args.size();
}

// The index is the position, as a string, within the printers list. "Caja" sits at 1 and 3, so the
// ticket printer gets "3". "Cocina 2" is not in the list and gets "", while PDF gets "0".
TEST_F(StartupTest, PrinterPositionsTakeTheLastOfRepeatedNames) {
    printers = {"PDF", "Caja", "Oficina", "Caja"};
    writeAll(ini(), "[Impresora]\nTicket=Caja\nFactura=Oficina\nCocina=Cocina 2\nBarra=PDF\n");
    const WorkstationState s = startShell()->state();
    EXPECT_EQ(s.ticket_printer_index, "3");
    EXPECT_EQ(s.invoice_printer_index, "2");
    EXPECT_EQ(s.kitchen_printer_index, "");
    EXPECT_EQ(s.bar_printer_index, "0");
}

// The settings error stops the start after the menu is built. There is no splash, no data folder
// and no timer.
TEST_F(StartupTest, NonIntegerOperatorSkipsTheRestButTheWindowOpens) {
    writeAll(ini(), "[Opciones]\nOperador_Asignado=Juan\n");
    auto shell = startShell();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "KORBAN (Terminal Punto de Venta)");
    EXPECT_EQ(messages.last().text, "'Juan' no es un valor entero válido.");
    EXPECT_EQ(splash.shown, 0);
    EXPECT_FALSE(fs::exists(data()));
    EXPECT_FALSE(shell->state().startup_complete);
    EXPECT_FALSE(shell->timerEnabled());
    EXPECT_EQ(shell->menu().group, 1) << "the menu is built before the settings are read";

    messages.clear();
    // Afterwards the touch is refused and the drawer attempt also reports, giving two messages in
    // all and opening no forms.
    EXPECT_EQ(shell->touchSubButton(2), TouchResult::Refused);
    shell->openDrawer();
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(forms.opened.empty());
}

// The missing share is reported first. The run then goes on with the local data folder, while the
// state and the INI keep the configured path.
TEST_F(StartupTest, MissingNetworkFolderFallsBackToLocalData) {
    writeAll(ini(), "[Red]\nDirectorio Applicacion=" + folder.file("no-share") + "\n");
    const std::string before = readAll(ini());
    auto shell = startShell();
    EXPECT_EQ(messages.titles(), (QStringList{"Error de Conexión a la red.", "Inicio Operaciones - domingo, 1 de marzo de 2026"}));
    EXPECT_EQ(messages.shown()[0].text, "La ubicación especificada en parametros de Red no existe.\n"
                                        "Ejecute de nuevo la aplicación y reconfigure la conexión a red.");
    const WorkstationState& s = shell->state();
    EXPECT_EQ(s.network_folder, folder.file("no-share"));
    EXPECT_EQ(s.app_folder, folder.folder());
    EXPECT_TRUE(controlRecord(2026)) << "the run goes on with the local data folder";
    EXPECT_FALSE(fs::exists(folder.file("no-share")));
    EXPECT_FALSE(fs::exists(folder.file("diaria"))) << "a network workstation makes no copies";
    EXPECT_FALSE(shell->status().cp_si || shell->status().cp_no);
    EXPECT_TRUE(shell->status().cp_red);
    EXPECT_EQ(IniFile(ini()).read("Red", "Directorio Applicacion", ""), folder.file("no-share"));
    // The raw file text is checked as well; the text from before the start is printed if this
    // fails.
    EXPECT_NE(readAll(ini()).find("Directorio Applicacion=" + folder.file("no-share")), std::string::npos) << before;
}

TEST_F(StartupTest, NetworkFolderWithDataIsUsedAsIs) {
    TempFolder share;
    fs::create_directories(share.file("Datos/2026"));
    {
        DbfControlRecordStore store(share.file("Datos"));
        ControlRecordScope scope(store);
        ControlRecord r = FirstYearControlRecord(2026);
        r["MESAS2"] = "30";
        store.append(r);
    }
    // The configured path ends with a backslash, yet data_folder still resolves to the share's
    // Datos folder.
    writeAll(ini(), "[Red]\nDirectorio Applicacion=" + share.path().string() + "\\\n");
    auto shell = startShell();
    EXPECT_EQ(shell->state().data_folder, share.folder() + "Datos");
    EXPECT_EQ(shell->state().zone_tables[1], "30");
    EXPECT_FALSE(fs::exists(share.file("diaria")));
    EXPECT_FALSE(fs::exists(data()));
}

// A plain file where the Datos folder should go blocks the creation of Datos/2026. The message
// names that path, and the file is left untouched.
TEST_F(StartupTest, FolderThatCannotBeMadeIsReportedAndNothingIsLost) {
    writeAll(data(), "not a folder");
    auto shell = startShell();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "Error de Entrada/Salida");
    EXPECT_EQ(messages.last().text, QString::fromStdString("No se ha podido crear la carpeta:\n" + data("2026") +
                                                           "\n\nYa existe un fichero con ese nombre."));
    EXPECT_EQ(readAll(data()), "not a folder");
    EXPECT_FALSE(shell->state().startup_complete);
    EXPECT_EQ(splash.finished, 1) << "the splash still goes away";
}

// Seven hundred 0x7f bytes do not form a valid table, so the start uses the default zones and
// still completes.
TEST_F(StartupTest, DamagedControlTableFallsBackToDefaults) {
    fs::create_directories(data("2026"));
    const std::string garbage(700, '\x7f');
    writeAll(data("control.dbf"), garbage);
    auto shell = startShell();
    EXPECT_EQ(readAll(data("control.dbf")), garbage) << "the damaged file is not rewritten";
    EXPECT_EQ(shell->state().zone_tables[0], "0");
    EXPECT_EQ(shell->state().zone_names[3], "ZONA 4");
    EXPECT_TRUE(shell->state().startup_complete);
}

// A master password in ACCESO opens the login form before any message is shown. Shift "T" gives
// "Turno de Tarde" on the label but "Turno de tarde" in the status line.
TEST_F(StartupTest, MasterPasswordAsksForTheLoginBeforeTheShiftMessage) {
    fs::create_directories(data("2026"));
    ControlRecord r = FirstYearControlRecord(2026);
    r["ACCESO"] = "jefe";
    addControlRecord(r);
    writeAll(ini(), "[Operativa]\nTurno=T\n");
    int messagesAtLogin = -1;
    auto shell = makeShell();
    forms.actions[FormId::Login] = [&] { messagesAtLogin = static_cast<int>(messages.shown().size()); };
    shell->start();
    EXPECT_EQ(forms.opened, std::vector<FormId>{FormId::Login});
    EXPECT_EQ(messagesAtLogin, 0);
    EXPECT_EQ(shell->status().lb_turno, "Turno de Tarde");
    EXPECT_EQ(shell->status().statusp_1, "domingo, 1 de marzo de 2026           /      Turno de tarde");
    EXPECT_TRUE(messages.last().text.startsWith("Turno de Trabajo : Turno de Tarde \n\n"));
}

// An unknown shift code shows no announcement, and the status line carries the date alone; an
// empty code becomes "U".
TEST_F(StartupTest, UnknownShiftShowsNoAnnouncement) {
    writeAll(ini(), "[Operativa]\nTurno=X\n");
    auto shell = startShell();
    EXPECT_EQ(messages.titles(), QStringList{"Inicio nuevo Año"});
    EXPECT_EQ(shell->status().statusp_1, "domingo, 1 de marzo de 2026");

    writeAll(ini(), "[Operativa]\nTurno=\n");
    messages.clear();
    EXPECT_EQ(startShell()->state().shift_code, "U") << "an empty shift is the single shift";
}

// The shell is wired to the data module's TB_CONTROL table and its exclusive probe through
// customise. The view is attached before start so that it receives the data folder and the year.
TEST_F(StartupTest, DataModuleHoldsTheControlTable) {
    DataStateView view;
    data::TDM_TABLAS tables(view);
    TdmExclusiveAccessProbe exclusive(tables);
    customise = [&](ShellServices& services) {
        services.controlStore = [&](const std::string&) {
            return std::make_unique<TableControlRecordStore>(tables.TB_CONTROL);
        };
        services.exclusive = &exclusive;
    };
    auto shell = makeShell();
    view.attach(shell.get());
    shell->start();
    EXPECT_EQ(view.dataFolder(), fs::path(data()));
    EXPECT_EQ(view.workYear(), 2026);

    tables.TB_CONTROL.Open();
    EXPECT_FALSE(tables.TB_CONTROL.ActiveTag().empty()) << "the production index orders the control table";
    EXPECT_TRUE(tables.TB_CONTROL.FindExact("2026"));
    EXPECT_EQ(tables.TB_CONTROL.FieldByName("BUSQUEDA").AsString(), "R");
    tables.TB_CONTROL.Close();
    {
        store::TTzDbf other("OTHER_WORKSTATION");
        other.DbfFileName = data("control.dbf");
        other.Open();
        EXPECT_FALSE(exclusive.tryExclusive(shell->state())) << "not while someone else has the table open";
        EXPECT_FALSE(tables.TB_CONTROL.Exclusive()) << "a refused test leaves no mark";
    }
    EXPECT_TRUE(exclusive.tryExclusive(shell->state()));
    EXPECT_TRUE(tables.TB_CONTROL.Exclusive());
    exclusive.release();
    EXPECT_FALSE(tables.TB_CONTROL.Exclusive());
    EXPECT_TRUE(fs::exists(data("2026/datos_ms1.dbf")));
}
