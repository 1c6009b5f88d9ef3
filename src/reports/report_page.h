// A built page: what each band printed on it, as positioned items in millimetres from the
// page's top-left corner. Pages are what the preview shows, the printer and PDF writer
// render and the exports read; they hold no reference to the data any more. Fonts and
// pictures are kept once per report run and named here by their position.
#pragma once

#include "report_layout.h"

#include <QDataStream>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korban::reports {

enum class ItemType : std::uint8_t { Text, Picture, Line, Frame };

struct PageItem {
    ItemType type = ItemType::Text;
    QRectF mm;
    std::uint16_t font = 0;      // index into the run's fonts
    HAlign align = HAlign::Left;
    QString text;
    std::optional<double> number;   // the value behind a masked number (for workbooks)
    QString mask;                   // its mask, so a workbook can show it the same way
    int picture = -1;               // index into the run's pictures
};

// One printed band on the page: its kind and the items it put there.
struct PrintedBand {
    BandKind kind = BandKind::Detail;
    double topMm = 0;
    double heightMm = 0;
    int firstItem = 0;
    int itemCount = 0;
};

struct ReportPage {
    int number = 0;          // 1-based
    QSizeF sizeMm;
    std::vector<PageItem> items;
    std::vector<PrintedBand> bands;
};

QDataStream& operator<<(QDataStream& out, const ReportPage& page);
QDataStream& operator>>(QDataStream& in, ReportPage& page);

}  // namespace korban::reports
