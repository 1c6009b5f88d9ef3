/*
 * Constructs banded reports and single runs over them. A report takes its print date from the
 * program's clock and wraps a bound table handle in a TableSource. A run joins the report's
 * layout, source and date to a builder that files each finished page into a page store that keeps
 * a bounded number of pages.
 */
#include "banded_report.h"

#include "store/clock.h"
#include "store/tzdbf.h"

#include <stdexcept>

namespace korban::reports {

namespace {
QDate today() {
    const store::Date d = store::today();
    return QDate(d.year(), d.month(), d.day());
}
}  // namespace

// The date comes from store::today, so pages show the program's date rather than the system's.
BandedReport::BandedReport(ReportLayout layout, store::TTzDbf* table) : printDate(today()), layout_(std::move(layout)) {
    if (table) setTable(*table);
}

BandedReport::~BandedReport() = default;

Element& BandedReport::element(const QString& name) {
    Element* e = layout_.element(name);
    // A missing name is a programming error, so it throws instead of returning a null reference.
    if (!e) throw std::out_of_range("report element " + name.toStdString());
    return *e;
}

Band& BandedReport::band(const QString& name) {
    Band* b = layout_.band(name);
    if (!b) throw std::out_of_range("report band " + name.toStdString());
    return *b;
}

void BandedReport::setTable(store::TTzDbf& table) { source_ = std::make_unique<TableSource>(table); }

void BandedReport::setSource(std::unique_ptr<ReportSource> source) { source_ = std::move(source); }

// store_ is declared before builder_, so it already exists when builder_'s callback starts adding
// pages to it.
ReportRun::ReportRun(BandedReport& report, int cachedPages)
    : report_(report),
      store_(cachedPages),
      builder_(report.layout(), report.source(), report.printDate, [this](ReportPage&& page) { store_.add(page); }) {}

}  // namespace korban::reports
