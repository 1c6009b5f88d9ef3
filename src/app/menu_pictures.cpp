#include "menu_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace korban::app {

namespace {

const QColor kInk(40, 52, 80);

// Draws on a 64 x 64 canvas scaled to the requested size.
QPixmap drawn(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return pixmap;
}

QLinearGradient vertical(qreal top, qreal bottom, const QColor& a, const QColor& b) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

void articles(QPainter& p) {
    QPainterPath bottle;
    bottle.moveTo(17, 6);
    bottle.lineTo(23, 6);
    bottle.lineTo(23, 18);
    bottle.cubicTo(31, 22, 31, 26, 31, 30);
    bottle.lineTo(31, 58);
    bottle.lineTo(9, 58);
    bottle.lineTo(9, 30);
    bottle.cubicTo(9, 26, 9, 22, 17, 18);
    bottle.closeSubpath();
    p.setBrush(vertical(6, 58, QColor(60, 150, 80), QColor(20, 90, 45)));
    p.drawPath(bottle);
    p.setBrush(QColor(245, 235, 200));
    p.drawRect(QRectF(11, 36, 18, 12));
    QPainterPath glass;
    glass.moveTo(36, 22);
    glass.lineTo(58, 22);
    glass.lineTo(55, 58);
    glass.lineTo(39, 58);
    glass.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawPath(glass);
    p.setBrush(vertical(30, 58, QColor(250, 190, 40), QColor(215, 130, 20)));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(37.4, 30), QPointF(56.6, 30), QPointF(55, 57), QPointF(39, 57)}));
    p.setBrush(QColor(255, 252, 240));
    p.drawEllipse(QRectF(36, 24, 22, 8));
}

void providers(QPainter& p) {
    p.setBrush(vertical(14, 44, QColor(90, 140, 210), QColor(40, 80, 150)));
    p.drawRoundedRect(QRectF(4, 14, 34, 30), 2, 2);
    p.setBrush(vertical(22, 44, QColor(230, 80, 60), QColor(170, 40, 30)));
    QPainterPath cab;
    cab.moveTo(38, 22);
    cab.lineTo(52, 22);
    cab.lineTo(60, 32);
    cab.lineTo(60, 44);
    cab.lineTo(38, 44);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(QColor(200, 230, 250));
    p.drawPolygon(QPolygonF({QPointF(42, 25), QPointF(51, 25), QPointF(56, 32), QPointF(42, 32)}));
    p.setBrush(QColor(50, 50, 50));
    for (qreal x : {14.0, 48.0}) p.drawEllipse(QPointF(x, 46), 6.5, 6.5);
    p.setBrush(QColor(200, 200, 200));
    for (qreal x : {14.0, 48.0}) p.drawEllipse(QPointF(x, 46), 2.5, 2.5);
}

void person(QPainter& p, qreal x, qreal y, qreal scale, const QColor& color) {
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), 8 * scale, 8 * scale);
    QPainterPath body;
    body.moveTo(x - 14 * scale, y + 30 * scale);
    body.cubicTo(x - 14 * scale, y + 12 * scale, x + 14 * scale, y + 12 * scale, x + 14 * scale, y + 30 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void clients(QPainter& p) {
    person(p, 42, 18, 0.95, QColor(120, 160, 220));
    person(p, 24, 24, 1.1, QColor(240, 160, 60));
}

void operations(QPainter& p) {
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(32, 34), 18, 18);
    p.setBrush(QColor(235, 240, 245));
    p.drawEllipse(QPointF(32, 34), 11, 11);
    p.setPen(QPen(QColor(120, 125, 135), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 18), QPointF(7, 56));
    for (qreal x : {4.0, 7.0, 10.0}) p.drawLine(QPointF(x, 10), QPointF(x, 20));
    p.drawLine(QPointF(57, 10), QPointF(57, 56));
    p.setBrush(QColor(120, 125, 135));
    p.drawChord(QRectF(53, 8, 8, 24), 90 * 16, 180 * 16);
}

void invoicing(QPainter& p) {
    QPainterPath page;
    page.moveTo(12, 4);
    page.lineTo(42, 4);
    page.lineTo(54, 16);
    page.lineTo(54, 60);
    page.lineTo(12, 60);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(220, 225, 235));
    p.drawPolygon(QPolygonF({QPointF(42, 4), QPointF(42, 16), QPointF(54, 16)}));
    p.setPen(QPen(QColor(150, 160, 180), 2));
    for (qreal y : {22.0, 28.0, 34.0}) p.drawLine(QPointF(18, y), QPointF(46, y));
    p.setPen(QPen(QColor(30, 120, 60), 2));
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(20, 38, 30, 20), Qt::AlignCenter, QStringLiteral("€"));
}

void summaries(QPainter& p) {
    p.drawLine(QPointF(8, 6), QPointF(8, 56));
    p.drawLine(QPointF(8, 56), QPointF(60, 56));
    const QColor colors[] = {QColor(80, 140, 220), QColor(240, 160, 50), QColor(90, 180, 90), QColor(220, 80, 70)};
    const qreal heights[] = {22, 36, 28, 44};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        p.drawRect(QRectF(13 + i * 12, 56 - heights[i], 9, heights[i]));
    }
}

void till(QPainter& p) {
    p.setBrush(vertical(26, 50, QColor(120, 130, 150), QColor(70, 80, 100)));
    p.drawRoundedRect(QRectF(6, 26, 52, 24), 3, 3);
    p.setBrush(QColor(30, 40, 40));
    p.drawRect(QRectF(30, 8, 24, 14));
    p.setPen(QPen(QColor(90, 240, 120), 1));
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(30, 8, 23, 14), Qt::AlignCenter, QStringLiteral("2,50"));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(235, 235, 235));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) p.drawRect(QRectF(10 + c * 9, 30 + r * 8, 6, 5));
    p.setPen(QPen(kInk, 2));
    p.setBrush(vertical(50, 60, QColor(200, 170, 110), QColor(150, 120, 70)));
    p.drawRect(QRectF(4, 50, 56, 10));
    p.drawLine(QPointF(26, 55), QPointF(38, 55));
}

void gear(QPainter& p, QPointF c, qreal r) {
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * M_PI / teeth;
        const qreal radius = (i % 2 == 0) ? r : r * 0.75;
        for (qreal d : {-0.18, 0.18}) {
            const QPointF pt(c.x() + radius * qCos(angle + d), c.y() + radius * qSin(angle + d));
            if (path.elementCount() == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
    }
    path.closeSubpath();
    path.addEllipse(c, r * 0.3, r * 0.3);
    p.drawPath(path);
}

void utilities(QPainter& p) {
    p.setBrush(vertical(8, 56, QColor(170, 180, 195), QColor(110, 120, 140)));
    gear(p, QPointF(36, 30), 22);
    p.setBrush(QColor(230, 150, 40));
    p.save();
    p.translate(18, 46);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-4, -2, 8, 26), 2, 2);
    p.drawEllipse(QPointF(0, -4), 8, 8);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-2.5, -12, 5, 8));
    p.restore();
}

void maintenance(QPainter& p) {
    for (int i = 2; i >= 0; --i) {
        const qreal y = 14 + i * 14;
        p.setBrush(vertical(y, y + 16, QColor(120, 170, 230), QColor(50, 100, 170)));
        p.drawRect(QRectF(10, y, 44, 14));
        p.drawEllipse(QRectF(10, y + 7, 44, 12));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(11, y + 4, 42, 9));
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(10, y), QPointF(10, y + 13));
        p.drawLine(QPointF(54, y), QPointF(54, y + 13));
        p.setBrush(QColor(170, 205, 245));
        p.drawEllipse(QRectF(10, y - 6, 44, 12));
    }
}

void information(QPainter& p) {
    p.setBrush(vertical(6, 58, QColor(80, 150, 235), QColor(30, 80, 170)));
    p.drawEllipse(QPointF(32, 32), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 18), 4.5, 4.5);
    p.drawRoundedRect(QRectF(27.5, 26, 9, 24), 3, 3);
}

void drawer(QPainter& p) {
    p.setBrush(vertical(10, 30, QColor(150, 160, 175), QColor(100, 110, 130)));
    p.drawRect(QRectF(6, 10, 52, 22));
    p.setBrush(vertical(30, 58, QColor(215, 185, 120), QColor(160, 125, 70)));
    p.drawPolygon(QPolygonF({QPointF(6, 32), QPointF(58, 32), QPointF(62, 58), QPointF(2, 58)}));
    p.setBrush(QColor(120, 190, 110));
    p.drawRect(QRectF(12, 36, 18, 9));
    p.setBrush(QColor(240, 200, 60));
    for (qreal x : {38.0, 46.0, 54.0}) p.drawEllipse(QPointF(x, 42), 3.5, 3.5);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(26, 50, 12, 4), 2, 2);
}

void calendar(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 10, 48, 48), 4, 4);
    p.setBrush(QColor(215, 60, 50));
    p.drawRoundedRect(QRectF(8, 10, 48, 13), 4, 4);
    p.setBrush(QColor(140, 140, 150));
    for (qreal x : {18.0, 46.0}) p.drawRoundedRect(QRectF(x - 2, 5, 4, 10), 2, 2);
    p.setPen(QPen(QColor(170, 175, 190), 1));
    p.setBrush(QColor(235, 238, 245));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) p.drawRect(QRectF(13 + c * 10, 28 + r * 9, 7, 6));
    p.setBrush(QColor(215, 60, 50));
    p.drawRect(QRectF(33, 37, 7, 6));
    p.setPen(QPen(QColor(40, 90, 170), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 9, 9);
    p.drawLine(QPointF(50, 50), QPointF(50, 44));
    p.drawLine(QPointF(50, 50), QPointF(54, 52));
}

}  // namespace

QPixmap GroupPicture(int group, int size) {
    static const std::function<void(QPainter&)> kDrawings[] = {
        articles, providers, clients, operations, invoicing, summaries,
        till,     utilities, maintenance, information, drawer, calendar};
    if (group < 1 || group > 12) return {};
    return drawn(size, kDrawings[group - 1]);
}

QPixmap ExitPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(vertical(6, 58, QColor(190, 140, 90), QColor(130, 85, 45)));
        p.drawRect(QRectF(10, 6, 28, 52));
        p.setBrush(QColor(240, 210, 80));
        p.drawEllipse(QPointF(32, 34), 2.5, 2.5);
        p.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(30, 32), QPointF(58, 32));
        p.drawLine(QPointF(48, 22), QPointF(58, 32));
        p.drawLine(QPointF(48, 42), QPointF(58, 32));
    });
}

QPixmap TowerPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(vertical(4, 60, QColor(90, 100, 120), QColor(40, 45, 60)));
        p.drawRoundedRect(QRectF(18, 4, 28, 56), 3, 3);
        p.setBrush(QColor(25, 28, 36));
        for (qreal y : {10.0, 18.0}) p.drawRect(QRectF(22, y, 20, 5));
        p.setBrush(QColor(80, 220, 110));
        p.drawEllipse(QPointF(32, 48), 3, 3);
    });
}

QPixmap NotAllowedPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setPen(QPen(QColor(210, 30, 30), 7));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(QPointF(32, 32), 26, 26);
        p.drawLine(QPointF(14, 14), QPointF(50, 50));
    });
}

QPixmap CopyDonePicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(QColor(40, 160, 70));
        p.drawEllipse(QPointF(32, 32), 28, 28);
        p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(18, 33), QPointF(28, 44), QPointF(47, 21)}));
    });
}

QPixmap CopyMissingPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(QColor(205, 50, 40));
        p.drawEllipse(QPointF(32, 32), 28, 28);
        p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 21), QPointF(43, 43));
        p.drawLine(QPointF(43, 21), QPointF(21, 43));
    });
}

QPixmap NetworkPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(QColor(60, 120, 200));
        for (QPointF c : {QPointF(12, 48), QPointF(52, 48), QPointF(32, 14)}) p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 8, 20, 16), 3, 3);
        p.setPen(QPen(kInk, 4));
        p.drawLine(QPointF(32, 22), QPointF(32, 36));
        p.drawLine(QPointF(12, 36), QPointF(52, 36));
        p.drawLine(QPointF(12, 36), QPointF(12, 40));
        p.drawLine(QPointF(52, 36), QPointF(52, 40));
    });
}

QPixmap SplashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(pixmap.rect(), vertical(0, size.height(), QColor(25, 45, 95), QColor(10, 20, 50)));
    p.setPen(QPen(QColor(255, 210, 90), 2));
    p.drawLine(QPointF(12, size.height() * 0.62), QPointF(size.width() - 12, size.height() * 0.62));

    // "KORBAN" as large as fits beside the picture, the pair centred.
    const int side = size.height() * 2 / 5;
    QFont title = p.font();
    title.setBold(true);
    int pixels = size.height() / 3;
    title.setPixelSize(pixels);
    while (pixels > 8 && QFontMetrics(title).horizontalAdvance(QStringLiteral("KORBAN")) > size.width() - side - 30)
        title.setPixelSize(--pixels);
    const int titleWidth = QFontMetrics(title).horizontalAdvance(QStringLiteral("KORBAN"));
    const int left = (size.width() - side - 8 - titleWidth) / 2;
    const int top = size.height() * 3 / 50;
    p.drawPixmap(left, top + 4, GroupPicture(1, side));
    p.setFont(title);
    p.setPen(QColor(255, 210, 90));
    p.drawText(QRect(left + side + 8, top, titleWidth + 4, side + 8), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KORBAN"));

    QFont sub = p.font();
    sub.setBold(false);
    sub.setPixelSize(std::max(9, size.height() / 10));
    p.setFont(sub);
    p.setPen(QColor(225, 232, 250));
    p.drawText(QRect(0, size.height() * 64 / 100, size.width(), size.height() / 6), Qt::AlignCenter,
               QStringLiteral("Terminal Punto de Venta"));
    sub.setPixelSize(std::max(8, size.height() / 12));
    p.setFont(sub);
    p.setPen(QColor(150, 170, 210));
    p.drawText(QRect(0, size.height() * 82 / 100, size.width(), size.height() / 6), Qt::AlignCenter,
               QStringLiteral("Preparando el puesto…"));
    return pixmap;
}

QPixmap PrinterPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(18, 6, 28, 18));
        p.setBrush(vertical(20, 46, QColor(120, 130, 150), QColor(70, 80, 100)));
        p.drawRoundedRect(QRectF(6, 20, 52, 26), 4, 4);
        p.setBrush(QColor(80, 220, 110));
        p.drawEllipse(QPointF(50, 28), 2.5, 2.5);
        p.setBrush(QColor(255, 255, 255));
        QPainterPath paper;
        paper.moveTo(16, 40);
        paper.lineTo(48, 40);
        paper.lineTo(48, 60);
        paper.lineTo(40, 57);
        paper.lineTo(32, 60);
        paper.lineTo(24, 57);
        paper.lineTo(16, 60);
        paper.closeSubpath();
        p.drawPath(paper);
        p.setPen(QPen(kInk, 1.5));
        for (qreal y : {46.0, 51.0}) p.drawLine(QPointF(21, y), QPointF(43, y));
    });
}

QPixmap KeyboardPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(vertical(16, 50, QColor(90, 100, 120), QColor(40, 45, 60)));
        p.drawRoundedRect(QRectF(3, 16, 58, 34), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 242, 248));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c) p.drawRoundedRect(QRectF(7 + c * 7.6 + (r == 1 ? 2 : 0), 20 + r * 8, 5.6, 5.6), 1, 1);
        p.drawRoundedRect(QRectF(16, 44, 32, 4), 1, 1);
    });
}

QPixmap FolderPicture(int size) {
    return drawn(size, [](QPainter& p) {
        p.setBrush(vertical(12, 54, QColor(250, 205, 90), QColor(220, 160, 40)));
        QPainterPath folder;
        folder.moveTo(4, 16);
        folder.lineTo(22, 16);
        folder.lineTo(27, 22);
        folder.lineTo(60, 22);
        folder.lineTo(60, 54);
        folder.lineTo(4, 54);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(60, 120, 200));
        p.drawEllipse(QPointF(44, 42), 9, 9);
        p.setPen(QPen(QColor(255, 255, 255), 1.5));
        p.drawLine(QPointF(35, 42), QPointF(53, 42));
        p.drawLine(QPointF(44, 33), QPointF(44, 51));
        p.drawEllipse(QPointF(44, 42), 4, 9);
    });
}

QPixmap GeneralSalePicture(int size) {
    return drawn(size, [](QPainter& p) {
        till(p);
        p.setBrush(vertical(34, 58, QColor(250, 215, 90), QColor(205, 150, 30)));
        p.drawEllipse(QPointF(48, 44), 12, 12);
        p.setPen(QPen(QColor(120, 80, 10), 2));
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(36, 32, 24, 24), Qt::AlignCenter, QStringLiteral("€"));
    });
}

}  // namespace korban::app
