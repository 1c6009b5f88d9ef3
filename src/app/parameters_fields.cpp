#include "parameters_fields.h"

#include "settings.h"

namespace korban::app {

namespace {

enum Page { Empresa, Opciones, Impuestos, Contadores, Tickets, Tickets1, Puertos, Red, Empleados, Varios };

using I = ParamInput;

ParamField control(const char* name, int page, const char* label, I input, int length, const char* field,
                   const char* hint = "") {
    return {name, page, label, hint, input, length, "", "", field, "", ""};
}

ParamField setting(const char* name, int page, const char* label, I input, int length, const char* section,
                   const char* key, const char* hint = "") {
    return {name, page, label, hint, input, length, "", "", "", section, key};
}

ParamField letters(ParamField f, const char* choices, const char* emptyValue) {
    f.letters = choices;
    f.emptyValue = emptyValue;
    return f;
}

std::vector<ParamField> buildFields() {
    using namespace ini;
    std::vector<ParamField> f = {
        control("EMPRESA", Empresa, "Empresa :", I::Text, 40, "EMPRESA"),
        control("DOMICILIO", Empresa, "Domicilio :", I::Text, 40, "DOMICILIO"),
        control("POBLACION", Empresa, "Población :", I::Text, 40, "POBLACION"),
        control("COD_POSTAL", Empresa, "Cód. Postal :", I::Digits, 5, "COD_POSTAL"),
        control("PROVINCIA", Empresa, "Provincia :", I::Text, 30, "PROVINCIA"),
        control("TELEFONO", Empresa, "Teléfono :", I::Digits, 9, "TELEFONO"),
        control("FAX", Empresa, "Fax :", I::Digits, 9, "FAX"),
        control("CIF", Empresa, "C.I.F. :", I::Text, 13, "CIF"),
        control("ACCESO", Empresa, "Clave ADMINISTRADOR del SISTEMA", I::Password, 10, "ACCESO",
                "Clave de Acceso Principal al programa. De estar activada se activaran las claves de los Operadores"),

        setting("OPERADOR", Opciones, "Operador asignado por defecto :", I::Digits, 2, kOpciones, kOperador),
        letters(setting("OPE_FIJO", Opciones, "Desea Activar el Operador como fijo :", I::Letters, 1, kOpciones,
                        kOperadorFijo), "SN", "N"),
        letters(setting("PVP_FIJO", Opciones, "Aplicamos Precios de Ventas fijos :", I::Letters, 1, kOpciones,
                        kPvpFijos), "SN", "S"),
        letters(setting("IMP_AUTO", Opciones, "Impresión Automática de Tickets :", I::Letters, 1, kOpciones,
                        kImpAutomatica), "SN", "N"),
        letters(setting("IMP_AUTOC", Opciones, "Impresión Automática de Tickets Cocina :", I::Letters, 1, kOpciones,
                        kImpAutomaticaC), "SN", "N"),
        letters(setting("IMP_AUTOB", Opciones, "Impresión Automática de Tickets Barra :", I::Letters, 1, kOpciones,
                        kImpAutomaticaB), "SN", "N"),
        letters(setting("DEC_CANT", Opciones, "Aplicamos decimales en las cantidades :", I::Letters, 1, kOpciones,
                        kDecimales), "SN", "N"),
        letters(setting("APERTURA_C", Opciones, "Apertura Aut. Cajón al finalizar la venta :", I::Letters, 1, kOpciones,
                        kAperturaCajon), "SN", "N"),
        letters(control("BUSQUEDA", Opciones, "Busqueda de articulos  (Artículo/Referencia ) :", I::Letters, 1,
                        "BUSQUEDA"), "AR", "R"),
        letters(control("MODO", Opciones, "PV con Impuestos o Netos (I/N) :", I::Letters, 1, "MODO"), "IN", "I"),
        letters(setting("pantalla", Opciones, "Pantalla de Ventas a (0) 800 / (1)1024 :", I::Letters, 1, kOpciones,
                        kPantalla), "01", "0"),
        letters(setting("Agrupa", Opciones, "Agrupar los Articulos en Tickets :", I::Letters, 1, kOperativa, kAgrupa),
                "SN", "N"),

        control("IVA1", Impuestos, "1º Tipo  de Iva a Aplicar :", I::Digits, 2, "IVA1"),
        control("IVA2", Impuestos, "2º Tipo  de Iva a Aplicar :", I::Digits, 2, "IVA2"),
        control("iva3", Impuestos, "3º Tipo  de Iva a Aplicar :", I::Digits, 2, "IVA3"),
        control("iva4", Impuestos, "4º Tipo  de Iva a Aplicar :", I::Digits, 2, "IVA4"),
        letters(control("IMPUESTO", Impuestos, " Impuesto Aplicado ", I::Letters, 1, "IMPUESTO"), "PIC", ""),

        control("N_CREDITO", Contadores, "Ticket :", I::Digits, 8, "N_CREDITO"),
        control("N_FACT_CR", Contadores, "Factura :", I::Digits, 8, "N_FACT_CR"),
        control("N_PRESUP", Contadores, "Presupuesto :", I::Digits, 8, "N_PRESUP"),
        control("N_FAMILIAS", Contadores, "Familia :", I::Digits, 3, "N_FAMILIAS"),
        control("N_CLIENTES", Contadores, "Clientes :", I::Digits, 6, "N_CLIENTES"),
        control("N_PROVEEDO", Contadores, "Proveedores :", I::Digits, 6, "N_PROVEEDO"),
        control("N_FPAGO", Contadores, "Formas de Pago :", I::Digits, 3, "N_FPAGO"),
        control("N_ARTICULO", Contadores, "Artículos :", I::Digits, 6, "N_ARTICULO"),
        control("N_CREDITOB", Contadores, "Ticket   \"B\" :", I::Digits, 8, "N_CREDITOB"),

        control("CABECERA1", Tickets, "CABECERA ", I::Text, 40, "CABECERA1"),
        control("CABECERA2", Tickets, "CABECERA ", I::Text, 40, "CABECERA2"),
        control("FINAL1", Tickets, "PIE", I::Text, 40, "FINAL1"),
        control("FINAL2", Tickets, "PIE", I::Text, 40, "FINAL2"),
        control("FINAL3", Tickets, "PIE", I::Text, 40, "FINAL3"),

        setting("imp_port", Puertos, "Tickets con emulación  :", I::Choice, 4, kOpciones, kPtoTicket),
        setting("coc_port", Puertos, "Tickets de Cocina :", I::Choice, 4, kOpciones, kPtoCocina),
        setting("bar_port", Puertos, "Tickets de Barra :", I::Choice, 4, kOpciones, kPtoBarra),
        setting("visor_port", Puertos, "Puerto de conexión para el Visor :", I::Choice, 4, kOpciones, kPtoVisor),
        setting("emulacion", Puertos, "Emulación :", I::Choice, 6, kOpciones, kEmulacion),
        setting("pre_ticket", Puertos, "Impresora para Tickets :", I::Printer, 0, kImpresora, kImpTicket),
        setting("pre_cocina", Puertos, "Impresora para Cocina :", I::Printer, 0, kImpresora, kImpCocina),
        setting("pre_barra", Puertos, "Impresora para Barra  :", I::Printer, 0, kImpresora, kImpBarra),
        // The editor writes the invoice printer's key in lower case, as it always has.
        setting("pre_facturas", Puertos, "Impresora para facturas :", I::Printer, 0, kImpresora, "factura"),

        setting("Edit1", Red, "Ruta de los datos del servidor :", I::Folder, 0, kRed, kDirectorio,
                "Ruta donde se encuentran los datos en el equipo servidor"),
    };
    for (int zone = 1; zone <= 4; ++zone) {
        static const char* const countLabels[] = {"Nº de Mesas ZONA 1 :", "Nº de Mesas ZONA 2 :", "Nº de Mesas ZONA 3 :",
                                                  "Nº de Mesas ZONA 4 :"};
        static const char* const countNames[] = {"Mesas1", "Mesas2", "Mesas3", "Mesas4"};
        static const char* const captionNames[] = {"Dmesas1", "Dmesas2", "Dmesas3", "Dmesas4"};
        static const char* const increaseNames[] = {"Imesas1", "Imesas2", "Imesas3", "Imesas4"};
        static const char* const countFields[] = {"MESAS1", "MESAS2", "MESAS3", "MESAS4"};
        static const char* const captionFields[] = {"DMESAS1", "DMESAS2", "DMESAS3", "DMESAS4"};
        static const char* const increaseFields[] = {"IMESAS1", "IMESAS2", "IMESAS3", "IMESAS4"};
        f.push_back(control(countNames[zone - 1], Opciones, countLabels[zone - 1], I::Choice, 3, countFields[zone - 1]));
        f.push_back(control(captionNames[zone - 1], Opciones, "Descripción :", I::Text, 15, captionFields[zone - 1]));
        f.push_back(control(increaseNames[zone - 1], Opciones, "% Incremento :", I::Digits, 3, increaseFields[zone - 1]));
    }
    static const char* const checkLabels[] = {
        "Nombre Empresa",   "Domicilio",       "Población",        "Cod.Postal / Provincia", "Teléfono",
        "CIF / NIF",        "Linea Separación", "Nº Ticket",       "Operador / Vendedor",    "Linea Separación",
        "Fecha Venta",      "Hora Venta",      "Linea Separación", "Linea Separación",       "Linea Separación",
        "Entrega",          "Devolucion",      "Empleado",         "Imp. Cab. Rojo",         "Imp. Det. Negrita"};
    for (std::size_t i = 0; i < TicketLayoutChecks().size(); ++i)
        f.push_back(setting(TicketLayoutChecks()[i], Tickets1, checkLabels[i], I::Check, 1, kTicket, kConfigImpresion));
    f.push_back(setting("TK_LN", Tickets1, "Lineas entre Tickets", I::Digits, 1, kTicket, kConfigImpresion));
    static const char* const operatorLabels[] = {"Operador 1º :", "Operador 2º :", "Operador 3º :", "Operador 4º :",
                                                 "Operador 5º :", "Operador 6º :", "Operador 7º :", "Operador 8º :",
                                                 "Operador 9º :", "Operador 10º:"};
    static const char* const nameFields[] = {"EMP1", "EMP2", "EMP3", "EMP4", "EMP5",
                                             "EMP6", "EMP7", "EMP8", "EMP9", "EMP10"};
    static const char* const codeNames[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5",
                                            "DBEdit6", "DBEdit7", "DBEdit8", "DBEdit9", "DBEdit10"};
    static const char* const codeFields[] = {"ACCESO01", "ACCESO02", "ACCESO03", "ACCESO04", "ACCESO05",
                                             "ACCESO06", "ACCESO07", "ACCESO08", "ACCESO09", "ACCESO10"};
    static const char* const codeHints[] = {
        "Clave de Acceso asignada al operador nº 1", "Clave de Acceso asignada al operador nº 2",
        "Clave de Acceso asignada al operador nº 3", "Clave de Acceso asignada al operador nº 4",
        "Clave de Acceso asignada al operador nº 5", "Clave de Acceso asignada al operador nº 6",
        "Clave de Acceso asignada al operador nº 7", "Clave de Acceso asignada al operador nº 8",
        "Clave de Acceso asignada al operador nº 9", "Clave de Acceso asignada al operador nº 10"};
    for (int k = 0; k < 10; ++k) {
        f.push_back(control(nameFields[k], Empleados, operatorLabels[k], I::Text, 25, nameFields[k]));
        f.push_back(control(codeNames[k], Empleados, "Clave :", I::DigitsCode, 10, codeFields[k], codeHints[k]));
    }
    return f;
}

}  // namespace

const std::vector<ParamField>& ParameterFields() {
    static const std::vector<ParamField> fields = buildFields();
    return fields;
}

const ParamField* FindParameterField(std::string_view name) {
    for (const ParamField& f : ParameterFields())
        if (name == f.name) return &f;
    return nullptr;
}

const std::vector<int>& ZoneTableCounts() {
    static const std::vector<int> counts = {0,  15, 18, 20, 24, 25, 28, 30, 32, 35, 36, 40, 42, 45,
                                            48, 49, 50, 54, 56, 60, 63, 70, 80, 88, 90, 110, 120};
    return counts;
}

std::string ZoneCountName(int zone) { return "Mesas" + std::to_string(zone); }
std::string ZoneCaptionName(int zone) { return "Dmesas" + std::to_string(zone); }
std::string ZoneIncreaseName(int zone) { return "Imesas" + std::to_string(zone); }

const std::array<const char*, 20>& TicketLayoutChecks() {
    static const std::array<const char*, 20> names = {"TK_01", "TK_02", "TK_03", "TK_04", "TK_05", "TK_06", "TK_07",
                                                      "TK_08", "TK_09", "TK_10", "TK_11", "TK_12", "TK_13", "TK_14",
                                                      "TK_15", "TK_16", "TK_17", "TK_18", "TK_R",  "TK_N"};
    return names;
}

const std::vector<CounterSource>& CounterSources() {
    static const std::vector<CounterSource> sources = {
        {"N_FAMILIAS", "TB_FAMILIAS", "CODIGO_F", "Familias"},
        {"N_CLIENTES", "TB_CLIENTES", "CODIGO", "Clientes"},
        {"N_PROVEEDO", "TB_PROVEEDORES", "CODIGO", "Proveedores"},
        {"N_FPAGO", "TB_FPAGOS", "CODIGO", "Formas de Pago"},
        {"N_ARTICULO", "TB_ARTICULOS", "CODIGO", "Articulos"},
        {"N_CREDITO", "TB_CDTO_CAB", "N_ALBARAN", "Ventas Cdto."},
        {"N_FACT_CR", "TB_FAC_CDTO", "FACTURA", "Fact.Cdto."},
        {"N_PRESUP", "TB_PRE_CAB", "N_ALBARAN", "Presupuestos."},
    };
    return sources;
}

}  // namespace korban::app
