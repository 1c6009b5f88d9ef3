// Pictures for the touch buttons of articles and families. A picture file is stored byte for
// byte in the record's PICTURE memo, so any format the program shows (JPEG, PNG, BMP, GIF...)
// keeps its quality. Two files are refused with a message instead of being stored: one that is
// not a picture, and one larger than kMaxPictureBytes. A button is a few hundred pixels wide,
// and the terminal reads the pictures of a whole family at every touch, over the network on
// most workstations: a phone photo of several megabytes would slow every touch for nothing.
#pragma once

#include <QByteArray>
#include <QString>

namespace korban::catalogue {

// 256 KB: a 1024x768 JPEG of good quality fits; a designer button (JPEG quality 60) takes
// about 10 KB.
inline constexpr qint64 kMaxPictureBytes = 256 * 1024;

struct PictureLoad {
    QByteArray bytes;     // the file, when it may be stored
    QString title;        // otherwise the message box's title and text
    QString text;
    bool ok() const { return title.isEmpty(); }
};

// Reads and checks a picture file for a button.
PictureLoad LoadPictureFile(const QString& path);
// Reads the button designer's picture (IMAGEN.JPG); empty when it cannot be read.
QByteArray ReadDesignedPicture(const QString& path);

}  // namespace korban::catalogue
