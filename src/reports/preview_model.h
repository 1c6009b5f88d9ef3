// The preview window without the window: the report's run (built in slices while the window
// is idle), the page shown, the zoom, the copies and the caption, and what Up and Down do at
// the edges of a page. TQRStandardPreview shows it; tests drive it directly.
#pragma once

#include "banded_report.h"

#include <QSize>
#include <QString>

namespace korban::reports {

// The three zooms: the whole page, the page as wide as the view, the page at its real size.
enum class ZoomMode { WholePage, PageWidth, Normal };

class PreviewModel {
public:
    explicit PreviewModel(BandedReport& report);

    ReportRun& run() { return run_; }
    BandedReport& report() { return report_; }
    // "Report Preview : " + title, or "Visualizador de listados" for a report without one.
    QString caption() const;

    // Builds for about `budgetMs`; true once every page is built.
    bool buildSome(int budgetMs);
    bool building() const { return !run_.finished(); }
    bool mayClose() const { return run_.finished(); }

    int pageCount() const { return run_.pageCount(); }
    int page() const { return page_; }             // 0-based
    QString pageText() const;                       // "Página 3 de 12"
    bool first();
    bool prior();
    bool next();
    // The last page: of the report when complete, else the last one built so far.
    bool last();
    bool goTo(int page);

    ZoomMode zoom() const { return zoom_; }
    void setZoom(ZoomMode zoom) { zoom_ = zoom; }
    // Dots per millimetre that show the current page in a view of that size (the space a
    // page may take, scroll bars excluded) at the current zoom; screenDpi is the screen's.
    double dotsPerMm(QSize view, double screenDpi) const;

    int copies() const { return copies_; }
    void setCopies(int copies);

    // Up/Down at the page's edges. Up at the top goes to the previous page's bottom (the top
    // of page 1 on page 1); Down at the bottom goes to the next page's top.
    enum class Edge { Stay, PreviousBottom, NextTop, Top };
    Edge upAtTop();
    Edge downAtBottom();

private:
    BandedReport& report_;
    ReportRun run_;
    int page_ = 0;
    ZoomMode zoom_ = ZoomMode::WholePage;
    int copies_ = 1;
};

}  // namespace korban::reports
