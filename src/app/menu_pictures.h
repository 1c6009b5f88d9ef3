// The pictures of the shell, drawn rather than loaded so they stay sharp at any size: the
// twelve group pictures of the main menu, the exit door, the tower beside the information
// group, the "not allowed" sign, the copy and network indicators, the splash, and the pictures
// of the parameters editor and the printing switches.
#pragma once

#include <QPixmap>
#include <QSize>

namespace korban::app {

QPixmap GroupPicture(int group, int size);   // groups 1..12
QPixmap ExitPicture(int size);
QPixmap TowerPicture(int size);
QPixmap NotAllowedPicture(int size);
QPixmap CopyDonePicture(int size);           // CP_SI
QPixmap CopyMissingPicture(int size);        // CP_NO
QPixmap NetworkPicture(int size);            // CP_RED
QPixmap SplashPicture(QSize size);
// Pictures of the parameters editor and the printing switches.
QPixmap PrinterPicture(int size);            // the switches' printer buttons
QPixmap KeyboardPicture(int size);           // the on-screen keyboard button
QPixmap FolderPicture(int size);             // the network folder chooser
QPixmap GeneralSalePicture(int size);        // page "Varios"; stored in the general-sale article

}  // namespace korban::app
