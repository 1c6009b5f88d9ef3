/*
 * Writes each added page as one length-prefixed record to a temporary file created on the first
 * add, keeps each record's starting offset, and holds at most cachedPages_ decoded pages in a
 * most-recently-used list. page() answers from that list, or seeks to the offset and decodes, then
 * trims the oldest entries.
 */
#include "page_store.h"

#include <QDir>

#include <stdexcept>

namespace korban::reports {

// Zero or negative sizes become 1, so at least one decoded page is kept.
PageStore::PageStore(int cachedPages) : cachedPages_(cachedPages < 1 ? 1 : cachedPages) {}

PageStore::~PageStore() = default;

void PageStore::add(const ReportPage& page) {
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/korban-report-XXXXXX.pages"));
        if (!file_->open()) throw std::runtime_error("No se puede crear el fichero temporal del informe");
    }
    // The page is encoded into bytes first and written as one QByteArray, whose length prefix lets
    // page() read back exactly this record.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << page;
    }
    const qint64 at = file_->size();
    // Records are appended at the end of the file, whatever position the last read left.
    file_->seek(at);
    QDataStream length(file_.get());
    length << bytes;
    offsets_.push_back(at);
    // The page just built is usually the next one looked at.
    cache_.emplace_front(count() - 1, page);
    while (static_cast<int>(cache_.size()) > cachedPages_) cache_.pop_back();
}

const ReportPage& PageStore::page(int index) {
    if (index < 0 || index >= count()) throw std::out_of_range("page");
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == index) {
            // splice moves the hit to the front without copying the page.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    }
    file_->seek(offsets_[index]);
    QDataStream in(file_.get());
    QByteArray bytes;
    in >> bytes;
    ReportPage page;
    QDataStream decode(bytes);
    decode >> page;
    cache_.emplace_front(index, std::move(page));
    while (static_cast<int>(cache_.size()) > cachedPages_) cache_.pop_back();
    return cache_.front().second;
}

void PageStore::clear() {
    file_.reset();
    offsets_.clear();
    cache_.clear();
}

}  // namespace korban::reports
