#include "menu_catalogue.h"

namespace korban::app {

namespace {

constexpr bool R = true;   // restricted-user guard
constexpr bool N = true;   // network guard

using Row = std::array<MenuEntry, 6>;

const std::array<Row, 10>& table() {
    static const std::array<Row, 10> rows = {{
        {{{"Mantenimiento", FormId::Articulos, "TF_Articulos", R},
          {"Familias", FormId::Familias, "TF_Familias", R},
          {"List.Articulos", FormId::ListArticulos, "TF_IMP_ART", R},
          {"List.Tarifas", FormId::ListTarifas, "TF_IMP_ART1", R},
          {"Minimos", FormId::Minimos, "TF_IMP_ART2", R},
          {"Inventario", FormId::Inventario, "TF_IMP_ART3", R}}},
        {{{"Mantenimiento", FormId::Proveedores, "TF_Proveedores", R},
          {"Listados", FormId::ListProveedores, "TF_IMP_PRV", R},
          {"Estadisticas", FormId::EstProveedores, "TFE_Proveedores", R}}},
        {{{"Mantenimiento", FormId::Clientes, "TF_Clientes", R},
          {"Listados", FormId::ListClientes, "TF_IMP_CLI", R},
          {"Estadisticas", FormId::EstClientes, "TFE_Clientes", R},
          {"Formas Pago", FormId::FormasPago, "TF_Fpagos", R}}},
        {{{"Mesas", FormId::Mesas, "Tf_vtdo_t"},
          {"List.Oper. Mesas", FormId::ListOperMesas, "TF_IMP_ACDTO", R},
          {"Entrada Mercancia", FormId::EntradaMercancia, "TF_Compras"},
          {"Presupuestos", FormId::Presupuestos, "Tf_ppto"}}},
        {{{"Facturar Ticket", FormId::FacturarTicket, "TF_FCDTO"},
          {"Listado Facturas", FormId::ListadoFacturas, "TF_IMP_FCDTO", R},
          // The tickets not invoiced yet: as much a listing of sales as "Listado Facturas".
          {"Ptes. Facturar", FormId::PtesFacturar, "TA_PCDTO", R}}},
        {{{"Resumen Dia", FormId::Resumen, "TF_G_Esta", R, false, 1},
          {"Resumen Mes", FormId::Resumen, "TF_G_Esta", R, false, 2},
          {"Resumen Año", FormId::Resumen, "TF_G_Esta", R, false, 3},
          {"Resumen Fechas", FormId::Resumen, "TF_G_Esta", R, false, 4}}},
        {{{"Control Caja", FormId::ControlCaja, "TF_resultado"},
          {"Pago por Caja", FormId::PagoCaja, "TF_Pcaja"},
          {"Pendientes Cobro", FormId::PendientesCobro, "Tf_impagados"},
          {"Consulta Operación", FormId::ConsultaOperacion, "TF_Consope"}}},
        {{{"Parametros", FormId::Parametros, "TFConta", R},
          {"Mod.Tarifas", FormId::ModTarifas, "TM_Tarifa", R, N},
          {"Reiniciar Stock", FormId::ReiniciarStock, "TF_Borrado", R}}},
        {{{"Ordenar/Purgar", FormId::OrdenarPurgar, "Tf_sort", false, N},
          {"Seguridad", FormId::Seguridad, "Tib_zip", false, N},
          {"Restaurar", FormId::Restaurar, "Tib_unzip", false, N},
          {"Cierre Anual", FormId::CierreAnual, "TF_Cierre", R, N},
          {"Recuperar Diarias", FormId::RecuperarDiarias, "TF_RCOPIA", R, N},
          {"Borrar Diarias", FormId::BorrarDiarias, "TF_BCOPIA", R, N}}},
        {{}},
    }};
    return rows;
}

}  // namespace

std::string GroupName(int group) {
    static const char* const kNames[kGroupCount] = {
        "Artículos", "Proveedores", "Clientes",    "Operaciones", "Facturación", "Resúmenes",
        "Caja",      "Utilidades",  "Mantenimiento", "Información", "Cajón",     "Fecha Trabajo"};
    return group >= 1 && group <= kGroupCount ? kNames[group - 1] : std::string();
}

MenuEntry MenuEntryAt(int group, int slot, bool restrictedUser) {
    if (group < 1 || group > 10 || slot < 1 || slot > 6) return {};
    MenuEntry entry = table()[group - 1][slot - 1];
    if (group == 7 && slot == 1 && restrictedUser)
        entry = {"Inicio/Cierre Caja", FormId::InicioCierreCaja, "TF_resultado1"};
    return entry;
}

std::string FormName(FormId form) {
    switch (form) {
        case FormId::TerminalSmall: return "Tf_vtdo_t";
        case FormId::TerminalLarge: return "Tf_vtdo_t_1024";
        case FormId::Login: return "TF_Clave";
        case FormId::DateShift: return "TFident";
        case FormId::Novedades: return "Novedades";
        case FormId::InicioCierreCaja: return "TF_resultado1";
        default: break;
    }
    for (int group = 1; group <= 10; ++group)
        for (int slot = 1; slot <= 6; ++slot) {
            const MenuEntry entry = table()[group - 1][slot - 1];
            if (entry.caption && entry.form == form) return entry.formName;
        }
    return {};
}

}  // namespace korban::app
