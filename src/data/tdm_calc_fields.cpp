// Calculated fields: values computed from the record itself and names looked up in another
// table. A lookup seeks the code exactly on the other table's code tag through its key cursor,
// so the other handle neither moves nor needs to be in code order or unfiltered; it gives an
// empty value when the other table is closed or has no such code.
#include "tdm_tablas.h"

#include "key_cursor.h"
#include "rule_support.h"

#include <cstdlib>

namespace korban::data {

using detail::isIntegerText;
using detail::moneyOf;
using detail::trimmed;
using store::TTzDbf;

namespace {

enum class Lookup { Closed, NotFound, Found };

void setText(TTzDbf& t, const char* field, const std::string& value) { t.FieldByName(field).SetAsString(value); }

void setAmount(TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsFloat(value.rounded(2).toDouble()); }

Money product(TTzDbf& t, const char* a, const char* b) {
    return moneyOf(t.FieldByName(a)).times(moneyOf(t.FieldByName(b)));
}

// The party's name, tax id and address into a document's calculated fields.
// `more` reads further fields from the same party record.
using LookUp = std::function<Lookup(TTzDbf&, std::int64_t, const std::function<void(TTzDbf&)>&)>;

void copyParty(const LookUp& lookUp, TTzDbf& document, TTzDbf& parties, const char* codeField,
               const std::function<void(TTzDbf&)>& more = {}) {
    const bool address = document.FindField("DOMICILIO") != nullptr;
    setText(document, "NOMBRE", "");
    setText(document, "CIF", "");
    if (address) setText(document, "DOMICILIO", "");
    lookUp(parties, document.FieldByName(codeField).AsInteger(), [&](TTzDbf& p) {
        setText(document, "NOMBRE", p.FieldByName("NOMBRE").AsString());
        setText(document, "CIF", p.FieldByName("NIF").AsString());
        if (address) setText(document, "DOMICILIO", p.FieldByName("DOMICILIO").AsString());
        if (more) more(p);
    });
}

}  // namespace

void TDM_TABLAS::attachCalculatedFields() {
    // Code 0 means "none" in every table. An exclusive handle is rewriting its file and is
    // not asked (its cursor would be the handle itself).
    const auto lookUp = [this](TTzDbf& other, std::int64_t code, const std::function<void(TTzDbf&)>& read) {
        if (!other.Active()) return Lookup::Closed;
        if (code == 0 || other.Exclusive()) return Lookup::NotFound;
        detail::KeyLease cursor = byKey(other);
        if (!cursor.seek(std::to_string(code))) return Lookup::NotFound;
        read(*cursor);
        return Lookup::Found;
    };
    TB_CLIENTES.OnCalcFields = [this, lookUp](TTzDbf& client) {
        setText(client, "D_FPAGO", "");
        lookUp(TB_FPAGOS, client.FieldByName("F_PAGO").AsInteger(),
               [&](TTzDbf& m) { setText(client, "D_FPAGO", m.FieldByName("FPAGO").AsString()); });
    };
    TB_ARTICULOS.OnCalcFields = [this, lookUp](TTzDbf& article) {
        setAmount(article, "VALOR_EU", product(article, "COSTO_EU", "EXISTENCIA"));
        setAmount(article, "VALOR_V_EU", product(article, "PVP_EU", "EXISTENCIA"));
        const Money cost = moneyOf(article.FieldByName("COSTOI_EU"));
        const Money price = moneyOf(article.FieldByName("PVP0_EU"));
        article.FieldByName("MARGEN").SetAsInteger(cost.isZero() ? 0 : (price - cost).scaled(100, 1).ratioRounded(cost));
        setText(article, "D_FAMILIA", "");
        setText(article, "DPROVEEDOR", "");
        lookUp(TB_FAMILIAS, article.FieldByName("FAMILIA").AsInteger(),
               [&](TTzDbf& f) { setText(article, "D_FAMILIA", f.FieldByName("FAMILIA").AsString()); });
        lookUp(TB_PROVEEDORES, article.FieldByName("PROVEEDOR").AsInteger(),
               [&](TTzDbf& p) { setText(article, "DPROVEEDOR", p.FieldByName("NOMBRE").AsString()); });
    };
    // The client file has no rate or discount of its own: both are always 0.
    for (TTzDbf* header : {&TB_CDTO_CAB, &TB_PRE_CAB})
        header->OnCalcFields = [this, lookUp](TTzDbf& h) {
            copyParty(lookUp, h, TB_CLIENTES, "CLIENTE");
            h.FieldByName("TARIFA").SetAsInteger(0);
            h.FieldByName("DTO_CLI").SetAsInteger(0);
        };
    TB_FAC_CDTO.OnCalcFields = [this, lookUp](TTzDbf& invoice) {
        setText(invoice, "LOCALIDAD", "");
        setText(invoice, "PROVINCIA", "");
        invoice.FieldByName("CODPOS").SetAsInteger(0);
        copyParty(lookUp, invoice, TB_CLIENTES, "CLIENTE", [&](TTzDbf& c) {
            setText(invoice, "LOCALIDAD", c.FieldByName("LOCALIDAD").AsString());
            setText(invoice, "PROVINCIA", c.FieldByName("PROVINCIA").AsString());
            invoice.FieldByName("CODPOS").SetAsInteger(c.FieldByName("CODPOSTAL").AsInteger());
        });
    };
    TB_COMPRAS_CAB.OnCalcFields = [this, lookUp](TTzDbf& header) {
        copyParty(lookUp, header, TB_PROVEEDORES, "PROVEEDOR");
    };
    TB_COMPRAS_DET.OnCalcFields = [](TTzDbf& line) {
        setAmount(line, "COSTO_TT_EU", product(line, "CANTIDAD", "COSTOI_EU"));
    };
    TB_PAGOS.OnCalcFields = [this, lookUp](TTzDbf& payment) {
        std::string name;
        const Lookup result = lookUp(TB_PROVEEDORES, payment.FieldByName("PROVEEDOR").AsInteger(),
                                     [&](TTzDbf& p) { name = p.FieldByName("NOMBRE").AsString(); });
        if (result == Lookup::Closed) name = "Tabla Cerrada";
        if (result == Lookup::NotFound) name = "PROVEEDOR INEXISTENTE";
        setText(payment, "N_PROVEEDOR", name);
    };
    TB_CAJA.OnCalcFields = [](TTzDbf& till) {
        const auto amount = [&](const char* name) { return moneyOf(till.FieldByName(name)); };
        setAmount(till, "EFECTIVO_EU", amount("CAMBIO_EU") + amount("CAJA_EU") - amount("TARJETA_EU"));
    };
    TB_ENLACES.OnCalcFields = [this, lookUp](TTzDbf& link) {
        setText(link, "DESCRIPCIO", "");
        lookUp(TEMP_ARTICULOS, link.FieldByName("ENLAZADO").AsInteger(),
               [&](TTzDbf& a) { setText(link, "DESCRIPCIO", a.FieldByName("DESCRIPCIO").AsString()); });
    };
    for (TTzDbf* lines : {&TB_CDTO_DET2, &TB_CDTO_DET3})
        lines->OnCalcFields = [this, lookUp](TTzDbf& line) {
            line.FieldByName("OPERADOR").SetAsInteger(0);
            const std::string ticket = trimmed(line.FieldByName("N_ALBARAN").AsString());
            if (!isIntegerText(ticket)) return;
            lookUp(TB_CDTO_CAB, std::strtoll(ticket.c_str(), nullptr, 10), [&](TTzDbf& h) {
                line.FieldByName("OPERADOR").SetAsInteger(h.FieldByName("OPERADOR").AsInteger());
            });
        };
}

}  // namespace korban::data
