// The summaries' charts with Qt Charts: bars on a category axis, one colour per bar and the
// amount under each label, or a pie of slices. A view's accessible name is the chart's title
// and its accessible description lists every bar and amount, so a screen reader (and a test)
// reads what the picture shows.
#pragma once

#include "cash_summary_query.h"

#include <QtGlobal>

class QWidget;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace korban::cash {

// An empty chart view of that object name.
QChartView* MakeSummaryChartView(const QString& name, QWidget* parent);
// Replaces what the view shows by the bars of `chart`. `width`: the room the view will have
// (a view on a tab not yet shown has no size of its own yet); 0 takes the view's width.
void ShowBarChart(QChartView* view, const SummaryChart& chart, int width = 0);
// Replaces what the view shows by a pie of `chart`'s bars (slices below zero are left out).
void ShowPieChart(QChartView* view, const SummaryChart& chart);

}  // namespace korban::cash
