// The pictures of the report windows' buttons (preview toolbar, listing dialogs), drawn in
// code so that they need no files. 40 x 40 pixels.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace korban::reports {

enum Icon { kWhole, kWidth, kNormal, kFirst, kPrior, kNext, kLast, kSetup, kExport, kPrint, kExit, kSearch };

QPixmap ReportIconPixmap(int icon);
QIcon drawIcon(int icon);

}  // namespace korban::reports
