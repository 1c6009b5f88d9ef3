// The page builder: walks a report's source record by record and lays its bands out on pages
// (page header, title, column header, group headers and footers, detail and child bands,
// summary, page footer), evaluating data fields, masks and sums as it goes. It builds in
// slices so that a window can show page 1 while the rest is still being built, and it hands
// every finished page to a sink at once, keeping none itself. Not thread-safe: it reads the
// source's table handle, which belongs to the thread that runs it.
#pragma once

#include "report_layout.h"
#include "report_page.h"

#include <QDate>
#include <QImage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korban::reports {

class ReportSource;

// Fonts and pictures that a run's pages name by position.
struct RunResources {
    std::vector<FontSpec> fonts;
    std::vector<QImage> pictures;
    std::uint16_t fontIndex(const FontSpec& font);
    int pictureIndex(const QImage& picture);
};

class ReportBuilder {
public:
    using PageSink = std::function<void(ReportPage&& page)>;

    // The layout is read while building (before-print steps may change it); the source may
    // be null for a report without records (its title and summary print once).
    ReportBuilder(ReportLayout& layout, ReportSource* source, QDate printDate, PageSink sink);
    ~ReportBuilder();

    // Builds until the budget is spent or the report is complete; true once complete.
    bool buildFor(std::chrono::milliseconds budget);
    // Builds until at least `pages` pages have been handed over (or the report ends).
    bool buildPages(int pages);
    void buildAll();

    bool finished() const { return phase_ == Phase::Done; }
    int pagesBuilt() const { return pagesOut_; }
    int recordsRead() const { return records_; }
    const RunResources& resources() const { return resources_; }

private:
    enum class Phase { NotStarted, Records, Done };
    struct Group {
        Band* header = nullptr;
        Band* footer = nullptr;
        QString key;
        bool open = false;
    };
    struct Accumulator {
        std::int64_t units = 0;   // ten-thousandths, exact for stored money
    };

    void start();
    void stepRecord();
    void finish();
    void openPage();
    void closePage();
    void printBand(Band& band, bool allowBreak = true);
    void placeBand(Band& band);
    void printChildren(const Band& band);
    void accumulate();
    QString keyOf(const QString& field);
    int reference(const QString& field);
    int elementReference(const Element& element);
    double fitLimit() const;
    PageItem itemFor(Element& element);
    QString sumField(const Element& element) const;

    ReportLayout& layout_;
    ReportSource* source_;
    QDate date_;
    PageSink sink_;
    RunResources resources_;

    Phase phase_ = Phase::NotStarted;
    bool hasRecord_ = false;
    int records_ = 0;
    int pagesOut_ = 0;
    bool pageOpen_ = false;
    ReportPage page_;
    double cursor_ = 0;
    double bodyTop_ = 0;      // where the body starts below the headers of this page

    Band* pageHeader_ = nullptr;
    Band* title_ = nullptr;
    Band* columnHeader_ = nullptr;
    Band* detail_ = nullptr;
    Band* summary_ = nullptr;
    Band* pageFooter_ = nullptr;
    std::vector<Group> groups_;
    std::multimap<QString, Band*> children_;
    std::map<const Element*, Accumulator> sums_;
    std::map<QString, int> references_;
    std::unordered_map<const Element*, std::pair<QString, int>> elementRefs_;
};

}  // namespace korban::reports
