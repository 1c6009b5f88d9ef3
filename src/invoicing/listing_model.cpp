/*
 * Runs the sales and issued-invoice listings. It opens the tables they need, checks the two bound
 * boxes for the chosen mode, and builds a banded report ready to preview. Callers open, then
 * chooseMode, optionally edit from, to and status, then call preparePreview. preparePreview
 * validates through numberBounds or dateBounds, which may rewrite blank boxes and set failedBox_
 * to the refused box, and then builds salesReport or invoicesReport. Sales are read from the
 * header table through a while range and a status filter, while invoices are copied into in-memory
 * rows.
 */
#include "listing_model.h"

#include "document_number.h"
#include "listing_layouts.h"

#include "app/workstation_state.h"
#include "data/money.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace korban::invoicing {
namespace {

const QString kInformation = QStringLiteral("Información");
const QString kNumberReversed = QStringLiteral("El Nº de Albaran Inicial no puede ser mayor que el final");
const QString kDateReversed = QStringLiteral("La Fecha Inicial no puede ser mayor que la Final");

// A whole number typed in a bound box: digits only, blanks around them allowed, at most nine
// digits (a sale number has six, an invoice number eight).
std::optional<long long> wholeNumber(const QString& text) {
    // Accepts 1 to 9 digits after trimming. Nine digits always fit a long long, so from_chars
    // cannot overflow. For example, " 0042 " gives 42, while "-1" and "1e3" are refused.
    const std::string s = text.trimmed().toStdString();
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

// Amounts are parsed from the field's text form into Money rather than read as a floating-point
// value.
data::Money moneyOf(store::TTzDbf& table, const std::string& field) {
    return data::Money::parse(table.FieldByName(field).AsString());
}

// An amount carries only its number, so the report formats it with the column mask. A text value
// is trimmed and carries no number.
reports::FieldValue amount(data::Money value) { return {QString(), value.toDouble(), {}}; }
reports::FieldValue text(const std::string& value) { return {QString::fromStdString(value).trimmed(), std::nullopt, {}}; }

}  // namespace

const char* const kListingTablesClosed = "Se ha producido un Error: No se puede abrir el Fichero de Facturas de Contado";

ListingSettings ListingSettingsOf(const app::WorkstationState& state) {
    ListingSettings s;
    s.workDate = state.work_date;
    s.workYear = state.work_year;
    s.taxRegime = state.tax_regime;
    s.rates = state.vat_rates;
    // Trimmed, so a name padded with blanks becomes empty.
    s.invoicePrinter = QString::fromStdString(state.invoice_printer).trimmed();
    return s;
}

ListingTables::~ListingTables() { close(); }

bool ListingTables::open(const std::vector<store::TTzDbf*>& tables) {
    try {
        // Each failure while opening is caught below. The catch closes every table opened so far,
        // so a partial open leaves none of them open.
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        for (store::TTzDbf* t : tables) {
            if (t->Active()) continue;   // a caller's open table stays as it is
            t->HideDeletedRecs = true;
            t->Open();
            opened_.push_back(t);
        }
        return true;
    } catch (const std::exception&) {
        close();
        return false;
    }
}

void ListingTables::close() {
    // Tables close in the reverse order of opening. Each one loses its while range and filter
    // before it closes.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
        (*it)->SetWhileTo("");
        (*it)->SetFilterTo("");
        (*it)->Close();
    }
    opened_.clear();
}

// Seeks the first header at or after `from` on tag DATOS_1, then limits reading with a while
// condition. The old while is cleared before the seek. The condition text is returned; for
// example, from 5 to 20 gives "N_ALBARAN>=5 .AND. N_ALBARAN<=20".
QString RangeSalesByNumber(store::TTzDbf& headers, long long from, long long to) {
    const QString range = QStringLiteral("N_ALBARAN>=%1 .AND. N_ALBARAN<=%2").arg(from).arg(to);
    headers.SetWhileTo("");
    headers.SetOrderToTag("DATOS_1");
    headers.FindNear(std::to_string(from));
    headers.SetWhileTo(range.toStdString());
    return range;
}

// Works like the number range, but on tag DATOS_2. The seek key is the date's dtos form, and the
// condition writes the dates in dmy form inside braces.
QString RangeSalesByDate(store::TTzDbf& headers, store::Date from, store::Date to) {
    const QString range = QStringLiteral("FECHA>={%1} .AND. FECHA<={%2}")
                              .arg(QString::fromStdString(from.dmy()), QString::fromStdString(to.dmy()));
    headers.SetWhileTo("");
    headers.SetOrderToTag("DATOS_2");
    headers.FindNear(from.dtos());
    headers.SetWhileTo(range.toStdString());
    return range;
}

ListingDialogModel::ListingDialogModel(Kind kind, data::TDM_TABLAS& tables, ListingSettings settings,
                                       ui::MessageService& messages)
    : kind_(kind), tables_(tables), settings_(std::move(settings)), messages_(messages) {}

ListingDialogModel::~ListingDialogModel() { close(); }

QString ListingDialogModel::caption() const {
    return kind_ == Kind::Sales ? QStringLiteral("Consultas Impresas \"Facturas Simplificadas\"")
                                : QStringLiteral("Consultas Impresas \"Facturas Emitidas\"");
}

QStringList ListingDialogModel::modeCaptions() const {
    return {kind_ == Kind::Sales ? QStringLiteral("por &Numero Factura") : QStringLiteral("por &Numero de Factura"),
            QStringLiteral("por &Fecha")};
}

QStringList ListingDialogModel::statusCaptions() {
    return {QStringLiteral("Todas"), QStringLiteral("Completas"), QStringLiteral("Abiertas"), QStringLiteral("Impagadas")};
}

// The record table depends on the kind; the payment and client tables open with it. On failure the
// error is shown and ListingTables leaves nothing open.
bool ListingDialogModel::open() {
    store::TTzDbf& records = kind_ == Kind::Sales ? tables_.TB_CDTO_CAB : tables_.TB_FAC_CDTO;
    if (!open_.open({&tables_.TB_FPAGOS, &tables_.TB_CLIENTES, &records})) {
        messages_.error(QStringLiteral("Operación Incompleta."), QString::fromUtf8(kListingTablesClosed));
        return false;
    }
    // The records are left on tag DATOS_1.
    records.SetOrderToTag("DATOS_1");
    return true;
}

void ListingDialogModel::close() { open_.close(); }

// Sets the default bounds: 0 to 999999 for numbers, or the work date in both boxes for dates.
void ListingDialogModel::chooseMode(ListingBy mode) {
    mode_ = mode;
    if (mode == ListingBy::Number) {
        from = QStringLiteral("0");
        to = QStringLiteral("999999");
    } else {
        from = to = QString::fromStdString(settings_.workDate.dmy());
    }
}

bool ListingDialogModel::refuse(int box, const QString& title, const QString& text) {
    // Box 0 is from and box 1 is to. The value stays set until the next preparePreview resets it
    // to -1.
    failedBox_ = box;
    messages_.information(title, text);
    return false;
}

std::optional<ListingDialogModel::NumberRange> ListingDialogModel::numberBounds() {
    // Blank boxes are filled in place. An empty to becomes 9999999, seven digits, which is one
    // digit more than the default set by chooseMode.
    if (from.trimmed().isEmpty()) from = QStringLiteral("0");
    if (to.trimmed().isEmpty()) to = QStringLiteral("9999999");
    const QString* boxes[] = {&from, &to};
    NumberRange range;
    long long* values[] = {&range.from, &range.to};
    for (int box = 0; box < 2; ++box) {
        const std::optional<long long> n = wholeNumber(*boxes[box]);
        if (!n) {
            refuse(box, QStringLiteral("Valor Incorrecto."),
                   QStringLiteral("\"%1\" no es un número válido: escriba solo cifras.").arg(boxes[box]->trimmed()));
            return std::nullopt;
        }
        *values[box] = *n;
    }
    // A reversed range, such as from 50 to 10, is reported against the from box.
    if (range.to < range.from) {
        refuse(0, kInformation, kNumberReversed);
        return std::nullopt;
    }
    return range;
}

std::optional<ListingDialogModel::DateRange> ListingDialogModel::dateBounds() {
    const QString today = QString::fromStdString(settings_.workDate.dmy());
    // Blank boxes become the work date. A date that fromDmy returns blank counts as invalid.
    if (from.trimmed().isEmpty()) from = today;
    if (to.trimmed().isEmpty()) to = today;
    const QString* boxes[] = {&from, &to};
    DateRange range;
    store::Date* values[] = {&range.from, &range.to};
    for (int box = 0; box < 2; ++box) {
        const store::Date d = store::Date::fromDmy(boxes[box]->toStdString());
        if (d.isBlank()) {
            refuse(box, QStringLiteral("Fecha Incorrecta."),
                   QStringLiteral("\"%1\" no es una fecha válida: escríbala como dd/mm/aaaa.").arg(boxes[box]->trimmed()));
            return std::nullopt;
        }
        *values[box] = d;
    }
    if (range.to < range.from) {
        refuse(0, kInformation, kDateReversed);
        return std::nullopt;
    }
    return range;
}

std::unique_ptr<reports::BandedReport> ListingDialogModel::preparePreview() {
    // Clears failedBox_ and both ranges first, so a refused attempt leaves no stale bounds.
    // Whenever a report is returned, exactly one of numbers_ and dates_ is set, and the report
    // builders read whichever one is set.
    failedBox_ = -1;
    numbers_.reset();
    dates_.reset();
    if (mode_ == ListingBy::Number) {
        numbers_ = numberBounds();
        if (!numbers_) return nullptr;
    } else {
        dates_ = dateBounds();
        if (!dates_) return nullptr;
    }
    return kind_ == Kind::Sales ? salesReport() : invoicesReport();
}

std::unique_ptr<reports::BandedReport> ListingDialogModel::salesReport() {
    store::TTzDbf& headers = tables_.TB_CDTO_CAB;
    // The old filter is dropped before the range seek, and the status filter is applied
    // afterwards.
    headers.SetFilterTo("");
    range_ = numbers_ ? RangeSalesByNumber(headers, numbers_->from, numbers_->to)
                      : RangeSalesByDate(headers, dates_->from, dates_->to);
    static const char* const kStatusFilter[] = {"", "SITUACION='C'", "SITUACION='P'", "SITUACION='I'"};
    // The integer value of status indexes the four filters, so it must be 0 to 3. The entries are:
    // no filter, C, P and I.
    filter_ = QString::fromLatin1(kStatusFilter[static_cast<int>(status)]);
    headers.SetFilterTo(filter_.toStdString());
    // The source is built on the table positioned at the first record that matches both the range
    // and the filter.
    headers.First();
    auto report = std::make_unique<Tprn_r_Cdto>();
    SetTaxTitles(*report, settings_.taxRegime, settings_.rates);
    report->printerName = settings_.invoicePrinter;
    report->setSource(std::make_unique<ListingSaleSource>(headers));
    return report;
}

// The invoices of the bounds, read into memory: by number in the order of their tag, by date
// sorted on the date and then the number (the invoices have no date tag). The table is left
// without range or filter.
std::vector<ListingRowsSource::Row> ListingDialogModel::invoiceRows(bool byDate) {
    store::TTzDbf& invoices = tables_.TB_FAC_CDTO;
    invoices.SetWhileTo("");
    invoices.SetFilterTo("");
    invoices.SetOrderToTag("DATOS_1");
    // By date there is no tag to seek on, so the whole table is filtered on FECHA. By number, a
    // seek plus a while range limits the read and the filter stays empty.
    if (byDate) {
        range_.clear();
        filter_ = QStringLiteral("FECHA>={%1} .AND. FECHA<={%2}")
                      .arg(QString::fromStdString(dates_->from.dmy()), QString::fromStdString(dates_->to.dmy()));
        invoices.SetFilterTo(filter_.toStdString());
        invoices.First();
    } else {
        filter_.clear();
        range_ = QStringLiteral("FACTURA>=%1 .AND. FACTURA<=%2").arg(numbers_->from).arg(numbers_->to);
        invoices.FindNear(std::to_string(numbers_->from));
        invoices.SetWhileTo(range_.toStdString());
        invoices.First();
    }
    struct Keyed {
        store::Date date;
        ListingRowsSource::Row row;
    };
    std::vector<Keyed> read;
    // Stops at the end of the table, or at once when no visible record matches.
    for (; !invoices.Eof() && !invoices.IsEmpty(); invoices.Next()) {
        Keyed k;
        k.date = invoices.FieldByName("FECHA").AsDate();
        const long number = static_cast<long>(invoices.FieldByName("FACTURA").AsInteger());
        k.row = {{documentNumber(settings_.workYear, number), std::nullopt, {}},
                 text(invoices.FieldByName("NOMBRE").AsString()),
                 text(k.date.dmy())};
        // An annulled invoice puts ANULADA where the base would be. The row is then padded to nine
        // cells, the column count, with empty values that hold no amounts.
        if (invoices.FieldByName("SITUACION").AsString() == "A") {
            // Annulled: listed so that the numbering shows no gap, counted nowhere.
            k.row.push_back({QStringLiteral("ANULADA"), std::nullopt, {}});
            k.row.resize(9);
        } else {
            // The base is derived as the total minus the four taxes. For example, a total of
            // 121.00 with 21.00 in IVA1 and zero elsewhere gives a base of 100.00.
            data::Money base = moneyOf(invoices, "TOTAL_EU");
            std::vector<reports::FieldValue> taxes;
            for (int t = 1; t <= 4; ++t) {
                const data::Money tax = moneyOf(invoices, "IVA" + std::to_string(t) + "_EU");
                base -= tax;
                taxes.push_back(amount(tax));
            }
            k.row.push_back(amount(base));
            k.row.insert(k.row.end(), taxes.begin(), taxes.end());
            k.row.push_back(amount(moneyOf(invoices, "TOTAL_EU")));
        }
        read.push_back(std::move(k));
    }
    invoices.SetWhileTo("");
    invoices.SetFilterTo("");
    // stable_sort keeps the tag's number order among rows with the same date, so the result is
    // ordered by date and then by number.
    if (byDate)
        std::stable_sort(read.begin(), read.end(), [](const Keyed& a, const Keyed& b) { return a.date < b.date; });
    std::vector<ListingRowsSource::Row> rows;
    rows.reserve(read.size());
    for (Keyed& k : read) rows.push_back(std::move(k.row));
    return rows;
}

std::unique_ptr<reports::BandedReport> ListingDialogModel::invoicesReport() {
    // Date order is chosen when dates_ is set. The nine field names below match, in order, the
    // cells of each row and the fields of kInvoiceColumns.
    auto rows = invoiceRows(dates_.has_value());
    auto report = std::make_unique<Tprn_ft_Cdto>();
    SetTaxTitles(*report, settings_.taxRegime, settings_.rates);
    report->printerName = settings_.invoicePrinter;
    report->setSource(std::make_unique<ListingRowsSource>(
        QStringList{QStringLiteral("FACTURA"), QStringLiteral("NOMBRE"), QStringLiteral("FECHA"), QStringLiteral("BASE"),
                    QStringLiteral("IVA1_EU"), QStringLiteral("IVA2_EU"), QStringLiteral("IVA3_EU"),
                    QStringLiteral("IVA4_EU"), QStringLiteral("TOTAL_EU")},
        std::move(rows)));
    return report;
}

}  // namespace korban::invoicing
