// The maintenance forms (sort and pack with its gauge, security copy and restore, daily copies
// restore and delete, year-end close) rendered on an 800 x 600 screen into PNG files in `out`.
#pragma once

#include <QString>

void SaveMaintenanceForms(const QString& out);
