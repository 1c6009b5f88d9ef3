/*
 * Keeps the viewer's state apart from any widget. The run is advanced in time slices, and page_ is
 * a 0-based index changed only through goTo, which clamps it to the pages built so far. The
 * drawing scale is derived from the view size, the page size and the zoom mode.
 */
#include "preview_model.h"

#include <algorithm>

namespace korban::reports {

PreviewModel::PreviewModel(BandedReport& report) : report_(report), run_(report) {}

QString PreviewModel::caption() const {
    const QString title = report_.title();
    return title.isEmpty() ? QStringLiteral("Visualizador de listados") : QStringLiteral("Report Preview : ") + title;
}

bool PreviewModel::buildSome(int budgetMs) { return run_.buildFor(std::chrono::milliseconds(budgetMs)); }

QString PreviewModel::pageText() const {
    if (pageCount() == 0) return QStringLiteral("Preparando...");
    // Shown 1-based, with "..." appended while pages are still being built.
    return QStringLiteral("Página %1 de %2%3").arg(page_ + 1).arg(pageCount()).arg(building() ? QStringLiteral("...") : QString());
}

bool PreviewModel::goTo(int page) {
    if (pageCount() == 0) return false;
    const int target = std::clamp(page, 0, pageCount() - 1);
    // Returns true only when the page changes: with 5 pages and index 4 shown, next() clamps 5
    // back to 4 and returns false.
    if (target == page_) return false;
    page_ = target;
    return true;
}

bool PreviewModel::first() { return goTo(0); }
bool PreviewModel::prior() { return goTo(page_ - 1); }
bool PreviewModel::next() { return goTo(page_ + 1); }
bool PreviewModel::last() { return goTo(pageCount() - 1); }

double PreviewModel::dotsPerMm(QSize view, double screenDpi) const {
    const QSizeF page = report_.layout().page.pageMm();
    const double normal = screenDpi / 25.4;
    if (view.width() <= 0 || view.height() <= 0 || page.isEmpty()) return normal;
    switch (zoom_) {
    // The scale at which both sides fit: an 800 x 600 view and a 210 x 297 mm page give min(3.81,
    // 2.02) = 2.02 dots per millimetre.
    case ZoomMode::WholePage: return std::min(view.width() / page.width(), view.height() / page.height());
    case ZoomMode::PageWidth: return view.width() / page.width();
    case ZoomMode::Normal: break;
    }
    return normal;
}

void PreviewModel::setCopies(int copies) { copies_ = std::clamp(copies, 1, 999); }

// prior() fails only on the first page, and then the view goes to its own top.
PreviewModel::Edge PreviewModel::upAtTop() { return prior() ? Edge::PreviousBottom : Edge::Top; }

PreviewModel::Edge PreviewModel::downAtBottom() { return next() ? Edge::NextTop : Edge::Stay; }

}  // namespace korban::reports
