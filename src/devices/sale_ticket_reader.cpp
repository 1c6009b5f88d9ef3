/*
 * Reads a sale's ticket data from the data module's tables and builds grouped rows in the scratch
 * table. ReadSaleTicket takes the header from TB_CDTO_CAB's current record first, since its key
 * and client code lead to the lines and the client. Every table read goes through ReadScope, so a
 * closed table is closed again afterwards and an open one keeps its state; lookups on open tables
 * return to their bookmark. GroupLines merges lines by article, and FillGroupedLines writes the
 * groups to `temp` and reads them back.
 */
#include "sale_ticket_reader.h"

#include "app/text_helpers.h"
#include "data/tdm_tablas.h"

#include <map>

namespace korban::devices {

namespace {

using store::TTzDbf;

// Opens a closed handle (deleted records hidden) for one read and closes it after.
class ReadScope {
public:
    explicit ReadScope(TTzDbf& handle) : handle_(handle) {
        // An already open handle is used as it is, with its own deleted-record setting, and is not
        // closed afterwards.
        if (handle_.Active()) return;
        handle_.HideDeletedRecs = true;
        handle_.Open();
        opened_ = true;
    }
    ~ReadScope() {
        if (opened_) handle_.Close();
    }
    // Not copyable, so only one scope closes the handle it opened.
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    TTzDbf& handle_;
    bool opened_ = false;
};

std::string text(TTzDbf& t, const char* field) { return t.FieldByName(field).AsString(); }
std::int64_t integer(TTzDbf& t, const char* field) { return t.FieldByName(field).AsInteger(); }
Money money(TTzDbf& t, const std::string& field) { return Money::parse(t.FieldByName(field).AsString()); }

// Reads whatever record the header cursor is on; nothing here moves it.
TicketHeader readHeader(TTzDbf& h) {
    TicketHeader header;
    header.N_ALBARAN = integer(h, "N_ALBARAN");
    header.C_ALBARAN = app::Trim(text(h, "C_ALBARAN"));
    header.ZONA = app::Trim(text(h, "ZONA"));
    header.MESA = static_cast<int>(integer(h, "MESA"));
    header.CLIENTE = integer(h, "CLIENTE");
    header.OPERADOR = static_cast<int>(integer(h, "OPERADOR"));
    header.FECHA = h.FieldByName("FECHA").AsDate();
    header.TOTAL_EU = money(h, "TOTAL_EU");
    header.ANTICIPO = money(h, "ANTICIPO");
    header.PRESTAMO = money(h, "PRESTAMO");
    // The four slots come from IVA1..IVA4 and IVA1_EU..IVA4_EU.
    for (int t = 0; t < 4; ++t) {
        const std::string n = std::to_string(t + 1);
        header.IVA[t] = static_cast<int>(integer(h, ("IVA" + n).c_str()));
        header.IVA_EU[t] = money(h, "IVA" + n + "_EU");
    }
    return header;
}

TicketLine readLine(TTzDbf& l) {
    TicketLine line;
    line.CODIGO = integer(l, "CODIGO");
    // CODIGO is read twice: as a number, and as trimmed text for grouped rows whose CODIGO can be
    // "*12".
    line.key = app::Trim(text(l, "CODIGO"));
    line.DESCRIPCIO = text(l, "DESCRIPCIO");
    line.CANTIDAD = money(l, "CANTIDAD");
    line.PVP_EU = money(l, "PVP_EU");
    line.DTO_EU = money(l, "DTO_EU");
    line.PVPN_EU = money(l, "PVPN_EU");
    line.DTON_EU = money(l, "DTON_EU");
    line.IMPORTE_EU = money(l, "IMPORTE_EU");
    line.IMPORTEN_E = money(l, "IMPORTEN_E");
    line.INVITACION = app::Trim(text(l, "INVITACION"));
    line.PRESTAMO = app::Trim(text(l, "PRESTAMO"));
    return line;
}

// The sale's lines on their own cursor, newest first (the lines tag is descending).
std::vector<TicketLine> readLines(TTzDbf& lines, const std::string& key) {
    std::vector<TicketLine> out;
    ReadScope scope(lines);
    // Any earlier while condition is cleared before the search so it cannot hide the key.
    lines.SetWhileTo("");
    lines.SetOrderToTag("DATOS_1");
    if (lines.Find(key)) {
        // The while condition limits the walk to this sale's records; ones still marked deleted
        // are skipped.
        lines.SetWhileTo("N_albaran==\"" + key + "\"");
        for (; !lines.Eof(); lines.Next())
            if (!lines.Deleted()) out.push_back(readLine(lines));
        // Cleared again so later users of the cursor see the whole table.
        lines.SetWhileTo("");
    }
    return out;
}

TicketCompany readCompany(TTzDbf& control, int year) {
    TicketCompany c;
    ReadScope scope(control);
    // The bookmark returns an open handle to where its caller left it; a year with no record gives
    // empty fields and zeros.
    const store::Bookmark back = control.GetBookmark();
    if (control.FindExact(std::to_string(year))) {
        c.EMPRESA = text(control, "EMPRESA");
        c.DOMICILIO = text(control, "DOMICILIO");
        c.POBLACION = text(control, "POBLACION");
        c.PROVINCIA = text(control, "PROVINCIA");
        c.CIF = text(control, "CIF");
        c.COD_POSTAL = integer(control, "COD_POSTAL");
        c.TELEFONO = integer(control, "TELEFONO");
        c.FAX = integer(control, "FAX");
        c.CABECERA1 = text(control, "CABECERA1");
        c.CABECERA2 = text(control, "CABECERA2");
        for (int i = 0; i < 3; ++i) c.FINAL[i] = text(control, ("FINAL" + std::to_string(i + 1)).c_str());
        for (int i = 0; i < 10; ++i) c.EMP[i] = text(control, ("EMP" + std::to_string(i + 1)).c_str());
    }
    if (back.valid()) control.GotoBookmark(back);
    return c;
}

std::optional<TicketClient> readClient(TTzDbf& clients, std::int64_t code) {
    // Code 0 means no client and touches no table.
    if (code == 0) return std::nullopt;
    ReadScope scope(clients);
    const store::Bookmark back = clients.GetBookmark();
    std::optional<TicketClient> client;
    if (clients.FindExact(std::to_string(code))) {
        client.emplace();
        client->NOMBRE = text(clients, "NOMBRE");
        client->NIF = text(clients, "NIF");
        client->DOMICILIO = text(clients, "DOMICILIO");
        client->LOCALIDAD = text(clients, "LOCALIDAD");
        client->PROVINCIA = text(clients, "PROVINCIA");
        client->CODPOSTAL = integer(clients, "CODPOSTAL");
        client->TELEFONO = integer(clients, "TELEFONO");
    }
    if (back.valid()) clients.GotoBookmark(back);
    return client;
}

std::string zoneName(const app::WorkstationState& state, const std::string& zone) {
    // "A" to "D" pick zone_names[0..3], so "C" gives the third caption trimmed; any other text,
    // empty included, comes back unchanged.
    if (zone.size() != 1 || zone[0] < 'A' || zone[0] > 'D') return zone;
    return app::Trim(state.zone_names[static_cast<std::size_t>(zone[0] - 'A')]);
}

void writeRow(TTzDbf& temp, const std::string& ticketText, const TicketLine& row) {
    temp.Append();
    temp.FieldByName("N_ALBARAN").SetAsString(ticketText);
    temp.FieldByName("CODIGO").SetAsString(row.key);
    temp.FieldByName("DESCRIPCIO").SetAsString(row.DESCRIPCIO);
    const std::pair<const char*, Money> amounts[] = {
        {"CANTIDAD", row.CANTIDAD}, {"PVP_EU", row.PVP_EU},         {"DTO_EU", row.DTO_EU},
        {"PVPN_EU", row.PVPN_EU},   {"DTON_EU", row.DTON_EU},       {"IMPORTE_EU", row.IMPORTE_EU},
        {"IMPORTEN_E", row.IMPORTEN_E}};
    // Amounts are stored as text with two decimals.
    for (const auto& [field, value] : amounts) temp.FieldByName(field).SetAsString(value.text(2));
    temp.FieldByName("INVITACION").SetAsString(row.INVITACION);
    temp.FieldByName("PRESTAMO").SetAsString(row.PRESTAMO);
    temp.Post();
}

}  // namespace

SaleTicket ReadSaleTicket(data::TDM_TABLAS& dm, const app::WorkstationState& state) {
    SaleTicket sale;
    sale.header = readHeader(dm.TB_CDTO_CAB);
    sale.lines = readLines(dm.TEMP_CDTO_DET, dm.TB_CDTO_CAB.KeyText("C_ALBARAN"));
    sale.company = ReadTicketCompany(dm, state.work_year);
    sale.client = readClient(dm.TB_CLIENTES, sale.header.CLIENTE);
    sale.zoneName = zoneName(state, sale.header.ZONA);
    return sale;
}

TicketCompany ReadTicketCompany(data::TDM_TABLAS& dm, int year) { return readCompany(dm.TB_CONTROL, year); }

std::vector<TicketLine> GroupLines(const std::vector<TicketLine>& lines) {
    std::vector<TicketLine> rows;
    std::map<std::string, std::size_t> byKey;
    for (const TicketLine& line : lines) {
        // The "*" keeps an invited article apart from the same article sold: code 12 gives rows
        // "12" and "*12".
        const std::string key = (line.invitation() ? "*" : "") + std::to_string(line.CODIGO);
        // Code 0 lines are never looked up or registered, so each keeps a row of its own.
        const auto found = line.CODIGO == 0 ? byKey.end() : byKey.find(key);
        if (found == byKey.end()) {
            if (line.CODIGO != 0) byKey.emplace(key, rows.size());
            rows.push_back(line);
            // A new row keeps its first line's description and prices; only quantity and amounts
            // grow later.
            rows.back().key = key;
            continue;
        }
        TicketLine& row = rows[found->second];
        // Two sold lines of code 12, each 1 at 2.00, make one row of 2 at 4.00; invitation rows
        // add quantity only.
        row.CANTIDAD += line.CANTIDAD;
        if (!line.invitation()) {
            row.IMPORTE_EU += line.IMPORTE_EU;
            row.IMPORTEN_E += line.IMPORTEN_E;
        }
    }
    return rows;
}

std::vector<TicketLine> FillGroupedLines(data::TDM_TABLAS& dm, const std::string& ticketText,
                                         const std::vector<TicketLine>& lines) {
    TTzDbf& temp = dm.temp;
    if (temp.Active()) temp.Close();
    temp.Open();   // the data module empties the scratch table at every opening
    std::vector<TicketLine> rows;
    try {
        for (const TicketLine& row : GroupLines(lines)) writeRow(temp, ticketText, row);
        // The empty tag reads rows back in the order they were appended.
        temp.SetOrderToTag("");
        for (temp.First(); !temp.Eof(); temp.Next()) {
            TicketLine row = readLine(temp);
            // The numeric code is rebuilt from the key past a leading "*": "*12" gives 12.
            row.CODIGO = std::atoll(row.key.c_str() + (row.key.rfind('*', 0) == 0 ? 1 : 0));
            rows.push_back(std::move(row));
        }
    } catch (...) {
        temp.Close();
        throw;
    }
    temp.Close();
    return rows;
}

}  // namespace korban::devices
