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
    if (optimistic && kind == LockKind::Read && f_.file.localReads() && f_.cache.enabled()) {
        headerComplete_ = f_.file.readAt(0, header_.data(), header_.size()) == header_.size();
        if (headerComplete_ && f_.cache.holds(header_)) return;
    }
    lockAndValidate();
}

Session::~Session() {
    if (std::uncaught_exceptions() > exceptions_ || dropCache_) {
        f_.cache.clear();
        return;
    }
    if (stampRaised_) f_.cache.rebase(header_);
    for (auto& [page, node] : nodes_)
        if (node->borrowed) f_.cache.giveBack(page, std::move(node->buf));
}

Node& Session::node(const TagLayout& lay, std::uint32_t page) {
    auto it = nodes_.find(page);
    if (it != nodes_.end()) return *it->second;
    auto node = std::make_unique<Node>();
    std::vector<std::uint8_t>* cached = page >= kHeaderPages ? f_.cache.find(page, f_.blockSize()) : nullptr;
    if (cached) {
        node->page = page;
        // A reading call never changes a page, so it takes the cached bytes for its
        // duration instead of copying them.
        if (kind_ == LockKind::Read) {
            node->buf = std::move(*cached);
            node->borrowed = true;
        } else {
            node->buf = *cached;
        }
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
    if (stampRaised_) return;
    stampRaised_ = true;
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
    // Under the write lock only this call grows the file, and never past the page count
    // it has just raised, so the file's length is asked once per call.
    if (!filePages_) filePages_ = (f_.file.size() + kPageSize - 1) / kPageSize;
    const std::uint64_t filePages = *filePages_;
    std::uint64_t page = std::max<std::uint64_t>({get32(h + kPageCountAt), filePages, kHeaderPages});
    page = (page + bp - 1) / bp * bp;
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

void Session::flush() {
    std::vector<Node*> dirty;
    for (auto& [page, node] : nodes_)
        if (node->dirty) dirty.push_back(node.get());
    if (dirty.empty() && !headerDirty_) return;
    raiseStamp();
    std::sort(dirty.begin(), dirty.end(), [](const Node* a, const Node* b) { return a->page < b->page; });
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
        f_.cache.store(node->page, node->buf.data(), node->buf.size(), f_.blockPages);
    }
    if (headerDirty_) {
        putDate(header_.data() + kUpdatedAt);
        f_.file.writeAt(0, header_.data(), kFileHeadBytes);
        headerDirty_ = false;
    }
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
