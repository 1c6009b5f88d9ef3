// BandedReport: the report object every caller uses. A caller creates one of the report
// classes (a layout bound to a table handle or fed by rows), may adjust it (an element's
// caption, data field, mask or sum, an element shown or hidden, the data handle, the printer,
// the title), then previews, prints or writes it, and discards it. ReportRun is one building
// of its pages, kept with bounded memory for the preview and for printing from it.
//
// The bound handle is read while pages are built: callers position and filter it before and
// restore it after, and nothing else moves it in between.
#pragma once

#include "page_store.h"
#include "report_builder.h"
#include "report_layout.h"
#include "report_source.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <memory>

namespace korban::store {
class TTzDbf;
}

namespace korban::reports {

class BandedReport {
public:
    explicit BandedReport(ReportLayout layout, store::TTzDbf* table = nullptr);
    virtual ~BandedReport();
    BandedReport(const BandedReport&) = delete;
    BandedReport& operator=(const BandedReport&) = delete;

    ReportLayout& layout() { return layout_; }
    QString title() const { return layout_.title; }
    void setTitle(const QString& title) { layout_.title = title; }
    // The element or band of that name; throws std::out_of_range when there is none, since a
    // wrong name is a programming error.
    Element& element(const QString& name);
    Band& band(const QString& name);

    // The data: a table handle walked from its first record, or a source of rows.
    void setTable(store::TTzDbf& table);
    void setSource(std::unique_ptr<ReportSource> source);
    ReportSource* source() const { return source_.get(); }

    // The CUPS printer to print on; empty for the system's default printer.
    QString printerName;
    // The date the pages show as "Fecha Emision"; today by the program's clock at creation.
    QDate printDate;

private:
    ReportLayout layout_;
    std::unique_ptr<ReportSource> source_;
};

class ReportRun {
public:
    explicit ReportRun(BandedReport& report, int cachedPages = 6);

    // Builds more pages for at most the budget; true once the report is complete.
    bool buildFor(std::chrono::milliseconds budget) { return builder_.buildFor(budget); }
    bool buildPages(int pages) { return builder_.buildPages(pages); }
    void buildAll() { builder_.buildAll(); }
    bool finished() const { return builder_.finished(); }

    int pageCount() const { return store_.count(); }
    // Page by 0-based position; valid until the next call that builds or reads a page.
    const ReportPage& page(int index) { return store_.page(index); }
    const RunResources& resources() const { return builder_.resources(); }
    BandedReport& report() { return report_; }

private:
    BandedReport& report_;
    PageStore store_;
    ReportBuilder builder_;
};

}  // namespace korban::reports
