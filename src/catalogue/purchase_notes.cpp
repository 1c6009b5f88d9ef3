/*
 * Drives a goods receipt without its window. open() borrows the five tables through TableUse
 * objects, orders the headers by date and builds the LineEntry over the detail table. The browsing
 * calls (new, modify, delete, move, find) act only in Consulta; in Edicion the header boxes store
 * the header and hand over to the line loop. A header being modified or entered holds a record
 * lock, whose record number is kept in locked_ and released by finishNote, by a declined delete or
 * by the destructor. After each change attachLines points the lines at the current stored note, or
 * at none, and changed() is emitted.
 */
#include "purchase_notes.h"

#include "purchase_lines.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

namespace korban::catalogue {

using store::DataSetState;
using store::TTzDbf;
namespace texts = purchase_texts;

namespace {

// Note numbers and provider names are always compared and shown trimmed, so padding in the
// fixed-width fields never counts.
QString fieldText(TTzDbf& t, const char* field) {
    return QString::fromStdString(t.FieldByName(field).AsString()).trimmed();
}

}  // namespace

PurchaseNotes::PurchaseNotes(data::TDM_TABLAS& tables, CatalogueSettings settings, ui::MessageService& messages,
                             QObject* parent)
    : QObject(parent), tables_(tables), settings_(std::move(settings)), messages_(messages) {}

PurchaseNotes::~PurchaseNotes() {
    // Errors are caught here, so a failing cancel or unlock cannot throw out of the destructor.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        if (lines_) lines_->cancelLine();
        // A header left in insert or edit is cancelled, not stored.
        if (opened_ && headers().State() != DataSetState::Browse) headers().Cancel();
        unlockNote();
    } catch (const std::exception&) {
    }
    // The line entry goes before the table uses are released, while the tables it works on are
    // still as it found them.
    lines_.reset();
    // Closed in the reverse order of opening: the headers first, the families last.
    while (!uses_.empty()) uses_.pop_back();
}

TTzDbf& PurchaseNotes::headers() const { return tables_.TB_COMPRAS_CAB; }
TTzDbf& PurchaseNotes::articles() const { return tables_.TB_ARTICULOS; }

bool PurchaseNotes::open() {
    // The open order matters: each use is pushed as it opens, and both the destructor and a
    // failure release them from the back, so the headers close first.
    const struct {
        TTzDbf* table;
        const char* name;
    } order[] = {{&tables_.TB_FAMILIAS, "Familias de Articulos"},
                 {&tables_.TB_ARTICULOS, "Articulos"},
                 {&tables_.TB_PROVEEDORES, "Proveedores"},
                 {&tables_.TB_COMPRAS_DET, "Compras Detalle"},
                 {&tables_.TB_COMPRAS_CAB, "Compras Cabecera"}};
    for (const auto& t : order) {
        uses_.push_back(std::make_unique<TableUse>(*t.table));
        // On the first failure every table already borrowed is released again, leaving no
        // half-opened set behind.
        if (!uses_.back()->ok()) {
            status_ = texts::kClosed;
            while (!uses_.empty()) uses_.pop_back();
            return failed(QStringLiteral("Se ha producido un Error: \nNo se puede abrir el Fichero de %1")
                              .arg(QString::fromLatin1(t.name)));
        }
    }
    // From here on, table errors arrive as exceptions, so a bad tag or an empty file ends in the
    // message below.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        articles().SetOrderToTag("DATOS_A1");
        // Notes in date order, not by number: the number's unique tag may still hold a deleted
        // note's key, and a note entered again under that number would be missing from it.
        headers().SetOrderToTag("DATOS_3");
        headers().Last();
    } catch (const std::exception& e) {
        status_ = texts::kClosed;
        return failed(QStringLiteral("Se ha producido un Error: \nNo se puede abrir el Fichero de Compras Cabecera\n%1")
                          .arg(QString::fromStdString(e.what())));
    }
    // PurchaseLineLayout keeps a reference to settings_, which this object holds for as long as
    // lines_ lives, because the destructor resets lines_ first.
    lines_ = std::make_unique<LineEntry>(tables_, tables_.TB_COMPRAS_DET, articles(), PurchaseLineLayout(settings_),
                                         messages_, this);
    connect(lines_.get(), &LineEntry::linesChanged, this, &PurchaseNotes::changed);
    attachLines();
    opened_ = true;
    setState(State::Consulta, texts::kBrowsing);
    return true;
}

// Shows the error and returns false, so callers can end with `return failed(...)`.
bool PurchaseNotes::failed(const QString& text) {
    messages_.error(texts::kIncomplete, text);
    return false;
}

QString PurchaseNotes::position() const {
    // Before open() there are no tables to ask, hence "0 : 0".
    if (!opened_) return QStringLiteral("0 : 0");
    return QStringLiteral("%1 : %2").arg(headers().RecNo()).arg(headers().RecordCount());
}

bool PurchaseNotes::hasNote() const { return opened_ && !headers().IsEmpty(); }

bool PurchaseNotes::insertingNote() const { return opened_ && headers().State() == DataSetState::Insert; }

void PurchaseNotes::setState(State state, const QString& status) {
    state_ = state;
    status_ = status;
    emit changed();
}

void PurchaseNotes::attachLines() {
    // A header still being inserted has no stored number, so its lines attach to an empty key and
    // none are shown; the same holds for an empty table.
    const bool stored = headers().State() != DataSetState::Insert && hasNote();
    lines_->attach(stored ? headers().KeyText("N_ALBARAN") : std::string());
}

// ---- Browsing ----

void PurchaseNotes::newNote() {
    if (editing()) return;
    tables_.next_line = 0;
    headers().Append();
    // A new note is dated with the working date from the settings.
    headers().FieldByName("FECHA").SetAsDate(store::Date::fromYmd(settings_.workDate.year(), settings_.workDate.month(),
                                                                  settings_.workDate.day()));
    attachLines();
    setState(State::Edicion, texts::kAdding);
}

bool PurchaseNotes::lockNote() {
    // On failure the message names the note, and the note is left untouched.
    if (!headers().RLock()) {
        messages_.warning(texts::kIncomplete,
                          QStringLiteral("La compra %1 se está modificando en otro puesto.\nInténtelo cuando haya terminado.")
                              .arg(fieldText(headers(), "N_ALBARAN")));
        return false;
    }
    // The locked record number is kept, so unlockNote releases exactly that record even after the
    // cursor has moved.
    locked_ = headers().RecNo();
    return true;
}

void PurchaseNotes::unlockNote() {
    // locked_ == 0 means nothing is held; it is zeroed in every case, so a second call does
    // nothing.
    if (locked_ != 0 && opened_) headers().UnLock(locked_);
    locked_ = 0;
}

bool PurchaseNotes::modifyNote() {
    if (editing()) return false;
    if (!hasNote()) {
        messages_.information(texts::kIncomplete, QStringLiteral("No se puede Modificar: No hay ninguna compra en la tabla."));
        return false;
    }
    // The lock comes before Edit, so a note another workstation is already changing is never put
    // into edit here.
    if (!lockNote()) return false;
    headers().Edit();
    attachLines();
    setState(State::Edicion, texts::kModifying);
    return true;
}

bool PurchaseNotes::deleteNote() {
    if (editing()) return false;
    if (!hasNote()) {
        messages_.information(texts::kIncomplete, QStringLiteral("No se puede Borrar: No hay ninguna compra en la tabla."));
        return false;
    }
    if (!lockNote()) return false;
    if (!messages_.askYesNo(QStringLiteral("Aviso de Borrado"),
                            QStringLiteral("Esta seguro de Borrar la compra : ") + fieldText(headers(), "N_ALBARAN"))) {
        // A declined delete gives the lock back at once.
        unlockNote();
        return false;
    }
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    bool done = true;
    try {
        headers().Delete();   // the data module deletes its lines first, each giving its stock back
    } catch (const std::exception& e) {
        done = failed(QStringLiteral("No se ha podido borrar la compra:\n%1").arg(QString::fromStdString(e.what())));
    }
    // locked_ is cleared before the unlock, so a later unlockNote does not release again; the
    // unlock runs whether or not the delete succeeded.
    locked_ = 0;
    headers().UnLock();
    attachLines();
    emit changed();
    return done;
}

void PurchaseNotes::moveNote(int step) {
    // Moving is ignored while editing or when there are no notes.
    if (editing() || !hasNote()) return;
    headers().MoveBy(step);
    attachLines();
    emit changed();
}

bool PurchaseNotes::findNote(const QString& number) {
    const QString wanted = number.trimmed();
    if (editing() || wanted.isEmpty() || !opened_) return false;
    TTzDbf& h = headers();
    // The current record is saved, so a search that fails can go back to it; a recno of 0 means
    // there was none to return to.
    const store::Bookmark at = h.GetBookmark();
    bool found = false;
    h.DisableControls();
    // A linear scan from the first note; with equal numbers the first match wins, and the cursor
    // stays on it.
    for (h.First(); !h.Eof(); h.Next())
        if (fieldText(h, "N_ALBARAN") == wanted) {
            found = true;
            break;
        }
    if (!found && at.recno != 0) h.GotoBookmark(at);
    h.EnableControls();
    attachLines();
    emit changed();
    return found;
}

// ---- The header ----

bool PurchaseNotes::numberUsed(const QString& number) {
    // A second read-only handle on the same file does the scan, so the form's header cursor, order
    // and edit state stay where they are; deleted notes are hidden, so their numbers may be used
    // again.
    TTzDbf reader("TB_COMPRAS_CAB");
    reader.DbfFileName = headers().DbfFileName;
    reader.ReadOnly = true;
    reader.HideDeletedRecs = true;
    reader.CreateIfNotFound = false;
    reader.TableLang = headers().TableLang;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    reader.Open();
    // While inserting, every stored note counts; otherwise the current note is skipped, so its own
    // number is not taken for a duplicate.
    const std::uint32_t self = headers().State() == DataSetState::Insert ? 0 : headers().RecNo();
    for (reader.First(); !reader.Eof(); reader.Next())
        if (reader.RecNo() != self && fieldText(reader, "N_ALBARAN") == number) return true;
    return false;
}

bool PurchaseNotes::leaveNumber(const QString& text) {
    // Only a new note's number is checked; a stored number is read-only and always accepted.
    if (!insertingNote()) return true;
    const QString number = text.trimmed();
    if (number.isEmpty()) {
        messages_.warning(QStringLiteral("Valor Incorrecto."), QStringLiteral("Debe escribir el número del albarán."));
        return false;
    }
    if (numberUsed(number)) {
        messages_.warning(QStringLiteral("Valor Incorrecto."),
                          QStringLiteral("Ya hay un albarán con el número %1 en este año.\n"
                                         "Cada albarán necesita un número propio.")
                              .arg(number));
        return false;
    }
    // The number is written trimmed, so later comparisons with typed text match.
    headers().FieldByName("N_ALBARAN").SetAsString(number.toStdString());
    return true;
}

QString PurchaseNotes::providerName() const { return hasNote() || insertingNote() ? fieldText(headers(), "NOMBRE") : QString(); }
QString PurchaseNotes::providerCif() const { return hasNote() || insertingNote() ? fieldText(headers(), "CIF") : QString(); }

bool PurchaseNotes::leaveProvider(const QString& text) {
    if (!editing()) return false;
    TTzDbf& h = headers();
    // A header in Browse is put back into Edit before the provider is written.
    if (h.State() == DataSetState::Browse) h.Edit();
    bool numeric = false;
    // An empty box means provider 0, which is accepted; "12a" or "-3" fails the check below, sets
    // the provider to 0 and keeps the focus.
    const qlonglong code = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&numeric);
    if (!text.trimmed().isEmpty() && (!numeric || code < 0)) {
        h.FieldByName("PROVEEDOR").SetAsInteger(0);
        messages_.warning(QStringLiteral("Proveedor no encontrado."), QStringLiteral("No existe ese Proveedor."));
        return false;
    }
    h.FieldByName("PROVEEDOR").SetAsInteger(code);
    // NOMBRE is read back after the code is set; a nonzero code that leaves it empty is treated as
    // no such provider.
    if (code != 0 && fieldText(h, "NOMBRE").isEmpty()) {
        h.FieldByName("PROVEEDOR").SetAsInteger(0);
        messages_.warning(QStringLiteral("Proveedor no encontrado."), QStringLiteral("No existe ese Proveedor."));
        return false;
    }
    // Taken before Post, because Post leaves the Insert state.
    const bool inserting = h.State() == DataSetState::Insert;
    // The number again just before the note is stored: another workstation may have stored
    // the same number since it was typed.
    if (inserting && !leaveNumber(fieldText(h, "N_ALBARAN"))) return false;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        // A failed Post keeps the header as it is and the form in Edicion, with the message shown.
        if (!h.Post()) return failed(QStringLiteral("No se ha podido guardar la compra."));
    } catch (const std::exception& e) {
        return failed(QStringLiteral("No se ha podido guardar la compra:\n%1").arg(QString::fromStdString(e.what())));
    }
    // A note just stored for the first time is locked only now; a modified note has held its lock
    // since modifyNote.
    if (inserting && !lockNote()) {
        finishNote();
        return false;
    }
    // The header goes back into Edit, so later header changes write to it while the lines are
    // typed.
    h.Edit();
    attachLines();
    // A note without lines starts with a new one; otherwise the current line is opened for
    // editing.
    if (lines_->lines().IsEmpty()) lines_->newLine();
    else lines_->editLine();
    emit changed();
    return true;
}

bool PurchaseNotes::completeLine() {
    // A line that cannot be stored stays as it was typed, and no new line is begun.
    if (!lines_->storeLine()) return false;
    lines_->newLine();
    emit changed();
    return true;
}

void PurchaseNotes::finishNote() {
    if (!editing()) return;
    lines_->cancelLine();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        TTzDbf& h = headers();
        // A new note never stored (Esc before its provider) is dropped.
        if (h.State() == DataSetState::Insert) {
            h.Cancel();
            if (h.IsEmpty()) h.Last();
        } else if (h.State() == DataSetState::Edit) {
            h.Post();
        }
    } catch (const std::exception& e) {
        failed(QStringLiteral("No se ha podido guardar la compra:\n%1").arg(QString::fromStdString(e.what())));
        // After a failed store the header is cancelled, so it still leaves edit mode; the lock is
        // released below either way.
        headers().Cancel();
    }
    unlockNote();
    attachLines();
    setState(State::Consulta, texts::kBrowsing);
}

bool PurchaseNotes::mayClose() {
    // Closing is allowed before open() and whenever the header is only browsed.
    if (!opened_ || headers().State() == DataSetState::Browse) return true;
    messages_.warning(texts::kIncomplete, QStringLiteral("No se puede cerrar la ventana. Se está insertando/editando un registro."));
    return false;
}

}  // namespace korban::catalogue
