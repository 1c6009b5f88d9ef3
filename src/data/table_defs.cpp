#include "table_defs.h"

#include "zone_tables.h"

#include <stdexcept>

namespace korban::data {
namespace {

using store::FieldType;
using Fields = std::vector<std::string>;

std::string C(const std::string& name, int width) { return name + ", C, " + std::to_string(width) + ", 0"; }
std::string N(const std::string& name, int width, int decimals = 0) {
    return name + ", N, " + std::to_string(width) + ", " + std::to_string(decimals);
}
std::string D(const std::string& name) { return name + ", D, 8, 0"; }
std::string L(const std::string& name) { return name + ", L, 1, 0"; }
std::string M(const std::string& name) { return name + ", M, 10, 0"; }
std::string money(const std::string& name, int width = 9) { return N(name, width, 2); }

// Adds `first`..`last` numbered copies of a field: prefix + n.
void numbered(Fields& out, const std::string& prefix, int first, int last, std::string (*make)(const std::string&, int),
              int width, bool twoDigits = false) {
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        if (twoDigits && n < 10) number = "0" + number;
        out.push_back(make(prefix + number, width));
    }
}
std::string numberField(const std::string& name, int width) { return N(name, width); }

struct Tag {
    Tag(std::string name, std::string key, bool descending = false, bool unique = false, std::string condition = {})
        : name(std::move(name)), key(std::move(key)), descending(descending), unique(unique),
          condition(std::move(condition)) {}
    std::string name, key;
    bool descending, unique;
    std::string condition;
};

std::vector<std::string> tags(std::initializer_list<Tag> list) {
    std::vector<std::string> out;
    for (const Tag& t : list) {
        out.push_back(t.name + "," + (t.descending ? "T" : "F") + "," + (t.unique ? "T" : "F") + "," + t.key);
        out.push_back(t.condition);
    }
    return out;
}

CalcFieldDef text(const std::string& name, int size) { return {name, FieldType::Character, size, 0}; }
CalcFieldDef integer(const std::string& name) { return {name, FieldType::Numeric, 10, 0}; }
CalcFieldDef amount(const std::string& name) { return {name, FieldType::Numeric, 14, 2}; }

Fields controlFields() {
    Fields f = {C("REFERENCIA", 4)};
    numbered(f, "IVA", 1, 4, numberField, 2);
    f.insert(f.end(), {N("IVAF", 2), N("N_CREDITO", 8), N("N_CREDITOB", 8), N("N_PRESUP", 8), N("N_FACT_CO", 8),
                       N("N_FACT_CR", 8), N("N_FAMILIAS", 3), N("N_CLIENTES", 6), N("N_PROVEEDO", 6), N("N_FPAGO", 3),
                       N("N_ARTICULO", 6), C("EMPRESA", 40), C("DOMICILIO", 40), C("POBLACION", 40),
                       N("COD_POSTAL", 5), C("PROVINCIA", 30), N("TELEFONO", 9), N("FAX", 9), C("CIF", 13),
                       C("BUSQUEDA", 1), C("RESOLUCION", 1), C("ACCESO", 10), C("CABECERA1", 40), C("CABECERA2", 40),
                       C("FINAL1", 40), C("FINAL2", 40), C("FINAL3", 40), C("IMPUESTO", 1), L("EAN")});
    numbered(f, "EMP", 1, 10, C, 25);
    numbered(f, "ACCESO", 1, 10, C, 10, true);
    numbered(f, "ART", 1, 4, C, 40);
    f.push_back(C("MODO", 1));
    numbered(f, "MESAS", 1, 3, numberField, 3);
    f.push_back(N("MESAS4", 4));
    numbered(f, "DMESAS", 1, 4, C, 30);
    numbered(f, "IMESAS", 1, 3, numberField, 3);
    f.push_back(N("IMESAS4", 4));
    return f;
}

Fields partyFields() {
    return {N("CODIGO", 6),     C("NOMBRE", 50),   C("DPTO", 50),      C("DOMICILIO", 50), N("TELEFONO", 9),
            N("FAX", 9),        C("LOCALIDAD", 50), N("CODPOSTAL", 5), C("PROVINCIA", 50), N("F_PAGO", 3),
            C("NIF", 13),       D("ULT_COMPRA"),   M("NOTAS")};
}

Fields articleFields() {
    return {N("CODIGO", 6),       C("R_CODIGO", 6),  C("REFERENCIA", 13), C("DESCRIPCIO", 50), C("DESC_CTA", 14),
            N("FAMILIA", 3),      N("IVA", 1),       money("COSTO_EU"),   money("COSTOI_EU"),  money("PVP_EU"),
            money("PVP0_EU"),     N("STOCK_M", 7, 2), N("EXISTENCIA", 8, 2), N("STOCK_I", 8, 2), N("PROVEEDOR", 3),
            D("ULT_C"),           D("ULT_V"),        M("PICTURE"),        C("SIMPLE", 1),      N("UDS0", 3),
            C("MOSTRAR", 1),      C("SALIDA", 1)};
}

std::vector<std::string> articleTags() {
    return tags({{"DATOS_A1", "codigo", false, true},
                 {"DATOS_A2", "descripcio"},
                 {"DATOS_A3", "familia"},
                 {"DATOS_A4", "referencia", false, true},
                 {"DATOS_A5", "str(familia) + descripcio"},
                 {"DATOS_A6", "STR(FAMILIA)+REFERENCIA"},
                 {"DATOS_A7", "desc_cta"}});
}

Fields familyFields() { return {C("CODIGO_F", 3), C("FAMILIA", 50), C("FAM_CTA", 14), M("PICTURE")}; }

Fields pendingFields() {
    return {C("TIPO", 1),    C("N_ALBARAN", 6), C("ANO", 4),      D("FECHA_C"),    C("TURNO", 1),
            C("CLIENTE", 45), D("FECHA"),       money("PTE_EU"), money("TOTAL_EU")};
}

// The four tax types of a document header: net amount per type, then rate and tax per type
// (with the surcharge pair after each tax when `surcharges`).
void taxBlock(Fields& f, bool surcharges) {
    for (int t = 1; t <= 4; ++t) f.push_back(money("NETO" + std::to_string(t) + "_EU"));
    if (surcharges) {
        f.push_back(N("DTO", 2));
        f.push_back(money("IMPORTE_EU"));
    }
    for (int t = 1; t <= 4; ++t) {
        const std::string n = std::to_string(t);
        f.push_back(N("IVA" + n, 2));
        f.push_back(money("IVA" + n + "_EU"));
        if (surcharges) {
            f.push_back(N("REQ" + n, 4, 1));
            f.push_back(money("REQ" + n + "_EU"));
        }
    }
}

Fields saleHeaderFields() {
    Fields f = {N("N_ALBARAN", 6), C("C_ALBARAN", 6), C("ZONA", 1),  N("MESA", 3),  N("CLIENTE", 6), C("C_CLIENTE", 6),
                N("OPERADOR", 2),  D("FECHA"),        C("TURNO", 1), C("HORA", 10), N("FPAGO", 3),   N("FCOBRO", 3)};
    taxBlock(f, false);
    f.insert(f.end(), {N("DTO", 2), money("TTBASE_EU"), money("TOTAL_EU"), money("ANTICIPO"), money("PRESTAMO"),
                       C("FACTURA", 8), C("FACTURADO", 1), C("SITUACION", 1), N("N_ALBARANB", 6)});
    return f;
}

// The sale line fields; the scratch copy keeps the article code as text.
Fields saleLineFields(bool codeAsText = false) {
    return {C("N_ALBARAN", 6),   N("N_LINEA", 4),     D("FECHA"),           codeAsText ? C("CODIGO", 7) : N("CODIGO", 6),
            C("REFERENCIA", 13), N("FAMILIA", 3),     C("DESCRIPCIO", 64),  N("CANTIDAD", 7, 2),
            N("T_IVA", 1),       N("IVA", 2),         N("DTO", 2),          money("DTO_EU"),
            money("DTON_EU"),    money("COSTO_EU"),   money("COSTON_EU"),   money("PVP_EU"),
            money("PVPN_EU"),    money("IMPORTE_EU", 11), money("IMPORTEN_E", 11), C("SALIDA", 1),
            C("IMPRESO", 1),     C("IMPRESOB", 1),    C("INVITACION", 1),   C("CON_PROPIO", 1),
            C("ABONADA", 1),     C("PRESTAMO", 1)};
}

std::vector<std::string> saleLineTags(const std::string& firstCondition = "") {
    return tags({{"DATOS_1", "n_albaran+str(n_linea)", true, false, firstCondition},
                 {"DATOS_2", "familia", false, true},
                 {"DATOS_3", "fecha"}});
}

Fields budgetHeaderFields() {
    Fields f = {N("N_ALBARAN", 6), C("C_ALBARAN", 6), N("CLIENTE", 6), C("C_CLIENTE", 6),
                N("OPERADOR", 2),  D("FECHA"),        N("FPAGO", 3)};
    taxBlock(f, false);
    f.insert(f.end(), {N("DTO", 2), money("TTBASE_EU"), money("TOTAL_EU"), C("FACTURA", 8), C("FACTURADO", 1),
                       C("SITUACION", 1), N("N_ALBARANB", 6)});
    return f;
}

Fields invoiceFields() {
    Fields f = {N("FACTURA", 8), C("C_FACTURA", 8), N("CLIENTE", 6), C("C_CLIENTE", 6), D("FECHA")};
    taxBlock(f, true);
    f.insert(f.end(), {money("TOTAL_EU", 11), C("SITUACION", 1), L("PAGADA")});
    return f;
}

Fields tillFields() {
    return {C("CLAVE", 11),        D("FECHA"),           C("TURNO", 1),        C("HORA", 8),
            money("CREDITO_EU"),   money("P_COBRO_EU"),  money("COBRADO_EU"),  money("PAGOS_EU"),
            money("CAMBIO_EU"),    money("TARJETA_EU"),  money("CAJA_EU"),     money("ANTICIPO"),
            money("PRESTAMO"),     C("CERRADA", 1),      N("N_OP", 4),         N("N_OP_C", 4),
            N("N_OP_I", 4),        N("N_OP_P", 4),       money("RECUENTO")};
}

Fields transferFields() {
    Fields f = {N("CODIGO", 6),      C("REFERENCIA", 13), C("DESCRIPCIO", 50), N("FAMILIA", 3),  N("IVA", 1),
                money("COSTO_EU"),   money("COSTOI_EU"),  money("PVP_EU"),     money("PVP0_EU")};
    for (int n = 1; n <= 5; ++n) f.push_back(money("PVP" + std::to_string(n) + "_EU"));
    f.insert(f.end(), {N("PROVEEDOR", 3), C("TIENDA_O", 30), C("TIENDA_D", 30), D("FECHA"), N("CANTIDAD", 8, 2),
                       C("DISCO", 1)});
    return f;
}

Fields openTablesFields() {
    Fields f = {C("FECHA", 11)};
    // A zone has up to 120 tables and each one needs its state letter and its open ticket.
    numbered(f, "MS_", 1, kMaxZoneTables, C, 1);
    numbered(f, "TK_", 1, kMaxZoneTables, numberField, 6);
    return f;
}

std::vector<CalcFieldDef> clientOfDocument(int cifSize) {
    return {text("NOMBRE", 50), text("CIF", cifSize), text("DOMICILIO", 50), integer("TARIFA"), integer("DTO_CLI")};
}

std::vector<TableDef> buildTableSet() {
    std::vector<TableDef> set;
    auto add = [&](std::string handle, std::string file, TableFolder folder, Fields fields, std::vector<std::string> tagList,
                   std::vector<CalcFieldDef> calculated = {}, bool hideDeleted = false, bool autoCalc = true) {
        set.push_back(TableDef{std::move(handle), std::move(file), folder, std::move(fields), std::move(tagList),
                               std::move(calculated), hideDeleted, autoCalc});
    };
    const auto dataTable = TableFolder::Data;
    const auto yearTable = TableFolder::Year;

    add("TB_CONTROL", "control.dbf", dataTable, controlFields(), tags({{"CONTROL_1", "referencia", false, true}}), {},
         true, false);
    const auto familyTags = [](const std::string& firstKey) {
        return tags({{"DATOS_1", firstKey}, {"DATOS_2", "familia"}, {"DATOS_3", "fam_cta"}});
    };
    add("TB_FAMILIAS", "datos_f.dbf", dataTable, familyFields(), familyTags("val(codigo_f)"), {}, false, false);
    add("TEMP_FAMILIAS", "datos_f.dbf", dataTable, familyFields(), familyTags("codigo_f"), {}, false, false);
    add("TB_CLIENTES", "datos_c.dbf", dataTable, partyFields(), tags({{"DATOS_C1", "codigo"}, {"DATOS_C2", "nombre"}}),
         {text("D_FPAGO", 50)});
    add("TB_PROVEEDORES", "datos_p.dbf", dataTable, partyFields(),
         tags({{"DATOS_P1", "codigo"}, {"DATOS_P2", "nombre"}}), {}, false, false);
    add("TB_FPAGOS", "datos_fp.dbf", dataTable, {N("CODIGO", 3), C("FPAGO", 50), C("INCREMENTA", 1)},
         tags({{"DATOS_FP1", "codigo"}, {"DATOS_FP2", "fpago"}}), {}, false, false);
    add("TB_ARTICULOS", "datos_a.dbf", dataTable, articleFields(), articleTags(),
         {amount("VALOR_EU"), amount("VALOR_V_EU"), integer("MARGEN"), text("D_FAMILIA", 50), text("DPROVEEDOR", 50)});
    add("TEMP_ARTICULOS", "datos_a.dbf", dataTable, articleFields(), articleTags());
    add("TB_ENLACES", "datos_E.dbf", dataTable,
         {C("CODIGO", 6), N("ENLAZADO", 6), N("CANTIDAD", 8, 2), N("TOTAL", 8, 2)}, tags({{"DATOS_1", "codigo"}}),
         {text("DESCRIPCIO", 50)});
    add("TB_IMPAGADOS", "datos_i.dbf", dataTable, pendingFields(),
         tags({{"DATOS_1", "TIPO+n_albaran", false, true}, {"DATOS_2", "cliente"}, {"DATOS_3", "fecha"}}), {}, false,
         false);
    add("TB_PAGADOS", "datos_ip.dbf", dataTable, pendingFields(),
         tags({{"DATOS_1", "TIPO+n_albaran"}, {"DATOS_2", "cliente"}, {"DATOS_3", "fecha"}, {"DATOS_0", "fecha_c"}}), {},
         false, false);
    add("TB_CDTO_CAB", "datos_dc.dbf", yearTable, saleHeaderFields(),
         tags({{"DATOS_1", "n_albaran"},
               {"DATOS_2", "fecha"},
               {"DATOS_3", "cliente"},
               {"DATOS_4", "n_albaranb"},
               {"DATOS_5", "factura"}}),
         clientOfDocument(13));
    add("TB_CDTO_DET", "datos_dl.dbf", yearTable, saleLineFields(), saleLineTags());
    add("TB_CDTO_DET2", "datos_dl.dbf", yearTable, saleLineFields(), saleLineTags(), {integer("OPERADOR")});
    add("TB_CDTO_DET3", "datos_dl.dbf", yearTable, saleLineFields(), saleLineTags(), {integer("OPERADOR")});
    // Declared with every field of the lines file: whichever view of the file opens first
    // creates it, and a file without the loan mark would break the other three.
    add("TEMP_CDTO_DET", "datos_dl.dbf", yearTable, saleLineFields(), saleLineTags("VAL(n_albaran) >0"), {}, false,
         false);
    add("TB_PRE_CAB", "datos_tc.dbf", yearTable, budgetHeaderFields(),
         tags({{"DATOS_1", "n_albaran", false, false, "VAL(c_albaran)>0"},
               {"DATOS_2", "fecha"},
               {"DATOS_3", "cliente"},
               {"DATOS_4", "n_albaranb"}}),
         clientOfDocument(15));
    add("TB_PRE_DET", "datos_tl.dbf", yearTable,
         {C("N_ALBARAN", 6), N("N_LINEA", 4), D("FECHA"), N("CODIGO", 6), C("REFERENCIA", 13), N("FAMILIA", 3),
          C("DESCRIPCIO", 64), N("CANTIDAD", 7, 2), N("T_IVA", 1), N("IVA", 2), money("COSTO_EU"), money("PVP_EU"),
          money("IMPORTE_EU", 11)},
         tags({{"DATOS_1", "n_albaran+str(n_linea)", true, false, "VAL(n_albaran) >0"},
               {"DATOS_2", "familia", false, true}}));
    add("TB_COMPRAS_CAB", "datos_pc.dbf", yearTable,
         {C("N_ALBARAN", 15), D("FECHA"), N("PROVEEDOR", 6), C("C_PROVEEDO", 6)},
         tags({{"DATOS_1", "n_albaran+c_proveedo", false, true}, {"DATOS_2", "c_proveedo"}, {"DATOS_3", "fecha"}}),
         {text("CIF", 13), text("NOMBRE", 50)});
    add("TB_COMPRAS_DET", "datos_pd.dbf", yearTable,
         {C("N_ALBARAN", 15), N("LINEA", 4), N("CODIGO", 6), N("FAMILIA", 3), C("REFERENCIA", 13), C("DESCRIPCIO", 50),
          N("IVA", 1), N("CANTIDAD", 7, 2), money("COSTO_EU"), money("COSTOI_EU"), money("VENTAO_EU"),
          money("VENTAF_EU"), money("VENTAFI_EU")},
         tags({{"DATOS_1", "N_ALBARAN+STR(LINEA)", true}, {"DATOS_2", "familia", false, true}}),
         {amount("COSTO_TT_EU")});
    add("TB_FAC_CDTO", "datos_fd.dbf", yearTable, invoiceFields(), tags({{"DATOS_1", "factura"}, {"DATOS_2", "cliente"}}),
         {text("CIF", 13), text("NOMBRE", 50), text("DOMICILIO", 50), text("LOCALIDAD", 50), text("PROVINCIA", 50),
          integer("CODPOS")});
    add("TB_PAGOS", "datos_cj.dbf", yearTable,
         {D("FECHA"), C("TURNO", 1), N("PROVEEDOR", 6), C("CONCEPTO", 50), money("IMPORTE_EU")},
         tags({{"DATOS_1", "fecha"}, {"DATOS_2", "proveedor"}}), {text("N_PROVEEDOR", 50)});
    add("TB_CAJA", "datos_cd.dbf", yearTable, tillFields(),
         tags({{"DATOS_1", "fecha"}, {"DATOS_2", "clave", false, true}}), {amount("EFECTIVO_EU")});
    add("TB_TRASPASO", "datos_tz.dbf", yearTable, transferFields(),
         tags({{"DATOS_1", "fecha"}, {"DATOS_2", "DTOS (FECHA)+tienda_o+ TIENDA_D"}}));
    for (int z = 1; z <= 4; ++z) {
        const std::string n = std::to_string(z);
        add("TB_CMESAS" + n, "datos_ms" + n + ".dbf", yearTable, {C("N_MESA", 3), C("NT_MESA", 15), C("RS_MESA", 1)},
             tags({{"DATOS_1", "val(n_mesa)"}}));
    }
    for (int z = 1; z <= 4; ++z) {
        const std::string n = std::to_string(z);
        add("TB_MESAS" + n, "DATOS_M" + n + ".dbf", yearTable, openTablesFields(),
             tags({{"DATOS_1", "fecha", false, true}}));
    }
    add("temp", "TMP_", TableFolder::App, saleLineFields(true), tags({{"DATOS_1", "codigo"}}));
    return set;
}

}  // namespace

const std::vector<TableDef>& tableSet() {
    static const std::vector<TableDef> set = buildTableSet();
    return set;
}

const TableDef& tableDef(std::string_view handle) {
    for (const TableDef& def : tableSet())
        if (def.handle == handle) return def;
    throw std::out_of_range("no table handle " + std::string(handle));
}

}  // namespace korban::data
