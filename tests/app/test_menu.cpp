// The main menu: captions of every group, the guards as a table of (user, network, function),
// the exclusive test against a second process holding a table open, the sales terminal's
// opening rules and the drawer button.
#include "app/exclusive_access.h"
#include "shell_fixture.h"
#include "store/tzdbf.h"

#include <csignal>
#include <sys/wait.h>

using namespace korban;
using namespace korban::app;
using korban::testing::readAll;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

// The menu as the users know it: group, button, caption, and which guards stand in front.
struct Function {
    int group, slot;
    const char* caption;
    bool restricted, network;
};

const Function kFunctions[] = {
    {1, 1, "Mantenimiento", true, false},    {1, 2, "Familias", true, false},
    {1, 3, "List.Articulos", true, false},   {1, 4, "List.Tarifas", true, false},
    {1, 5, "Minimos", true, false},          {1, 6, "Inventario", true, false},
    {2, 1, "Mantenimiento", true, false},    {2, 2, "Listados", true, false},
    {2, 3, "Estadisticas", true, false},     {3, 1, "Mantenimiento", true, false},
    {3, 2, "Listados", true, false},         {3, 3, "Estadisticas", true, false},
    {3, 4, "Formas Pago", true, false},      {4, 1, "Mesas", false, false},
    {4, 2, "List.Oper. Mesas", true, false}, {4, 3, "Entrada Mercancia", false, false},
    {4, 4, "Presupuestos", false, false},    {5, 1, "Facturar Ticket", false, false},
    {5, 2, "Listado Facturas", true, false}, {5, 3, "Ptes. Facturar", true, false},
    {6, 1, "Resumen Dia", true, false},
    {6, 2, "Resumen Mes", true, false},      {6, 3, "Resumen Año", true, false},
    {6, 4, "Resumen Fechas", true, false},   {7, 1, "Control Caja", false, false},
    {7, 2, "Pago por Caja", false, false},   {7, 3, "Pendientes Cobro", false, false},
    {7, 4, "Consulta Operación", false, false}, {8, 1, "Parametros", true, false},
    {8, 2, "Mod.Tarifas", true, true},       {8, 3, "Reiniciar Stock", true, false},
    {9, 1, "Ordenar/Purgar", false, true},   {9, 2, "Seguridad", false, true},
    {9, 3, "Restaurar", false, true},        {9, 4, "Cierre Anual", true, true},
    {9, 5, "Recuperar Diarias", true, true}, {9, 6, "Borrar Diarias", true, true},
};

}  // namespace

class MenuTest : public korban::testing::ShellTest {
protected:
    // A started shell whose zones have tables, on local data or on a network share.
    std::unique_ptr<ShellModel> shellWithTables(bool network) {
        std::string dataFolder = data();
        if (network) {
            dataFolder = share.file("Datos");
            writeAll(ini(), "[Red]\nDirectorio Applicacion=" + share.folder() + "\n");
        }
        fs::create_directories(dataFolder + "/2026");
        DbfControlRecordStore store(dataFolder);
        {
            ControlRecordScope scope(store);
            ControlRecord r = FirstYearControlRecord(2026);
            r["MESAS1"] = "20";
            store.append(r);
        }
        auto shell = startShell();
        messages.clear();
        return shell;
    }
    TempFolder share;
};

TEST_F(MenuTest, GroupsShowTheirFunctions) {
    auto shell = startShell();
    for (int group = 1; group <= 10; ++group) {
        shell->chooseGroup(group);
        std::vector<std::string> shown;
        for (int slot = 0; slot < kSubButtonCount; ++slot)
            if (shell->menu().visible[slot]) shown.push_back(shell->menu().captions[slot]);
        std::vector<std::string> expected;
        for (const Function& f : kFunctions)
            if (f.group == group) expected.push_back(f.caption);
        EXPECT_EQ(shown, expected) << "group " << group;
        EXPECT_FALSE(shell->menu().visible[6]) << "SBTN_7 is always hidden";
        EXPECT_EQ(shell->menu().torre, group == 10);
        EXPECT_EQ(shell->menu().information, group == 10);
    }
    shell->hideInformation();
    EXPECT_FALSE(shell->menu().information);
    shell->chooseGroup(11);
    EXPECT_EQ(shell->menu().group, 10) << "the drawer and date buttons leave the sub-menu alone";
    EXPECT_EQ(GroupName(1), "Artículos");
    EXPECT_EQ(GroupName(12), "Fecha Trabajo");
}

TEST_F(MenuTest, GuardsByUserAndWorkstation) {
    for (const bool network : {false, true}) {
        auto shell = shellWithTables(network);
        for (const bool restricted : {false, true}) {
            shell->editState().restricted_user = restricted;
            for (const Function& f : kFunctions) {
                shell->chooseGroup(f.group);
                messages.clear();
                forms.opened.clear();
                const TouchResult result = shell->touchSubButton(f.slot);
                const std::string where = std::string(f.caption) + (restricted ? " restricted" : " admin") +
                                          (network ? " network" : " local");
                if (network && f.network) {
                    EXPECT_EQ(result, TouchResult::NetworkRefused) << where;
                    ASSERT_EQ(messages.shown().size(), 1u) << where;
                    EXPECT_EQ(messages.last().title, "Entorno de RED");
                    EXPECT_EQ(messages.last().text, "Ejecute este proceso desde el servidor central.\n\n"
                                                    "La velocidad y seguridad en el proceso sera mucho\n"
                                                    "mayor que desde este terminal.");
                } else if (restricted && f.restricted) {
                    EXPECT_EQ(result, TouchResult::NotAllowed) << where;
                    EXPECT_TRUE(messages.shown().empty()) << where;
                    EXPECT_TRUE(forms.opened.empty()) << where;
                } else {
                    EXPECT_EQ(result, TouchResult::Unavailable) << where;
                    ASSERT_EQ(forms.opened.size(), 1u) << where;
                    ASSERT_FALSE(messages.shown().empty()) << where;
                    EXPECT_TRUE(messages.last().text.contains("todavía no está disponible")) << where;
                }
            }
        }
    }
}

TEST_F(MenuTest, FirstTillButtonDependsOnTheUser) {
    auto shell = shellWithTables(false);
    shell->chooseGroup(7);
    shell->touchSubButton(1);
    shell->editState().restricted_user = true;
    shell->chooseGroup(7);
    EXPECT_EQ(shell->menu().captions[0], "Inicio/Cierre Caja");
    shell->touchSubButton(1);
    EXPECT_EQ(forms.opened, (std::vector<FormId>{FormId::ControlCaja, FormId::InicioCierreCaja}));
}

TEST_F(MenuTest, SummariesCarryTheirKind) {
    auto shell = shellWithTables(false);
    std::vector<int> kinds;
    forms.actions[FormId::Resumen] = [&] { kinds.push_back(shell->summaryKind()); };
    shell->chooseGroup(6);
    for (int slot = 1; slot <= 4; ++slot) shell->touchSubButton(slot);
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(MenuTest, SalesTerminalBySizeAndDisplay) {
    struct Case {
        const char* screen;
        const char* display;
        std::vector<FormId> opened;
        bool timerWhileOpen;
    } cases[] = {
        {"0", "Nada", {FormId::TerminalSmall}, true},
        {"1", "COM1", {FormId::TerminalLarge}, false},
        {"1", "", {FormId::TerminalLarge}, true},
        {"2", "COM1", {}, true},
    };
    for (const Case& c : cases) {
        auto shell = shellWithTables(false);
        shell->editState().sales_screen = c.screen;
        shell->editState().display_port = c.display;
        bool timerWhileOpen = true;
        forms.opened.clear();
        forms.actions[FormId::TerminalSmall] = forms.actions[FormId::TerminalLarge] = [&] {
            timerWhileOpen = shell->timerEnabled();
        };
        shell->chooseGroup(4);
        shell->touchSubButton(1);
        EXPECT_EQ(forms.opened, c.opened) << c.screen;
        EXPECT_EQ(timerWhileOpen, c.timerWhileOpen) << c.screen << c.display;
        EXPECT_TRUE(shell->timerEnabled()) << "running again once the terminal closes";
        EXPECT_TRUE(messages.shown().empty());
    }
}

TEST_F(MenuTest, ParametersNeedEveryTableExclusively) {
    auto shell = shellWithTables(false);
    DbfExclusiveAccessProbe real;
    EXPECT_TRUE(real.tryExclusive(shell->state()));

    // A second workstation: another process with one of the five files open.
    for (const std::string& file : {data("control.dbf"), data("2026/datos_ms2.dbf")}) {
        if (!fs::exists(file)) {
            store::TTzDbf zone("TB_CMESAS2");
            zone.DbfFileName = file;
            zone.DbfFields = {"N_MESA, N, 3, 0"};
            zone.Open();
            zone.Close();
        }
        int ready[2], release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t child = fork();
        if (child == 0) {
            store::TTzDbf table("OTHER_WORKSTATION");
            table.DbfFileName = file;
            table.Open();
            char c = 'r';
            if (write(ready[1], &c, 1) != 1) _exit(2);
            if (read(release[0], &c, 1) != 1) _exit(3);
            _exit(0);
        }
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_FALSE(real.tryExclusive(shell->state())) << file;

        probe.allow = false;
        shell->chooseGroup(8);
        messages.clear();
        forms.opened.clear();
        EXPECT_EQ(shell->touchSubButton(1), TouchResult::Refused);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().title, "Operación no Permitida");
        EXPECT_EQ(messages.last().text,
                  "Para realizar cambios en este módulo, es imprescindible que todos \n"
                  "los terminales esten cerrado o en el Menú Principal,\n"
                  "ya que necesitamos acceder a los ficheros en modo EXCLUSIVO.\n\n"
                  "Cierre los demas puestos y vuelva a intentarlo.");
        EXPECT_TRUE(forms.opened.empty());
        EXPECT_FALSE(shell->timerEnabled());

        ASSERT_EQ(write(release[1], "x", 1), 1);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
        EXPECT_TRUE(real.tryExclusive(shell->state())) << "free again once the other workstation closed";
    }
}

TEST_F(MenuTest, ParametersEditorChangesAreTakenAfterwards) {
    printers = {"PDF", "Caja"};
    auto shell = shellWithTables(false);
    EXPECT_EQ(shell->state().ticket_printer_index, "");
    forms.actions[FormId::Parametros] = [&] { shell->editState().ticket_printer = "Caja"; };
    shell->chooseGroup(8);
    EXPECT_EQ(shell->touchSubButton(1), TouchResult::Opened);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(shell->state().ticket_printer_index, "1");
    EXPECT_FALSE(shell->timerEnabled()) << "the timer stays stopped after the parameters editor";
}

TEST_F(MenuTest, DrawerButtonByTicketPort) {
    auto shell = shellWithTables(false);
    shell->editState().ticket_port = " USB ";
    shell->openDrawer();
    EXPECT_EQ(drawerReports, 1);

    writeAll(folder.file("cajon"), "");
    shell->editState().ticket_port = folder.file("cajon");
    shell->openDrawer();
    EXPECT_EQ(readAll(folder.file("cajon")), std::string("\x1B\x70\x00\x3C\xF0\r\n", 7));

    shell->editState().ticket_port = "Nada";
    shell->openDrawer();
    EXPECT_EQ(drawerReports, 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MenuTest, TimerTickShowsTheNetworkIndicator) {
    auto shell = shellWithTables(true);
    EXPECT_TRUE(shell->status().cp_red);
    shell->editState().network_folder.clear();
    shell->tick();
    EXPECT_FALSE(shell->status().cp_red);
}
