/*
 * Draws the touch buttons itself and fills a fixed grid of them. PictureGrid makes columns × rows
 * buttons once. setItems hands the leading buttons one item each with its decoded picture, and
 * hides the rest. pictureOf decodes a memo's bytes once for each distinct content and keeps the
 * pixmap. A touch emits the code the button holds at that moment, so a reused button reports the
 * item it shows now.
 */
#include "picture_grid.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace korban::sales {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(48, 48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureButton::setItem(const TouchItem& item, const QPixmap& picture) {
    code_ = item.code;
    picture_ = picture;
    setText(item.caption.trimmed());
    setAccessibleName(item.caption.trimmed());
    setEnabled(true);
    show();
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(110, 120, 140), 1));
    // The pressed state shows as a warmer fill.
    p.setBrush(isDown() ? QColor(250, 226, 150) : QColor(246, 246, 240));
    p.drawRoundedRect(r, 6, 6);
    QFont f = font();
    f.setBold(true);
    if (picture_.isNull()) {
        // No picture: the short description fills the button.
        const QRect box = r.adjusted(4, 2, -4, -2).toRect();
        // Starts at a third of the button's height, kept within 10..20 px, and shrinks until the
        // wrapped text fits the box. At 10 px it stops even if the text still overflows. For
        // example, a 48 px button gives r a height of 46 and a first try at 15 px.
        int size = std::max(10, std::min(static_cast<int>(r.height() / 3), 20));
        for (; size > 10; --size) {
            f.setPixelSize(size);
            const QRect need = QFontMetrics(f).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text());
            if (need.width() <= box.width() && need.height() <= box.height()) break;
        }
        f.setPixelSize(size);
        p.setFont(f);
        p.setPen(QColor(20, 32, 90));
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text());
        return;
    }
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    // Expanding fills the whole inner box and overflows in one direction. The source rectangle
    // then takes the centre: a 200×100 picture for a 100×60 box scales to 120×60, and 10 px are
    // cut from each side.
    const QPixmap scaled = picture_.scaled(inner.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The rounded clip is undone before the caption band is drawn.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(inner), 5, 5);
    p.setClipPath(clip);
    p.drawPixmap(inner.topLeft(), scaled, QRect((scaled.width() - inner.width()) / 2,
                                                (scaled.height() - inner.height()) / 2, inner.width(), inner.height()));
    p.restore();
    // The caption on a band at the foot of the picture, readable on any colour.
    f.setPixelSize(std::max(11, std::min(static_cast<int>(r.height() / 4), 16)));
    p.setFont(f);
    // The band is one line of text plus 4 px, laid along the bottom edge of the picture.
    const int band = QFontMetrics(f).height() + 4;
    const QRectF text(inner.left(), inner.bottom() - band + 1, inner.width(), band);
    p.fillRect(text, QColor(0, 0, 0, 140));
    p.setPen(Qt::white);
    p.drawText(text.adjusted(3, 0, -3, 0), Qt::AlignCenter,
               QFontMetrics(f).elidedText(this->text(), Qt::ElideRight, static_cast<int>(text.width() - 6)));
}

PictureGrid::PictureGrid(const QString& objectName, int columns, int rows, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (int i = 0; i < columns * rows; ++i) {
        auto* b = new PictureButton(this);
        // Hidden buttons keep their cell, so a page with fewer items does not stretch the buttons
        // that remain.
        QSizePolicy keep = b->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        b->setSizePolicy(keep);
        connect(b, &QAbstractButton::clicked, this, [this, b] { emit touched(b->code()); });
        grid->addWidget(b, i / columns, i % columns);
        buttons_.push_back(b);
    }
}

QPixmap PictureGrid::pictureOf(const std::string& bytes) {
    // No bytes give a null pixmap, so the button draws its text instead.
    if (bytes.empty()) return {};
    auto it = cache_.find(bytes);
    if (it != cache_.end()) return it->second;
    QPixmap picture;
    // Bytes that cannot be decoded leave the pixmap null and are cached like that, so they are not
    // decoded again.
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    // Once the cache holds more than 200 pictures it is emptied all at once, not trimmed.
    if (cache_.size() > 200) cache_.clear();
    cache_[bytes] = picture;
    return picture;
}

void PictureGrid::setItems(const std::vector<TouchItem>& items) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        PictureButton* b = buttons_[i];
        if (i < items.size()) {
            b->setItem(items[i], pictureOf(items[i].picture));
        } else {
            // Buttons past the item count are cleared and disabled as well as hidden.
            b->setText({});
            b->setAccessibleName({});
            b->setEnabled(false);
            b->hide();
        }
    }
}

}  // namespace korban::sales
