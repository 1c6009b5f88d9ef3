// Paints built pages with QPainter, the one drawing path of the printer, the PDF writer, the
// page images and the preview. Drawing happens in hundredths of a millimetre scaled to the
// device, and fonts are drawn as outlines, so a page looks the same at every zoom and on
// every device.
#pragma once

#include "report_builder.h"
#include "report_page.h"

#include <QImage>

class QPainter;

namespace korban::reports {

class PageRenderer {
public:
    explicit PageRenderer(const RunResources& resources) : resources_(resources) {}

    // Paints the page with its top-left corner at the painter's origin on a device with
    // dotsPerMm dots per millimetre.
    void paint(QPainter& painter, const ReportPage& page, double dotsPerMm) const;
    // The page on white at the given resolution.
    QImage image(const ReportPage& page, double dotsPerInch) const;

private:
    const RunResources& resources_;
};

}  // namespace korban::reports
