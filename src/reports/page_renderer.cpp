/*
 * Paints a ReportPage's items onto a QPainter, or into a white raster image at a given resolution.
 * Work is done in hundredths of a millimetre: paint() scales the painter once from those units to
 * device dots, and each item's millimetre rectangle is converted to them. Items are drawn in list
 * order. Fonts and pictures are looked up by index in resources_, and the font is rebuilt only
 * when the index changes between text items. image() sizes the raster from the page's millimetres
 * and the dots per inch, then calls paint().
 */
#include "page_renderer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <optional>

namespace korban::reports {
namespace {

// Integer pixel sizes in these units keep font heights precise: a 3.53 mm height becomes 353
// rather than rounding to 4.
constexpr double kUnitsPerMm = 100.0;

QRectF units(const QRectF& mm) {
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

QFont fontFor(const FontSpec& spec) {
    QFont font(spec.family);
    // The height is at least 1 unit, so a zero height still yields a usable font.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.heightMm() * kUnitsPerMm))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // No hinting and outline glyphs let the text scale with the painter's transform instead of
    // being fitted to a pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

Qt::Alignment alignmentOf(HAlign align) {
    switch (align) {
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    case HAlign::Left: break;
    }
    // Left, and any value the switch does not match, aligns left.
    return Qt::AlignLeft;
}

}  // namespace

void PageRenderer::paint(QPainter& painter, const ReportPage& page, double dotsPerMm) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For example, at 300 dpi dotsPerMm is about 11.81, so one unit becomes about 0.118 dots.
    painter.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);
    QPen pen(Qt::black);
    // A 0.2 mm pen (20 units) draws every line and frame.
    pen.setWidthF(0.2 * kUnitsPerMm);
    painter.setPen(pen);
    // -1 matches no font index, so the first text item always sets its font.
    int currentFont = -1;
    std::optional<QFontMetricsF> metrics;
    double widestChar = 0;
    for (const PageItem& item : page.items) {
        const QRectF r = units(item.mm);
        switch (item.type) {
        case ItemType::Text: {
            if (item.font != currentFont) {
                painter.setFont(fontFor(resources_.fonts.at(item.font)));
                currentFont = item.font;
                metrics.emplace(painter.font());
                widestChar = metrics->maxWidth();
            }
            QString text = item.text;
            // Left-aligned text longer than its box is cut with an ellipsis; numbers and
            // centred captions are drawn whole. Most texts are short enough to need no
            // measuring at all.
            if (item.align == HAlign::Left && text.size() * widestChar > r.width())
                text = metrics->elidedText(text, Qt::ElideRight, r.width());
            // TextDontClip lets centred or right-aligned text run past its box.
            painter.drawText(r, alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
            break;
        }
        case ItemType::Picture: {
            if (item.picture < 0) break;
            const QImage& picture = resources_.pictures.at(item.picture);
            // The picture keeps its aspect ratio and is anchored at the top left: a 200×100 image
            // in a 28×18 mm box is drawn 28×14 mm.
            QSizeF size = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), size), picture);
            break;
        }
        case ItemType::Line:
            // Only the rectangle's top edge is drawn, so a line item's height does not matter.
            painter.drawLine(r.topLeft(), r.topRight());
            break;
        case ItemType::Frame:
            painter.drawRect(r);
            break;
        }
    }
    painter.restore();
}

QImage PageRenderer::image(const ReportPage& page, double dotsPerInch) const {
    const double dotsPerMm = dotsPerInch / 25.4;
    // For example, 215.9 mm at 300 dpi is about 2550 pixels. Each side is at least 1 pixel.
    QImage image(std::max(1, static_cast<int>(std::lround(page.sizeMm.width() * dotsPerMm))),
                 std::max(1, static_cast<int>(std::lround(page.sizeMm.height() * dotsPerMm))), QImage::Format_RGB32);
    // The resolution is stored as dots per metre: 300 dpi gives about 11811.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    // The painter has to be finished before the image is returned; it ends when it goes out of
    // scope.
    QPainter painter(&image);
    paint(painter, page, dotsPerMm);
    return image;
}

}  // namespace korban::reports
