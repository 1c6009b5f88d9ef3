// The record search: how a user picks one record of a table by browsing and typing (a client
// for a sale, a payment method for a client, an article for a goods receipt).
//
// TFBusca1 is the component a form owns, one per kind of search: the form sets the table, the
// columns (field, title, kind, width, tag) and the field to return, calls Execute(), then reads
// Registro (one line, the chosen value, or empty when nothing was chosen). Each Execute opens its
// own handle on the file and closes it before returning, so nothing survives between searches.
//
// RecordSearch is the viewer's state and algorithm without the window (current search column
// and tag, typing by kind, nearest seek as the user types, repeat, accept, next column, filter);
// TfrmVisor1 (tfrm_visor.h) is the thin window over it. Tests drive RecordSearch directly or set
// TFBusca1::runViewer.
#pragma once

#include "message_service.h"

#include "store/tzdbf.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korban::ui {

// The five parallel column lists of a search, line i describing column i.
struct SearchColumns {
    QStringList campos;     // field names
    QStringList columnas;   // titles
    QStringList tipos;      // "C" character, "N" numeric, "D" date, "R" reference
    QStringList longCol;    // widths in pixels as text; empty keeps the default
    QStringList indices;    // tag ordering the table while searching by this column; empty: none
};

class RecordSearch {
public:
    RecordSearch(store::TTzDbf& table, const SearchColumns& columns, MessageService& messages);

    store::TTzDbf& table() { return table_; }
    const SearchColumns& columns() const { return columns_; }

    // Activation: column 0 and its tag, first record.
    void activate();
    int currentColumn() const { return current_; }
    QString currentKind() const;
    QString currentTitle() const;
    // Whether a typed character may reach the search box in the current column.
    bool accepts(QChar typed) const;
    // The search text changed: nearest seek of the trimmed text (a failing seek is ignored).
    void searchChanged(const QString& text);
    // F9 / the repeat button, in a reference column.
    void repeatSearch(const QString& text);
    // Enter / accept: a reference column seeks the text as typed (a key that begins with it).
    void prepareAccept(const QString& text);
    // F10 / next column: the next column that has a tag, cycling.
    void nextColumn();
    // F11 / filter: true when the filter was set; the message when the column is not text.
    bool applyFilter(const QString& text);
    void removeFilter();
    bool filtered() const { return filtered_; }

    // What the window shows.
    bool indexButtonEnabled() const { return !columns_.indices.isEmpty(); }
    bool repeatButtonVisible() const { return currentKind() == QStringLiteral("R"); }
    QString groupCaption() const;      // " Buscar Cliente :"
    QString indexStatus() const;       // " Indice Activo: Cliente"
    QString positionStatus();          // "Registro : 4 de 12"
    QString filterStatus() const;      // " TABLA FILTRADA" or the banner

    static QString banner();

private:
    void useTag(const QString& tag);

    store::TTzDbf& table_;
    const SearchColumns& columns_;
    MessageService& messages_;
    int current_ = 0;
    bool filtered_ = false;
};

class TFBusca1 {
public:
    explicit TFBusca1(MessageService& messages);

    QString Titulo = QStringLiteral("Búsqueda en el Fichero de ");
    QString Path;     // folder of the table
    QString Tabla;    // "DATOS_C.DBF"
    QString Indice;   // "DATOS_C.MDX"
    QString Retorno;  // field returned; empty returns the record number
    SearchColumns Columns;
    QStringList Registro;

    // Runs one search; the outcome is in Registro.
    void Execute();
    // The chosen value when a search was accepted on a record, else empty.
    QString chosen() const { return Registro.join(QString()).trimmed().isEmpty() ? QString() : Registro.at(0); }

    // Shows the viewer modally over `parent` and answers whether it was accepted. Tests replace
    // it to drive the search without a window.
    std::function<bool(RecordSearch& search, const QString& title)> runViewer;
    QWidget* parent = nullptr;

private:
    MessageService& messages_;
};

}  // namespace korban::ui
