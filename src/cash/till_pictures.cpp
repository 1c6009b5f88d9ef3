/*
 * Draws the till windows' button pictures in code. Each public function hands a drawing lambda to
 * drawn, which prepares a transparent, antialiased square pixmap and scales it so the lambda
 * always draws in a 100 x 100 space, whatever size is asked for. The open and close pictures share
 * the drawer and the padlock, and differ only in where the shackle's right leg ends and in the
 * lock's colour.
 */
#include "till_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace korban::cash {
namespace {

// A picture drawn on a square of `size` pixels in a 100 x 100 coordinate space.
template <typename Draw>
QPixmap drawn(int size, Draw draw) {
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so the fill keeps everything outside the drawn
    // shapes see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With size 48 the factor is 0.48, so the corner (100, 100) of the drawing space lands on
    // pixel (48, 48).
    p.scale(size / 100.0, size / 100.0);
    draw(p);
    return pixmap;
}

// The till drawer seen from the front, with its tray of coins.
void drawer(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 70), 3));
    p.setBrush(QColor(120, 126, 140));
    // The drawer body spans x 8 to 92 and y 52 to 90, below the padlock, which is drawn afterwards
    // between y 4 and 54.
    p.drawRoundedRect(QRectF(8, 52, 84, 38), 6, 6);
    p.setBrush(QColor(90, 96, 110));
    p.drawRect(QRectF(36, 64, 28, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 178, 76));
    p.drawEllipse(QPointF(20, 58), 5, 5);
    p.drawEllipse(QPointF(80, 58), 5, 5);
}

void padlock(QPainter& p, bool open, const QColor& colour) {
    p.setPen(QPen(colour.darker(150), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(38, 30);
    shackle.lineTo(38, 18);
    // Half an ellipse from its left point (38, 17) over the top to its right point (62, 17); the
    // lineTo above first joins (38, 18) to that start.
    shackle.arcTo(QRectF(38, 4, 24, 26), 180, -180);
    // Closed, the right leg runs down to 30, inside the body that starts at y 28. Open, it stops
    // at 12 and leaves a gap above the body.
    shackle.lineTo(62, open ? 12 : 30);
    p.drawPath(shackle);
    p.setPen(QPen(colour.darker(160), 2));
    p.setBrush(colour);
    // The body is drawn after the shackle, so it covers the ends of the legs.
    p.drawRoundedRect(QRectF(30, 28, 40, 26), 5, 5);
}

}  // namespace

QPixmap OpenTillPicture(int size) {
    return drawn(size, [](QPainter& p) {
        drawer(p);
        padlock(p, true, QColor(60, 170, 80));
    });
}

QPixmap CloseTillPicture(int size) {
    return drawn(size, [](QPainter& p) {
        drawer(p);
        padlock(p, false, QColor(200, 60, 50));
    });
}

QPixmap KeypadPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setPen(QPen(QColor(50, 50, 60), 3));
        p.setBrush(QColor(230, 232, 238));
        p.drawRoundedRect(QRectF(14, 6, 72, 88), 8, 8);
        p.setBrush(QColor(70, 90, 140));
        p.setPen(Qt::NoPen);
        // A grid of 4 rows by 3 columns, stepping 20 across and 19 down. The last key ends at x 78
        // and y 86, inside the case that runs from 14 to 86 across and from 6 to 94 down.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) p.drawRoundedRect(QRectF(22 + col * 20, 14 + row * 19, 16, 15), 3, 3);
    });
}

QPixmap RefreshPicture(int size) {
    return drawn(size, [](QPainter& p) {
        const QColor colour(40, 130, 70);
        p.setPen(QPen(colour, 10, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree. The arc starts at 60 degrees and sweeps
        // 260 counter-clockwise, leaving a 100 degree gap. The triangle below covers the arc's
        // start near (66, 22).
        p.drawArc(QRectF(18, 18, 64, 64), 60 * 16, 260 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath head;
        head.moveTo(58, 6);
        head.lineTo(84, 20);
        head.lineTo(60, 36);
        head.closeSubpath();
        p.drawPath(head);
    });
}

QPixmap TillListPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 70), 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(18, 6, 64, 88));
        p.setPen(QPen(QColor(36, 56, 110), 4));
        // Six lines, at y 22, 34, 46, 58, 70 and 82.
        for (int line = 0; line < 6; ++line) p.drawLine(QPointF(28, 22 + line * 12), QPointF(72, 22 + line * 12));
    });
}

}  // namespace korban::cash
