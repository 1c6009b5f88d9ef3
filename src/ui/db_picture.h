// Pictures kept in memo fields (the touch buttons of articles and families): DbPicture is a
// view bound to a memo field that shows the current record's picture; ScaledPicture makes a
// picture for a button from the stored bytes. The bytes are a picture file stored unchanged
// (JPEG, PNG, BMP, GIF...), recognised by their content rather than by a name. Pictures are
// scaled once to the size they are shown at, keeping their proportions and with smooth
// filtering at the screen's pixel density, so a button stays crisp. Owned by its form; the
// handle must outlive the view or be unbound with bind(nullptr, {}).
#pragma once

#include "store/tzdbf.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace korban::ui {

// The picture stored in `bytes`, null when they are not a picture.
QImage PictureFromBytes(const QByteArray& bytes);
// The picture fitted into `size` (device-independent pixels) at `devicePixelRatio`, centred
// on a transparent pixmap of exactly that size; null when the bytes are not a picture.
QPixmap ScaledPicture(const QByteArray& bytes, QSize size, qreal devicePixelRatio = 1.0);

class DbPicture : public QWidget {
    Q_OBJECT
public:
    explicit DbPicture(QWidget* parent = nullptr);
    ~DbPicture() override;

    void bind(store::TTzDbf* dataSet, const QString& field);
    void reload();
    // What the view shows: the stored bytes, and whether they are a picture.
    const QByteArray& bytes() const { return bytes_; }
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    store::TTzDbf* dataSet_ = nullptr;
    QString field_;
    int listener_ = 0;
    QByteArray bytes_;
    QImage image_;
    QPixmap scaled_;
};

}  // namespace korban::ui
