/*
 * Writes a built page to a QDataStream and reads it back, field by field, in one fixed order that
 * both operators must keep. Enums and indices are narrowed to fixed-width integers. Each item
 * always carries a has-number flag followed by a value, 0.0 when there is none, so every item
 * record has the same layout.
 */
#include "report_page.h"

namespace korban::reports {

QDataStream& operator<<(QDataStream& out, const ReportPage& page) {
    out << qint32(page.number) << page.sizeMm << quint32(page.items.size());
    for (const PageItem& item : page.items) {
        // font is cut to 16 bits, and picture stays a signed 32-bit index, so -1 still means no
        // picture.
        out << quint8(item.type) << item.mm << quint16(item.font) << quint8(item.align) << item.text
            << bool(item.number) << (item.number ? *item.number : 0.0) << item.mask << qint32(item.picture);
    }
    out << quint32(page.bands.size());
    for (const PrintedBand& band : page.bands)
        out << quint8(band.kind) << band.topMm << band.heightMm << qint32(band.firstItem) << qint32(band.itemCount);
    return out;
}

QDataStream& operator>>(QDataStream& in, ReportPage& page) {
    qint32 number = 0;
    quint32 count = 0;
    in >> number >> page.sizeMm >> count;
    page.number = number;
    // The item vector is sized from the stored count and then filled in place; the band list below
    // is read the same way.
    page.items.assign(count, {});
    for (PageItem& item : page.items) {
        quint8 type = 0, align = 0;
        quint16 font = 0;
        bool hasNumber = false;
        double value = 0;
        qint32 picture = -1;
        in >> type >> item.mm >> font >> align >> item.text >> hasNumber >> value >> item.mask >> picture;
        item.type = static_cast<ItemType>(type);
        item.font = font;
        item.align = static_cast<HAlign>(align);
        item.number = hasNumber ? std::optional<double>(value) : std::nullopt;
        item.picture = picture;
    }
    in >> count;
    page.bands.assign(count, {});
    for (PrintedBand& band : page.bands) {
        quint8 kind = 0;
        qint32 first = 0, items = 0;
        in >> kind >> band.topMm >> band.heightMm >> first >> items;
        band.kind = static_cast<BandKind>(kind);
        band.firstItem = first;
        band.itemCount = items;
    }
    return in;
}

}  // namespace korban::reports
