// The purchases of one client or provider in the working year, month by month: what the
// statistics forms chart. A client's purchases are the sale headers charged to it
// (TOTAL_EU), reached through the headers' client tag as a scope, so only that client's
// tickets are read however busy the year was. A provider's are the goods receipts from it,
// reached through the headers' provider tag, each summing its lines' cost with tax (quantity
// x cost, line by line, reached through the lines' note tag). Sums are exact (ten-thousandths).
// The tables are borrowed and left as they were (table_use.h).
#pragma once

#include "data/money.h"

#include <QColor>
#include <QString>

#include <array>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::catalogue {

struct MonthTotals {
    std::array<data::Money, 12> months{};
    data::Money total;
    bool read = false;   // false when the year's tables could not be opened
};

MonthTotals ClientPurchases(data::TDM_TABLAS& tables, long long client);
MonthTotals ProviderPurchases(data::TDM_TABLAS& tables, long long provider);

// "Compra Total : " + the total as "%8.2n" + " Euros".
QString TotalText(data::Money total);
// The bars: "Enero", "Febr." ... "Dic." and their colours.
const std::array<QString, 12>& MonthLabels();
const std::array<QColor, 12>& MonthColors();

}  // namespace korban::catalogue
