/*
 * Implements the record search: RecordSearch drives a borrowed table handle on behalf of the
 * viewer window, and TFBusca1 checks the column lists, opens a read-only handle, runs the viewer
 * and reads back the chosen value. The current column's kind, from tipos, decides which typed
 * characters pass, whether repeat and accept seek again, and whether filtering is allowed. Store
 * errors during seeks and while opening are caught under ErrorMode::Catch, so a bad seek is silent
 * and a failed open is reported as a message.
 */
#include "record_search.h"

#include "tfrm_visor.h"

#include "store/errors.h"

namespace korban::ui {

using store::ErrorMode;
using store::ErrorModeScope;
using store::TTzDbf;

namespace {

const QString kSearchTitle = QStringLiteral("Búsqueda de Registros");

// Line i of a list, or empty when i is out of range, so short lists never index past their end.
QString line(const QStringList& list, int i) { return i >= 0 && i < list.size() ? list.at(i) : QString(); }

}  // namespace

// ---------------------------------------------------------------- the viewer's logic

RecordSearch::RecordSearch(TTzDbf& table, const SearchColumns& columns, MessageService& messages)
    : table_(table), columns_(columns), messages_(messages) {}

QString RecordSearch::banner() { return QStringLiteral(" Escriba para buscar - F10 cambia de columna"); }

// Trimmed and uppercased, so " c" counts as "C".
QString RecordSearch::currentKind() const { return line(columns_.tipos, current_).trimmed().toUpper(); }
QString RecordSearch::currentTitle() const { return line(columns_.columnas, current_); }

void RecordSearch::useTag(const QString& tag) { table_.SetOrderToTag(tag.trimmed().toStdString()); }

// Resets to column 0 and its tag, then Refresh and First so the viewer opens at the top in that
// order.
void RecordSearch::activate() {
    current_ = 0;
    useTag(line(columns_.indices, 0));
    table_.Refresh();
    table_.First();
}

bool RecordSearch::accepts(QChar typed) const {
    const QString kind = currentKind();
    // Reference columns take any character but W or w.
    if (kind == QStringLiteral("R")) return typed != QLatin1Char('W') && typed != QLatin1Char('w');
    // Numeric columns take digits, '*' and backspace; date columns digits, '/' and backspace; any
    // other kind takes everything.
    if (kind == QStringLiteral("N")) return typed.isDigit() || typed == QLatin1Char('*') || typed == QChar('\b');
    if (kind == QStringLiteral("D")) return typed.isDigit() || typed == QLatin1Char('/') || typed == QChar('\b');
    return true;
}

// A seek that cannot be made (letters on a numeric tag, a column without a tag) leaves the
// cursor where it is, without a message.
void RecordSearch::searchChanged(const QString& text) {
    // The store runs in Catch mode for this call and a DbfError from the seek is discarded.
    ErrorModeScope catching(ErrorMode::Catch);
    try {
        table_.FindNear(text.trimmed().toStdString());
    } catch (const store::DbfError&) {
    }
}

void RecordSearch::repeatSearch(const QString& text) {
    // Only reference columns repeat the seek; in other kinds the button and F9 do nothing.
    if (currentKind() == QStringLiteral("R")) searchChanged(text);
}

void RecordSearch::prepareAccept(const QString& text) {
    // Only a reference column with some text seeks again on accept, using Find rather than the
    // nearest seek, before the dialog closes.
    if (currentKind() != QStringLiteral("R") || text.trimmed().isEmpty()) return;
    ErrorModeScope catching(ErrorMode::Catch);
    try {
        table_.Find(text.trimmed().toStdString());
    } catch (const store::DbfError&) {
    }
}

void RecordSearch::nextColumn() {
    const int count = columns_.campos.size();
    if (count == 0) return;
    // Each column is tried at most once; if none has a tag, the loop ends back on the column it
    // started from.
    for (int tries = 0; tries < count; ++tries) {
        current_ = (current_ + 1) % count;
        if (!line(columns_.indices, current_).trimmed().isEmpty()) break;
    }
    useTag(line(columns_.indices, current_));
}

bool RecordSearch::applyFilter(const QString& text) {
    const QString kind = currentKind();
    // Only character and reference columns can be filtered.
    if (kind != QStringLiteral("C") && kind != QStringLiteral("R")) {
        messages_.information(QStringLiteral("Filtrar"),
                              QStringLiteral("Imposible Filtrar :\rSolo se pueden Filtrar campos de tipo Caracter."));
        return false;
    }
    if (text.trimmed().isEmpty()) return false;
    // The text goes into the expression as typed, blanks included; a quote in it would end the
    // literal early, so a text holding "'" is quoted with double quotes instead.
    const QChar quote = text.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    // A text holding both kinds of quote cannot be quoted and is refused.
    if (text.contains(quote)) return false;
    // Text ab on field NOMBRE gives the expression AT('ab',NOMBRE)<>0: records whose field
    // contains the text anywhere.
    table_.SetFilterTo(QStringLiteral("AT(%1%2%1,%3)<>0").arg(quote, text, line(columns_.campos, current_)).toStdString());
    // Back to the first record that passes the new filter.
    table_.First();
    filtered_ = true;
    return true;
}

void RecordSearch::removeFilter() {
    table_.SetFilterTo("");
    filtered_ = false;
}

QString RecordSearch::groupCaption() const { return QStringLiteral(" Buscar ") + currentTitle() + QStringLiteral(" :"); }
QString RecordSearch::indexStatus() const { return QStringLiteral(" Indice Activo: ") + currentTitle(); }
QString RecordSearch::filterStatus() const { return filtered_ ? QStringLiteral(" TABLA FILTRADA") : banner(); }

QString RecordSearch::positionStatus() {
    // An inactive table shows 0 of 0; an empty one shows position 0.
    const std::uint32_t count = table_.Active() ? table_.RecordCount() : 0;
    const std::uint32_t at = table_.Active() && !table_.IsEmpty() ? table_.RecNo() : 0;
    return QStringLiteral("Registro : %1 de %2").arg(at).arg(count);
}

// ---------------------------------------------------------------- the component

TFBusca1::TFBusca1(MessageService& messages) : messages_(messages) {
    // The default viewer is a modal TfrmVisor1 over parent, read when the search runs, so parent
    // may be set after construction.
    runViewer = [this](RecordSearch& search, const QString& title) {
        TfrmVisor1 viewer(search, messages_, parent);
        viewer.setWindowTitle(title);
        return viewer.exec() == QDialog::Accepted;
    };
}

void TFBusca1::Execute() {
    // No table name: a message and Registro left untouched.
    if (Tabla.trimmed().isEmpty()) {
        messages_.information(kSearchTitle, QStringLiteral(" Debe indicar a que Tabla hacemos referencia"));
        return;
    }
    const int fields = Columns.campos.size();
    // All five lists must have as many lines as campos; otherwise the message lists each count and
    // nothing opens.
    if (Columns.tipos.size() != fields || Columns.columnas.size() != fields || Columns.longCol.size() != fields ||
        Columns.indices.size() != fields) {
        messages_.information(kSearchTitle, QStringList{QStringLiteral(" Hay un error en el componente: "),
                                                         QStringLiteral("Nº Lineas en la Propiedad Campo   :%1").arg(fields),
                                                         QStringLiteral("Nº Lineas en la Propiedad Columnas:%1").arg(Columns.columnas.size()),
                                                         QStringLiteral("Nº Lineas en la Propiedad Tipos   :%1").arg(Columns.tipos.size()),
                                                         QStringLiteral("Nº Lineas en la Propiedad Indices :%1").arg(Columns.indices.size()),
                                                         QStringLiteral("Nº Lineas en la Propiedad Longitud:%1").arg(Columns.longCol.size())}
                                                .join(QLatin1Char('\n')));
        return;
    }
    // The handle lives only in this call; the search and the viewer use it by reference.
    TTzDbf table("TFBusca1");
    table.DbfFileName = (Path + QLatin1Char('/') + Tabla).toStdString();
    table.HideDeletedRecs = true;
    table.CreateIfNotFound = false;
    table.ReadOnly = true;
    bool accepted = false;
    {
        // A file that cannot be opened or a tag that does not exist is told, never fatal.
        ErrorModeScope catching(ErrorMode::Catch);
        try {
            table.Open();
            // The index file is optional; without one the table keeps its open order.
            if (!Indice.trimmed().isEmpty()) table.SetIndexTo((Path + QLatin1Char('/') + Indice).toStdString());
            // RecordSearch is scoped inside the try, so it never outlives the handle's open state.
            RecordSearch search(table, Columns, messages_);
            search.activate();
            accepted = runViewer(search, Titulo);
        } catch (const store::DbfError& e) {
            messages_.error(QStringLiteral("Operación Incompleta."), QString::fromStdString(e.what()));
            return;
        }
    }
    Registro.clear();
    // Only an accepted search standing on a record yields a value; otherwise Registro stays empty.
    if (accepted && table.RecordCount() > 0 && !table.IsEmpty()) {
        const QString field = Retorno.trimmed();
        // With no Retorno field the record number is returned as text, else the field's value,
        // trimmed.
        Registro << (field.isEmpty() ? QString::number(table.RecNo())
                                     : QString::fromStdString(table.FieldByName(field.toStdString()).AsString()).trimmed());
    }
}

}  // namespace korban::ui
