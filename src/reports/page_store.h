// Keeps the pages of one report run with bounded memory: each page is written, compact, to a
// private temporary file as soon as it is built, and only the few pages looked at last stay
// decoded in memory. A report of thousands of pages therefore costs a few kilobytes of memory
// per cached page plus one file offset per page. Owned by the report run; one thread.
#pragma once

#include "report_page.h"

#include <QTemporaryFile>

#include <list>
#include <memory>
#include <vector>

namespace korban::reports {

class PageStore {
public:
    explicit PageStore(int cachedPages = 6);
    ~PageStore();

    void add(const ReportPage& page);
    int count() const { return static_cast<int>(offsets_.size()); }
    // Page by 0-based position; the reference stays valid until the next call.
    const ReportPage& page(int index);
    void clear();

private:
    std::unique_ptr<QTemporaryFile> file_;
    std::vector<qint64> offsets_;
    std::list<std::pair<int, ReportPage>> cache_;   // most recently used first
    int cachedPages_;
};

}  // namespace korban::reports
