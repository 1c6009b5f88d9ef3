// TableMoves' part in split bills (the plan is split_bill.h's, the charge charge_store.h's).
#include "table_moves.h"

#include "charge_store.h"
#include "line_records.h"
#include "split_bill.h"

#include "store/errors.h"

#include <algorithm>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;
using lines::findSale;
using lines::OpenWhileNeeded;

namespace {

// Amounts travel as field text: moneyOf parses it with Money::parse, and setMoney stores the value
// rounded to two decimals and written with two decimals.
Money moneyOf(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }
void setMoney(TTzDbf& t, const char* field, Money value) { t.FieldByName(field).SetAsString(value.rounded(2).text(2)); }

// A Post that fails first cancels any edit or insert still pending, so the handle is back in
// browse state. It then throws AbortOperation, which each caller's catch block turns into a failed
// result.
void post(TTzDbf& t) {
    if (!t.Post()) {
        if (t.State() != DataSetState::Browse) t.Cancel();
        throw store::AbortOperation();
    }
}

}  // namespace

TableMoves::Result TableMoves::splitOff(const TableRef& table, const SplitPlan& plan, std::int64_t* split) {
    // If the zone's hold is not taken, nothing is checked or written, and the table comes back
    // refused as NotOpen.
    ZoneHolds holds(states_, table.zone, table.zone);
    if (!holds.held()) return {Refusal::NotOpen, table};
    if (Refusal r = expectOpen(seen(table), plan.ticket); r != Refusal::None) return {r, table};
    if (plan.empty()) return {Refusal::BadPick, table};
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, plan.ticket)) return {Refusal::NoSale, table};
    const std::string key = headers.KeyText("C_ALBARAN");
    // The lines as they are now must be the lines the plan was made from: a line another
    // workstation added, changed or took away would make the amounts shown wrong.
    const std::map<int, StoredLine> now = linesOf(key);
    TTzDbf& temp = linesView();
    std::map<int, std::pair<Money, Money>> stored;
    for (const auto& [line, s] : now)
        if (temp.Go(s.recno)) stored[line] = {s.quantity, moneyOf(temp, "IMPORTE_EU")};
    if (stored != plan.planned) return {Refusal::Changed, table};

    int writes = 0;
    try {
        write(writes);
        // A ticket of 0 means there is no new sale, and the split stops as Failed before the table
        // is marked.
        const std::int64_t ticket = openSale(table, plan.ticket);
        if (ticket == 0) return {Refusal::Failed, table};
        // Held until the split ends: a repair elsewhere that cannot take it leaves the table alone.
        headers.RLock(headers.RecNo());
        // The header handle's current record is taken as the new sale. Its number, as text, is
        // written into N_ALBARAN of every line moved or copied below.
        const std::string target = headers.FieldByName("C_ALBARAN").AsString();
        write(writes);
        // The mark is set only while the table is still "S" with plan.ticket. Otherwise the new
        // sale is taken back by undoSplit and the table is refused as Changed.
        if (states_.markCharge(table.zone, table.number, plan.ticket, kSplitting) != TableStates::Mark::Marked) {
            undoSplit(table, plan.ticket, ticket);
            return {Refusal::Changed, table};
        }
        TTzDbf& view = linesView();
        for (const SplitPart& part : plan.parts) {
            const StoredLine& line = now.at(part.line);
            write(writes);
            if (!view.Go(line.recno)) throw store::AbortOperation();
            const auto [quantity, amount] = plan.planned.at(part.line);
            if (part.quantity == quantity && part.amount == amount) {
                lines::renumber(view, target, part.line);
                continue;
            }
            const std::vector<lines::FieldValue> values = lines::copyOf(view);
            view.Append();
            lines::paste(view, values);
            view.FieldByName("N_ALBARAN").SetAsString(target);
            // The copy keeps the original's line number. finishSplit and undoSplit recognise
            // copies by finding the same number in both sales.
            view.FieldByName("N_LINEA").SetAsInteger(part.line);
            view.FieldByName("CANTIDAD").SetAsString(part.quantity.text(2));
            setMoney(view, "IMPORTE_EU", part.amount);
            setMoney(view, "IMPORTEN_E", part.net);
            post(view);
        }
        write(writes);
        if (!retotal(ticket)) throw store::AbortOperation();
        if (split) *split = ticket;
    } catch (const store::AbortOperation&) {
        TTzDbf& view = tables_.TEMP_CDTO_DET;
        if (view.Active() && view.State() != DataSetState::Browse) view.Cancel();
        return {Refusal::Failed, table};
    }
    return {};
}

// Runs after the split sale is charged. Each split line whose number is still in the original sale
// was a copy, so the original is reduced by that part. If the original then has no lines, it is
// stored empty and charged and the table is freed. Otherwise it is retotalled and the table goes
// back to "S". The split header's lock is released only on success.
bool TableMoves::finishSplit(const TableRef& table, std::int64_t ticket, std::int64_t split) {
    StateHold hold(states_, table.zone);
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, split)) return false;
    const std::string splitKey = headers.KeyText("C_ALBARAN");
    if (!findSale(headers, ticket)) return false;
    const std::string key = headers.KeyText("C_ALBARAN");
    int writes = 0;
    try {
        const std::map<int, StoredLine> parts = linesOf(splitKey);
        // New numbers start above both sales' highest line, so a remainder never takes a number
        // that any split line has.
        int highest = std::max(highestLine(key), highestLine(splitKey));
        TTzDbf& view = linesView();
        for (const auto& [line, part] : parts) {
            // Read again on every pass, because the previous pass renumbered a line of the
            // original.
            const std::map<int, StoredLine> own = linesOf(key);
            const auto it = own.find(line);
            if (it == own.end()) continue;   // moved whole, or given up already
            if (!view.Go(part.recno)) continue;
            const Money amount = moneyOf(view, "IMPORTE_EU"), net = moneyOf(view, "IMPORTEN_E");
            if (!view.Go(it->second.recno)) continue;
            write(writes);
            // One post: the rest, under a number no split line has, so this line is done.
            view.Edit();
            view.FieldByName("CANTIDAD").SetAsString((it->second.quantity - part.quantity).text(2));
            setMoney(view, "IMPORTE_EU", moneyOf(view, "IMPORTE_EU") - amount);
            setMoney(view, "IMPORTEN_E", moneyOf(view, "IMPORTEN_E") - net);
            view.FieldByName("N_LINEA").SetAsInteger(++highest);
            post(view);
        }
        const bool empty = linesOf(key).empty();
        write(writes);
        if (empty ? !storeEmptyCharged(ticket) : !retotal(ticket)) return false;
        write(writes);
        if (empty) states_.endCharge(table.zone, table.number, ticket);
        else states_.reopenCharge(table.zone, table.number, ticket);
    } catch (const store::AbortOperation&) {
        TTzDbf& view = tables_.TEMP_CDTO_DET;
        if (view.Active() && view.State() != DataSetState::Browse) view.Cancel();
        return false;
    }
    releaseSplit(split);
    return true;
}

// Puts a split back. Split lines whose number is also in the original are copies and are deleted;
// lines moved whole are renumbered back into the original. The split sale is then stored empty and
// charged, the original is retotalled, and the table is reopened to "S". If the split sale is not
// found, only the original is retotalled.
bool TableMoves::undoSplit(const TableRef& table, std::int64_t ticket, std::int64_t split) {
    StateHold hold(states_, table.zone);
    OpenWhileNeeded keepLines(tables_.TEMP_CDTO_DET);
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (!findSale(headers, ticket)) return false;
    const std::string key = headers.KeyText("C_ALBARAN");
    const std::string text = headers.FieldByName("C_ALBARAN").AsString();
    try {
        if (findSale(headers, split)) {
            const std::string splitKey = headers.KeyText("C_ALBARAN");
            TTzDbf& view = linesView();
            for (const auto& [line, part] : linesOf(splitKey)) {
                const bool copy = linesOf(key).count(line) != 0;
                if (!view.Go(part.recno)) continue;
                if (copy) view.Delete();
                else lines::renumber(view, text, line);
            }
            if (!storeEmptyCharged(split)) return false;
        }
        if (!retotal(ticket)) return false;
    } catch (const store::AbortOperation&) {
        TTzDbf& view = tables_.TEMP_CDTO_DET;
        if (view.Active() && view.State() != DataSetState::Browse) view.Cancel();
        return false;
    }
    states_.reopenCharge(table.zone, table.number, ticket);
    releaseSplit(split);
    return true;
}

// Reads the sale's year file through a separate handle in Datos_1 order, walking backward from the
// last header. It stops at the first number not above `ticket`, and returns the first later header
// with the same table and zone letter, or 0. Example: the ticket is 120 and the headers 125 (table
// 4) and 123 (table 7, same zone) are seen in that order; for table 7 the result is 123.
std::int64_t TableMoves::splitSaleOf(const TableRef& table, std::int64_t ticket) {
    TTzDbf& live = tables_.TB_CDTO_CAB;
    if (!findSale(live, ticket)) return 0;
    const int year = live.FieldByName("FECHA").AsDate().year();
    // A reader of its own: walking the terminal's headers would move its sale and its lines.
    std::unique_ptr<TTzDbf> headers = tables_.YearReader("TB_CDTO_CAB", year);
    if (!headers) return 0;
    headers->ReadOnly = true;
    headers->Open();
    headers->SetOrderToTag("Datos_1");
    const std::string zone = zoneLetter(table.zone);
    std::int64_t found = 0;
    for (headers->Last(); !headers->Bof() && !headers->IsEmpty(); headers->Prior()) {
        const std::int64_t number = headers->FieldByName("N_ALBARAN").AsInteger();
        if (number <= ticket) break;
        if (headers->FieldByName("MESA").AsInteger() == table.number && headers->FieldByName("ZONA").AsString() == zone) {
            found = number;
            break;
        }
    }
    headers->Close();
    return found;
}

// Unlocks the header record of `split` if that sale can be found.
void TableMoves::releaseSplit(std::int64_t split) {
    TTzDbf& headers = tables_.TB_CDTO_CAB;
    if (findSale(headers, split)) headers.UnLock(headers.RecNo());
}

}  // namespace korban::sales
