// The pictures of the till windows' buttons that the shell and the report windows do not
// already draw: opening and closing the till, the on-screen keypad, the refresh and the list
// of tills. Drawn in code so they stay sharp and need no files.
#pragma once

#include <QPixmap>

namespace korban::cash {

QPixmap OpenTillPicture(int size);
QPixmap CloseTillPicture(int size);
QPixmap KeypadPicture(int size);
QPixmap RefreshPicture(int size);
QPixmap TillListPicture(int size);

}  // namespace korban::cash
