// The settings forms of the shell (parameters editor, printer picker, printing switches, folder
// chooser) rendered at 800 x 600 into PNG files in `out`.
#pragma once

#include <QString>

void SaveSettingsForms(const QString& out);
