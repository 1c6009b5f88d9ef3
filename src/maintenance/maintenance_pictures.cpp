/*
 * Draws the accept and cancel button pictures in code. disc() paints a shaded round badge, then
 * lets each picture draw its own white mark on it. Every coordinate is a fraction of the requested
 * size.
 */
#include "maintenance_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace korban::maintenance {

namespace {

// For size 40, the badge is inset by 2 pixels on each side and outlined 1.6 pixels wide, and the
// mark is drawn with a 4.8-pixel white pen with round ends. The gradient's light point sits up and
// to the left of center.
QPixmap disc(int size, const QColor& light, const QColor& dark, const std::function<void(QPainter&, qreal)>& mark) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QRadialGradient fill(QPointF(s * 0.38, s * 0.32), s * 0.6);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), s * 0.04));
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    QPen pen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    mark(p, s);
    return picture;
}

}  // namespace

// The tick is a short stroke down to the right, then a longer one up to the upper right.
QPixmap AcceptPicture(int size) {
    return disc(size, QColor(110, 200, 120), QColor(30, 130, 55), [](QPainter& p, qreal s) {
        QPainterPath tick;
        tick.moveTo(s * 0.28, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.68);
        tick.lineTo(s * 0.73, s * 0.34);
        p.drawPath(tick);
    });
}

QPixmap CancelPicture(int size) {
    return disc(size, QColor(240, 120, 110), QColor(175, 35, 30), [](QPainter& p, qreal s) {
        p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
    });
}

}  // namespace korban::maintenance
