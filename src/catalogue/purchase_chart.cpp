#include "purchase_chart.h"

#include "ui/number_format.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QLocale>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace korban::catalogue {

// One set per month, holding a value only in its own month: stacked, each bar takes its
// month's colour.
PurchaseChart::PurchaseChart(QWidget* parent) : QChartView(parent) {
    setObjectName("DBChart1");
    setAccessibleName(QStringLiteral("Compras por mes"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* series = new QStackedBarSeries(chart);
    series->setBarWidth(0.7);
    for (int m = 0; m < 12; ++m) {
        sets_[m] = new QBarSet(MonthLabels()[m]);
        sets_[m]->setColor(MonthColors()[m]);
        sets_[m]->setBorderColor(MonthColors()[m].darker(140));
        for (int i = 0; i < 12; ++i) sets_[m]->append(0);
        series->append(sets_[m]);
    }
    chart->addSeries(series);
    months_ = new QBarCategoryAxis(chart);
    // Twelve months side by side on an 800 px screen: a size at which "Agosto" and its
    // amount fit their bar's width instead of being cut.
    QFont small = months_->labelsFont();
    small.setPointSizeF(8.5);
    months_->setLabelsFont(small);
    amounts_ = new QValueAxis(chart);
    amounts_->setLabelFormat(QStringLiteral("%.0f €"));
    chart->addAxis(months_, Qt::AlignBottom);
    chart->addAxis(amounts_, Qt::AlignLeft);
    series->attachAxis(months_);
    series->attachAxis(amounts_);
    setChart(chart);
    clear();
}

int PurchaseChart::barCount() const { return months_->count(); }

double PurchaseChart::value(int month) const { return sets_[month]->at(month); }

// The axis labels are rich text (the amount on a second line); the label as plain text.
QString PurchaseChart::label(int month) const { return months_->at(month).replace(QStringLiteral("<br>"), QStringLiteral("\n")); }

void PurchaseChart::clear() { show(MonthTotals{}); }

void PurchaseChart::show(const MonthTotals& totals) {
    QStringList labels;
    double top = 0, low = 0;
    for (int m = 0; m < 12; ++m) {
        const double amount = totals.months[m].toDouble();
        sets_[m]->replace(m, amount);
        top = std::max(top, amount);
        low = std::min(low, amount);
        labels << MonthLabels()[m] + QStringLiteral("<br>") + ui::formatAmount(amount, 0);
    }
    months_->clear();
    months_->append(labels);
    // A round top a little above the highest month; an empty year still shows its axis.
    const double step = top <= 0 ? 1 : std::pow(10.0, std::floor(std::log10(top)));
    amounts_->setRange(low, top <= 0 ? 100 : std::ceil(top * 1.1 / step) * step);
    amounts_->applyNiceNumbers();
}

}  // namespace korban::catalogue
