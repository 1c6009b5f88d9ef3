// The parameters editor's model without a window: what it loads, the rules of its boxes, and
// what accepting stores (KORBAN.INI, the control record, the zones' table lists, the state),
// read back by independent readers; the refusals and failures that must leave every store as
// it was; "Actualizar", the general-sale article and the switches that apply at once.
#include "app/parameters_model.h"
#include "app/preferences.h"
#include "parameters_fixture.h"
#include "store/file_io.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace korban;
using namespace korban::app;
using korban::testing::ParametersTest;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::writeAll;
using ui::MessageAnswer;
namespace fs = std::filesystem;

namespace {

class ParametersModelTest : public ParametersTest {
protected:
    // Installs the focus hook before activate(), so any focus request from activation onward lands
    // in `focused`. Destroying the returned pointer ends the editor session, which
    // LoadsTheStateAndTheYearsControlRecord relies on to see the tables closed.
    std::unique_ptr<ParametersModel> open() {
        auto model = std::make_unique<ParametersModel>(ws, *tables, messages);
        model->onFocusRequest = [this](const std::string& name) { focused = name; };
        model->activate();
        return model;
    }
    // Opens the editor, changes what `edit` says and accepts.
    bool acceptWith(const std::function<void(ParametersModel&)>& edit) {
        // The model lives only for this call, so every acceptWith is a fresh editor that loads
        // again from the stores. The result is accept()'s own, true only when everything was
        // written.
        auto model = open();
        edit(*model);
        return model->accept();
    }
    // Gives every listed table numbered within [from, to] the caption "Ventana n" and the mark "S"
    // when n is divisible by 3, otherwise "N"; rows outside the range are left alone. For example,
    // n = 18 gives 18 % 3 == 0, so "S", which the shrink test expects back. std::stoi throws if
    // N_MESA does not hold a number.
    void captionTables(int from, int to) {
        store::TTzDbf& list = tables->TB_CMESAS1;
        list.Open();
        for (list.First(); !list.Eof(); list.Next()) {
            const int n = std::stoi(list.FieldByName("N_MESA").AsString());
            if (n < from || n > to) continue;
            list.Edit();
            list.FieldByName("NT_MESA").SetAsString("Ventana " + std::to_string(n));
            list.FieldByName("RS_MESA").SetAsString(n % 3 == 0 ? "S" : "N");
            list.Post();
        }
        // Closing again leaves the list as the editor expects to find it when the next acceptWith
        // opens it.
        list.Close();
    }

    // The last name passed to onFocusRequest. It is never cleared inside a test, so a check on it
    // only means something straight after a refusal.
    std::string focused;
};

// Each box's shown value comes either from ws.state_ (switches, ports, layout) or from the year's
// control record (company, zones, VAT, tax, staff).
TEST_F(ParametersModelTest, LoadsTheStateAndTheYearsControlRecord) {
    ws.state_.operator_fixed = "";        // empty: its box shows what an empty box becomes
    ws.state_.fixed_prices = "";
    ws.state_.auto_bar = "x";             // foreign: a switch is on only when it is "S"
    ws.state_.quantity_decimals = true;
    // Twenty S/N letters then one line digit: TK_01 takes the first letter, TK_02 the second and
    // TK_LN the 21st character, "7".
    ws.state_.ticket_config = "SNSNSNSNSNSNSNSNSNSN7";
    auto model = open();
    // The same empty input shows "N" here but "S" for PVP_FIJO, so the default for an empty value
    // belongs to each switch.
    EXPECT_EQ(model->value("OPE_FIJO"), "N");
    EXPECT_EQ(model->value("PVP_FIJO"), "S");
    EXPECT_EQ(model->value("IMP_AUTOB"), "N");
    EXPECT_EQ(model->value("DEC_CANT"), "S");
    EXPECT_EQ(model->value("OPERADOR"), "1");
    EXPECT_EQ(model->value("imp_port"), "Nada");
    EXPECT_EQ(model->value("TK_01"), "S");
    EXPECT_EQ(model->value("TK_02"), "N");
    EXPECT_EQ(model->value("TK_LN"), "7");
    EXPECT_EQ(model->layoutString(), "SNSNSNSNSNSNSNSNSNSN7");
    EXPECT_EQ(model->value("Edit1"), "FUNCIONAMIENTO SIN RED");
    // These come from the control record of the working year, not from the state.
    EXPECT_EQ(model->value("EMPRESA"), "BAR LA PLAZA");
    EXPECT_EQ(model->value("Mesas1"), "20");
    EXPECT_EQ(model->value("Dmesas2"), "TERRAZA");
    EXPECT_EQ(model->value("IVA2"), "21");
    EXPECT_EQ(model->value("IMPUESTO"), "P");
    EXPECT_EQ(model->value("EMP1"), "ANA");
    // The notice is compared character for character, the double space before the closing stars
    // included.
    EXPECT_EQ(model->notice(), "* * * * * * Para modifica estos valores cierre los otros terminales  * * * * * * ");
    EXPECT_FALSE(model->networkMode());
    EXPECT_TRUE(messages.shown().empty());
    // The exclusive mark must last only as long as the model does; the checks after reset show
    // that destruction undoes it on both the control table and the zone 1 table list.
    EXPECT_TRUE(tables->TB_CONTROL.Exclusive()) << "held exclusive while the editor is open";
    model.reset();
    EXPECT_FALSE(tables->TB_CONTROL.Active());
    EXPECT_FALSE(tables->TB_CONTROL.Exclusive()) << "closing clears the exclusive marks";
    EXPECT_FALSE(tables->TB_CMESAS1.Exclusive());
}

// leave() returns what the box holds after the check. Out of range it becomes "0" with a message;
// "0" and an empty box become "1" silently; 7 and 10 are kept.
TEST_F(ParametersModelTest, TheOperatorBoxKeepsToOneToTen) {
    auto model = open();
    struct Case {
        const char* typed;
        const char* after;
        bool message;
    } cases[] = {{"15", "0", true}, {"0", "1", false}, {"", "1", false}, {"7", "7", false}, {"10", "10", false}};
    for (const Case& c : cases) {
        // Clearing first makes the count below refer to this case only.
        messages.clear();
        model->setValue("OPERADOR", c.typed);
        EXPECT_EQ(model->leave("OPERADOR"), c.after) << c.typed;
        ASSERT_EQ(messages.shown().size(), c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            EXPECT_EQ(messages.last().title, "Valor Incorrecto");
            EXPECT_EQ(messages.last().text, "El operador debe ser (1-10).");
        }
    }
    // "15" refused, then left again: the box's "0" becomes "1".
    model->setValue("OPERADOR", "15");
    // The first leave turns "15" into "0" and shows the message. The second finds "0" and turns it
    // into "1" without one.
    model->leave("OPERADOR");
    EXPECT_EQ(model->leave("OPERADOR"), "1");

    // Accepted straight after typing "15": refused, the box shown; the next try takes 1.
    messages.clear();
    model->setValue("OPERADOR", "15");
    // accept() repeats the leave check, so a value never left is still caught. The refusal asks
    // for focus on the box and writes no setting.
    EXPECT_FALSE(model->accept());
    EXPECT_EQ(focused, "OPERADOR");
    EXPECT_EQ(messages.last().text, "El operador debe ser (1-10).");
    EXPECT_EQ(iniValue("Opciones", "Operador_Asignado"), "<ausente>") << "nothing written";
    // Only the accept that succeeds writes Operador_Asignado.
    EXPECT_TRUE(model->accept());
    EXPECT_EQ(iniValue("Opciones", "Operador_Asignado"), "1");
}

TEST_F(ParametersModelTest, AcceptingWritesEverySettingAtOnceAndTheStateFollows) {
    ASSERT_TRUE(acceptWith([](ParametersModel& m) {
        // Setting all twenty layout checks to "S" and the line count to 5 yields the 21-character
        // "SSSSSSSSSSSSSSSSSSSS5" read back below.
        for (const char* check : TicketLayoutChecks()) m.setValue(check, "S");
        m.setValue("TK_LN", "5");
        m.setValue("imp_port", "LPT2");
        m.setValue("coc_port", "USB");
        m.setValue("visor_port", "COM3");
        m.setValue("emulacion", "A5");
        m.setValue("OPERADOR", "4");
        m.setValue("OPE_FIJO", "N");
        m.setValue("IMP_AUTO", "S");
        m.setValue("DEC_CANT", "S");
        m.setValue("pantalla", "1");
        m.setValue("Agrupa", "S");
        m.setValue("pre_facturas", "HP Oficina");
        m.setValue("pre_cocina", "Star Cocina");
    }));
    EXPECT_TRUE(messages.shown().empty()) << messages.last().text.toStdString();
    // python's own INI reader, not ours.
    const std::string out = run("/usr/bin/python3 -c \"import configparser,sys\n"
                                "c = configparser.ConfigParser(interpolation=None)\n"
                                "c.read(sys.argv[1], encoding='utf-8')\n"
                                "for s, k in [('Ticket','Config_Impresion'),('Opciones','Imp_ Automatica'),"
                                "('Opciones','Pto. Impresora Ticket'),('Opciones','Pto. Impresora Cocina'),"
                                "('Opciones','Pto. Visor'),('Opciones','Emulacion'),('Opciones','Operador_Asignado'),"
                                "('Opciones','Operador_Fijo'),('Opciones','Decimales'),('Opciones','Pantalla'),"
                                "('Operativa','Agrupa'),('Impresora','factura'),('Impresora','Cocina'),"
                                "('Red','Directorio Applicacion')]:\n"
                                "    print(k + '=' + c[s][k])\" " +
                                ini());
    // Directorio Applicacion is written empty although the test never touched it: accepting in
    // local mode stores the network folder as empty.
    EXPECT_EQ(out,
              "Config_Impresion=SSSSSSSSSSSSSSSSSSSS5\nImp_ Automatica=S\nPto. Impresora Ticket=LPT2\n"
              "Pto. Impresora Cocina=USB\nPto. Visor=COM3\nEmulacion=A5\nOperador_Asignado=4\nOperador_Fijo=N\n"
              "Decimales=S\nPantalla=1\nAgrupa=S\nfactura=HP Oficina\nCocina=Star Cocina\nDirectorio Applicacion=\n");
    // The state must match the file without rereading it, since the menu uses these values
    // directly.
    const WorkstationState& s = ws.state_;
    EXPECT_EQ(s.ticket_config, "SSSSSSSSSSSSSSSSSSSS5");
    EXPECT_EQ(s.ticket_port, "LPT2");
    EXPECT_EQ(s.operator_number, 4);
    EXPECT_TRUE(s.quantity_decimals);
    EXPECT_EQ(s.invoice_printer, "HP Oficina");
    EXPECT_EQ(s.sales_screen, "1");
    EXPECT_GE(ws.changes, 1) << "the menu is told";
}

// Whatever TK_LN holds, the layout keeps twenty letters plus exactly one trailing place.
TEST_F(ParametersModelTest, TheLayoutStringAlwaysHasTwentyOnePlaces) {
    auto model = open();
    for (const char* check : TicketLayoutChecks()) model->setValue(check, "N");
    struct Case {
        const char* lines;
        const char* layout;
    } cases[] = {{"0", "NNNNNNNNNNNNNNNNNNNN0"}, {"9", "NNNNNNNNNNNNNNNNNNNN9"}, {"12", "NNNNNNNNNNNNNNNNNNNN "},
                 {"", "NNNNNNNNNNNNNNNNNNNN "}};
    for (const Case& c : cases) {
        model->setValue("TK_LN", c.lines);
        EXPECT_EQ(model->layoutString(), c.layout) << c.lines;
    }
}

TEST_F(ParametersModelTest, ControlRecordAndZonesAreStoredAndReadByAnotherReader) {
    ASSERT_TRUE(acceptWith([](ParametersModel& m) {
        m.setValue("EMPRESA", "CAFÉ ÑANDÚ");
        // Typed with a leading zero, the postcode reads back as "8001", as in the form test.
        m.setValue("COD_POSTAL", "08001");
        m.setValue("IVA1", "7");
        m.setValue("IMPUESTO", "I");
        m.setValue("BUSQUEDA", "");
        m.setValue("MODO", "N");
        m.setValue("ACCESO", "1234");
        // The box DBEdit3 stores into the field ACCESO03; box names and field names do not always
        // match.
        m.setValue("DBEdit3", "55");
        m.setValue("Mesas3", "15");
        m.setValue("Dmesas3", "PATIO");
        m.setValue("Imesas3", "10");
        m.setValue("CABECERA1", "GRACIAS");
    }));
    // The record is read by the fixture's Python reader, not by the store that wrote it.
    auto record = controlByPython();
    const std::pair<const char*, const char*> stored[] = {
        {"EMPRESA", "CAFÉ ÑANDÚ"}, {"COD_POSTAL", "8001"}, {"IVA1", "7"}, {"IMPUESTO", "I"},
        {"BUSQUEDA", "R"},  // an empty search box becomes R
        {"MODO", "N"}, {"ACCESO", "1234"}, {"ACCESO03", "55"}, {"MESAS3", "15"}, {"DMESAS3", "PATIO"},
        {"IMESAS3", "10"}, {"CABECERA1", "GRACIAS"}};
    for (const auto& [field, value] : stored) EXPECT_EQ(record[field], value) << field;
    // Only zone 3's list is rebuilt to its new count. Entries are looked up by table number and
    // read "caption|mark": "MESA 7|" has a caption and an empty mark.
    EXPECT_EQ(tableList(3).size(), 15u);
    EXPECT_EQ(tableList(1).size(), 20u) << "the other zones keep their tables";
    EXPECT_EQ(tableList(1)[7], "MESA 7|");
    const WorkstationState& s = ws.state_;
    // State arrays are zero-based: zone 3 sits at index 2 and IVA1 at vat_rates[0].
    EXPECT_EQ(s.zone_tables[2], "15");
    EXPECT_EQ(s.zone_names[2], "PATIO");
    EXPECT_EQ(s.vat_rates[0], 7);
    EXPECT_EQ(s.master_password, "1234");
    EXPECT_EQ(s.tax_regime, "I");
    EXPECT_EQ(s.search_mode, "R");
    EXPECT_EQ(s.company_name, "CAFÉ ÑANDÚ");
}

TEST_F(ParametersModelTest, AZoneReducedAndRaisedKeepsTheSurvivingCaptionsAndMarks) {
    ASSERT_TRUE(acceptWith([](ParametersModel& m) { m.setValue("Mesas1", "30"); }));
    // Captions 1 to 30 are written after the list has grown to 30, so the shrink below has
    // something to drop.
    captionTables(1, 30);
    ASSERT_TRUE(acceptWith([](ParametersModel& m) { m.setValue("Mesas1", "20"); }));
    auto list = tableList(1);
    ASSERT_EQ(list.size(), 20u);
    // Shrinking to 20 keeps tables 1 to 20 with their captions and marks: 18 keeps "S" (18 % 3 ==
    // 0), 1 and 20 keep "N".
    EXPECT_EQ(list[1], "Ventana 1|N");
    EXPECT_EQ(list[18], "Ventana 18|S");
    EXPECT_EQ(list[20], "Ventana 20|N");
    ASSERT_TRUE(acceptWith([](ParametersModel& m) { m.setValue("Mesas1", "30"); }));
    list = tableList(1);
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list[20], "Ventana 20|N");
    // Regrowing to 30 brings tables 21 to 30 back blank ("|"), so what the shrink dropped is gone
    // for good.
    EXPECT_EQ(list[21], "|");
    EXPECT_EQ(list[30], "|");
    EXPECT_EQ(controlField("MESAS1"), "30");
}

TEST_F(ParametersModelTest, AZoneSizeTheStateFileCannotHoldIsRefused) {
    // The year's state file of zone 1 as an older version made it: tickets of 45 tables.
    std::vector<std::string> fields = {"FECHA, C, 11, 0"};
    // The zone 1 file gets 120 one-character MS_ fields but numeric TK_ fields for tables 1 to 45
    // only; that mismatch is what limits the zone.
    for (int n = 1; n <= 120; ++n) fields.push_back("MS_" + std::to_string(n) + ", C, 1, 0");
    for (int n = 1; n <= 45; ++n) fields.push_back("TK_" + std::to_string(n) + ", N, 6, 0");
    {
        // Opening with DbfFields set and closing at once leaves the file on disk. It is closed
        // before the editor opens it.
        store::TTzDbf old("OLD");
        old.DbfFileName = ws.state_.yearFolder() + "/DATOS_M1.dbf";
        old.DbfFields = fields;
        old.Open();
        old.Close();
    }
    auto model = open();
    // setZoneCount checks the count against the zone's existing state file. 45 fits; 48 is refused
    // with a message naming the limit, and the box keeps the last accepted 45.
    EXPECT_TRUE(model->setZoneCount(1, "45"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(model->setZoneCount(1, "48"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_THAT(messages.last().text.toStdString(),
                ::testing::HasSubstr("solo guarda el ticket de las mesas 1 a 45"));
    EXPECT_EQ(model->value("Mesas1"), "45");
    EXPECT_TRUE(model->setZoneCount(2, "120")) << "zone 2 has no state file yet: it will hold 120";

    model->setValue("Mesas1", "60");   // a value the box never took, checked again on acceptance
    // The acceptance check finds "60" over the 45 limit, asks for focus on Mesas1, and leaves
    // MESAS1 at the record's earlier 20.
    EXPECT_FALSE(model->accept());
    EXPECT_EQ(focused, "Mesas1");
    EXPECT_EQ(controlField("MESAS1"), "20");
}

TEST_F(ParametersModelTest, ACounterBelowTheNumbersUsedIsQueried) {
    auto model = open();
    model->setValue("N_ARTICULO", "5");   // articles up to 78 exist
    // The scripted answer is given to the Yes/No question that the counter check asks.
    messages.scriptAnswer(MessageAnswer::No);
    EXPECT_FALSE(model->accept());
    EXPECT_EQ(focused, "N_ARTICULO");
    EXPECT_EQ(messages.last().title, "Contadores");
    EXPECT_THAT(messages.last().text.toStdString(),
                ::testing::HasSubstr("El contador Artículos (5) es menor que el último número usado (78)"));
    EXPECT_EQ(messages.last().buttons, ui::MessageButtons::YesNo);
    // Pantalla is a setting the test never changed. Its absence shows that the refused accept
    // wrote no setting at all, not just no counter.
    EXPECT_EQ(iniValue("Opciones", "Pantalla"), "<ausente>") << "refused: nothing written";

    messages.scriptAnswer(MessageAnswer::Yes);
    // Answering Yes stores the last used number, 78, not the typed 5: the counter is raised, not
    // kept.
    EXPECT_TRUE(model->accept());
    EXPECT_EQ(controlField("N_ARTICULO"), "78");
}

TEST_F(ParametersModelTest, RecountTakesTheLastNumberOfEachFile) {
    // A clients file with nothing in it, and a payment methods file that cannot be opened.
    for (const char* base : {"datos_c", "datos_fp"}) {
        // Both the table and its index go, so the clients file has to be made again with no rows.
        fs::remove(ws.state_.data_folder + "/" + base + ".dbf");
        fs::remove(ws.state_.data_folder + "/" + base + ".mdx");
    }
    writeAll(ws.state_.data_folder + "/datos_fp.dbf", "no es una tabla");
    auto model = open();
    // The typed 99 is above the real count, yet the recount replaces it with 8: the recount takes
    // the files' last numbers whichever way they differ.
    model->setValue("N_FAMILIAS", "99");
    model->recountCounters();
    EXPECT_EQ(model->value("N_CLIENTES"), "0");
    EXPECT_EQ(model->value("N_FAMILIAS"), "8");
    EXPECT_EQ(model->value("N_ARTICULO"), "78");
    EXPECT_EQ(model->value("N_PROVEEDO"), "5");
    EXPECT_EQ(model->value("N_CREDITO"), "0") << "no ticket yet this year";
    // The unreadable payment-methods file gives one error message, and the counters after it are
    // still recounted.
    ASSERT_EQ(messages.shown().size(), 1u) << "the recount goes on after the failing file";
    EXPECT_EQ(messages.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Formas de Pago");
}

TEST_F(ParametersModelTest, TheGeneralSaleArticleIsOverwrittenOrMade) {
    auto model = open();
    model->createGeneralSaleArticle("BMpicture");
    store::TTzDbf& a = tables->TB_ARTICULOS;
    // Reads article 1 through the DATOS_A1 tag as the listed fields joined by "|", followed by the
    // raw picture bytes. FindExact failing is only an EXPECT, so the lambda still returns whatever
    // record it is on.
    const auto article = [&] {
        a.Open();
        a.SetOrderToTag("DATOS_A1");
        EXPECT_TRUE(a.FindExact("1"));
        std::string fields;
        for (const char* f : {"DESCRIPCIO", "REFERENCIA", "R_CODIGO", "FAMILIA", "IVA", "DESC_CTA", "SIMPLE", "MOSTRAR", "SALIDA"})
            fields += a.FieldByName(f).AsString() + "|";
        fields += a.FieldByName("PICTURE").AsBytes();
        a.Close();
        return fields;
    };
    // Overwriting an existing article 1 gives REFERENCIA 1 and R_CODIGO 0. DESC_CTA's leading
    // space is part of the expected value.
    EXPECT_EQ(article(), "VENTAS VARIAS|1|0|1|1| VARIOS|S|S|N|BMpicture");
    EXPECT_EQ(messages.last().text, "El artículo 1 es ahora el de VENTAS VARIAS.");

    // An articles file without article 1.
    for (const char* ext : {".dbf", ".mdx", ".dbt"}) fs::remove(ws.state_.data_folder + "/datos_a" + ext);
    model->createGeneralSaleArticle("BMpicture");
    // A newly made article 1 has REFERENCIA and R_CODIGO the other way round, 0 and 1.
    EXPECT_EQ(article(), "VENTAS VARIAS|0|1|1|1| VARIOS|S|S|N|BMpicture");
    EXPECT_EQ(messages.last().text, "Se ha creado el artículo 1, VENTAS VARIAS.");
    // Making the record advanced the article counter from 78 to 79, and acceptance then stores 79.
    EXPECT_EQ(model->value("N_ARTICULO"), "79") << "the number the new record took is not given back";
    EXPECT_TRUE(model->accept());
    EXPECT_EQ(controlField("N_ARTICULO"), "79");
}

TEST_F(ParametersModelTest, HelpAndDailyCopySwitchAtOnce) {
    auto model = open();
    // The help switch starts on, so one toggle turns it off, and the INI gets "No" at once, with
    // no accept.
    model->toggleHelp();
    EXPECT_FALSE(ws.state_.help_enabled);
    EXPECT_EQ(iniValue("Ayudas", "Activar Ayuda"), "No");
    // Two toggles of the daily copy end where it started, enabled, and still write "Si".
    model->toggleDailyCopy();
    model->toggleDailyCopy();
    EXPECT_TRUE(ws.state_.daily_copy_enabled);
    EXPECT_EQ(iniValue("Copias", "Activar Copias"), "Si");
    // Three toggles in all are expected to give three change notices.
    EXPECT_EQ(ws.changes, 3);
    model.reset();   // cancelled: the switches stay as they were set
    EXPECT_EQ(iniValue("Ayudas", "Activar Ayuda"), "No");
}

TEST_F(ParametersModelTest, CancellingWritesNothing) {
    // The control file is compared byte for byte, which catches any rewrite, even one of identical
    // values.
    const std::string before = readAll(ws.state_.data_folder + "/control.dbf");
    {
        auto model = open();
        model->setValue("EMPRESA", "OTRA");
        model->setValue("Mesas1", "120");
        model->setValue("imp_port", "LPT1");
    }
    // The model was destroyed without accept(). The control file is unchanged, the INI was never
    // created, and zone 1 keeps 20 tables despite the 120 typed.
    EXPECT_EQ(readAll(ws.state_.data_folder + "/control.dbf"), before);
    EXPECT_FALSE(fs::exists(ini()));
    EXPECT_EQ(tableList(1).size(), 20u);
}

TEST_F(ParametersModelTest, TheNetworkFolderMustHoldKorbansData) {
    // The server folder has a Datos directory but no control.dbf yet, so it is refused until the
    // copy further down.
    const std::string server = folder.file("servidor");
    fs::create_directories(server + "/Datos");
    const std::string settingsBefore = "[Red]\nDirectorio Applicacion=\n";
    // A preset INI lets each refusal be checked as leaving the file byte-identical.
    writeAll(ini(), settingsBefore);
    struct Case {
        std::string folder;
        const char* says;
    } refused[] = {{folder.file("no-existe"), "no existe o no está accesible"}, {server, "falta Datos/control.dbf"}};
    for (const Case& c : refused) {
        messages.clear();
        // Edit1 is set directly to a path without a trailing separator; the refusal must still
        // come from the folder check.
        EXPECT_FALSE(acceptWith([&](ParametersModel& m) { m.setValue("Edit1", c.folder); })) << c.folder;
        EXPECT_EQ(focused, "Edit1");
        EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr(c.says));
        EXPECT_EQ(readAll(ini()), settingsBefore);
    }
    // A server folder with its data: stored with its separator; this workstation's own zone
    // lists are the ones rebuilt, the server's are not touched.
    fs::copy_file(ws.state_.data_folder + "/control.dbf", server + "/Datos/control.dbf");
    // chooseNetworkFolder stores the path with a trailing "/", and the data folder becomes its
    // Datos subfolder.
    ASSERT_TRUE(acceptWith([&](ParametersModel& m) {
        m.chooseNetworkFolder(server);
        m.setValue("Mesas1", "15");
    }));
    EXPECT_EQ(iniValue("Red", "Directorio Applicacion"), server + "/");
    EXPECT_EQ(ws.state_.data_folder, server + "/Datos");
    EXPECT_TRUE(ws.state_.isNetwork());
    // This workstation's zone file is not made under the server's data folder.
    EXPECT_FALSE(fs::exists(server + "/Datos/2026/datos_ms1.dbf"));
    // Clearing the network folder and resolving again points the state back at local data, so
    // tableList reads this workstation's own rebuilt list.
    ws.state_.network_folder.clear();
    ws.state_.resolveFolders();
    EXPECT_EQ(tableList(1).size(), 15u);

    // Back to local mode with the local-mode text.
    ws.state_.network_folder = server + "/";
    ASSERT_TRUE(acceptWith([](ParametersModel& m) {
        EXPECT_TRUE(m.networkMode());
        EXPECT_EQ(m.notice(), "* * * * * * Modifique estos parámetros desde el Servidor * * * * * * ");
        m.useLocalMode();
    }));
    EXPECT_EQ(iniValue("Red", "Directorio Applicacion"), "");
    // folder.folder() already ends with a separator, since "Datos" is appended with none.
    EXPECT_EQ(ws.state_.data_folder, folder.folder() + "Datos");
}

TEST_F(ParametersModelTest, AReadOnlySettingsFileOrAFullDiskChangeNothing) {
    writeAll(ini(), "[Opciones]\nPantalla=0\n");
    // With the INI made read-only, acceptance must fail before any store is changed.
    fs::permissions(ini(), fs::perms::owner_read);
    const std::string control = readAll(ws.state_.data_folder + "/control.dbf");
    const auto list = tableList(1);
    EXPECT_FALSE(acceptWith([](ParametersModel& m) {
        m.setValue("pantalla", "1");
        m.setValue("EMPRESA", "OTRA");
        m.setValue("Mesas1", "30");
    }));
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("el fichero es de solo lectura"));
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("No se ha cambiado nada."));
    EXPECT_EQ(readAll(ini()), "[Opciones]\nPantalla=0\n");
    EXPECT_EQ(readAll(ws.state_.data_folder + "/control.dbf"), control);
    EXPECT_EQ(tableList(1), list);
    // The state keeps its old screen value, so a failed accept leaves memory as unchanged as the
    // files.
    EXPECT_EQ(ws.state_.sales_screen, "0");

    // The disk fills while a zone's new list is written: the same.
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write);
    messages.clear();
    auto model = open();
    model->setValue("Mesas1", "120");
    model->setValue("pantalla", "1");
    // File writes fail once the given count is passed. Resetting with 0 straight after accept
    // keeps the failure from reaching the checks and the retry below.
    store::File::failWriteAfter(40);
    const bool accepted = model->accept();
    store::File::failWriteAfter(0);
    EXPECT_FALSE(accepted);
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("No se ha podido rehacer la lista de mesas de la ZONA 1"));
    // The INI write for pantalla is not kept even though the failure came while writing the zone
    // list, so nothing is written before the list or it is undone.
    EXPECT_EQ(readAll(ini()), "[Opciones]\nPantalla=0\n");
    EXPECT_EQ(tableList(1), list);
    // The same model, accepted again, succeeds, which shows the failed attempt left it able to
    // retry.
    EXPECT_TRUE(model->accept()) << "with room on the disk it goes through";
    EXPECT_EQ(tableList(1).size(), 120u);
}

TEST_F(ParametersModelTest, AControlTableInUseElsewhereLeavesOnlyThisWorkstationsSettings) {
    // Another handle holds control.dbf open, so the editor cannot open it.
    store::TTzDbf other("OTRO_PUESTO");
    other.DbfFileName = ws.state_.data_folder + "/control.dbf";
    other.Open();
    auto model = open();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Control");
    EXPECT_FALSE(model->controlAvailable());
    // With no control record the record boxes stay empty.
    EXPECT_EQ(model->value("EMPRESA"), "");
    model->setValue("pantalla", "1");
    // Acceptance still writes this workstation's INI settings and skips the record.
    EXPECT_TRUE(model->accept());
    // The other handle is closed before the control field is read back, so the reader can open the
    // file.
    other.Close();
    EXPECT_EQ(iniValue("Opciones", "Pantalla"), "1");
    EXPECT_EQ(controlField("EMPRESA"), "BAR LA PLAZA");
    EXPECT_EQ(ws.state_.company_name, "BAR LA PLAZA") << "the record's values stay in the state";
}

TEST_F(ParametersModelTest, EachPortShowsAndSetsItsDevice) {
    auto model = open();
    // imp_port and coc_port share LPT1 and so share one device; USB and "Nada" have no device to
    // set.
    model->setValue("imp_port", "LPT1");
    model->setValue("coc_port", "LPT1");
    model->setValue("bar_port", "USB");
    EXPECT_TRUE(model->roleHasDevice("imp_port"));
    EXPECT_FALSE(model->roleHasDevice("bar_port"));
    EXPECT_FALSE(model->roleHasDevice("visor_port")) << "Nada";
    EXPECT_EQ(model->roleDevice("imp_port"), "/dev/lp0");
    std::vector<std::string> told;
    // Installed only now, so the setValue calls above are not recorded.
    model->onValueChanged = [&](const std::string& name) { told.push_back(name); };
    const std::string printer = folder.file("impresora");
    // Changing imp_port's device notifies only dev_coc_port, the other role on the same port, not
    // the role that made the change.
    model->setRoleDevice("imp_port", printer);
    EXPECT_EQ(model->roleDevice("coc_port"), printer) << "one port, one device";
    EXPECT_EQ(told, std::vector<std::string>{"dev_coc_port"});
    // The note says the device path is missing on this machine. It becomes empty once the path
    // exists.
    EXPECT_EQ(model->roleDeviceNote("imp_port"), "No existe en este equipo");
    writeAll(printer, "");
    EXPECT_EQ(model->roleDeviceNote("imp_port"), "");

    model->setValue("visor_port", "COM2");
    // A device path that is not absolute is refused at acceptance, with focus on that role's
    // device box.
    model->setRoleDevice("visor_port", "ttyUSB0");
    EXPECT_FALSE(model->accept());
    EXPECT_EQ(focused, "dev_visor_port");
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("El dispositivo del puerto COM2 debe ser una ruta completa"));
    model->setRoleDevice("visor_port", "/dev/ttyUSB0");
    EXPECT_TRUE(model->accept());
    const IniFile settings(ini());
    EXPECT_EQ(PortDevice(settings, "LPT1"), printer);
    EXPECT_EQ(PortDevice(settings, "COM2"), "/dev/ttyUSB0");
    // Devices are written per port only when changed, so COM1 has no entry.
    EXPECT_EQ(settings.read("Puertos", "COM1", "<ausente>"), "<ausente>") << "unchanged devices are not written";
}

}  // namespace
