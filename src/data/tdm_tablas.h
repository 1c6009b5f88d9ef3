// TDM_TABLAS, the data module: one table handle for every table of the system, their field
// objects and the record rules that run whenever a record is created, posted, edited or
// deleted through them (numbering, duplicate codes, line completion, stock, totals, cascades,
// calculated fields). The application creates one for the whole run and passes it to the
// forms; tests and tools create their own. It reads the workstation state it is given and
// never keeps a table open between operations.
#pragma once

#include "money.h"
#include "table_defs.h"
#include "workstation_state.h"

#include "store/tzdbf.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korban::data {

namespace detail {
class KeyCursors;
class KeyLease;
}  // namespace detail

// A post refused because another record of the table already has the code.
class DuplicateRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A change refused because the ticket is on an invoice (or being put on one): an invoiced
// ticket's lines and amounts are what the invoice adds up and what its fiscal record says,
// so they never change under it. what() is the Spanish message for the user.
class InvoicedTicket : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message for a ticket whose FACTURA holds `factura`: empty when blank (not invoiced).
// A number: the ticket is on that invoice; any other mark: an invoice is being made with it.
std::string FrozenTicketText(std::int64_t ticket, const std::string& factura);

// The message shown when a line names an article that does not exist.
inline constexpr const char* kUnknownArticleText = "No existe esa referencia en \rla tabla de Articulos.     ";

class TDM_TABLAS {
public:
    explicit TDM_TABLAS(const WorkstationState& state);
    ~TDM_TABLAS();
    TDM_TABLAS(const TDM_TABLAS&) = delete;
    TDM_TABLAS& operator=(const TDM_TABLAS&) = delete;

    store::TTzDbf TB_CONTROL{"TB_CONTROL"};
    store::TTzDbf TB_FAMILIAS{"TB_FAMILIAS"};
    store::TTzDbf TEMP_FAMILIAS{"TEMP_FAMILIAS"};
    store::TTzDbf TB_CLIENTES{"TB_CLIENTES"};
    store::TTzDbf TB_PROVEEDORES{"TB_PROVEEDORES"};
    store::TTzDbf TB_FPAGOS{"TB_FPAGOS"};
    store::TTzDbf TB_ARTICULOS{"TB_ARTICULOS"};
    store::TTzDbf TEMP_ARTICULOS{"TEMP_ARTICULOS"};
    store::TTzDbf TB_ENLACES{"TB_ENLACES"};
    store::TTzDbf TB_IMPAGADOS{"TB_IMPAGADOS"};
    store::TTzDbf TB_PAGADOS{"TB_PAGADOS"};
    store::TTzDbf TB_CDTO_CAB{"TB_CDTO_CAB"};
    store::TTzDbf TB_CDTO_DET{"TB_CDTO_DET"};
    store::TTzDbf TB_CDTO_DET2{"TB_CDTO_DET2"};
    store::TTzDbf TB_CDTO_DET3{"TB_CDTO_DET3"};
    store::TTzDbf TEMP_CDTO_DET{"TEMP_CDTO_DET"};
    store::TTzDbf TB_PRE_CAB{"TB_PRE_CAB"};
    store::TTzDbf TB_PRE_DET{"TB_PRE_DET"};
    store::TTzDbf TB_COMPRAS_CAB{"TB_COMPRAS_CAB"};
    store::TTzDbf TB_COMPRAS_DET{"TB_COMPRAS_DET"};
    store::TTzDbf TB_FAC_CDTO{"TB_FAC_CDTO"};
    store::TTzDbf TB_PAGOS{"TB_PAGOS"};
    store::TTzDbf TB_CAJA{"TB_CAJA"};
    store::TTzDbf TB_TRASPASO{"TB_TRASPASO"};
    store::TTzDbf TB_CMESAS1{"TB_CMESAS1"};
    store::TTzDbf TB_CMESAS2{"TB_CMESAS2"};
    store::TTzDbf TB_CMESAS3{"TB_CMESAS3"};
    store::TTzDbf TB_CMESAS4{"TB_CMESAS4"};
    store::TTzDbf TB_MESAS1{"TB_MESAS1"};
    store::TTzDbf TB_MESAS2{"TB_MESAS2"};
    store::TTzDbf TB_MESAS3{"TB_MESAS3"};
    store::TTzDbf TB_MESAS4{"TB_MESAS4"};
    store::TTzDbf temp{"temp"};

    // The next line number for a sale, budget or goods receipt line (one value for the three).
    int next_line = 0;
    // Set by the sales terminal while it re-posts lines it only marks: posting a sale line
    // then skips the line checks and completion.
    bool skip_line_checks = false;

    // Totals of the current TB_CDTO_CAB record (in edit state) from the visible TB_CDTO_DET lines.
    void RecalcTicketTotals();
    // next_line := highest N_LINEA of the current ticket + 1.
    void NextTicketLine();
    // Totals of the current TB_PRE_CAB record (in edit state) from the visible TB_PRE_DET lines.
    void RecalcBudgetTotals();
    // next_line := LINEA of the last visible TB_COMPRAS_DET record + 1.
    void NextPurchaseLine();
    // The number the next stored invoice takes: the highest of the year's counter N_FACT_CR
    // and the highest stored FACTURA, plus one. nullopt without the year's control record.
    std::optional<std::int64_t> NextInvoiceNumber();
    // The stock reset: EXISTENCIA (and STOCK_I with `initialToo`) of every live article set to
    // 0, each article read again and posted under its record lock, so sales and receipts
    // stored meanwhile by other workstations are neither lost nor undone, and nothing but the
    // stock is written. `step` hears each article done. Answers the articles posted.
    int ResetStock(bool initialToo, const std::function<void(int done)>& step = {});

    // A field object by its module name: handle name + field name ("TB_ARTICULOSPVP_EU"),
    // calculated fields included. The handle must be open. Unknown names: std::out_of_range.
    store::TTzField& Field(std::string_view qualifiedName);
    // A handle by name; unknown names: std::out_of_range.
    store::TTzDbf& Handle(std::string_view name);
    std::vector<store::TTzDbf*> Handles();
    // The .dbf file a handle opens under the current workstation state.
    std::filesystem::path FileOf(const store::TTzDbf& handle) const;
    // A handle of its own on `year`'s copy of a table kept per work year (another year's sale
    // lines, for a summary that spans years), with the table's fields and tags, deleted records
    // hidden, no rules and nothing created: set up, not opened (the caller opens and owns it).
    // nullptr when that year has no such file, or the table is not kept per year.
    std::unique_ptr<store::TTzDbf> YearReader(std::string_view handle, int year) const;

    // Where the rules' information boxes go (an unknown article on a line). Defaults to the
    // store's user notifier; the application shows a message box.
    std::function<void(const std::string& text)> OnInformation;

private:
    struct StockLine {
        std::int64_t code = 0;
        Money quantity;
    };

    void configureHandles();
    void attachMasterRules();
    void attachSaleRules();
    void attachDocumentRules();
    void attachCalculatedFields();
    void applyFormats(store::TTzDbf& handle);

    // Rules shared by several tables. A rule reaches a record by its key through a private
    // cursor on the key tag of the handle's file (key_cursor.h), never through the order,
    // scope, filter or position a form left on the shared handle.
    detail::KeyLease byKey(store::TTzDbf& owner);
    std::optional<std::int64_t> takeNumber(const char* counter);
    std::optional<std::int64_t> peekNumber(const char* counter);
    void checkDuplicate(store::TTzDbf& handle, const char* keyField);
    // Finds the record by key, changes and posts it under its record lock. False when there is
    // no such record or the post was dropped.
    bool changeRecord(store::TTzDbf& owner, const std::string& key,
                      const std::function<void(store::TTzDbf&)>& change);
    bool moveStock(std::int64_t code, Money delta, const std::function<void(store::TTzDbf&)>& extra = {});
    // Deletes the lines of one document: those found from `key` on the lines' first tag for
    // which `belongs` holds, giving back what each had taken with `giveBack` first.
    void deleteLines(store::TTzDbf& lines, const std::string& key, const std::function<bool(store::TTzDbf&)>& belongs,
                     const std::function<void(store::TTzDbf&)>& giveBack);
    // Document headers: the number from a counter into N_ALBARAN and C_ALBARAN; the party
    // code copied as text and the party's ULT_COMPRA stamped with the document's date; the
    // lines whose ticket number, read as a number, is the header's.
    void numberDocument(store::TTzDbf& header, const char* counter);
    void stampParty(store::TTzDbf& header, const char* codeField, const char* textField, store::TTzDbf& parties);
    void deleteNumberedLines(store::TTzDbf& header, store::TTzDbf& lines,
                             const std::function<void(store::TTzDbf&)>& giveBack);
    void inform(const std::string& text);
    std::string yearKey() const;

    // Sale and budget lines: refuse an incomplete line, find its article on `article` (a key
    // cursor of TB_ARTICULOS) and copy the article's code, family and tax, and the header's date.
    void completeLineFromArticle(store::TTzDbf& line, store::TTzDbf& header, detail::KeyLease& article);

    // Sale lines.
    void saleLineBeforePost(store::TTzDbf& line);
    void saleLineAfterPost(store::TTzDbf& line);
    std::optional<StockLine> saleLineStock(store::TTzDbf& line) const;
    void giveSaleLineBack(store::TTzDbf& line);
    // The open handle on the sale lines file whose key cursor serves line numbering.
    store::TTzDbf& saleLinesOwner();

    // Goods receipt lines.
    void purchaseLineBeforePost(store::TTzDbf& line);
    void purchaseLineAfterPost(store::TTzDbf& line);
    static std::string purchaseCosts(store::TTzDbf& line);
    void givePurchaseLineBack(store::TTzDbf& line);

    // Budget lines.
    void budgetLineBeforePost(store::TTzDbf& line);

    // Invoiced tickets: a line of one is refused (InvoicedTicket); a header's guarded fields
    // as stored when its edit began, and its FACTURA then.
    void refuseFrozenLine(store::TTzDbf& line);
    static std::string ticketGuard(store::TTzDbf& header);
    struct StoredTicket {
        std::string factura;
        std::string guard;
    };
    std::map<const store::TTzDbf*, StoredTicket> storedTickets_;
    // The number of the invoice being inserted, raised into N_FACT_CR once it is written.
    std::optional<std::int64_t> invoiceCounterToRaise_;

    const WorkstationState& state_;
    std::unique_ptr<detail::KeyCursors> keyCursors_;
    std::map<const store::TTzDbf*, const TableDef*> defs_;
    // Key text of a master record when its edit began: an edit that keeps it needs no check.
    std::map<const store::TTzDbf*, std::string> editKeys_;
    // The stock a stored sale line had taken when its edit began, per lines handle.
    std::map<const store::TTzDbf*, std::optional<StockLine>> storedSaleLines_;
    // The quantity of a goods receipt line taken out of stock while the line is edited.
    // A purchase line as stored when its edit began: what it had put into stock and the cost
    // and prices it had written into its article.
    struct StoredPurchase {
        StockLine stock;
        std::string costs;   // COSTO_EU, COSTOI_EU, VENTAF_EU, VENTAFI_EU as stored
    };
    std::optional<StoredPurchase> purchaseEditHold_;
};

}  // namespace korban::data
