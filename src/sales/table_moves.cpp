#include "table_moves.h"

#include "charge_store.h"

#include "store/errors.h"

#include <algorithm>
#include <utility>

namespace korban::sales {

using store::DataSetState;
using store::TTzDbf;

bool TableSeen::charging() const { return isChargeMark(letter); }
bool TableSeen::busy() const { return letter == "I" || letter == "A" || charging(); }

std::string zoneLetter(int zone) {
    static const char* const letters[] = {"A", "B", "C", "D"};
    return letters[std::clamp(zone, 1, 4) - 1];
}

ZoneHolds::ZoneHolds(TableStates& states, int a, int b) : states_(states) {
    zones_ = {std::min(a, b)};
    if (a != b) zones_.push_back(std::max(a, b));
    for (std::size_t i = 0; i < zones_.size(); ++i) {
        if (!states_.hold(zones_[i])) {
            ok_ = false;
            zones_.resize(i);
            break;
        }
    }
}

ZoneHolds::~ZoneHolds() {
    for (auto it = zones_.rbegin(); it != zones_.rend(); ++it) states_.release(*it);
}

TableMoves::TableMoves(data::TDM_TABLAS& tables, TableStates& states) : tables_(tables), states_(states) {}

TableSeen TableMoves::seen(const TableRef& table) {
    TableSeen s;
    if (!states_.hasRecord(table.zone)) return s;
    s.letter = states_.letter(table.zone, table.number);
    s.ticket = states_.ticket(table.zone, table.number);
    return s;
}

TableMoves::Refusal TableMoves::expectOpen(const TableSeen& now, std::int64_t ticket) {
    if (now.charging()) return Refusal::Charging;
    if (now.busy()) return Refusal::Busy;
    if (!now.open()) return Refusal::NotOpen;
    if (now.ticket != ticket) return Refusal::Changed;
    return Refusal::None;
}

namespace {

// Positions the headers on a ticket; the terminal keeps them on their ticket order.
bool findSale(TTzDbf& headers, std::int64_t ticket) {
    if (!headers.Active() || ticket <= 0) return false;
    if (headers.State() != DataSetState::Browse) headers.Cancel();
    headers.SetOrderToTag("Datos_1");
    return headers.FindExact(std::to_string(ticket));
}

// A handle the operation opened itself is closed again when it ends.
class OpenWhileNeeded {
public:
    explicit OpenWhileNeeded(TTzDbf& t) : t_(t), opened_(!t.Active()) {
        if (opened_) {
            t_.HideDeletedRecs = true;
            t_.Open();
        }
    }
    ~OpenWhileNeeded() {
        if (opened_ && t_.Active()) t_.Close();
    }
    OpenWhileNeeded(const OpenWhileNeeded&) = delete;
    OpenWhileNeeded& operator=(const OpenWhileNeeded&) = delete;

private:
    TTzDbf& t_;
    bool opened_;
};

}  // namespace

bool TableMoves::retotal(std::int64_t ticket) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    TTzDbf& lines = tables_.TB_CDTO_DET;
    OpenWhileNeeded keepLines(lines);
    if (!findSale(headers, ticket)) return false;
    if (lines.State() != DataSetState::Browse) lines.Cancel();
    const std::string key = headers.KeyText("C_ALBARAN");
    lines.SetWhileTo("");
    lines.SetOrderToTag("DATOS_1");
    lines.Find(key);
    lines.SetWhileTo("N_albaran==\"" + key + "\"");
    lines.First();
    headers.Edit();
    tables_.RecalcTicketTotals();
    return headers.Post();
}

// The lines of `from` become the last lines of `to`, in their order, through the lines view
// that carries no rules: amounts, marks and stock stay as they are.
void TableMoves::moveLines(std::int64_t from, std::int64_t to) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, to)) return;
    const std::string target = headers.FieldByName("C_ALBARAN").AsString();
    const std::string targetKey = headers.KeyText("C_ALBARAN");
    if (!findSale(headers, from)) return;
    const std::string sourceKey = headers.KeyText("C_ALBARAN");

    TTzDbf& temp = tables_.TEMP_CDTO_DET;
    OpenWhileNeeded keep(temp);
    temp.SetFilterTo("");
    temp.SetWhileTo("");
    temp.SetOrderToTag("DATOS_1");
    int highest = 0;
    if (temp.Find(targetKey))
        for (; !temp.Eof() && temp.KeyText("N_ALBARAN") == targetKey; temp.Next())
            highest = std::max(highest, static_cast<int>(temp.FieldByName("N_LINEA").AsInteger()));
    std::vector<std::pair<int, std::uint32_t>> moving;   // line number, record
    if (temp.Find(sourceKey))
        for (; !temp.Eof() && temp.KeyText("N_ALBARAN") == sourceKey; temp.Next())
            moving.emplace_back(static_cast<int>(temp.FieldByName("N_LINEA").AsInteger()), temp.RecNo());
    std::sort(moving.begin(), moving.end());
    for (const auto& [line, recno] : moving) {
        if (!temp.Go(recno)) continue;
        temp.Edit();
        temp.FieldByName("N_ALBARAN").SetAsString(target);
        temp.FieldByName("N_LINEA").SetAsInteger(++highest);
        if (!temp.Post()) {
            if (temp.State() != DataSetState::Browse) temp.Cancel();
            throw store::AbortOperation();
        }
    }
    tables_.next_line = highest;
}

// A sale whose lines all went to another: nothing is owed on it and its number stays used.
bool TableMoves::storeEmptyCharged(std::int64_t ticket) {
    if (!retotal(ticket)) return false;
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    headers.Edit();
    headers.FieldByName("DTO").SetAsInteger(0);
    headers.FieldByName("SITUACION").SetAsString("C");
    return headers.Post();
}

TableMoves::Result TableMoves::join(const TableRef& first, std::int64_t firstTicket, const TableRef& second,
                                    std::int64_t secondTicket) {
    ZoneHolds holds(states_, first.zone, second.zone);
    if (!holds.held()) return {Refusal::NotOpen, first};
    if (first == second || firstTicket == secondTicket) return {Refusal::Same, first};
    const TableSeen a = seen(first), b = seen(second);
    if (Refusal r = expectOpen(a, firstTicket); r != Refusal::None) return {r, first};
    if (Refusal r = expectOpen(b, secondTicket); r != Refusal::None) return {r, second};
    if (a.ticket == b.ticket) return {Refusal::Same, first};
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, firstTicket)) return {Refusal::NoSale, first};
    if (!findSale(headers, secondTicket)) return {Refusal::NoSale, second};
    try {
        moveLines(firstTicket, secondTicket);
        if (!retotal(secondTicket)) return {Refusal::Failed, second};
        if (!storeEmptyCharged(firstTicket)) return {Refusal::Failed, first};
        states_.free(first.zone, first.number);
    } catch (const store::AbortOperation&) {
        return {Refusal::Failed, first};
    }
    findSale(headers, secondTicket);
    return {};
}

TableMoves::Result TableMoves::move(const TableRef& from, std::int64_t ticket, const TableRef& to) {
    ZoneHolds holds(states_, from.zone, to.zone);
    if (!holds.held()) return {Refusal::NotOpen, from};
    const TableSeen origin = seen(from), destination = seen(to);
    if (Refusal r = expectOpen(origin, ticket); r != Refusal::None) return {r, from};
    if (from == to) return {Refusal::Open, to};
    if (destination.charging()) return {Refusal::Charging, to};
    if (destination.busy()) return {Refusal::Busy, to};
    if (!destination.free()) return {Refusal::Open, to};
    if (!states_.hasRecord(to.zone)) return {Refusal::NotOpen, to};
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, ticket)) return {Refusal::NoSale, from};
    states_.storeSale(to.zone, to.number, ticket);
    headers.Edit();
    headers.FieldByName("ZONA").SetAsString(zoneLetter(to.zone));
    headers.FieldByName("MESA").SetAsInteger(to.number);
    if (!headers.Post()) {
        if (headers.State() != DataSetState::Browse) headers.Cancel();
        states_.free(to.zone, to.number);
        return {Refusal::Failed, from};
    }
    states_.free(from.zone, from.number);
    return {};
}

TableMoves::Result TableMoves::reopen(const TableRef& table, std::int64_t ticket) {
    ZoneHolds holds(states_, table.zone, table.zone);
    if (!holds.held()) return {Refusal::NotOpen, table};
    const TableSeen now = seen(table);
    if (now.charging()) return {Refusal::Charging, table};
    if (now.busy()) return {Refusal::Busy, table};
    if (now.open()) return {now.ticket == ticket ? Refusal::Same : Refusal::Open, table};
    if (!findSale(tables_.TB_CDTO_CAB, ticket)) return {Refusal::NoSale, table};
    states_.storeSale(table.zone, table.number, ticket);
    return {};
}

std::int64_t TableMoves::latestSale(const TableRef& table, const store::Date& workDate, const std::string& shift) {
    // A reader of its own: walking the terminal's headers would move its sale and its lines.
    std::unique_ptr<TTzDbf> headers = tables_.YearReader("TB_CDTO_CAB", workDate.year());
    if (!headers) return 0;
    headers->ReadOnly = true;
    headers->Open();
    headers->SetOrderToTag("Datos_1");
    const std::string zone = zoneLetter(table.zone);
    std::int64_t found = 0;
    for (headers->Last(); !headers->Bof() && !headers->IsEmpty(); headers->Prior()) {
        if (!(headers->FieldByName("FECHA").AsDate() == workDate)) break;
        if (headers->FieldByName("MESA").AsInteger() == table.number && headers->FieldByName("ZONA").AsString() == zone &&
            headers->FieldByName("TURNO").AsString() == shift) {
            found = headers->FieldByName("N_ALBARAN").AsInteger();
            break;
        }
    }
    headers->Close();
    return found;
}

}  // namespace korban::sales
