/*
 * Draws every button picture in code on a 40 by 40 transparent pixmap, in one dark blue ink with a
 * rounded 2.2 pixel pen. Two helpers do most shapes: page fills a white sheet with an outline,
 * triangle fills a solid arrowhead. An icon value outside the enum gives a blank pixmap.
 */
#include "report_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace korban::reports {

QPixmap ReportIconPixmap(int icon) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(25, 45, 100);
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto page = [&](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    };
    // Tip at (x, 20), base 12 pixels away in direction dir and spanning y 10 to 30: dir 1 points
    // left, -1 right. kFirst pairs two left tips with a bar at x 9, kLast two right tips with a
    // bar at x 31.
    auto triangle = [&](double x, double dir) {
        QPainterPath path;
        path.moveTo(x, 20);
        path.lineTo(x + 12 * dir, 10);
        path.lineTo(x + 12 * dir, 30);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    switch (icon) {
    case kWhole:
        page(QRectF(10, 4, 20, 30));
        p.drawLine(QPointF(14, 12), QPointF(26, 12));
        p.drawLine(QPointF(14, 18), QPointF(26, 18));
        p.drawLine(QPointF(14, 24), QPointF(22, 24));
        break;
    case kWidth:
        page(QRectF(4, 8, 32, 24));
        p.drawLine(QPointF(9, 20), QPointF(31, 20));
        p.drawLine(QPointF(9, 20), QPointF(13, 16));
        p.drawLine(QPointF(9, 20), QPointF(13, 24));
        p.drawLine(QPointF(31, 20), QPointF(27, 16));
        p.drawLine(QPointF(31, 20), QPointF(27, 24));
        break;
    case kNormal:
        p.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    case kFirst:
        p.drawLine(QPointF(9, 10), QPointF(9, 30));
        triangle(10, 1);
        triangle(20, 1);
        break;
    case kPrior: triangle(12, 1); triangle(22, 1); break;
    case kNext: triangle(28, -1); triangle(18, -1); break;
    case kLast:
        p.drawLine(QPointF(31, 10), QPointF(31, 30));
        triangle(30, -1);
        triangle(20, -1);
        break;
    case kSetup:
        page(QRectF(8, 4, 24, 10));
        p.drawRoundedRect(QRectF(4, 14, 32, 14), 3, 3);
        p.drawLine(QPointF(26, 21), QPointF(31, 21));
        p.drawText(QRectF(0, 26, 40, 14), Qt::AlignCenter, QStringLiteral("..."));
        break;
    case kExport:
        page(QRectF(6, 4, 20, 28));
        p.drawLine(QPointF(18, 22), QPointF(34, 22));
        p.drawLine(QPointF(34, 22), QPointF(29, 17));
        p.drawLine(QPointF(34, 22), QPointF(29, 27));
        break;
    case kPrint:
        page(QRectF(11, 4, 18, 12));
        p.drawRoundedRect(QRectF(4, 16, 32, 12), 3, 3);
        page(QRectF(11, 24, 18, 12));
        break;
    case kSearch:
        p.drawEllipse(QRectF(6, 6, 19, 19));
        // The handle is redrawn with a thicker pen; kExit likewise switches to a red 4 pixel pen
        // for its cross.
        p.setPen(QPen(ink, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 23), QPointF(34, 34));
        break;
    case kExit:
        p.setPen(QPen(QColor(170, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(30, 30));
        p.drawLine(QPointF(30, 10), QPointF(10, 30));
        break;
    }
    return pixmap;
}

// A QIcon from the same pixmap, for buttons that take icons.
QIcon drawIcon(int icon) { return QIcon(ReportIconPixmap(icon)); }


}  // namespace korban::reports
