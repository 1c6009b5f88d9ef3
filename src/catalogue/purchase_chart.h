// PurchaseChart: the statistics forms' bar chart (Qt Charts): twelve bars, one per month of
// the working year in its own colour, labelled "Enero" ... "Dic." with the month's amount
// beneath, a value axis in euros. Empty, it shows twelve empty bars. Owned by its form.
#pragma once

#include "party_statistics.h"

#include <QChartView>

class QBarSet;
class QBarCategoryAxis;
class QValueAxis;

namespace korban::catalogue {

// No Q_OBJECT: it has no signals, and moc cannot read the chart headers under C++20.
class PurchaseChart : public QChartView {
public:
    explicit PurchaseChart(QWidget* parent = nullptr);

    void show(const MonthTotals& totals);
    void clear();
    // What the bars show, for tests: the value of month 0..11 and its axis label.
    double value(int month) const;
    QString label(int month) const;
    int barCount() const;

private:
    std::array<QBarSet*, 12> sets_{};
    QBarCategoryAxis* months_ = nullptr;
    QValueAxis* amounts_ = nullptr;
};

}  // namespace korban::catalogue
