/*
 * Reads a picture file for a button after two checks: its size first, then whether its bytes
 * decode as a picture. It returns either the bytes or the title and text of a message saying why
 * the file was refused. The designer's output file is read without either check.
 */
#include "picture_file.h"

#include "ui/db_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace korban::catalogue {

namespace {

QString kilobytes(qint64 bytes) {
    // Sizes round up to whole kilobytes and print in Spanish number format: 1025 bytes give 2 KB,
    // and the limit itself gives 256 KB.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

}  // namespace

PictureLoad LoadPictureFile(const QString& path) {
    PictureLoad load;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        load.title = QStringLiteral("Imagen no válida");
        load.text = QStringLiteral("No se puede leer el fichero «%1».").arg(name);
        return load;
    }
    // The size is checked before the file is read: a huge file is never loaded whole.
    const qint64 size = file.size();
    // A file of exactly kMaxPictureBytes is still accepted.
    if (size > kMaxPictureBytes) {
        load.title = QStringLiteral("Imagen demasiado grande");
        load.text = QStringLiteral("La imagen «%1» ocupa %2 y un botón admite como máximo %3.\r\r"
                                   "Reduzca la imagen (400 x 300 puntos bastan para un botón)\r"
                                   "o dibuje el botón con «Diseño».")
                        .arg(name, kilobytes(size), kilobytes(kMaxPictureBytes));
        return load;
    }
    const QByteArray bytes = file.readAll();
    if (ui::PictureFromBytes(bytes).isNull()) {
        load.title = QStringLiteral("Imagen no válida");
        load.text = QStringLiteral("El fichero «%1» no es una imagen.\r\r"
                                   "Elija una foto o un dibujo en formato JPEG, PNG, BMP o GIF.")
                        .arg(name);
        return load;
    }
    // bytes is set only here, so a refused load always carries an empty array and a title that
    // makes ok() false.
    load.bytes = bytes;
    return load;
}

QByteArray ReadDesignedPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace korban::catalogue
