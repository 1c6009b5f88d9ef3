// LineEntry: the line-entry loop of a document form without its window, shared by the goods
// receipt (TF_Compras) and the budget form. The line being typed is the current record of the
// document's lines handle: in insert for a new line, in edit for a stored line typed over. The
// form's boxes show that record and hand what is typed to the setters below, which check it
// and write it; storing posts through the data module, whose rules copy what the article gives
// and move the stock. Totals are whole cents, each line's amount rounded before it is added,
// so the total always equals the sum of the amounts the lines show.
//
// What differs between documents is a LineLayout: the field names and two hooks. The caller
// opens the lines and article handles (LineEntry never opens or closes them) and names the
// document with attach(); LineEntry keeps the lines handle restricted to that document's lines
// as a scope of the lines tag, set again after every store and removal.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace korban::store {
class TTzDbf;
}
namespace korban::data {
class Money;
class TDM_TABLAS;
}  // namespace korban::data
namespace korban::ui {
class MessageService;
}

namespace korban::catalogue {

struct LineLayout {
    const char* document = "N_ALBARAN";    // the lines' copy of the document's number
    const char* tag = "DATOS_1";           // the lines' tag that begins with it
    const char* lineNumber = "LINEA";      // "N_LINEA" on budget lines
    const char* quantity = "CANTIDAD";
    const char* reference = "REFERENCIA";
    const char* description = "DESCRIPCIO";
    const char* taxClass = "IVA";          // the article's tax class 1..4 ("T_IVA" on budget lines)
    const char* price = "COSTOI_EU";       // the unit amount with tax a line's amount multiplies
    // A found article: what the line takes from it besides code, family, reference,
    // description and tax class (cost, prices, rate).
    std::function<void(store::TTzDbf& article, store::TTzDbf& line)> fromArticle;
    // Just before a post: the members computed from what was typed (amounts without tax).
    std::function<void(store::TTzDbf& line)> beforeStore;
};

class LineEntry : public QObject {
    Q_OBJECT
public:
    // What a reference named.
    enum class Lookup {
        Empty,      // nothing typed: the box keeps the focus
        Found,      // an article: the line has its code, family, description...
        FreeText,   // "*" (or "#") + code: that article, the description typed on the line
        NotFound,   // no such article: the reference was cleared, articleNotFound() fired
    };

    // Whole cents of the lines by tax class (1..4; [0] gathers any other class) and in all.
    struct Totals {
        std::array<std::int64_t, 5> byClass{};
        std::int64_t total = 0;
        // Each class less `percent` of itself rounded to the cent (halves away from zero); the
        // total is the sum of the reduced classes, so a printout of them adds up.
        Totals discounted(int percent) const;
    };

    // `articles` is looked up in code order (its order is put back after each look-up).
    LineEntry(data::TDM_TABLAS& tables, store::TTzDbf& lines, store::TTzDbf& articles, LineLayout layout,
              ui::MessageService& messages, QObject* parent = nullptr);

    store::TTzDbf& lines() const { return lines_; }
    // Restricts the lines to the document whose number, as the lines' key holds it (padded to
    // the field's width), is `key`, and counts them. An empty key shows no lines.
    void attach(const std::string& key);
    const std::string& document() const { return key_; }
    // A line is being typed (insert or edit).
    bool typing() const;
    bool inserting() const;

    // --- The loop ---
    // Appends a new line numbered one above the highest of the document.
    void newLine();
    // The current stored line into edit; nothing when there is none or one is already typed.
    void editLine();
    // Completes and posts the typed line. False, the line still typed, when a rule refused it
    // (an empty reference silently; an unknown article after its message) or the store failed
    // (message shown).
    bool storeLine();
    // Drops what was typed; a stored line keeps what it had (and the stock with it).
    void cancelLine();
    // Ctrl+Del: asks "Esta seguro de Borrar el Articulo : " + line break + description and deletes the
    // stored line on Yes (the data module gives its stock back). A new line not yet stored is
    // just dropped. True when a line went.
    bool removeLine();
    // Up/Down in a line box: drops the typed line and moves `step` lines.
    void moveBy(int step);

    // --- The boxes ---
    // Entering the reference box: a browsed line goes into edit, a quantity of 0 becomes 1.
    void enterReference();
    // Leaving the reference box with `text`: looks the article up by code.
    Lookup setReference(const QString& text);
    // An article chosen by a search or the nested article form: as if its code were typed.
    Lookup chooseArticle(std::int64_t code);
    // Quantity as typed ("3", "-2" for a return, "1,5"). Non-numbers and values the field
    // cannot hold get a message and false, and the field keeps its value.
    bool setQuantity(const QString& text);
    // An amount box (cost, price) as typed: also refuses negative values. `caption` names the
    // box in the message.
    bool setAmount(const char* field, const QString& caption, const QString& text);
    // The description of a "*" line.
    void setDescription(const QString& text);

    // --- Totals ---
    // Of the stored lines, as last counted (after a store, a removal or refresh()).
    const Totals& totals() const { return totals_; }
    // Counts again; call when the document changes. Only while no line is typed.
    void refresh();
    // A line's amount in cents: quantity x unit amount, rounded to the cent once.
    static std::int64_t lineCents(data::Money quantity, data::Money unit);

signals:
    // A reference named no article: the form shows its notice and sounds the tone.
    void articleNotFound();
    // A line was stored or removed; totals() is new.
    void linesChanged();

private:
    Lookup lookUp(const QString& reference);
    bool checkNumber(const char* field, const QString& caption, const QString& text, bool negativeAllowed);
    void ensureTyping();
    // The scope again (a line stored in an empty document has to join it), the cursor on `recno`.
    void reattach(std::uint32_t recno);

    data::TDM_TABLAS& tables_;
    store::TTzDbf& lines_;
    store::TTzDbf& articles_;
    LineLayout layout_;
    ui::MessageService& messages_;
    std::string key_;
    Totals totals_;
    int highestLine_ = 0;
};

// The message titles and texts of the line boxes.
namespace line_texts {
inline const QString kBadValueTitle = QStringLiteral("Valor Incorrecto.");
inline const QString kDeleteTitle = QStringLiteral("Aviso de Borrado");
inline const QString kDeleteQuestion = QStringLiteral("Esta seguro de Borrar el Articulo : \n");
}  // namespace line_texts

}  // namespace korban::catalogue
