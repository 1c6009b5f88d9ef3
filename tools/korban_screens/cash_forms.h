// The sales queries rendered into PNG files in `out`: the operations query's three pages, both
// Z windows with a result, the statistics chooser, the Z page report and the Z roll list.
#pragma once

#include <QString>

void SaveCashForms(const QString& out);

// The cash summaries: every window with a result, its chart tabs, the family pie, the day
// summary's roll report and the family page report.
void SaveCashSummaryForms(const QString& out);
