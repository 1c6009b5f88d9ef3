#include "touch_button.h"

#include "touch_accessibility.h"

#include <QPainter>
#include <QPainterPath>

namespace korban::ui {

TouchButton::TouchButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    installTouchAccessibility();
    setMinimumSize(kMinTouchSize, kMinTouchSize);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(caption);
}

void TouchButton::setCaption(const QString& caption) {
    setText(caption);
    setAccessibleName(caption);
}

PictureButton::PictureButton(const QPixmap& picture, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), picture_(picture), captionColor_(QColor(20, 30, 90)) {
    installTouchAccessibility();
    setText(caption);
    setAccessibleName(caption);
    setMinimumSize(kMinTouchSize, kMinTouchSize);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureButton::setCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

QSize PictureButton::sizeHint() const { return {120, 86}; }
QSize PictureButton::minimumSizeHint() const { return {kMinTouchSize + 24, kMinTouchSize + 16}; }

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    if (isDown()) {
        fill.setColorAt(0, QColor(190, 205, 225));
        fill.setColorAt(1, QColor(225, 232, 242));
    } else if (isChecked()) {
        fill.setColorAt(0, QColor(255, 244, 200));
        fill.setColorAt(1, QColor(250, 224, 140));
    } else {
        fill.setColorAt(0, QColor(252, 252, 252));
        fill.setColorAt(1, QColor(218, 226, 236));
    }
    p.setPen(QPen(isChecked() ? QColor(200, 120, 0) : QColor(120, 135, 160), isChecked() ? 3 : 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 9, 9);

    // The caption shrinks until it fits: a group name is never cut.
    QFont font = this->font();
    font.setBold(true);
    qreal points = font.pointSizeF();
    while (points > 6 && QFontMetrics(font).horizontalAdvance(text()) > width() - 8) {
        points -= 0.5;
        font.setPointSizeF(points);
    }
    p.setFont(font);
    const int textHeight = text().isEmpty() ? 0 : p.fontMetrics().height() + 2;
    const QRect pictureArea = rect().adjusted(6, 5, -6, -5 - textHeight);
    if (!picture_.isNull() && pictureArea.height() > 8) {
        const QPixmap scaled = picture_.scaled(pictureArea.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QPoint at(pictureArea.center().x() - scaled.width() / 2, pictureArea.center().y() - scaled.height() / 2);
        p.drawPixmap(at, scaled);
    }
    if (textHeight > 0) {
        p.setPen(isEnabled() ? captionColor_ : QColor(140, 140, 140));
        const QRect textArea(4, height() - 4 - textHeight, width() - 8, textHeight);
        p.drawText(textArea, Qt::AlignCenter, text());
    }
}

}  // namespace korban::ui
