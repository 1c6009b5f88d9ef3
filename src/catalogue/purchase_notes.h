// PurchaseNotes: the goods receipt (TF_Compras) without its window. It opens the tables the
// form needs, holds the form's two states ("Consulta", "Edicion"), the note headers and their
// rules (the note number, the provider, the header lock, deleting a note) and the line-entry
// loop of the note's lines. The form forwards keys and boxes to it; tests drive it alone.
//
// A note's header record stays locked while it is in "Edicion", so another workstation that
// tries to modify or delete it gets a message at once. Lines hang on the note number alone,
// so a number is refused when empty or already used in the year, and is read-only once stored.
#pragma once

#include "catalogue_settings.h"
#include "line_entry.h"
#include "table_use.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace korban::store {
class TTzDbf;
}
namespace korban::data {
class TDM_TABLAS;
}
namespace korban::ui {
class MessageService;
}

namespace korban::catalogue {

namespace purchase_texts {
inline const QString kIncomplete = QStringLiteral("Operación Incompleta.");
inline const QString kAdding = QStringLiteral(" Añadiendo una Compra.");
inline const QString kModifying = QStringLiteral(" Modificando una Venta.");
inline const QString kBrowsing = QStringLiteral(" Consultando un registro");
inline const QString kClosed = QStringLiteral(" Error: Tabla cerrada");
inline const QString kPrices = QStringLiteral("Precios Finales (Con Impuestos)");
}  // namespace purchase_texts

class PurchaseNotes : public QObject {
    Q_OBJECT
public:
    enum class State { Consulta, Edicion };

    PurchaseNotes(data::TDM_TABLAS& tables, CatalogueSettings settings, ui::MessageService& messages,
                  QObject* parent = nullptr);
    ~PurchaseNotes() override;

    // Opens families, articles (code order), providers, lines and headers (deleted records
    // hidden, headers on the last note). False after the message of the first that failed.
    bool open();
    bool opened() const { return opened_; }

    State state() const { return state_; }
    bool editing() const { return state_ == State::Edicion; }
    QString statusText() const { return status_; }
    // "%d : %d": the header's record number and the number of headers.
    QString position() const;
    bool hasNote() const;
    // The header is being inserted (the number box is open only then).
    bool insertingNote() const;

    store::TTzDbf& headers() const;
    store::TTzDbf& articles() const;
    LineEntry& lines() const { return *lines_; }
    const CatalogueSettings& settings() const { return settings_; }

    // --- Browsing the notes ---
    void newNote();                    // F2
    bool deleteNote();                 // F3
    bool modifyNote();                 // F4
    void moveNote(int step);           // the note before or after
    // The note of that number (a search's answer); false when there is none.
    bool findNote(const QString& number);

    // --- The header boxes ---
    // Leaving the number box of a new note: refused (message, stay) when empty or used.
    bool leaveNumber(const QString& text);
    // Leaving the provider box: an unknown provider is refused and set to 0 (message, stay);
    // otherwise the header is stored and locked and the lines go into edit (a new line when
    // the note has none). True: the focus goes to the quantity.
    bool leaveProvider(const QString& text);
    // The provider's name and tax id for the read-only boxes; empty when there is none.
    QString providerName() const;
    QString providerCif() const;

    // Esc from the quantity or sale price: the pending line dropped, the header stored, the
    // lock given back, "Consulta".
    void finishNote();
    // A line completed from the sale price: stored and a new one begun. False: it stays typed.
    bool completeLine();
    // Closing: refused with its message while a header is inserted or edited.
    bool mayClose();

signals:
    // The state, the note or its lines changed: the form shows them again.
    void changed();

private:
    bool lockNote();
    void unlockNote();
    void attachLines();
    void setState(State state, const QString& status);
    // A live note other than the current record whose trimmed number is `number`.
    bool numberUsed(const QString& number);
    bool failed(const QString& text);

    data::TDM_TABLAS& tables_;
    CatalogueSettings settings_;
    ui::MessageService& messages_;
    std::vector<std::unique_ptr<TableUse>> uses_;
    std::unique_ptr<LineEntry> lines_;
    State state_ = State::Consulta;
    QString status_;
    std::uint32_t locked_ = 0;
    bool opened_ = false;
};

}  // namespace korban::catalogue
