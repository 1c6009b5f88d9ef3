// Where the sales and invoice listings take their rows from.
//
// ListingSaleSource walks the sale headers handle as the caller positioned, scoped and
// filtered it (a year of tickets streams page by page, nothing is copied), and answers two
// fields of its own besides the handle's: "BASE", the total less its four taxes, and "ESTADO",
// the status letter followed by "F" when the ticket is invoiced.
//
// ListingRowsSource serves rows held in memory (the issued invoices, sorted as the listing
// wants them). A row whose amount is missing prints nothing there and adds nothing to the sums:
// that is how an annulled invoice stays listed without counting.
#pragma once

#include "reports/report_source.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace korban::store {
class TTzDbf;
}

namespace korban::invoicing {

class ListingSaleSource : public reports::ReportSource {
public:
    explicit ListingSaleSource(store::TTzDbf& headers);
    bool first() override;
    bool next() override;
    int resolve(const QString& field) override;
    reports::FieldValue value(int reference) override;
    std::optional<double> number(int reference) override;

private:
    enum Own { kBase, kEstado, kOwnCount };
    store::TTzDbf& headers_;
    reports::TableSource table_;
};

class ListingRowsSource : public reports::ReportSource {
public:
    using Row = std::vector<reports::FieldValue>;
    // `fields` names the values of every row, in order.
    ListingRowsSource(QStringList fields, std::vector<Row> rows);
    bool first() override;
    bool next() override;
    int resolve(const QString& field) override;
    reports::FieldValue value(int reference) override;
    const std::vector<Row>& rows() const { return rows_; }

private:
    QStringList fields_;
    std::vector<Row> rows_;
    std::size_t at_ = 0;
};

}  // namespace korban::invoicing
