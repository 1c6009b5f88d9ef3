/*
 * Carries out table operations on sales: moving part or all of some lines to another table,
 * joining two tables, moving a sale to a free table, reopening a sale and finding a table's latest
 * sale. Each operation first takes ZoneHolds on the zones involved, then checks each table's state
 * letter and ticket against what the caller expects before writing. Lines are moved through
 * TEMP_CDTO_DET, the lines view without rules, by renumbering or copying records. Afterwards, both
 * sales are retotalled and a sale left with no lines is closed and its table freed.
 */
#include "table_moves.h"

#include "charge_store.h"
#include "line_records.h"

#include "store/errors.h"

#include <algorithm>
#include <utility>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;
using lines::copyOf;
using lines::FieldValue;
using lines::findSale;
using lines::OpenWhileNeeded;
using lines::paste;
using lines::renumber;
using lines::setAmounts;

bool TableSeen::charging() const { return isChargeMark(letter); }
// Besides the charge marks, "I" and "A" also count as busy.
bool TableSeen::busy() const { return letter == "I" || letter == "A" || charging(); }

std::string zoneLetter(int zone) {
    static const char* const letters[] = {"A", "B", "C", "D"};
    // Out-of-range zones are clamped: 0 becomes "A" and 7 becomes "D".
    return letters[std::clamp(zone, 1, 4) - 1];
}

ZoneHolds::ZoneHolds(TableStates& states, int a, int b) : states_(states) {
    // The lower zone is always taken first, whichever side it is, and the same zone twice is held
    // only once.
    zones_ = {std::min(a, b)};
    if (a != b) zones_.push_back(std::max(a, b));
    for (std::size_t i = 0; i < zones_.size(); ++i) {
        // When a hold fails, only the zones already held are kept, so the destructor releases
        // exactly those.
        if (!states_.hold(zones_[i])) {
            ok_ = false;
            zones_.resize(i);
            break;
        }
    }
}

ZoneHolds::~ZoneHolds() {
    // Releases happen in the reverse order of the holds.
    for (auto it = zones_.rbegin(); it != zones_.rend(); ++it) states_.release(*it);
}

TableMoves::TableMoves(data::TDM_TABLAS& tables, TableStates& states) : tables_(tables), states_(states) {}

TableSeen TableMoves::seen(const TableRef& table) {
    TableSeen s;
    // A zone without a state record yields a default TableSeen.
    if (!states_.hasRecord(table.zone)) return s;
    s.letter = states_.letter(table.zone, table.number);
    s.ticket = states_.ticket(table.zone, table.number);
    return s;
}

TableMoves::Refusal TableMoves::expectOpen(const TableSeen& now, std::int64_t ticket) {
    // Charging is tested before busy because busy() also covers charging, so a table being charged
    // reports Charging rather than Busy.
    if (now.charging()) return Refusal::Charging;
    if (now.busy()) return Refusal::Busy;
    if (!now.open()) return Refusal::NotOpen;
    if (now.ticket != ticket) return Refusal::Changed;
    return Refusal::None;
}

namespace {

// The sale the headers are on is on an invoice or being invoiced: its lines are frozen.
bool invoiced(TTzDbf& headers) {
    return !data::FrozenTicketText(headers.FieldByName("N_ALBARAN").AsInteger(), headers.FieldByName("FACTURA").AsString())
                .empty();
}

}  // namespace

// Recalculates a sale's totals over its stored lines. It returns false when the sale is not found
// or the header post fails.
bool TableMoves::retotal(std::int64_t ticket) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    TTzDbf& lines = tables_.TB_CDTO_DET;
    OpenWhileNeeded keepLines(lines);
    if (!findSale(headers, ticket)) return false;
    // An edit left open on the lines is cancelled first so that moving the cursor cannot post it.
    if (lines.State() != DataSetState::Browse) lines.Cancel();
    const std::string key = headers.KeyText("C_ALBARAN");
    // The while condition is cleared before the Find so the key can be reached, then set to that
    // sale's key so the recalculation only sees its lines.
    lines.SetWhileTo("");
    lines.SetOrderToTag("DATOS_1");
    lines.Find(key);
    lines.SetWhileTo("N_albaran==\"" + key + "\"");
    lines.First();
    headers.Edit();
    tables_.RecalcTicketTotals();
    return headers.Post();
}

// The view of the lines file without rules, on its ticket order, with nothing hiding a line.
TTzDbf& TableMoves::linesView() {
    TTzDbf& temp = tables_.TEMP_CDTO_DET;
    // Deleted records are hidden from the moment the view is opened.
    if (!temp.Active()) {
        temp.HideDeletedRecs = true;
        temp.Open();
    }
    if (temp.State() != DataSetState::Browse) temp.Cancel();
    temp.SetFilterTo("");
    temp.SetWhileTo("");
    temp.SetOrderToTag("DATOS_1");
    return temp;
}

std::map<int, TableMoves::StoredLine> TableMoves::linesOf(const std::string& key) {
    std::map<int, StoredLine> out;
    TTzDbf& temp = linesView();
    // The walk stops at the first record with a different key. If two records share an N_LINEA,
    // the later one replaces the earlier in the map.
    if (temp.Find(key))
        for (; !temp.Eof() && temp.KeyText("N_ALBARAN") == key; temp.Next())
            out[static_cast<int>(temp.FieldByName("N_LINEA").AsInteger())] = {
                temp.RecNo(), Money::parse(temp.FieldByName("CANTIDAD").AsString())};
    return out;
}

std::vector<TableMoves::SaleLine> TableMoves::saleLines(std::int64_t ticket) {
    std::vector<SaleLine> out;
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, ticket)) return out;
    const std::string key = headers.KeyText("C_ALBARAN");
    // This opens the view while the lines are read, and the header is left positioned on the sale.
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& temp = linesView();
    for (const auto& [line, stored] : linesOf(key)) {
        if (!temp.Go(stored.recno)) continue;
        const std::string invitation = temp.FieldByName("INVITACION").AsString();
        const bool loan = temp.FieldByName("PRESTAMO").AsString() == "S";
        const std::int64_t rate = temp.FieldByName("T_IVA").AsInteger();
        SaleLine l;
        l.line = line;
        l.description = temp.FieldByName("DESCRIPCIO").AsString();
        l.quantity = stored.quantity;
        l.amount = Money::parse(temp.FieldByName("IMPORTE_EU").AsString());
        // Any invitation code or a loan marks the line. Only the codes "S" and "A" and loans make
        // it unpaid, and a VAT type outside 1 to 4 does too.
        l.marked = !invitation.empty() || loan;
        l.net = Money::parse(temp.FieldByName("IMPORTEN_E").AsString());
        l.paid = invitation != "S" && invitation != "A" && !loan && rate >= 1 && rate <= 4;
        l.advanceOrLoan = invitation == "A" || loan;
        out.push_back(l);
    }
    return out;
}

int TableMoves::highestLine(const std::string& key) {
    const auto lines = linesOf(key);
    return lines.empty() ? 0 : lines.rbegin()->first;
}

namespace lines {

bool findSale(TTzDbf& headers, std::int64_t ticket) {
    // An inactive header or a ticket of zero or less is never searched for.
    if (!headers.Active() || ticket <= 0) return false;
    if (headers.State() != DataSetState::Browse) headers.Cancel();
    headers.SetOrderToTag("Datos_1");
    return headers.FindExact(std::to_string(ticket));
}

void renumber(TTzDbf& temp, const std::string& target, int line) {
    temp.Edit();
    temp.FieldByName("N_ALBARAN").SetAsString(target);
    temp.FieldByName("N_LINEA").SetAsInteger(line);
    // A failed post is cancelled and then aborts the whole operation, which the callers catch.
    if (!temp.Post()) {
        if (temp.State() != DataSetState::Browse) temp.Cancel();
        throw store::AbortOperation();
    }
}

void setAmounts(TTzDbf& line, Money quantity) {
    const auto m = [&](const char* f) { return Money::parse(line.FieldByName(f).AsString()); };
    line.FieldByName("CANTIDAD").SetAsString(quantity.text(2));
    // The amount is (price - discount) × quantity, rounded to the cent. For example, 2,50 - 0,00
    // at quantity 3 gives 7,50.
    line.FieldByName("IMPORTE_EU").SetAsString((m("PVP_EU") - m("DTO_EU")).times(quantity).rounded(2).text(2));
    line.FieldByName("IMPORTEN_E").SetAsString((m("PVPN_EU") - m("DTON_EU")).times(quantity).rounded(2).text(2));
}

std::vector<FieldValue> copyOf(TTzDbf& t) {
    std::vector<FieldValue> out;
    for (int i = 0; i < t.FieldCount(); ++i) {
        store::TTzField& f = t.Fields(i);
        FieldValue v{f.DataType(), {}, {}, f.IsNull()};
        // Only data fields with a value are copied, so null and non-data fields stay empty in the
        // copy.
        if (f.Kind() == store::FieldKind::Data && !v.null) {
            if (v.type == store::FieldType::Date) v.date = f.AsDate();
            else v.text = f.AsBytes();
        }
        out.push_back(v);
    }
    return out;
}

void paste(TTzDbf& t, const std::vector<FieldValue>& values) {
    for (int i = 0; i < t.FieldCount() && i < static_cast<int>(values.size()); ++i) {
        store::TTzField& f = t.Fields(i);
        const FieldValue& v = values[static_cast<std::size_t>(i)];
        // Fields whose saved value was null keep whatever Append gave them.
        if (f.Kind() != store::FieldKind::Data || v.null) continue;
        if (v.type == store::FieldType::Date) f.SetAsDate(v.date);
        else f.SetAsBytes(v.text);
    }
}

}  // namespace lines

// The lines of `from` become the last lines of `to`, in their order, through the lines view
// that carries no rules: amounts, marks and stock stay as they are.
void TableMoves::moveLines(std::int64_t from, std::int64_t to) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    // The target is looked up first, so the headers end up positioned on the source sale.
    if (!findSale(headers, to)) return;
    const std::string target = headers.FieldByName("C_ALBARAN").AsString();
    const std::string targetKey = headers.KeyText("C_ALBARAN");
    if (!findSale(headers, from)) return;
    const std::string sourceKey = headers.KeyText("C_ALBARAN");
    int highest = highestLine(targetKey);
    TTzDbf& temp = linesView();
    for (const auto& [line, stored] : linesOf(sourceKey))
        if (temp.Go(stored.recno)) renumber(temp, target, ++highest);
    // next_line is left at the target's new highest line number.
    tables_.next_line = highest;
}

// A new open sale on a free table, numbered from the year's counter, with the waiter, date and
// shift of the sale `like`.
std::int64_t TableMoves::openSale(const TableRef& table, std::int64_t like) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, like)) return 0;
    const std::int64_t waiter = headers.FieldByName("OPERADOR").AsInteger();
    const store::Date date = headers.FieldByName("FECHA").AsDate();
    const std::string shift = headers.FieldByName("TURNO").AsString();
    // The sale's number is read from the appended record before the post. A failed post returns 0
    // and adds no sale.
    headers.Append();
    headers.FieldByName("ZONA").SetAsString(zoneLetter(table.zone));
    headers.FieldByName("MESA").SetAsInteger(table.number);
    headers.FieldByName("FECHA").SetAsDate(date);
    headers.FieldByName("TURNO").SetAsString(shift);
    headers.FieldByName("SITUACION").SetAsString("P");
    headers.FieldByName("OPERADOR").SetAsInteger(waiter);
    const std::int64_t ticket = headers.FieldByName("N_ALBARAN").AsInteger();
    if (!headers.Post()) {
        if (headers.State() != DataSetState::Browse) headers.Cancel();
        return 0;
    }
    return ticket;
}

TableMoves::Result TableMoves::moveLines(const TableRef& from, std::int64_t ticket, const std::vector<LinePick>& picks,
                                         const TableRef& to, std::int64_t* target) {
    ZoneHolds holds(states_, from.zone, to.zone);
    // A zone that could not be held is reported as NotOpen on the source table.
    if (!holds.held()) return {Refusal::NotOpen, from};
    if (from == to) return {Refusal::Same, to};
    const TableSeen origin = seen(from), destination = seen(to);
    if (Refusal r = expectOpen(origin, ticket); r != Refusal::None) return {r, from};
    if (destination.charging()) return {Refusal::Charging, to};
    if (destination.busy()) return {Refusal::Busy, to};
    if (!states_.hasRecord(to.zone)) return {Refusal::NotOpen, to};
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, ticket)) return {Refusal::NoSale, from};
    if (invoiced(headers)) return {Refusal::Invoiced, from};
    const std::string sourceKey = headers.KeyText("C_ALBARAN");
    const std::map<int, StoredLine> lines = linesOf(sourceKey);
    std::map<int, Money> moving;
    for (const LinePick& p : picks) {
        const auto it = lines.find(p.line);
        // A pick of a line that is not in the sale, or of zero, rejects the whole move before
        // anything is written.
        if (it == lines.end() || p.quantity.isZero()) return {Refusal::BadPick, from};
        moving[p.line] += p.quantity;
    }
    for (const auto& [line, quantity] : moving) {
        const Money whole = lines.at(line).quantity;
        const bool sameSign = (quantity.units() > 0) == (whole.units() > 0);
        const Money size = whole.units() < 0 ? -whole : whole, part = quantity.units() < 0 ? -quantity : quantity;
        if (!sameSign || part > size) return {Refusal::BadPick, from};
    }
    // An empty pick list is refused as well.
    if (moving.empty()) return {Refusal::BadPick, from};

    try {
        std::int64_t to_ticket = destination.openTicket();
        if (to_ticket == 0) {
            // A destination without an open ticket must be free, otherwise its state is reported
            // as Changed. A free table gets a new sale copied from the source's waiter, date and
            // shift.
            if (!destination.free()) return {Refusal::Changed, to};
            to_ticket = openSale(to, ticket);
            if (to_ticket == 0) return {Refusal::Failed, to};
            states_.storeSale(to.zone, to.number, to_ticket);
        }
        if (!findSale(headers, to_ticket)) return {Refusal::NoSale, to};
        if (invoiced(headers)) return {Refusal::Invoiced, to};
        const std::string targetText = headers.FieldByName("C_ALBARAN").AsString();
        int highest = highestLine(headers.KeyText("C_ALBARAN"));
        TTzDbf& temp = linesView();
        for (const auto& [line, quantity] : moving) {
            const StoredLine& stored = lines.at(line);
            if (!temp.Go(stored.recno)) continue;
            // A whole line keeps its record and only changes sale and number.
            if (quantity == stored.quantity) {
                renumber(temp, targetText, ++highest);
                continue;
            }
            // Part of the line: the rest stays, the part becomes a new line of the other sale,
            // so the quantity in the two lines is the quantity that left stock once.
            const std::vector<FieldValue> values = copyOf(temp);
            temp.Edit();
            setAmounts(temp, stored.quantity - quantity);
            // The original line is reduced first and then the copy is appended, so the quantities
            // of the two lines always add up to the original.
            if (!temp.Post()) throw store::AbortOperation();
            temp.Append();
            paste(temp, values);
            temp.FieldByName("N_ALBARAN").SetAsString(targetText);
            temp.FieldByName("N_LINEA").SetAsInteger(++highest);
            setAmounts(temp, quantity);
            if (!temp.Post()) throw store::AbortOperation();
        }
        if (!retotal(to_ticket)) return {Refusal::Failed, to};
        // A source left with no lines is closed as charged and its table freed. Otherwise its
        // totals are recalculated.
        if (linesOf(sourceKey).empty()) {
            if (!storeEmptyCharged(ticket)) return {Refusal::Failed, from};
            states_.free(from.zone, from.number);
        } else if (!retotal(ticket)) {
            return {Refusal::Failed, from};
        }
        if (target) *target = to_ticket;
    } catch (const store::AbortOperation&) {
        // Any edit or append that the abort left open on the view is cancelled.
        TTzDbf& temp = tables_.TEMP_CDTO_DET;
        if (temp.Active() && temp.State() != DataSetState::Browse) temp.Cancel();
        return {Refusal::Failed, from};
    }
    return {};
}

// A sale whose lines all went to another: nothing is owed on it and its number stays used.
bool TableMoves::storeEmptyCharged(std::int64_t ticket) {
    if (!retotal(ticket)) return false;
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    headers.Edit();
    // DTO is set to zero and SITUACION to "C" after the totals are recalculated.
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
    // Two tables that show the same ticket are treated as the same sale.
    if (a.ticket == b.ticket) return {Refusal::Same, first};
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, firstTicket)) return {Refusal::NoSale, first};
    if (invoiced(headers)) return {Refusal::Invoiced, first};
    if (!findSale(headers, secondTicket)) return {Refusal::NoSale, second};
    if (invoiced(headers)) return {Refusal::Invoiced, second};
    try {
        // Every line of the first sale goes to the end of the second.
        moveLines(firstTicket, secondTicket);
        if (!retotal(secondTicket)) return {Refusal::Failed, second};
        if (!storeEmptyCharged(firstTicket)) return {Refusal::Failed, first};
        states_.free(first.zone, first.number);
    } catch (const store::AbortOperation&) {
        return {Refusal::Failed, first};
    }
    // The headers are left on the joined sale.
    findSale(headers, secondTicket);
    return {};
}

TableMoves::Result TableMoves::move(const TableRef& from, std::int64_t ticket, const TableRef& to) {
    ZoneHolds holds(states_, from.zone, to.zone);
    if (!holds.held()) return {Refusal::NotOpen, from};
    const TableSeen origin = seen(from), destination = seen(to);
    if (Refusal r = expectOpen(origin, ticket); r != Refusal::None) return {r, from};
    // Moving a table onto itself is reported as Open on that table.
    if (from == to) return {Refusal::Open, to};
    if (destination.charging()) return {Refusal::Charging, to};
    if (destination.busy()) return {Refusal::Busy, to};
    if (!destination.free()) return {Refusal::Open, to};
    if (!states_.hasRecord(to.zone)) return {Refusal::NotOpen, to};
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, ticket)) return {Refusal::NoSale, from};
    // The destination table is given the sale before the header changes. If the header post fails,
    // the destination is freed again and the origin keeps the sale.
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
    // The same zone is passed twice, so only one hold is taken.
    ZoneHolds holds(states_, table.zone, table.zone);
    if (!holds.held()) return {Refusal::NotOpen, table};
    const TableSeen now = seen(table);
    if (now.charging()) return {Refusal::Charging, table};
    if (now.busy()) return {Refusal::Busy, table};
    // An open table reports Same when it already shows this ticket, and Open when it shows
    // another.
    if (now.open()) return {now.ticket == ticket ? Refusal::Same : Refusal::Open, table};
    if (!findSale(tables_.TB_CDTO_CAB, ticket)) return {Refusal::NoSale, table};
    if (invoiced(tables_.TB_CDTO_CAB)) return {Refusal::Invoiced, table};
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
    // The walk goes backwards from the last header and stops at the first one dated differently,
    // so only the run of workDate headers at the end of the order is searched.
    for (headers->Last(); !headers->Bof() && !headers->IsEmpty(); headers->Prior()) {
        if (!(headers->FieldByName("FECHA").AsDate() == workDate)) break;
        if (headers->FieldByName("MESA").AsInteger() == table.number && headers->FieldByName("ZONA").AsString() == zone &&
            headers->FieldByName("TURNO").AsString() == shift) {
            // The first match from the end wins, and 0 means none was found or no reader could be
            // made.
            found = headers->FieldByName("N_ALBARAN").AsInteger();
            break;
        }
    }
    headers->Close();
    return found;
}

}  // namespace korban::sales
