// The listing dialogs of the article, client and provider files without their windows: the
// selection mode with its order, bound boxes and defaults, the bound check, the filter that
// the listing covers, the search each bound box offers, the article selection of the
// selection mode with its temporary table, and the report the preview shows. The forms
// (listing_forms.h) only forward to it; tests drive it directly.
#pragma once

#include "banded_report.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::store {
class TTzDbf;
}
namespace korban::ui {
class MessageService;
}

namespace korban::reports {

enum class ListingKind { Articulos, Tarifas, Minimos, Inventario, Clientes, Proveedores };

// One column of the record search a bound box opens (the search dialog's parallel lists).
struct SearchColumn {
    QString title;
    QString field;
    QString tag;
    QString kind;    // "N" or "C"
    QString width;   // pixels as text; empty keeps the grid's width
};

// What a bound box's search asks of the record search dialog; the dialog answers with the
// chosen record number (empty when cancelled or the table is empty).
struct SearchRequest {
    QString title;
    std::filesystem::path folder;
    QString table;
    QString index;
    std::vector<SearchColumn> columns;
};

struct ListingMode {
    QString caption;        // the radio item ("por &Códigos de Artículos")
    std::string tag;        // order of the handle
    int maxLength = 0;      // of the bound boxes
    int width = 0;          // pixels
    QString fromDefault;    // written into an empty "Desde"
    QString toDefault;
    bool numeric = false;   // bounds compared and filtered as whole numbers
    bool digitsOnly = false;  // the boxes take only digits and backspace
    QString field;          // the field the filter bounds and the search returns
    QString message;        // when "Desde" is above "Hasta"
    bool selection = false; // the article selection mode
};

class ListingModel {
public:
    ListingModel(ListingKind kind, data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
                 ui::MessageService& messages);
    ~ListingModel();

    ListingKind kind() const { return kind_; }
    QString caption() const { return caption_; }
    const std::vector<ListingMode>& modes() const { return modes_; }
    store::TTzDbf& table() { return *table_; }

    // Creation and closing of the dialog: the tables it needs, deleted records hidden; on
    // closing the filter is cleared and the tables closed.
    void open();
    void close();

    // Activation and the radio group: the order, the emptied boxes, their length and width.
    void chooseMode(int mode);
    int mode() const { return mode_; }
    const ListingMode& currentMode() const { return modes_.at(mode_); }
    QString from;   // "Desde......:"
    QString to;     // "Hasta.......:"

    // The valued inventory's stock and value choices (0..2); a value choice re-applies the
    // current mode, which empties the bounds.
    int stockChoice = 0;
    void chooseValue(int choice);
    int valueChoice() const { return valueChoice_; }

    // The article selection: grid moves, list changes, "Ordenados".
    bool seekCode(const QString& code);
    bool seekReference(const QString& reference);
    void addSelected(const QString& code);
    void removeSelected(int index);
    void setOrdered(bool ordered);
    bool ordered() const { return ordered_; }
    const QStringList& selected() const { return selected_; }

    // The search of a bound box: nothing (after the "empty table" message) when the table
    // has no records; then acceptSearch() with the record number the search returned.
    std::optional<SearchRequest> searchRequest();
    void acceptSearch(const QString& registro, bool toBox);

    // The preview step: defaults into empty boxes, the bound check (message and false), the
    // filter, the first record; then the report to preview. Null after a refusal.
    std::unique_ptr<BandedReport> preparePreview();
    // The filter the last preparePreview() set (empty in the selection mode).
    QString filterText() const { return filter_; }

private:
    bool checkBounds();
    QString buildFilter() const;
    std::unique_ptr<BandedReport> makeReport(store::TTzDbf& bound);
    std::unique_ptr<BandedReport> prepareSelection();
    void openTemporary();

    ListingKind kind_;
    data::TDM_TABLAS& tables_;
    std::filesystem::path dataFolder_;
    bool quantityDecimals_;
    ui::MessageService& messages_;
    QString caption_;
    std::vector<ListingMode> modes_;
    store::TTzDbf* table_ = nullptr;
    std::vector<store::TTzDbf*> opened_;
    int mode_ = 0;
    int valueChoice_ = 0;
    QStringList selected_;
    bool ordered_ = false;
    QString filter_;
    std::unique_ptr<store::TTzDbf> temporary_;
};

// The xBase text literal of a typed bound: whatever the user typed stays a literal, never
// part of the expression.
QString XbaseLiteral(const QString& text);

}  // namespace korban::reports
