// The listing dialogs of sales (TF_IMP_ACDTO) and of issued invoices (TF_IMP_FCDTO) without
// their windows: the selection by number or by date, the two bound boxes with their presets,
// the status choice of the sales listing, the bound checks and their messages, and the report
// the preview shows. The forms (listing_forms.h) only forward to it; tests drive it directly.
//
// The bounds are parsed before anything is asked of the tables, and the range handed to the
// table store is written by this class from the parsed numbers and dates: what the user typed
// never becomes part of an expression. Each listing walks the tag of its order from the first
// bound to the last (sale headers by number or by date, invoices by number); invoices by date
// have no tag of their own and are sorted in memory.
#pragma once

#include "listing_sources.h"

#include "reports/banded_report.h"
#include "store/types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::app {
struct WorkstationState;
}
namespace korban::data {
class TDM_TABLAS;
}
namespace korban::store {
class TTzDbf;
}
namespace korban::ui {
class MessageService;
}

namespace korban::invoicing {

// What the listings read of the workstation.
struct ListingSettings {
    store::Date workDate;
    int workYear = 0;
    std::string taxRegime;            // "P" Iva, "C" IPSI, "I" IGIC
    std::array<int, 4> rates{};       // of the working year
    QString invoicePrinter;           // [Impresora] "Factura"; empty for the default printer
};
ListingSettings ListingSettingsOf(const app::WorkstationState& state);

enum class ListingBy { Number = 0, Date = 1 };
enum class SaleStatus { Todas = 0, Completas, Abiertas, Impagadas };

// The tables a listing opens for its life, each one only when it was closed, deleted records
// hidden; closing puts back what was opened.
class ListingTables {
public:
    ~ListingTables();
    // False (nothing left open) when one cannot be opened.
    bool open(const std::vector<store::TTzDbf*>& tables);
    void close();

private:
    std::vector<store::TTzDbf*> opened_;
};

// The message, titled "Operación Incompleta.", of a listing whose tables cannot be opened.
extern const char* const kListingTablesClosed;

class ListingDialogModel {
public:
    enum class Kind { Sales, Invoices };

    ListingDialogModel(Kind kind, data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages);
    ~ListingDialogModel();

    Kind kind() const { return kind_; }
    QString caption() const;
    QStringList modeCaptions() const;
    static QStringList statusCaptions();

    // Creation and closing: the payment methods, clients and the sale headers or invoices.
    // False after the message when they cannot be opened.
    bool open();
    void close();

    // The radio group: by number presets "0" and "999999" (digits only), by date the working
    // date in both boxes.
    void chooseMode(ListingBy mode);
    ListingBy mode() const { return mode_; }
    bool digitsOnly() const { return mode_ == ListingBy::Number; }
    QString from;   // "Desde......:"
    QString to;     // "Hasta.......:"
    SaleStatus status = SaleStatus::Todas;

    // Empty boxes take their defaults, the bounds are checked (message, and false with the
    // box to focus in failedBox()), the table is ranged and the report made. Null after a
    // refusal.
    std::unique_ptr<reports::BandedReport> preparePreview();
    int failedBox() const { return failedBox_; }

    // The range and filter the last preparePreview() gave the table store (empty for none).
    QString rangeText() const { return range_; }
    QString filterText() const { return filter_; }

private:
    struct NumberRange {
        long long from = 0, to = 0;
    };
    struct DateRange {
        store::Date from, to;
    };
    std::optional<NumberRange> numberBounds();
    std::optional<DateRange> dateBounds();
    bool refuse(int box, const QString& title, const QString& text);
    std::unique_ptr<reports::BandedReport> salesReport();
    std::unique_ptr<reports::BandedReport> invoicesReport();
    std::vector<ListingRowsSource::Row> invoiceRows(bool byDate);

    Kind kind_;
    data::TDM_TABLAS& tables_;
    ListingSettings settings_;
    ui::MessageService& messages_;
    ListingTables open_;
    ListingBy mode_ = ListingBy::Number;
    int failedBox_ = -1;
    QString range_;
    QString filter_;
    std::optional<NumberRange> numbers_;
    std::optional<DateRange> dates_;
};

// Ranges the sale headers on their number tag (DATOS_1) or date tag (DATOS_2) between two
// parsed bounds: the handle is positioned on the first record at or after the first bound and
// scoped to the run up to the last. Returns the scope given to the table store.
QString RangeSalesByNumber(store::TTzDbf& headers, long long from, long long to);
QString RangeSalesByDate(store::TTzDbf& headers, store::Date from, store::Date to);

}  // namespace korban::invoicing
