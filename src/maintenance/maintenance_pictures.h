// The pictures of the maintenance forms' accept and cancel buttons, drawn so they stay sharp
// at any size.
#pragma once

#include <QPixmap>

namespace korban::maintenance {

QPixmap AcceptPicture(int size);   // a green tick
QPixmap CancelPicture(int size);   // a red cross

}  // namespace korban::maintenance
