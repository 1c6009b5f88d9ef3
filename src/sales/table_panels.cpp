/*
 * Holds the state behind the advance and loan panel and the notes panel; both report every change
 * through the terminal's notify. AdvanceModel takes a table through TableStates, makes its ticket
 * current and reads the sale header's totals. On booking it appends one line to the sale's detail
 * table and retotals the header. Its close releases the table's pending hold and returns to the
 * tables screen. NotesModel reads the table's note from the zone's entries and writes the note and
 * reservation fields of the zone's table list, either for one table found by number or for every
 * record of the zone.
 */
#include "table_panels.h"

#include "table_moves.h"
#include "table_ops_texts.h"
#include "terminal_model.h"
#include "terminal_texts.h"

#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/number_format.h"

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;

namespace {

// Reads the field as text and parses that text as Money.
Money moneyField(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }

// An amount typed with a comma or a point; nullopt when it is not a number.
std::optional<Money> amountOf(const QString& typed) {
    QString t = typed.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return Money::fromDouble(value).rounded(2);
}

}  // namespace

// ---------------------------------------------------------------- advances and loans

AdvanceModel::AdvanceModel(TerminalModel& terminal) : terminal_(terminal) {}

void AdvanceModel::notify() { terminal_.notify(); }

QString AdvanceModel::zoneName() const { return terminal_.zoneName(zone_); }
QString AdvanceModel::total() const { return ui::formatN(total_.toDouble()); }
QString AdvanceModel::advanced() const { return ui::formatN(advanced_.toDouble()); }
QString AdvanceModel::lent() const { return ui::formatN(lent_.toDouble()); }
// The pending figure is due(): total 50.00, advanced 20.00 and lent 5.00 give 35.00.
QString AdvanceModel::pending() const { return ui::formatN(due().toDouble()); }

void AdvanceModel::open(int zone, int table) {
    TableStates& states = terminal_.states();
    // Only Open goes on. Busy warns, Free releases the empty hold, and NoRecord simply goes back;
    // all three return to the tables screen without showing the panel.
    switch (states.take(zone, table)) {
        case TableStates::Take::Open: break;
        case TableStates::Take::Busy:
            terminal_.messages().warning(texts::kBusyTitle, texts::kBusy);
            terminal_.showTablesScreen();
            return;
        case TableStates::Take::Free:   // charged meanwhile: it was free and is "I" now
            states.releaseEmpty(zone, table);
            terminal_.showTablesScreen();
            return;
        case TableStates::Take::NoRecord: terminal_.showTablesScreen(); return;
    }
    zone_ = zone;
    table_ = table;
    ticket_ = states.ticket(zone, table);
    // If the ticket cannot be made current, the hold taken above is released with releasePending
    // before returning.
    if (!terminal_.positionOnTicket(ticket_)) {
        states.releasePending(zone, table);
        terminal_.showTablesScreen();
        return;
    }
    // readSale reads whichever header record is current, so it has to come after positionOnTicket.
    readSale();
    // Both boxes start empty and the Advance page is shown, so nothing typed for a previous table
    // carries over.
    advanceText_.clear();
    loanText_.clear();
    page_ = Page::Advance;
    shown_ = true;
    terminal_.showOrderScreen();
    notify();
}

void AdvanceModel::readSale() {
    TTzDbf& h = terminal_.tables().TB_CDTO_CAB;
    total_ = moneyField(h, "TOTAL_EU");
    advanced_ = moneyField(h, "ANTICIPO");
    lent_ = moneyField(h, "PRESTAMO");
}

void AdvanceModel::setPage(Page page) {
    page_ = page;
    notify();
}

void AdvanceModel::setAmount(Page page, const QString& text) {
    QString& box = page == Page::Advance ? advanceText_ : loanText_;
    box = text.left(10);
    notify();
}

void AdvanceModel::key(const QString& key) {
    QString& box = page_ == Page::Advance ? advanceText_ : loanText_;
    // A second comma is ignored without notifying. Other keys are appended only while the box
    // holds fewer than 10 characters, so "1234567890" ignores any further digit.
    if (key == QStringLiteral("Borrar")) box.clear();
    else if (key == QStringLiteral(",") && box.contains(',')) return;
    else if (box.size() < 10) box += key;
    notify();
}

bool AdvanceModel::book(Page page) {
    if (!shown_) return false;
    // An empty box closes and returns true with nothing booked; a zero amount also closes without
    // adding a line.
    const QString typed = amount(page).trimmed();
    if (!typed.isEmpty()) {
        const std::optional<Money> value = amountOf(typed);
        if (!value) {
            terminal_.messages().warning(texts::kAmountErrorTitle, texts::badAdvanceAmount(typed));
            notify();
            return false;
        }
        if (!value->isZero()) {
            data::TDM_TABLAS& tables = terminal_.tables();
            TTzDbf& header = tables.TB_CDTO_CAB;
            TTzDbf& lines = tables.TB_CDTO_DET;
            const bool advance = page == Page::Advance;
            const std::string time = terminal_.timeOfDay();
            // Any pending edit or insert on the detail table is cancelled first so that Append
            // starts from the browse state.
            if (lines.State() != DataSetState::Browse) lines.Cancel();
            lines.Append();
            lines.FieldByName("CODIGO").SetAsInteger(1);
            lines.FieldByName("REFERENCIA").SetAsString(advance ? "ANTICIPO" : "PRESTAMO");
            lines.FieldByName("DESCRIPCIO").SetAsString((advance ? "A CUENTA [" : "PRESTAMO [") + time + "]");
            lines.FieldByName("FECHA").SetAsDate(header.FieldByName("FECHA").AsDate());
            lines.FieldByName("FAMILIA").SetAsInteger(0);
            lines.FieldByName("IVA").SetAsInteger(0);
            // The amount goes unsigned into the four price fields. CANTIDAD is -1 for an advance
            // and 1 for a loan, and INVITACION "A" or PRESTAMO "S" marks which kind of line it is.
            lines.FieldByName("CANTIDAD").SetAsInteger(advance ? -1 : 1);
            for (const char* f : {"PVP_EU", "PVPN_EU", "IMPORTE_EU", "IMPORTEN_E"}) lines.FieldByName(f).SetAsFloat(value->toDouble());
            for (const char* f : {"COSTO_EU", "COSTON_EU", "DTO_EU", "DTON_EU"}) lines.FieldByName(f).SetAsFloat(0);
            lines.FieldByName("INVITACION").SetAsString(advance ? "A" : "");
            lines.FieldByName("PRESTAMO").SetAsString(advance ? "" : "S");
            bool stored = false;
            // Post may return false or throw AbortOperation; either way stored stays false and the
            // unfinished record is cancelled. The panel still closes and book returns true.
            try {
                stored = lines.Post();
            } catch (const store::AbortOperation&) {
            }
            if (!stored && lines.State() != DataSetState::Browse) lines.Cancel();
            // The header's totals from every stored line of the sale, posted.
            if (stored) TableMoves(tables, terminal_.states()).retotal(ticket_);
        }
    }
    close();
    return true;
}

void AdvanceModel::cancel() {
    if (shown_) close();
}

// Back to the tables screen; the table is open and idle again.
void AdvanceModel::close() {
    // shown_ is cleared first, then the table's hold is released and the tables screen shown.
    shown_ = false;
    terminal_.states().releasePending(zone_, table_);
    terminal_.showTablesScreen();
    notify();
}

// ---------------------------------------------------------------- notes and reservations

NotesModel::NotesModel(TerminalModel& terminal) : terminal_(terminal) {}

void NotesModel::notify() { terminal_.notify(); }

void NotesModel::open(int zone, int table) {
    zone_ = zone;
    table_ = table;
    text_.clear();
    // If several entries carry the same number, the last one's note is kept; no match leaves the
    // text empty.
    for (const TableEntry& e : terminal_.states().entries(zone))
        if (e.number == table) text_ = QString::fromStdString(e.note).trimmed();
    title_ = texts::kNoteTitle + QString::number(table);
    shown_ = true;
    notify();
}

void NotesModel::setText(const QString& text) {
    text_ = text.left(15);
    notify();
}

bool NotesModel::editTable(const std::function<void(QString&, QString&)>& change) {
    TTzDbf& list = terminal_.states().tableList(zone_);
    if (!list.Active()) return false;
    // The active tag is saved so the list's order can be put back after the lookup by DATOS_1;
    // when no tag was active, the list stays on DATOS_1.
    const std::string tag = list.ActiveTag();
    list.SetOrderToTag("DATOS_1");
    const bool found = list.FindExact(std::to_string(table_));
    // The callback receives the current field values and may change either one; both are written
    // back. A failed post cancels the edit, and found is still returned.
    if (found) {
        QString note = QString::fromStdString(list.FieldByName("NT_MESA").AsString());
        QString reserved = QString::fromStdString(list.FieldByName("RS_MESA").AsString());
        change(note, reserved);
        list.Edit();
        list.FieldByName("NT_MESA").SetAsString(note.toStdString());
        list.FieldByName("RS_MESA").SetAsString(reserved.toStdString());
        if (!list.Post() && list.State() != DataSetState::Browse) list.Cancel();
    }
    if (!tag.empty()) list.SetOrderToTag(tag);
    return found;
}

// Every table of the zone; a record that cannot be written is left and the walk goes on.
void NotesModel::editZone(const std::function<void(QString&, QString&)>& change) {
    TTzDbf& list = terminal_.states().tableList(zone_);
    if (!list.Active()) return;
    // Record numbers are collected first and then visited with Go, so an edit that moves a record
    // in the active order does not make a First/Next walk skip or repeat records.
    std::vector<std::uint32_t> records;
    for (list.First(); !list.Eof(); list.Next()) records.push_back(list.RecNo());
    for (std::uint32_t recno : records) {
        if (!list.Go(recno)) continue;
        QString note = QString::fromStdString(list.FieldByName("NT_MESA").AsString());
        QString reserved = QString::fromStdString(list.FieldByName("RS_MESA").AsString());
        const QString before = note, wasReserved = reserved;
        change(note, reserved);
        // A record whose note and reservation come back unchanged is not written.
        if (note == before && reserved == wasReserved) continue;
        try {
            list.Edit();
            list.FieldByName("NT_MESA").SetAsString(note.toStdString());
            list.FieldByName("RS_MESA").SetAsString(reserved.toStdString());
            if (!list.Post() && list.State() != DataSetState::Browse) list.Cancel();
        } catch (const std::exception&) {
            if (list.State() != DataSetState::Browse) list.Cancel();
        }
    }
}

void NotesModel::accept() {
    if (!shown_) return;
    // For example, " mesa 4" is stored as "MESA 4", and an empty box clears the note. The panel
    // closes whether or not the table was found.
    const QString note = text_.toUpper().trimmed();
    editTable([&](QString& n, QString&) { n = note; });
    close();
}

// The 1024 terminal shows reservations by colour only and keeps the note as typed.
void NotesModel::reserve() {
    if (!shown_) return;
    // When terminal_.large() is false and the box is empty, kReserved is put into the note;
    // otherwise the record's note is left as it was, and the typed text is not written.
    const bool writeNote = !terminal_.large() && text_.trimmed().isEmpty();
    editTable([&](QString& n, QString& r) {
        if (writeNote) n = texts::kReserved;
        r = QStringLiteral("S");
    });
    close();
}

void NotesModel::cancelReservation() {
    if (!shown_) return;
    // The note is cleared only when terminal_.large() is false and the trimmed box text is exactly
    // kReserved.
    const bool clearNote = !terminal_.large() && text_.trimmed() == texts::kReserved;
    editTable([&](QString& n, QString& r) {
        if (clearNote) n.clear();
        r = QStringLiteral("N");
    });
    close();
}

void NotesModel::clearZoneNotes() {
    if (!shown_) return;
    editZone([](QString& n, QString&) { n.clear(); });
    close();
}

void NotesModel::cancelZoneReservations() {
    if (!shown_) return;
    const bool large = terminal_.large();
    // Every record gets RS_MESA "N"; when large is false, a note equal to kReserved after trimming
    // is cleared as well.
    editZone([large](QString& n, QString& r) {
        r = QStringLiteral("N");
        if (!large && n.trimmed() == texts::kReserved) n.clear();
    });
    close();
}

void NotesModel::cancel() {
    if (shown_) close();
}

// Unlike AdvanceModel::close, this releases no table hold.
void NotesModel::close() {
    shown_ = false;
    terminal_.showTablesScreen();
    notify();
}

}  // namespace korban::sales
