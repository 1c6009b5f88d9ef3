/*
 * Two report sources. ListingSaleSource wraps a TableSource over the sale headers and numbers its
 * own two fields ahead of the table's: references 0 and 1 are BASE and ESTADO, and a table field
 * the TableSource resolves to 3 is handed out as 5 and shifted back by value and number.
 * ListingRowsSource serves in-memory rows, where a field's reference is its position in the field
 * list. Both resolve only the part after the last dot, so a prefixed name like "X.BASE" matches.
 */
#include "listing_sources.h"

#include "data/money.h"
#include "store/tzdbf.h"

namespace korban::invoicing {
namespace {

data::Money moneyOf(store::TTzDbf& table, const char* field) {
    return data::Money::parse(table.FieldByName(field).AsString());
}

}  // namespace

ListingSaleSource::ListingSaleSource(store::TTzDbf& headers) : headers_(headers), table_(headers) {}

bool ListingSaleSource::first() { return table_.first(); }
bool ListingSaleSource::next() { return table_.next(); }

int ListingSaleSource::resolve(const QString& field) {
    const QString name = field.section(QLatin1Char('.'), -1);
    if (name.compare(QLatin1String("BASE"), Qt::CaseInsensitive) == 0) return kBase;
    if (name.compare(QLatin1String("ESTADO"), Qt::CaseInsensitive) == 0) return kEstado;
    const int ref = table_.resolve(name);
    // A negative (unknown) reference from the table is passed on unchanged, not shifted.
    return ref < 0 ? ref : ref + kOwnCount;
}

reports::FieldValue ListingSaleSource::value(int reference) {
    if (reference == kBase) {
        // What the ticket charged without its taxes, exact to the ten-thousandth.
        data::Money base = moneyOf(headers_, "TOTAL_EU");
        // The subtraction is done in Money and converted to double only at the end; for example
        // TOTAL_EU 121.00 with IVA1_EU 21.00 and the other taxes 0 gives 100.00.
        for (const char* tax : {"IVA1_EU", "IVA2_EU", "IVA3_EU", "IVA4_EU"}) base -= moneyOf(headers_, tax);
        return {QString(), base.toDouble(), {}};
    }
    if (reference == kEstado) {
        // Both fields are trimmed before use: SITUACION " C " with FACTURADO "S" gives "CF"; with
        // any other FACTURADO it gives "C".
        QString status = QString::fromStdString(headers_.FieldByName("SITUACION").AsString()).trimmed();
        if (QString::fromStdString(headers_.FieldByName("FACTURADO").AsString()).trimmed() == QLatin1String("S"))
            status += QLatin1Char('F');
        return {status, std::nullopt, {}};
    }
    return table_.value(reference - kOwnCount);
}

std::optional<double> ListingSaleSource::number(int reference) {
    // Own fields go through value(), so BASE yields its number and ESTADO yields none.
    if (reference < kOwnCount) return value(reference).number;
    return table_.number(reference - kOwnCount);
}

ListingRowsSource::ListingRowsSource(QStringList fields, std::vector<Row> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

bool ListingRowsSource::first() {
    at_ = 0;
    return !rows_.empty();
}

// Moving past the end leaves at_ beyond the rows, and value() then answers an empty FieldValue.
bool ListingRowsSource::next() { return ++at_ < rows_.size(); }

int ListingRowsSource::resolve(const QString& field) {
    const QString name = field.section(QLatin1Char('.'), -1);
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

reports::FieldValue ListingRowsSource::value(int reference) {
    // Covers both an exhausted walk and an unresolved (negative) reference.
    if (at_ >= rows_.size() || reference < 0) return {};
    const Row& row = rows_[at_];
    return reference < static_cast<int>(row.size()) ? row[reference] : reports::FieldValue{};
}

}  // namespace korban::invoicing
