#include "cash_summary_charts.h"

#include "amount_text.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace korban::cash {
namespace {

QString amountText(Money m) { return QString::fromStdString(FormatTrimmed(m)) + QStringLiteral(" €"); }

// A bar's label in lines short enough for its column, then its amount: the axis elides a line
// that does not fit rather than wrapping it.
QString categoryLabel(const ChartBar& bar, int perLine, bool crowded) {
    QStringList lines;
    for (const QString& word : bar.label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && lines.back().size() + 1 + word.size() <= perLine) lines.back() += QLatin1Char(' ') + word;
        else lines << word;
    }
    // Ten bars leave no room for the euro sign; the axis on the left says what the figures are.
    lines << (crowded ? QString::fromStdString(FormatTrimmed(bar.amount)) : amountText(bar.amount));
    return lines.join(QStringLiteral("<br>"));
}

QChart* freshChart(QChartView* view, const SummaryChart& chart) {
    auto* c = new QChart;
    c->setTitle(chart.title);
    QFont title = c->titleFont();
    title.setBold(true);
    title.setPointSize(11);
    c->setTitleFont(title);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));
    QChart* old = view->chart();
    view->setChart(c);
    delete old;
    view->setAccessibleName(chart.title);
    view->setAccessibleDescription(chart.description());
    view->setToolTip(chart.description().replace(QStringLiteral("; "), QStringLiteral("\n")));
    return c;
}

}  // namespace

QChartView* MakeSummaryChartView(const QString& name, QWidget* parent) {
    auto* view = new QChartView(new QChart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    return view;
}

void ShowBarChart(QChartView* view, const SummaryChart& chart, int width) {
    QChart* c = freshChart(view, chart);
    // One set per bar, holding its value only in its own category, so each bar has its colour
    // and stands centred over its label.
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.6);
    QStringList categories;
    double low = 0, high = 0;
    const int count = static_cast<int>(chart.bars.size());
    // Under about 110 pixels a bar, the labels go in a smaller font and the amounts lose the
    // euro sign, so nothing is cut.
    const bool crowded = count > 0 && (count > 6 || (width > 0 ? width : view->width()) / count < 110);
    for (int i = 0; i < count; ++i) {
        const ChartBar& bar = chart.bars[static_cast<std::size_t>(i)];
        auto* set = new QBarSet(bar.label);
        set->setColor(bar.colour);
        set->setBorderColor(bar.colour.darker(130));
        for (int j = 0; j < count; ++j) *set << (j == i ? bar.amount.toDouble() : 0.0);
        series->append(set);
        categories << categoryLabel(bar, crowded ? 8 : 14, crowded);
        low = std::min(low, bar.amount.toDouble());
        high = std::max(high, bar.amount.toDouble());
    }
    c->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    QFont small = axisX->labelsFont();
    small.setPointSize(count > 6 ? 6 : crowded ? 7 : 8);
    axisX->setLabelsFont(small);
    c->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    if (high <= low) high = low + 1;
    axisY->setRange(low < 0 ? low * 1.1 : 0, high * 1.1);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setTitleText(QStringLiteral("Euros"));
    axisY->applyNiceNumbers();
    axisY->setLabelsFont(small);
    c->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    c->legend()->hide();
}

void ShowPieChart(QChartView* view, const SummaryChart& chart) {
    QChart* c = freshChart(view, chart);
    auto* series = new QPieSeries;
    double total = 0;
    for (const ChartBar& bar : chart.bars)
        if (bar.amount > Money()) total += bar.amount.toDouble();
    for (const ChartBar& bar : chart.bars) {
        if (!(bar.amount > Money())) continue;
        auto* slice = series->append(bar.label + QStringLiteral("  ") + amountText(bar.amount), bar.amount.toDouble());
        slice->setColor(bar.colour);
        const double share = total > 0 ? bar.amount.toDouble() * 100.0 / total : 0;
        // Only slices wide enough carry their share; the legend names every one.
        slice->setLabel(QString::number(share, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %"));
        slice->setLabelVisible(share >= 4.0);
        slice->setProperty("legendText", bar.label + QStringLiteral("  ") + amountText(bar.amount));
    }
    series->setPieSize(0.75);
    c->addSeries(series);
    c->legend()->setAlignment(Qt::AlignRight);
    QFont small = c->legend()->font();
    small.setPointSize(8);
    c->legend()->setFont(small);
    // The legend shows names and amounts; the slices show their share.
    const auto markers = c->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < series->count(); ++i)
        markers[i]->setLabel(series->slices()[i]->property("legendText").toString());
}

}  // namespace korban::cash
