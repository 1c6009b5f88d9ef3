// The two page listings of sales and invoices, on A4 landscape: Tprn_r_Cdto lists sale headers
// (the sales listing and the listing of sales not invoiced), Tprn_ft_Cdto lists issued
// invoices. Both end with the sums of the base, the four taxes and the total.
//
// Element names, for callers and tests: "lb_titulo" (the heading), "lb_<column>" and
// "db_<column>" for each column, "sum_<column>" for each sum; the tax columns are
// "iva1".."iva4", the base "base", the total "total".
#pragma once

#include "reports/banded_report.h"

#include <QString>

#include <array>
#include <string>

namespace korban::invoicing {

// The records these reports read: a sale header source or a list of invoice rows
// (listing_sources.h), both answering the field names of the columns.
class Tprn_r_Cdto : public reports::BandedReport {
public:
    // `heading` "Relación de Facturas Simplificadas" unless the caller lists something else.
    explicit Tprn_r_Cdto(const QString& heading = QStringLiteral("Relación de Facturas Simplificadas"));
};

class Tprn_ft_Cdto : public reports::BandedReport {
public:
    Tprn_ft_Cdto();
};

// Titles the base and tax columns with the labels of the working year's rates: "Iva 10%"
// ("IPSI ", "IGIC " by the tax regime).
void SetTaxTitles(reports::BandedReport& report, const std::string& taxRegime, const std::array<int, 4>& rates);

// A4, 210 x 297 mm, 10 mm margins; landscape for the listings.
reports::PageSetup A4Page(bool landscape);

}  // namespace korban::invoicing
