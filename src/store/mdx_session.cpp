#include "mdx_session.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korban::store::mdx {

void parseNode(const Impl& f, const TagLayout& lay, Node& node) {
    const std::uint32_t size = f.blockSize();
    node.count = get32(node.buf.data());
    if (node.count > (size - 8) / lay.itemLength)
        f.unreadable("page " + std::to_string(node.page) + " claims " + std::to_string(node.count) + " keys");
    const std::size_t end = 8 + static_cast<std::size_t>(node.count) * lay.itemLength;
    node.leaf = end + 4 > size || get32(node.buf.data() + end) == 0;
    node.dirty = false;
}

void readNode(const Impl& f, const TagLayout& lay, std::uint32_t page, Node& node) {
    const std::uint32_t size = f.blockSize();
    if (page < kHeaderPages) f.unreadable("page pointer " + std::to_string(page) + " points into the header");
    node.page = page;
    node.buf.resize(size);
    if (f.file.readAt(static_cast<std::uint64_t>(page) * kPageSize, node.buf.data(), size) != size)
        f.unreadable("page " + std::to_string(page) + " lies beyond the end of the file");
    parseNode(f, lay, node);
}

Session::Session(Impl& f, LockKind kind, bool optimistic)
    : f_(f), kind_(kind), exceptions_(std::uncaught_exceptions()) {
    if (f_.held) {
        // Inside a held change: its lock, and its view of the first bytes, which only it writes.
        header_ = f_.held->header;
        headerComplete_ = f_.held->complete;
        locked_ = true;
        return;
    }
    if (optimistic && kind == LockKind::Read && f_.file.localReads() && f_.cache.enabled()) {
        headerComplete_ = f_.file.readAt(0, header_.data(), header_.size()) == header_.size();
        if (headerComplete_ && f_.cache.holds(header_)) return;
    }
    lockAndValidate();
}

Session::~Session() {
    if (f_.held) f_.held->header = header_;
    if (std::uncaught_exceptions() > exceptions_ || dropCache_) {
        f_.cache.clear();
        return;
    }
    if (stampRaised()) f_.cache.rebase(header_);
    for (auto& [page, node] : nodes_) {
        if (!node->borrowed) continue;
        if (node->dirty) f_.cache.forget(page);   // changed here but never written
        else f_.cache.giveBack(page, std::move(node->buf));
    }
}

// A change record found under the guard belongs to a writer that stopped: a live one holds the
// guard exclusively from the moment it writes the record until it clears it. A file we cannot
// write is read as it is.
void Session::lockAndValidate() {
    lock_.emplace(f_.file, File::kIndexGuard, kind_);
    locked_ = true;
    headerComplete_ = f_.file.readAt(0, header_.data(), header_.size()) == header_.size();
    if (headerComplete_ && f_.file.writable() && decodeIntent(header_.data())) {
        lock_.reset();
        locked_ = false;
        throw PendingChange{};
    }
    f_.cache.validate(header_, headerComplete_);
}

Node& Session::node(const TagLayout& lay, std::uint32_t page) {
    auto it = nodes_.find(page);
    if (it != nodes_.end()) return *it->second;
    auto node = std::make_unique<Node>();
    std::vector<std::uint8_t>* cached = page >= kHeaderPages ? f_.cache.find(page, f_.blockSize()) : nullptr;
    if (cached) {
        node->page = page;
        // The call takes the cached bytes for its duration instead of copying them, and gives
        // them back at its end: unchanged, or as it wrote them to the file. A call that fails
        // drops the whole cache (~Session).
        node->buf = std::move(*cached);
        node->borrowed = true;
        parseNode(f_, lay, *node);
    } else {
        ensureLocked();
        readNode(f_, lay, page, *node);
        f_.cache.store(page, node->buf.data(), node->buf.size(), f_.blockPages);
    }
    return *nodes_.emplace(page, std::move(node)).first->second;
}

void Session::seed(const TagLayout& lay, std::uint32_t page, const std::uint8_t* bytes) {
    if (nodes_.count(page)) return;
    auto node = std::make_unique<Node>();
    node->page = page;
    node->buf.assign(bytes, bytes + f_.blockSize());
    parseNode(f_, lay, *node);
    f_.cache.store(page, node->buf.data(), node->buf.size(), f_.blockPages);
    nodes_.emplace(page, std::move(node));
}

void Session::raiseStamp() {
    if (f_.held) {
        if (f_.held->stampRaised) return;
        f_.held->stampRaised = true;
    } else {
        if (stampRaised_) return;
        stampRaised_ = true;
    }
    if (!headerComplete_ || !stamped(header_)) return;
    put64(header_.data() + kStampCounterAt, get64(header_.data() + kStampCounterAt) + 1);
    f_.file.writeAt(kStampCounterAt, header_.data() + kStampCounterAt, kStampEnd - kStampCounterAt);
}

Node& Session::fresh(std::uint32_t page) {
    auto& slot = nodes_[page];
    if (!slot) slot = std::make_unique<Node>();
    slot->page = page;
    slot->buf.assign(f_.blockSize(), 0);
    slot->count = 0;
    slot->leaf = true;
    slot->dirty = true;
    return *slot;
}

std::uint32_t Session::allocate() {
    std::uint8_t* h = header();
    const std::uint32_t head = get32(h + kFreeHeadAt);
    if (head != 0) {
        std::uint32_t next = 0;
        if (freeBlockLooksSound(head, next)) {
            put32(h + kFreeHeadAt, next);
            const std::uint32_t count = get32(h + kFreeCountAt);
            put32(h + kFreeCountAt, count > 0 ? count - 1 : 0);
            headerDirty_ = true;
            return head;
        }
        // A broken free list is dropped: leaking its blocks is better than reusing a live one.
        put32(h + kFreeHeadAt, 0);
        put32(h + kFreeCountAt, 0);
    }
    const std::uint32_t bp = f_.blockPages;
    // The page count of a file we write is right whenever the guard is free: it changes with
    // the pages in one journaled write. Past it lies only scratch (a journal, a before-image).
    // Files of other writers may use pages past their count, so there the file's length counts
    // too; it is asked once per call, since under the lock only this call grows the file.
    std::uint64_t page = std::max<std::uint64_t>(get32(h + kPageCountAt), kHeaderPages);
    if (!stamped(header_)) {
        if (!filePages_) filePages_ = (f_.file.size() + kPageSize - 1) / kPageSize;
        page = std::max<std::uint64_t>(page, *filePages_);
    }
    page = (page + bp - 1) / bp * bp;
    if (f_.held && page + bp > f_.held->reservedStart && page < f_.held->reservedEnd)
        page = (f_.held->reservedEnd + bp - 1) / bp * bp;
    if (page + bp > 0xFFFFFFFFull) f_.unreadable("file too large");
    put32(h + kPageCountAt, static_cast<std::uint32_t>(page + bp));
    headerDirty_ = true;
    return static_cast<std::uint32_t>(page);
}

void Session::release(std::uint32_t page) {
    std::uint8_t* h = header();
    Node& node = fresh(page);
    put32(node.buf.data() + 4, get32(h + kFreeHeadAt));
    freed_.insert(page);
    put32(h + kFreeHeadAt, page);
    put32(h + kFreeCountAt, get32(h + kFreeCountAt) + 1);
    headerDirty_ = true;
}

void Session::stage(std::uint32_t page, const std::uint8_t* bytes, std::size_t size) {
    staged_.push_back({page, std::vector<std::uint8_t>(bytes, bytes + size)});
}

void Session::flush() {
    std::vector<Node*> dirty;
    for (auto& [page, node] : nodes_)
        if (node->dirty) dirty.push_back(node.get());
    if (dirty.empty() && !headerDirty_ && staged_.empty()) return;
    raiseStamp();
    std::sort(dirty.begin(), dirty.end(), [](const Node* a, const Node* b) { return a->page < b->page; });
    if (headerDirty_) putDate(header_.data() + kUpdatedAt);
    // Leaves changed in place can be written in any order, each whole by itself: the record
    // of a held change tells which record's keys to look at again. Anything more must land
    // all at once or not at all.
    const bool inPlace = !headerDirty_ && staged_.empty() &&
                         std::all_of(dirty.begin(), dirty.end(), [](const Node* n) { return n->leaf; });
    std::vector<PageWrite> writes;
    std::uint32_t journalAt = 0;
    if (!inPlace) {
        for (Node* node : dirty) writes.push_back({node->page, node->buf});
        for (PageWrite& w : staged_) writes.push_back(std::move(w));
        if (headerDirty_) writes.push_back({0, std::vector<std::uint8_t>(header_.begin(), header_.begin() + kFileHeadBytes)});
        journalAt = writeJournal(writes);
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(dirty.size()));
    } else if (f_.held && f_.held->intent && f_.held->intent->journalPage) {
        // An earlier journal of this change must not be replayed over these pages.
        Intent intent = *f_.held->intent;
        intent.journalPage = intent.journalBytes = 0;
        f_.writeIntent(header_, intent);
        f_.held->intent = intent;
    }
    std::vector<std::uint8_t> run;
    std::uint32_t runStart = 0, runEnd = 0;
    const auto writeRun = [&] {
        if (!run.empty()) f_.file.writeAt(static_cast<std::uint64_t>(runStart) * kPageSize, run.data(), run.size());
        run.clear();
    };
    for (Node* node : dirty) {
        if (!run.empty() && node->page != runEnd) writeRun();
        if (run.empty()) runStart = node->page;
        run.insert(run.end(), node->buf.begin(), node->buf.end());
        runEnd = node->page + f_.blockPages;
    }
    writeRun();
    for (Node* node : dirty) {
        node->dirty = false;
        if (!node->borrowed) f_.cache.store(node->page, node->buf.data(), node->buf.size(), f_.blockPages);
    }
    for (const PageWrite& w : writes) {
        f_.file.writeAt(static_cast<std::uint64_t>(w.page) * kPageSize, w.bytes.data(), w.bytes.size());
        if (w.page != 0) f_.cache.store(w.page, w.bytes.data(), w.bytes.size(), f_.blockPages);
    }
    staged_.clear();
    headerDirty_ = false;
    if (!inPlace && !f_.held) {
        f_.writeIntent(header_, std::nullopt);
        f_.dropTail(header_, journalAt);
    }
}

std::uint32_t Session::tailPage() {
    std::uint64_t page = std::max<std::uint64_t>(get32(header() + kPageCountAt), kHeaderPages);
    if (!stamped(header_)) {
        if (!filePages_) filePages_ = (f_.file.size() + kPageSize - 1) / kPageSize;
        page = std::max<std::uint64_t>(page, *filePages_);
    }
    if (f_.held) page = std::max<std::uint64_t>(page, f_.held->reservedEnd);
    page = (page + f_.blockPages - 1) / f_.blockPages * f_.blockPages;
    if (page > 0xFFFFFFFFull - (1u << 20)) f_.unreadable("file too large");
    return static_cast<std::uint32_t>(page);
}

// The journal first, then the change record that points at it: only a whole journal is ever
// named, so a stop anywhere leaves either the pages as they were (no journal named) or a
// journal the next writer replays.
std::uint32_t Session::writeJournal(const std::vector<PageWrite>& writes) {
    const std::vector<std::uint8_t> blob = encodeJournal(writes);
    const std::uint32_t page = tailPage();
    if (f_.held && !f_.held->tailFrom) f_.held->tailFrom = page;
    f_.file.writeAt(static_cast<std::uint64_t>(page) * kPageSize, blob.data(), blob.size());
    f_.wroteScratch(static_cast<std::uint64_t>(page) * kPageSize, blob.size());
    Intent intent = f_.held && f_.held->intent ? *f_.held->intent : Intent{};
    intent.journalPage = page;
    intent.journalBytes = static_cast<std::uint32_t>(blob.size());
    f_.writeIntent(header_, intent);
    if (f_.held) f_.held->intent = intent;
    return page;
}

bool Session::freeBlockLooksSound(std::uint32_t page, std::uint32_t& next) {
    if (page < kHeaderPages || page >= get32(header() + kPageCountAt)) return false;
    auto it = nodes_.find(page);
    if (it != nodes_.end() && !freed_.count(page)) return false;  // in use in this very call
    std::array<std::uint8_t, 8> head{};
    if (it != nodes_.end()) {
        std::memcpy(head.data(), it->second->buf.data(), head.size());
    } else if (f_.file.readAt(static_cast<std::uint64_t>(page) * kPageSize, head.data(), head.size()) != head.size()) {
        return false;
    }
    next = get32(head.data() + 4);
    freed_.erase(page);
    return get32(head.data()) == 0 && next != page;
}

}  // namespace korban::store::mdx
