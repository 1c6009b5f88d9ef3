// The main menu as data: the twelve groups, the sub-menu of each group with its captions and
// the form each entry opens, and which entries the restricted-user and network guards stop.
// One table read by the menu window, the dispatcher and the tests.
#pragma once

#include <array>
#include <string>

namespace korban::app {

enum class FormId {
    None,
    Articulos, Familias, ListArticulos, ListTarifas, Minimos, Inventario,
    Proveedores, ListProveedores, EstProveedores,
    Clientes, ListClientes, EstClientes, FormasPago,
    Mesas, ListOperMesas, EntradaMercancia, Presupuestos,
    FacturarTicket, ListadoFacturas, PtesFacturar,
    Resumen,                      // with summary_kind 1..4
    ControlCaja, InicioCierreCaja, PagoCaja, PendientesCobro, ConsultaOperacion,
    Parametros, ModTarifas, ReiniciarStock,
    OrdenarPurgar, Seguridad, Restaurar, CierreAnual, RecuperarDiarias, BorrarDiarias,
    // Forms opened by the shell itself rather than by a sub-menu button.
    TerminalSmall, TerminalLarge, Login, DateShift, Novedades,
};

struct MenuEntry {
    const char* caption = nullptr;       // nullptr: the sub-button is hidden
    FormId form = FormId::None;
    const char* formName = "";           // the form class the entry opens
    bool restrictedGuard = false;        // refused to a restricted user
    bool networkGuard = false;           // refused on a network workstation
    int summaryKind = 0;                 // group 6: 1 day, 2 month, 3 year, 4 between dates
};

inline constexpr int kGroupCount = 12;
inline constexpr int kSubButtonCount = 7;

// The picture button's group name ("Artículos" .. "Fecha Trabajo"), for groups 1..12.
std::string GroupName(int group);
// The entry behind sub-button slot (1..7) of group (1..12); the caption of the first till
// button depends on the user.
MenuEntry MenuEntryAt(int group, int slot, bool restrictedUser);
// The form class name of a form ("TF_Articulos"), for messages and object names.
std::string FormName(FormId form);

}  // namespace korban::app
