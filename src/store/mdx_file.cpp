#include "mdx_file.h"

#include "errors.h"
#include "file_io.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <list>
#include <random>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace korban::store {
namespace {

// Page pointers count 512-byte pages whatever the block size; the file header and the tag
// table fill pages 0 to 3. The layout is described in docs/mdx-format.md.
constexpr std::uint32_t kPageSize = 512;
constexpr std::uint32_t kHeaderPages = 4;
constexpr std::uint32_t kBlockPages = 2;  // files we create: 1024-byte blocks
constexpr std::size_t kHeaderBytes = kHeaderPages * kPageSize;
constexpr std::size_t kTagHeaderBytes = 1024;
constexpr std::size_t kTagTable = 544;
constexpr std::size_t kTagEntrySize = 32;
constexpr int kTagSlots = 48;
constexpr std::size_t kMaxDepth = 40;
constexpr std::size_t kMaxProblems = 50;

// File header.
constexpr std::size_t kVersionAt = 0, kCreatedAt = 1, kDbfNameAt = 4, kBlockPagesAt = 20, kBlockBytesAt = 22,
                      kProductionAt = 24, kSlotsAt = 25, kSlotSizeAt = 26, kTagCountAt = 28, kMarkAt = 31,
                      kPageCountAt = 32, kFreeHeadAt = 36, kFreeCountAt = 40, kUpdatedAt = 44, kTableMarkAt = 529;
constexpr std::size_t kFileHeadBytes = 48;
constexpr std::uint8_t kVersion = 2;
// The change stamp in the bytes dBase leaves unused: a mark, then a counter every KORBAN
// writer raises once per changing call. The first kStampedHeadBytes of the file are read at the
// start of every call.
constexpr std::size_t kStampMarkAt = 48, kStampCounterAt = 52, kStampEnd = 60;
constexpr std::array<std::uint8_t, 4> kStampMark = {'K', 'B', 'c', 0x01};
constexpr std::size_t kStampedHeadBytes = 64;
constexpr std::size_t kCachedBlocks = 4096;

// Tag table entry.
constexpr std::size_t kEntryHeaderAt = 0, kEntryNameAt = 4, kEntryFormatAt = 15, kEntryLessAt = 16,
                      kEntryGreaterAt = 17, kEntryParentAt = 18, kEntryMarkAt = 19, kEntryTypeAt = 20;

// Tag header.
constexpr std::size_t kRootAt = 0, kTreePagesAt = 4, kFormatAt = 8, kTypeAt = 9, kTagMarkAt = 11, kKeyLengthAt = 12,
                      kMaxKeysAt = 14, kDateFlagAt = 16, kItemLengthAt = 18, kSerialAt = 20, kUniqueAt = 23,
                      kKeyExprAt = 24, kHasForAt = 245, kHasKeysAt = 246, kFirstLeafAt = 248, kLastLeafAt = 252,
                      kTagDateAt = 257, kFieldLengthAt = 476, kSingleFieldAt = 480, kFieldNameAt = 482,
                      kFieldMarkAt = 509, kForExprAt = 762;
constexpr std::size_t kKeyExprMax = 220;
constexpr std::size_t kForExprMax = 261;
constexpr std::uint8_t kFormatField = 0x10, kFormatDescending = 0x08, kFormatUnique = 0x40;

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

char typeLetter(KeyType type) {
    switch (type) {
    case KeyType::Numeric: return 'N';
    case KeyType::Date: return 'D';
    case KeyType::Character: break;
    }
    return 'C';
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

// Text stored NUL-terminated in a fixed area; garbage (control bytes) reads as no text.
std::string storedText(const std::uint8_t* p, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < max && p[i] != 0; ++i) {
        if (p[i] < 0x20) return {};
        out.push_back(static_cast<char>(p[i]));
    }
    return out;
}

bool isIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void putDate(std::uint8_t* p) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    p[0] = static_cast<std::uint8_t>(local.tm_year);  // years since 1900, as dBase counts them
    p[1] = static_cast<std::uint8_t>(local.tm_mon + 1);
    p[2] = static_cast<std::uint8_t>(local.tm_mday);
}

struct TagLayout {
    std::uint32_t headerPage = 0;
    KeyType type = KeyType::Character;
    std::uint32_t keyLength = 0;
    std::uint32_t itemLength = 0;
    std::uint32_t maxKeys = 0;  // per page when we write
    bool descending = false;
    bool unique = false;
};

std::uint64_t get64(const std::uint8_t* p) { return get32(p) | static_cast<std::uint64_t>(get32(p + 4)) << 32; }
void put64(std::uint8_t* p, std::uint64_t v) {
    put32(p, static_cast<std::uint32_t>(v));
    put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

using HeadBytes = std::array<std::uint8_t, kStampedHeadBytes>;

bool stamped(const HeadBytes& head) { return std::equal(kStampMark.begin(), kStampMark.end(), head.begin() + kStampMarkAt); }

// Pages read from the file, kept across calls of one handle. They are only trusted while the
// file's first bytes (its page count, free list and change stamp) are exactly those seen when
// the pages were read: every KORBAN writer raises the stamp's counter in each call that
// changes the file, under the exclusive guard lock, before it writes any page. Files without
// the stamp (written by other software) are never cached across calls.
class PageCache {
public:
    // Under the guard lock, with the file's first bytes just read: drops everything unless
    // they are the ones the cache was filled under.
    void validate(const HeadBytes& head, bool complete) {
        const bool usable = complete && stamped(head);
        if (!usable || !valid_ || head != head_) clear();
        valid_ = usable;
        head_ = head;
    }
    // Changes whenever the cached pages may differ from what they were: positions remembered
    // under one generation are good only in that generation.
    std::uint64_t generation() const { return generation_; }
    bool enabled() const { return valid_; }
    // Without the lock: do these first bytes show the cache still holds? Nothing changes.
    bool holds(const HeadBytes& head) const { return valid_ && head == head_; }
    // After this handle changed the file: the first bytes it wrote become the reference.
    void rebase(const HeadBytes& head) {
        if (valid_) head_ = head;
        ++generation_;
    }
    void clear() {
        blocks_.clear();
        order_.clear();
        valid_ = false;
        ++generation_;
    }

    std::vector<std::uint8_t>* find(std::uint32_t page, std::size_t size) {
        if (!valid_) return nullptr;
        auto it = blocks_.find(page);
        if (it == blocks_.end() || it->second.bytes.size() != size) return nullptr;
        order_.splice(order_.begin(), order_, it->second.use);
        return &it->second.bytes;
    }

    // Bytes a reading call took from the entry with find() and did not change.
    void giveBack(std::uint32_t page, std::vector<std::uint8_t>&& bytes) {
        auto it = blocks_.find(page);
        if (valid_ && it != blocks_.end() && it->second.bytes.empty()) it->second.bytes = std::move(bytes);
    }

    // Bytes now on disk at `page`. Entries that overlap them in another way (possible only in
    // a damaged file) are dropped.
    void store(std::uint32_t page, const std::uint8_t* bytes, std::size_t size, std::uint32_t blockPages) {
        if (!valid_) return;
        const auto pages = static_cast<std::uint32_t>((size + kPageSize - 1) / kPageSize);
        for (std::uint32_t p = page > blockPages ? page - blockPages + 1 : 0; p < page + pages; ++p)
            if (p != page) erase(p);
        auto it = blocks_.find(page);
        if (it == blocks_.end()) {
            if (blocks_.size() >= kCachedBlocks) {
                erase(order_.back());
            }
            order_.push_front(page);
            it = blocks_.emplace(page, Block{{}, order_.begin()}).first;
        } else {
            order_.splice(order_.begin(), order_, it->second.use);
        }
        it->second.bytes.assign(bytes, bytes + size);
    }

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        std::list<std::uint32_t>::iterator use;
    };
    void erase(std::uint32_t page) {
        auto it = blocks_.find(page);
        if (it == blocks_.end()) return;
        order_.erase(it->second.use);
        blocks_.erase(it);
    }

    bool valid_ = false;
    std::uint64_t generation_ = 0;
    HeadBytes head_{};
    std::unordered_map<std::uint32_t, Block> blocks_;
    std::list<std::uint32_t> order_;  // most recently used first
};

}  // namespace

struct MdxFile::Impl {
    File file;
    std::string path;
    std::uint32_t blockPages = kBlockPages;
    std::vector<TagInfo> tags;
    std::vector<TagLayout> layouts;
    PageCache cache;
    // Where the last entry a reading call returned lies, so that the next step of a walk
    // reads it from the same cached leaf instead of descending the tree again.
    struct Position {
        int tag = -1;
        std::uint32_t page = 0;
        std::uint32_t slot = 0;
        std::uint32_t recno = 0;
        std::string key;
        std::uint64_t generation = 0;
    } last;

    std::uint32_t blockSize() const { return blockPages * kPageSize; }
    [[noreturn]] void unreadable(const std::string& why) const {
        throw DbfError(ErrorCode::UnreadableIndex, "\"" + path + "\" (" + why + ")");
    }
    void requireWritable() const {
        if (!file.writable()) throw DbfError(ErrorCode::ReadOnlyTable, "\"" + path + "\"");
    }
    const TagLayout& layout(int tag) const {
        if (tag < 0 || static_cast<std::size_t>(tag) >= layouts.size())
            throw DbfError(ErrorCode::InvalidIndexOrder, "\"" + path + "\" (tag number " + std::to_string(tag) + ")");
        return layouts[static_cast<std::size_t>(tag)];
    }
};

namespace {

using Impl = MdxFile::Impl;

// One page of a tag's tree as read from the file.
struct Node {
    std::uint32_t page = 0;
    std::vector<std::uint8_t> buf;
    std::uint32_t count = 0;
    bool leaf = true;
    bool dirty = false;
    bool borrowed = false;  // the bytes belong to the page cache (see Session::node)
};

// Checks what every later step relies on: the keys fit the page, and leaf or interior can be
// told apart.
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

// Everything one public call reads and writes: the guard lock, the file's first bytes (read
// once, always: they tell whether the page cache still holds), the pages it touched, the file
// header when it allocates or frees pages. Pages come from the cache when it holds them, and
// everything read or written goes into it.
//
// A reading session may start without the lock (`optimistic`) where the file lies on a local
// disk, whose reads show other processes' writes without a lock (see file_io.h): when the
// first bytes show the cache still holds, every page it needs comes from the cache, and the
// answer is the file as it stood when those bytes were read (a writer raises the counter
// before it writes a page). The first page the cache lacks takes the lock; if the file
// changed in between, StaleSession makes the call start again under the lock.
struct StaleSession {};

class Session {
public:
    Session(Impl& f, LockKind kind, bool optimistic = false)
        : f_(f), kind_(kind), exceptions_(std::uncaught_exceptions()) {
        if (optimistic && kind == LockKind::Read && f_.file.localReads() && f_.cache.enabled()) {
            headerComplete_ = f_.file.readAt(0, header_.data(), header_.size()) == header_.size();
            if (headerComplete_ && f_.cache.holds(header_)) return;
        }
        lockAndValidate();
    }
    // A call that failed half way may have written some pages and not others: nothing it saw
    // is trusted later.
    ~Session() {
        if (std::uncaught_exceptions() > exceptions_ || dropCache_) {
            f_.cache.clear();
            return;
        }
        if (stampRaised_) f_.cache.rebase(header_);
        for (auto& [page, node] : nodes_)
            if (node->borrowed) f_.cache.giveBack(page, std::move(node->buf));
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Impl& file() { return f_; }

    Node& node(const TagLayout& lay, std::uint32_t page) {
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

    // A page that came with another read (a root right after its tag header).
    void seed(const TagLayout& lay, std::uint32_t page, const std::uint8_t* bytes) {
        if (nodes_.count(page)) return;
        auto node = std::make_unique<Node>();
        node->page = page;
        node->buf.assign(bytes, bytes + f_.blockSize());
        parseNode(f_, lay, *node);
        f_.cache.store(page, node->buf.data(), node->buf.size(), f_.blockPages);
        nodes_.emplace(page, std::move(node));
    }

    const std::vector<std::uint8_t>* cached(std::uint32_t page, std::size_t size) { return f_.cache.find(page, size); }
    // The leaf position of an entry a reading call returns (kept only while pages are cached).
    void remember(int tag, std::uint32_t page, std::uint32_t slot, const MdxEntry& e) {
        if (!f_.cache.enabled()) return;
        f_.last = {tag, page, slot, e.recno, e.key, f_.cache.generation()};
    }
    void remember(std::uint32_t page, const std::uint8_t* bytes, std::size_t size) {
        f_.cache.store(page, bytes, size, f_.blockPages);
    }

    // Writes bytes of a changing call, raising the change counter first.
    void write(std::uint32_t page, const std::uint8_t* bytes, std::size_t size) {
        raiseStamp();
        f_.file.writeAt(static_cast<std::uint64_t>(page) * kPageSize, bytes, size);
        f_.cache.store(page, bytes, size, f_.blockPages);
    }

    // Before the first write of a changing call. The counter goes first: a workstation that
    // dies after it leaves the others to drop their caches, never to trust pages it changed.
    void raiseStamp() {
        if (stampRaised_) return;
        stampRaised_ = true;
        if (!headerComplete_ || !stamped(header_)) return;
        put64(header_.data() + kStampCounterAt, get64(header_.data() + kStampCounterAt) + 1);
        f_.file.writeAt(kStampCounterAt, header_.data() + kStampCounterAt, kStampEnd - kStampCounterAt);
    }

    // For calls that write pages around the session (bulk loads, emptying the file).
    void dropCacheAtEnd() { dropCache_ = true; }

    // A page that gets new content: zeroed, an empty leaf until filled.
    Node& fresh(std::uint32_t page) {
        auto& slot = nodes_[page];
        if (!slot) slot = std::make_unique<Node>();
        slot->page = page;
        slot->buf.assign(f_.blockSize(), 0);
        slot->count = 0;
        slot->leaf = true;
        slot->dirty = true;
        return *slot;
    }

    std::uint8_t* header() {
        if (!headerComplete_) f_.unreadable("short header");
        return header_.data();
    }

    // A free block: the head of the free list when it looks sound, else a new block at the end
    // of the file. The page count and the free list live in the file header, read under the
    // lock, so two workstations never hand out the same block.
    std::uint32_t allocate() {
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

    void release(std::uint32_t page) {
        std::uint8_t* h = header();
        Node& node = fresh(page);
        put32(node.buf.data() + 4, get32(h + kFreeHeadAt));
        freed_.insert(page);
        put32(h + kFreeHeadAt, page);
        put32(h + kFreeCountAt, get32(h + kFreeCountAt) + 1);
        headerDirty_ = true;
    }

    // Writes each changed page once, neighbouring pages with one call.
    void flush() {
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

    // Before anything is read from the file rather than the cache.
    void ensureLocked() {
        if (lock_) return;
        const HeadBytes seen = header_;
        lockAndValidate();
        if (header_ != seen) throw StaleSession{};
    }

private:
    void lockAndValidate() {
        lock_.emplace(f_.file, File::kIndexGuard, kind_);
        headerComplete_ = f_.file.readAt(0, header_.data(), header_.size()) == header_.size();
        f_.cache.validate(header_, headerComplete_);
    }

    bool freeBlockLooksSound(std::uint32_t page, std::uint32_t& next) {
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

    Impl& f_;
    LockKind kind_;
    std::optional<GuardLock> lock_;
    int exceptions_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Node>> nodes_;
    std::unordered_set<std::uint32_t> freed_;
    HeadBytes header_{};
    bool headerComplete_ = false;
    bool headerDirty_ = false;
    bool stampRaised_ = false;
    bool dropCache_ = false;
    std::optional<std::uint64_t> filePages_;
};

// The first page of a tag header: root and bookkeeping fields that change with the tree.
class TagHead {
public:
    // With `session`, the tag header comes from the page cache when it holds it; otherwise the
    // block after the tag header block is read along and handed to the session when it is the
    // root, as it is in files we write. Without a session it reads and writes the file directly.
    TagHead(Impl& f, const TagLayout& lay, Session* session = nullptr) : f_(f), lay_(lay), s_(session) {
        if (const auto* cached = session ? session->cached(lay.headerPage, raw_.size()) : nullptr) {
            std::memcpy(raw_.data(), cached->data(), raw_.size());
        } else {
            read(session);
        }
        if (raw_[kTypeAt] != static_cast<std::uint8_t>(typeLetter(lay.type)) || get16(&raw_[kKeyLengthAt]) != lay.keyLength ||
            get16(&raw_[kItemLengthAt]) != lay.itemLength)
            f.unreadable("tag header no longer matches the tag table");
    }
    std::uint32_t root() const { return get32(&raw_[kRootAt]); }
    void setRoot(std::uint32_t page) { set(kRootAt, page); }
    void addPages(std::int64_t delta) {
        const std::int64_t pages = std::max<std::int64_t>(0, static_cast<std::int64_t>(get32(&raw_[kTreePagesAt])) + delta);
        set(kTreePagesAt, static_cast<std::uint32_t>(pages));
    }
    void setPages(std::uint32_t pages) { set(kTreePagesAt, pages); }
    void setHasKeys(bool has) {
        raw_[kHasKeysAt] = has ? 1 : 0;
        dirty_ = true;
    }
    void setLeaves(std::uint32_t first, std::uint32_t last) {
        set(kFirstLeafAt, first);
        set(kLastLeafAt, last);
    }
    bool dirty() const { return dirty_; }
    void bumpSerial() {
        raw_[kSerialAt] = static_cast<std::uint8_t>(raw_[kSerialAt] == 0xFF ? 1 : raw_[kSerialAt] + 1);
        dirty_ = true;
    }
    void write() {
        if (!dirty_) return;
        if (s_)
            s_->write(lay_.headerPage, raw_.data(), raw_.size());
        else
            f_.file.writeAt(static_cast<std::uint64_t>(lay_.headerPage) * kPageSize, raw_.data(), raw_.size());
        dirty_ = false;
    }

private:
    void read(Session* session) {
        if (session) session->ensureLocked();
        const std::uint64_t at = static_cast<std::uint64_t>(lay_.headerPage) * kPageSize;
        const std::uint32_t block = f_.blockSize();
        std::vector<std::uint8_t> bytes(session ? 2 * block : raw_.size());
        const std::size_t got = f_.file.readAt(at, bytes.data(), bytes.size());
        if (got < raw_.size()) f_.unreadable("tag header beyond the end of the file");
        std::memcpy(raw_.data(), bytes.data(), raw_.size());
        if (!session) return;
        session->remember(lay_.headerPage, raw_.data(), raw_.size());
        if (got == bytes.size() && root() == lay_.headerPage + f_.blockPages)
            session->seed(lay_, root(), bytes.data() + block);
    }

    void set(std::size_t at, std::uint32_t v) {
        if (get32(&raw_[at]) == v) return;
        put32(&raw_[at], v);
        dirty_ = true;
    }
    Impl& f_;
    const TagLayout& lay_;
    Session* s_;
    std::array<std::uint8_t, kPageSize> raw_{};
    bool dirty_ = false;
};

// Where a search aims: a key (or key prefix) and, among equal keys, before them all, at a
// record number, or after them all.
enum class Side { Before, At, After };
struct Target {
    std::string_view key;
    bool prefix = false;
    Side side = Side::Before;
    std::uint32_t recno = 0;
};

struct Step {
    Node* node;
    std::uint32_t slot;  // leaf: entry index (count = past the end); interior: child index 0..count
};
using Path = std::vector<Step>;

struct Item {
    std::uint32_t ptr = 0;
    std::string key;
};

// One tag's B-tree within a session. Interior pages hold (child, key) items where the key is
// the last key of that child's subtree, plus a last item with only the rightmost child; leaf
// pages hold (record number, key) items. Equal keys are kept in record number order.
class Tree {
public:
    Tree(Session& s, int tag)
        : s_(s), f_(s.file()), lay_(f_.layout(tag)), head_(f_, lay_, &s) {}

    const TagLayout& layout() const { return lay_; }
    TagHead& head() { return head_; }

    int order(std::string_view a, std::string_view b) const {
        const int c = compareKeys(lay_.type, a, b);
        return lay_.descending ? -c : c;
    }

    std::string_view key(const Node& n, std::uint32_t i) const {
        return {reinterpret_cast<const char*>(n.buf.data()) + 8 + static_cast<std::size_t>(i) * lay_.itemLength + 4,
                lay_.keyLength};
    }
    std::uint32_t ptr(const Node& n, std::uint32_t i) const {
        return get32(n.buf.data() + 8 + static_cast<std::size_t>(i) * lay_.itemLength);
    }
    MdxEntry entry(const Path& p) const {
        const Step& st = p.back();
        return {std::string(key(*st.node, st.slot)), ptr(*st.node, st.slot)};
    }

    Node& root() { return s_.node(lay_, head_.root()); }
    [[noreturn]] void unreadable(const std::string& why) const { f_.unreadable(why); }

    // ---- searching and moving ----

    Path lowerBound(const Target& t) {
        Path path;
        Node* n = &root();
        for (;;) {
            if (n->leaf) {
                path.push_back({n, leafBound(*n, t)});
                return path;
            }
            path.push_back({n, 0});
            path.back().slot = interiorBound(*n, t, path);
            n = &child(path, ptr(*n, path.back().slot));
        }
    }

    // Moves a position that is past the end of its leaf to the next entry; false at the end.
    bool normalize(Path& p) {
        while (p.back().slot >= p.back().node->count) {
            p.pop_back();
            while (!p.empty() && p.back().slot >= p.back().node->count) p.pop_back();
            if (p.empty()) return false;
            ++p.back().slot;
            descendFirst(p);
        }
        return true;
    }

    bool stepForward(Path& p) {
        ++p.back().slot;
        return normalize(p);
    }

    bool stepBack(Path& p) {
        for (;;) {
            if (p.back().slot > 0) {
                --p.back().slot;
                return true;
            }
            p.pop_back();
            while (!p.empty() && p.back().slot == 0) p.pop_back();
            if (p.empty()) return false;
            --p.back().slot;
            descendLast(p);
        }
    }

    std::optional<Path> firstPath() {
        Path p{{&root(), 0}};
        descendFirst(p);
        if (!normalize(p)) return std::nullopt;
        return p;
    }

    std::optional<Path> lastPath() {
        Node& r = root();
        Path p{{&r, r.count}};
        descendLast(p);
        if (!stepBack(p)) return std::nullopt;
        return p;
    }

    bool isEntry(const Path& p, std::string_view k, std::uint32_t recno) const {
        const Step& st = p.back();
        return st.slot < st.node->count && ptr(*st.node, st.slot) == recno && order(key(*st.node, st.slot), k) == 0;
    }

    // The position of (key, recno). Equal keys are searched by record number, which finds the
    // entry at once in files we wrote; files of other writers do not always keep equal keys in
    // record order, so when that search misses, the run of equal keys is scanned.
    std::optional<Path> locate(std::string_view k, std::uint32_t recno) {
        Path p = lowerBound({k, false, Side::At, recno});
        if (normalize(p) && isEntry(p, k, recno)) return p;
        Path q = lowerBound({k, false, Side::Before, 0});
        while (normalize(q)) {
            const Step& st = q.back();
            if (order(key(*st.node, st.slot), k) != 0) break;
            if (ptr(*st.node, st.slot) == recno) return q;
            ++q.back().slot;
        }
        return std::nullopt;
    }

    // ---- changing ----

    void insertAt(Path& p, std::string_view k, std::uint32_t recno) {
        Node& leaf = *p.back().node;
        const std::uint32_t slot = p.back().slot;
        const std::uint32_t n = leaf.count;
        if (n < lay_.maxKeys) {
            std::uint8_t* at = item(leaf, slot);
            std::memmove(at + lay_.itemLength, at, static_cast<std::size_t>(n - slot) * lay_.itemLength);
            putItem(at, recno, k);
            setCount(leaf, n + 1, true);
            if (n == 0) head_.setHasKeys(true);
            return;
        }
        std::vector<std::uint8_t> items(static_cast<std::size_t>(n + 1) * lay_.itemLength);
        const std::size_t before = static_cast<std::size_t>(slot) * lay_.itemLength;
        std::memcpy(items.data(), item(leaf, 0), before);
        putItem(items.data() + before, recno, k);
        std::memcpy(items.data() + before + lay_.itemLength, item(leaf, slot),
                    static_cast<std::size_t>(n - slot) * lay_.itemLength);
        // Adding past the last key (records appended in key order) leaves the left page full.
        std::uint32_t leftCount = slot == n ? n : (n + 1) / 2;
        leftCount = std::clamp(leftCount, n + 1 > lay_.maxKeys ? n + 1 - lay_.maxKeys : 1u, std::min(n, lay_.maxKeys));
        const std::uint32_t rightPage = newBlock();
        Node& right = s_.fresh(rightPage);
        fillLeaf(leaf, items.data(), leftCount);
        fillLeaf(right, items.data() + static_cast<std::size_t>(leftCount) * lay_.itemLength, n + 1 - leftCount);
        const std::string separator(key(leaf, leftCount - 1));
        p.pop_back();
        addSeparator(p, leaf.page, separator, rightPage);
    }

    void eraseAt(Path& p) {
        Node& leaf = *p.back().node;
        const std::uint32_t slot = p.back().slot;
        const std::uint32_t n = leaf.count;
        const std::string removed(key(leaf, slot));
        if (n > 1 || p.size() == 1) {
            std::uint8_t* at = item(leaf, slot);
            std::memmove(at, at + lay_.itemLength, static_cast<std::size_t>(n - slot - 1) * lay_.itemLength);
            setCount(leaf, n - 1, true);
            if (n == 1) head_.setHasKeys(false);
            if (slot == n - 1 && n > 1) {
                const std::string newLast(key(leaf, n - 2));
                if (order(newLast, removed) != 0) updateSeparator(p, p.size() - 1, newLast);
            }
            return;
        }
        const std::uint32_t page = leaf.page;
        p.pop_back();
        freeBlock(page);
        removeChild(p);
    }

    // Brings the tag header fields that follow the tree up to date. The change counter moves
    // whenever the header itself is rewritten; a plain key change writes only its leaf.
    void settle() {
        if (structureChanged_) {
            head_.setLeaves(edgeLeaf(true), edgeLeaf(false));
            structureChanged_ = false;
        }
        if (head_.dirty()) head_.bumpSerial();
    }

    // Adds the entry unless a unique tag already holds the key or the entry is there.
    bool insert(std::string_view k, std::uint32_t recno) {
        Path p;
        if (lay_.unique) {
            p = lowerBound({k, false, Side::Before, 0});
            Path q = p;
            if (normalize(q) && order(entry(q).key, k) == 0) return false;
        } else {
            p = lowerBound({k, false, Side::At, recno});
            Path q = p;
            if (normalize(q) && isEntry(q, k, recno)) return false;
        }
        insertAt(p, k, recno);
        return true;
    }

    bool remove(std::string_view k, std::uint32_t recno) {
        std::optional<Path> p = locate(k, recno);
        if (!p) return false;
        eraseAt(*p);
        return true;
    }

    std::uint32_t newBlock() {
        structureChanged_ = true;
        head_.addPages(f_.blockPages);
        return s_.allocate();
    }
    void freeBlock(std::uint32_t page) {
        structureChanged_ = true;
        head_.addPages(-static_cast<std::int64_t>(f_.blockPages));
        s_.release(page);
    }

    void fillLeaf(Node& n, const std::uint8_t* items, std::uint32_t count) {
        std::fill(n.buf.begin(), n.buf.end(), 0);
        if (count > 0) std::memcpy(item(n, 0), items, static_cast<std::size_t>(count) * lay_.itemLength);
        setCount(n, count, true);
    }

    void fillInterior(Node& n, const std::vector<Item>& items) {
        std::fill(n.buf.begin(), n.buf.end(), 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::uint8_t* at = item(n, static_cast<std::uint32_t>(i));
            put32(at, items[i].ptr);
            if (i + 1 < items.size()) std::memcpy(at + 4, items[i].key.data(), lay_.keyLength);
        }
        setCount(n, static_cast<std::uint32_t>(items.size() - 1), false);
    }

    std::uint8_t* item(Node& n, std::uint32_t i) const {
        return n.buf.data() + 8 + static_cast<std::size_t>(i) * lay_.itemLength;
    }

private:
    Node& child(const Path& path, std::uint32_t page) {
        if (path.size() >= kMaxDepth) f_.unreadable("tree deeper than " + std::to_string(kMaxDepth) + " levels");
        for (const Step& st : path)
            if (st.node->page == page) f_.unreadable("page " + std::to_string(page) + " points back to itself");
        return s_.node(lay_, page);
    }

    void descendFirst(Path& p) {
        while (!p.back().node->leaf) {
            Node& c = child(p, ptr(*p.back().node, p.back().slot));
            p.push_back({&c, 0});
        }
    }

    void descendLast(Path& p) {
        while (!p.back().node->leaf) {
            Node& c = child(p, ptr(*p.back().node, p.back().slot));
            p.push_back({&c, c.count});
        }
    }

    int probe(std::string_view entryKey, const Target& t) const {
        if (t.prefix && entryKey.size() > t.key.size()) entryKey = entryKey.substr(0, t.key.size());
        return order(entryKey, t.key);
    }

    std::uint32_t leafBound(const Node& n, const Target& t) const {
        std::uint32_t lo = 0, hi = n.count;
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            const int c = probe(key(n, mid), t);
            const bool atOrAfter = c != 0 ? c > 0
                                 : t.side == Side::Before ? true
                                 : t.side == Side::After ? false
                                                         : ptr(n, mid) >= t.recno;
            if (atOrAfter)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // The child whose subtree holds the first entry at or after the target. Its key is the last
    // key of the child, so among children whose keys equal the target key the record numbers
    // decide, found from each candidate's last entry.
    std::uint32_t interiorBound(const Node& n, const Target& t, const Path& path) {
        const auto firstWhere = [&](std::uint32_t lo, std::uint32_t hi, auto pred) {
            while (lo < hi) {
                const std::uint32_t mid = lo + (hi - lo) / 2;
                if (pred(mid))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        const std::uint32_t lo = firstWhere(0, n.count, [&](std::uint32_t i) { return probe(key(n, i), t) >= 0; });
        if (t.side == Side::Before || lo == n.count) return lo;
        const std::uint32_t hi = firstWhere(lo, n.count, [&](std::uint32_t i) { return probe(key(n, i), t) > 0; });
        if (t.side == Side::After || lo == hi) return hi;
        if (lastRecno(path, ptr(n, hi - 1)) < t.recno) return hi;
        return firstWhere(lo, hi - 1, [&](std::uint32_t i) { return lastRecno(path, ptr(n, i)) >= t.recno; });
    }

    std::uint32_t lastRecno(const Path& path, std::uint32_t page) {
        Path p = path;
        Node* n = &child(p, page);
        while (!n->leaf) {
            p.push_back({n, n->count});
            n = &child(p, ptr(*n, n->count));
        }
        return n->count ? ptr(*n, n->count - 1) : 0;
    }

    void putItem(std::uint8_t* at, std::uint32_t recno, std::string_view k) const {
        put32(at, recno);
        std::memcpy(at + 4, k.data(), lay_.keyLength);
        std::memset(at + 4 + lay_.keyLength, 0, lay_.itemLength - 4 - lay_.keyLength);
    }

    // Sets the count and clears everything after the items, so that a leaf is never taken for
    // an interior page because of bytes left behind.
    void setCount(Node& n, std::uint32_t count, bool leaf) {
        put32(n.buf.data(), count);
        n.count = count;
        n.leaf = leaf;
        // An interior page ends with the rightmost child pointer alone.
        const std::size_t end = 8 + static_cast<std::size_t>(count) * lay_.itemLength + (leaf ? 0 : 4);
        std::fill(n.buf.begin() + static_cast<std::ptrdiff_t>(end), n.buf.end(), 0);
        n.dirty = true;
    }

    std::vector<Item> interiorItems(const Node& n) const {
        std::vector<Item> items(n.count + 1);
        for (std::uint32_t i = 0; i <= n.count; ++i) {
            items[i].ptr = ptr(n, i);
            if (i < n.count) items[i].key = std::string(key(n, i));
        }
        return items;
    }

    // The child at p.back() was split into itself (keys up to `separator`) and `rightPage`.
    void addSeparator(Path& p, std::uint32_t leftPage, const std::string& separator, std::uint32_t rightPage) {
        if (p.empty()) {
            // The root keeps its page (so that it is read together with the tag header): its
            // left half moves to a new page and the root page becomes the new interior root.
            Node& root = s_.node(lay_, leftPage);
            const std::uint32_t moved = newBlock();
            Node& copy = s_.fresh(moved);
            copy.buf = root.buf;
            copy.count = root.count;
            copy.leaf = root.leaf;
            put32(copy.buf.data() + 4, 0);
            fillInterior(root, {{moved, separator}, {rightPage, {}}});
            return;
        }
        Node& parent = *p.back().node;
        const std::uint32_t slot = p.back().slot;
        std::vector<Item> items = interiorItems(parent);
        items.insert(items.begin() + slot, Item{leftPage, separator});
        items[slot + 1].ptr = rightPage;
        const std::uint32_t keys = static_cast<std::uint32_t>(items.size() - 1);
        if (keys <= lay_.maxKeys) {
            fillInterior(parent, items);
            return;
        }
        const bool atEnd = slot + 2 == items.size();
        const std::uint32_t leftKeys = atEnd ? keys - 2 : (keys - 1) / 2;
        std::vector<Item> left(items.begin(), items.begin() + leftKeys + 1);
        const std::string pushed = left.back().key;
        left.back().key.clear();
        std::vector<Item> right(items.begin() + leftKeys + 1, items.end());
        const std::uint32_t page = newBlock();
        fillInterior(parent, left);
        fillInterior(s_.fresh(page), right);
        p.pop_back();
        addSeparator(p, parent.page, pushed, page);
    }

    // The last key below p[level - 1]'s child changed to `last`: the nearest ancestor for which
    // this subtree is not the rightmost child holds it as separator.
    void updateSeparator(Path& p, std::size_t level, const std::string& last) {
        for (std::size_t i = level; i-- > 0;) {
            Step& st = p[i];
            if (st.slot < st.node->count) {
                std::memcpy(item(*st.node, st.slot) + 4, last.data(), lay_.keyLength);
                st.node->dirty = true;
                return;
            }
        }
    }

    // The child at p.back() has been freed.
    void removeChild(Path& p) {
        Node& parent = *p.back().node;
        const std::uint32_t slot = p.back().slot;
        if (parent.count == 0) {
            if (p.size() == 1) {
                fillLeaf(parent, nullptr, 0);
                head_.setHasKeys(false);
                return;
            }
            const std::uint32_t page = parent.page;
            p.pop_back();
            freeBlock(page);
            removeChild(p);
            return;
        }
        std::vector<Item> items = interiorItems(parent);
        if (slot < parent.count) {
            items.erase(items.begin() + slot);
            fillInterior(parent, items);
        } else {
            const std::string dropped = items[items.size() - 2].key;
            items.pop_back();
            items.back().key.clear();
            fillInterior(parent, items);
            updateSeparator(p, p.size() - 1, dropped);
        }
        if (p.size() == 1) collapseRoot();
    }

    // A root with a single child and no keys takes over that child's content, keeping its page.
    void collapseRoot() {
        for (std::size_t guard = 0; guard < kMaxDepth; ++guard) {
            Node& r = root();
            if (r.leaf || r.count > 0) return;
            const std::uint32_t only = ptr(r, 0);
            if (only == r.page) f_.unreadable("page " + std::to_string(only) + " points back to itself");
            const Node& child = s_.node(lay_, only);
            r.buf = child.buf;
            r.count = child.count;
            r.leaf = child.leaf;
            r.dirty = true;
            freeBlock(only);
        }
    }

    std::uint32_t edgeLeaf(bool first) {
        Node& r = root();
        Path p{{&r, first ? 0 : r.count}};
        if (first)
            descendFirst(p);
        else
            descendLast(p);
        return p.back().node->page;
    }

    Session& s_;
    Impl& f_;
    const TagLayout& lay_;
    TagHead head_;
    bool structureChanged_ = false;
};

// Writes runs of consecutive blocks with one call each, for bulk loading.
class BlockWriter {
public:
    BlockWriter(File& file, std::uint32_t blockPages) : file_(file), blockPages_(blockPages) {}
    ~BlockWriter() = default;

    void put(std::uint32_t page, const std::vector<std::uint8_t>& block) {
        const std::size_t blocks = buffer_.size() / block.size();
        if (!buffer_.empty() && page != start_ + blocks * blockPages_) flush();
        if (buffer_.empty()) start_ = page;
        buffer_.insert(buffer_.end(), block.begin(), block.end());
        if (buffer_.size() >= (1u << 20)) flush();
    }
    void flush() {
        if (buffer_.empty()) return;
        file_.writeAt(static_cast<std::uint64_t>(start_) * kPageSize, buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    File& file_;
    std::uint32_t blockPages_;
    std::uint32_t start_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// Every page of a tree, for reusing them when the tag is rebuilt; empty when the walk meets
// damage (pages of a damaged tree are left alone rather than risk freeing a live one).
std::vector<std::uint32_t> treePages(const Impl& f, const TagLayout& lay, std::uint32_t root) {
    std::vector<std::uint32_t> pages;
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{root, 0}};
    Node node;
    try {
        while (!stack.empty()) {
            const auto [page, depth] = stack.back();
            stack.pop_back();
            if (depth >= kMaxDepth || !seen.insert(page).second) return {};
            readNode(f, lay, page, node);
            pages.push_back(page);
            if (node.leaf) continue;
            for (std::uint32_t i = 0; i <= node.count; ++i)
                stack.push_back({get32(node.buf.data() + 8 + static_cast<std::size_t>(i) * lay.itemLength), depth + 1});
        }
    } catch (const DbfError&) {
        return {};
    }
    return pages;
}

std::string normalizedKey(const Impl& f, const TagLayout& lay, std::string_view k) {
    if (lay.type == KeyType::Character) {
        if (k.size() > lay.keyLength)
            throw DbfError(ErrorCode::KeyTooLong, "\"" + f.path + "\" (key longer than " + std::to_string(lay.keyLength) + ")");
        std::string out(k);
        out.resize(lay.keyLength, ' ');
        return out;
    }
    if (k.size() != lay.keyLength)
        throw DbfError(ErrorCode::TypeMismatch, "\"" + f.path + "\" (key of " + std::to_string(k.size()) + " bytes for a " +
                                                     std::to_string(lay.keyLength) + "-byte key)");
    return std::string(k);
}

// The tag table's search tree over tag names: for each tag (in table order) the 1-based
// numbers of its left and right child and of its parent.
std::vector<std::array<std::uint8_t, 3>> nameTree(const std::vector<std::string>& names) {
    std::vector<std::array<std::uint8_t, 3>> links(names.size(), {0, 0, 0});
    for (std::size_t t = 1; t < names.size(); ++t) {
        std::size_t at = 0;
        for (std::size_t guard = 0; guard < names.size(); ++guard) {
            const int side = names[t] < names[at] ? 0 : 1;
            if (links[at][static_cast<std::size_t>(side)] == 0) {
                links[at][static_cast<std::size_t>(side)] = static_cast<std::uint8_t>(t + 1);
                links[t][2] = static_cast<std::uint8_t>(at + 1);
                break;
            }
            at = links[at][static_cast<std::size_t>(side)] - 1u;
        }
    }
    return links;
}

void checkTagDefinition(const std::string& path, const TagInfo& tag, const std::vector<std::string>& earlier) {
    const auto reject = [&](const std::string& why) {
        throw DbfError(ErrorCode::CouldNotCreate, "\"" + path + "\" (tag " + tag.name + ": " + why + ")");
    };
    if (tag.name.empty() || tag.name.size() > 10 || !isIdentifier(tag.name)) reject("bad tag name");
    if (std::find(earlier.begin(), earlier.end(), upper(tag.name)) != earlier.end()) reject("tag name used twice");
    if (tag.keyType == KeyType::Character && tag.keyLength > MdxFile::kMaxKeyLength)
        throw DbfError(ErrorCode::KeyTooLong, "\"" + path + "\" (tag " + tag.name + ")");
    if (tag.keyType == KeyType::Character && tag.keyLength < 1) reject("key length below 1");
    if (tag.keyExpression.empty() || tag.keyExpression.size() > kKeyExprMax) reject("key expression empty or too long");
    if (tag.forExpression.size() > kForExprMax) reject("FOR condition too long");
}

int keyLengthOf(const TagInfo& tag) {
    switch (tag.keyType) {
    case KeyType::Numeric: return kNumericKeyLength;
    case KeyType::Date: return kDateKeyLength;
    case KeyType::Character: break;
    }
    return tag.keyLength;
}

std::uint32_t itemLengthOf(std::uint32_t keyLength) { return (keyLength + 3) / 4 * 4 + 4; }

}  // namespace

MdxFile::MdxFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MdxFile::MdxFile(MdxFile&&) noexcept = default;
MdxFile& MdxFile::operator=(MdxFile&&) noexcept = default;
MdxFile::~MdxFile() = default;

namespace {

void writeFileHeader(std::uint8_t* h, const std::string& dbfName, std::size_t tagCount, std::uint32_t pages) {
    h[kVersionAt] = kVersion;
    putDate(h + kCreatedAt);
    const std::string stem = upper(std::filesystem::path(dbfName).stem().string()).substr(0, 16);
    std::memcpy(h + kDbfNameAt, stem.data(), stem.size());
    put16(h + kBlockPagesAt, kBlockPages);
    put16(h + kBlockBytesAt, kBlockPages * kPageSize);
    h[kProductionAt] = 1;
    h[kSlotsAt] = kTagSlots;
    h[kSlotSizeAt] = kTagEntrySize;
    put16(h + kTagCountAt, static_cast<std::uint16_t>(tagCount));
    h[kMarkAt] = 0x1B;
    put32(h + kPageCountAt, pages);
    putDate(h + kUpdatedAt);
    h[kTableMarkAt] = 1;
    // A counter that starts anywhere: a workstation that cached pages of a file of the same
    // name made before must not take this one's counter for its own.
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::memcpy(h + kStampMarkAt, kStampMark.data(), kStampMark.size());
    put64(h + kStampCounterAt, (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now);
}

void writeTagEntry(std::uint8_t* e, const TagInfo& tag, const std::string& name, std::uint32_t headerPage,
                   const std::array<std::uint8_t, 3>& links) {
    put32(e + kEntryHeaderAt, headerPage);
    std::memcpy(e + kEntryNameAt, name.data(), name.size());
    e[kEntryFormatAt] = kFormatField;
    e[kEntryLessAt] = links[0];
    e[kEntryGreaterAt] = links[1];
    e[kEntryParentAt] = links[2];
    e[kEntryMarkAt] = 2;
    e[kEntryTypeAt] = static_cast<std::uint8_t>(typeLetter(tag.keyType));
}

void writeTagHeader(std::uint8_t* th, const TagInfo& tag, std::uint32_t root) {
    const auto keyLength = static_cast<std::uint32_t>(keyLengthOf(tag));
    const std::uint32_t itemLength = itemLengthOf(keyLength);
    put32(th + kRootAt, root);
    put32(th + kTreePagesAt, kBlockPages);
    th[kFormatAt] = static_cast<std::uint8_t>(kFormatField | (tag.descending ? kFormatDescending : 0) |
                                              (tag.unique ? kFormatUnique : 0));
    th[kTypeAt] = static_cast<std::uint8_t>(typeLetter(tag.keyType));
    th[kTagMarkAt] = 0x1B;
    put16(th + kKeyLengthAt, static_cast<std::uint16_t>(keyLength));
    put16(th + kMaxKeysAt, static_cast<std::uint16_t>((kBlockPages * kPageSize - 12) / itemLength));
    put16(th + kDateFlagAt, tag.keyType == KeyType::Date ? 1 : 0);
    put16(th + kItemLengthAt, static_cast<std::uint16_t>(itemLength));
    th[kSerialAt] = 1;
    th[kUniqueAt] = tag.unique ? kFormatUnique : 0;
    std::memcpy(th + kKeyExprAt, tag.keyExpression.data(), tag.keyExpression.size());
    th[kHasForAt] = tag.forExpression.empty() ? 0 : 1;
    put32(th + kFirstLeafAt, root);
    put32(th + kLastLeafAt, root);
    putDate(th + kTagDateAt);
    if (isIdentifier(tag.keyExpression) && tag.keyExpression.size() <= 10) {
        // dBase describes a key that is a single field here.
        put32(th + kFieldLengthAt, keyLength);
        th[kSingleFieldAt] = 1;
        const std::string field = upper(tag.keyExpression);
        std::memcpy(th + kFieldNameAt, field.data(), field.size());
        th[kFieldMarkAt] = 0x41;
    }
    std::memcpy(th + kForExprAt, tag.forExpression.data(), tag.forExpression.size());
}

// The definition and layout of tag t as the tag table and its tag header give them.
std::pair<TagInfo, TagLayout> readTag(const Impl& f, const std::vector<std::uint8_t>& h, std::uint32_t t,
                                      std::uint64_t fileSize) {
    const std::uint32_t blockSize = f.blockSize();
    const auto inFile = [&](std::uint32_t page, std::uint64_t bytes) {
        return page >= kHeaderPages && static_cast<std::uint64_t>(page) * kPageSize + bytes <= fileSize;
    };
    const std::uint8_t* e = &h[kTagTable + t * kTagEntrySize];
    TagInfo info;
    TagLayout lay;
    info.name = storedText(e + kEntryNameAt, 11);
    if (info.name.empty() || info.name.size() > 10) f.unreadable("bad name of tag " + std::to_string(t + 1));
    const char type = static_cast<char>(e[kEntryTypeAt]);
    if (type != 'C' && type != 'N' && type != 'D') f.unreadable("tag " + info.name + " has key type " + std::to_string(type));
    info.keyType = lay.type = type == 'N' ? KeyType::Numeric : type == 'D' ? KeyType::Date : KeyType::Character;

    lay.headerPage = get32(e + kEntryHeaderAt);
    if (!inFile(lay.headerPage, kTagHeaderBytes)) f.unreadable("tag " + info.name + " header lies outside the file");
    std::vector<std::uint8_t> th(kTagHeaderBytes);
    f.file.readAt(static_cast<std::uint64_t>(lay.headerPage) * kPageSize, th.data(), th.size());
    if (th[kTypeAt] != static_cast<std::uint8_t>(type)) f.unreadable("tag " + info.name + " header does not match its entry");
    lay.keyLength = get16(&th[kKeyLengthAt]);
    const bool lengthOk = info.keyType == KeyType::Character
                              ? lay.keyLength >= 1 && lay.keyLength <= static_cast<std::uint32_t>(MdxFile::kMaxKeyLength)
                              : lay.keyLength == static_cast<std::uint32_t>(keyLengthOf(info));
    if (!lengthOk) f.unreadable("tag " + info.name + " has key length " + std::to_string(lay.keyLength));
    lay.itemLength = get16(&th[kItemLengthAt]);
    if (lay.itemLength < lay.keyLength + 4 || 8 + lay.itemLength + 4 > blockSize)
        f.unreadable("tag " + info.name + " has entry length " + std::to_string(lay.itemLength));
    if (!inFile(get32(&th[kRootAt]), blockSize)) f.unreadable("tag " + info.name + " root lies outside the file");
    lay.maxKeys = (blockSize - 12) / lay.itemLength;
    lay.descending = (th[kFormatAt] & kFormatDescending) != 0;
    lay.unique = (th[kFormatAt] & kFormatUnique) != 0 || th[kUniqueAt] != 0;

    info.keyLength = static_cast<int>(lay.keyLength);
    info.descending = lay.descending;
    info.unique = lay.unique;
    info.keyExpression = storedText(&th[kKeyExprAt], kKeyExprMax);
    info.forExpression = storedText(&th[kForExprAt], kForExprMax);
    return {std::move(info), lay};
}

}  // namespace

MdxFile MdxFile::create(const std::string& path, const std::string& dbfName, std::span<const TagInfo> tags) {
    if (tags.size() > static_cast<std::size_t>(kMaxTags))
        throw DbfError(ErrorCode::TooManyTags, "\"" + path + "\" (" + std::to_string(tags.size()) + " tags)");
    std::vector<std::string> names;
    for (const TagInfo& tag : tags) {
        checkTagDefinition(path, tag, names);
        names.push_back(upper(tag.name));
    }
    // Header and tag table, then per tag its header block and an empty root leaf.
    const std::uint32_t pages = kHeaderPages + static_cast<std::uint32_t>(tags.size()) * 2 * kBlockPages;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pages) * kPageSize, 0);
    writeFileHeader(bytes.data(), dbfName, tags.size(), pages);
    const auto links = nameTree(names);
    for (std::size_t t = 0; t < tags.size(); ++t) {
        const std::uint32_t headerPage = kHeaderPages + static_cast<std::uint32_t>(t) * 2 * kBlockPages;
        writeTagEntry(bytes.data() + kTagTable + t * kTagEntrySize, tags[t], names[t], headerPage, links[t]);
        writeTagHeader(bytes.data() + static_cast<std::size_t>(headerPage) * kPageSize, tags[t], headerPage + kBlockPages);
    }
    File file = File::create(path);
    file.writeAt(0, bytes.data(), bytes.size());
    file.close();
    return open(path, true);
}

MdxFile MdxFile::open(const std::string& path, bool writable) {
    auto f = std::make_unique<Impl>();
    f->file = File::open(path, writable ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    f->path = path;
    GuardLock lock(f->file, File::kIndexGuard, LockKind::Read);

    const std::uint64_t size = f->file.size();
    std::vector<std::uint8_t> h(kHeaderBytes);
    if (size < kHeaderBytes || f->file.readAt(0, h.data(), h.size()) != h.size()) f->unreadable("shorter than its header");
    if (h[kVersionAt] != kVersion) f->unreadable("not a production index");
    f->blockPages = get16(&h[kBlockPagesAt]);
    if (f->blockPages < 2 || f->blockPages > 32 || get16(&h[kBlockBytesAt]) != f->blockSize())
        f->unreadable("bad block size");
    if (h[kSlotSizeAt] != kTagEntrySize) f->unreadable("bad tag table entry size");
    const std::uint32_t tagCount = get16(&h[kTagCountAt]);
    if (tagCount > static_cast<std::uint32_t>(kMaxTags)) f->unreadable("more than 47 tags");
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        auto [info, lay] = readTag(*f, h, t, size);
        f->tags.push_back(std::move(info));
        f->layouts.push_back(lay);
    }
    return MdxFile(std::move(f));
}

const std::string& MdxFile::path() const { return impl_->path; }

std::span<const TagInfo> MdxFile::tags() const { return impl_->tags; }

int MdxFile::findTag(std::string_view name) const {
    for (std::size_t i = 0; i < impl_->tags.size(); ++i)
        if (sameName(impl_->tags[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool MdxFile::insert(int tag, std::string_view key, std::uint32_t recno) {
    const KeyChange change{KeyChange::Insert, tag, key, recno};
    return apply({&change, 1}).front();
}

bool MdxFile::remove(int tag, std::string_view key, std::uint32_t recno) {
    const KeyChange change{KeyChange::Remove, tag, key, recno};
    return apply({&change, 1}).front();
}

std::vector<bool> MdxFile::apply(std::span<const KeyChange> changes) {
    Impl& f = *impl_;
    f.requireWritable();
    std::vector<std::string> keys;
    keys.reserve(changes.size());
    for (const KeyChange& change : changes) keys.push_back(normalizedKey(f, f.layout(change.tag), change.key));

    Session s(f, LockKind::Write);
    std::vector<std::unique_ptr<Tree>> trees(f.layouts.size());
    std::vector<bool> results;
    results.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const KeyChange& change = changes[i];
        auto& tree = trees[static_cast<std::size_t>(change.tag)];
        if (!tree) tree = std::make_unique<Tree>(s, change.tag);
        results.push_back(change.action == KeyChange::Insert ? tree->insert(keys[i], change.recno)
                                                             : tree->remove(keys[i], change.recno));
    }
    for (auto& tree : trees)
        if (tree) tree->settle();
    s.flush();
    for (auto& tree : trees)
        if (tree) tree->head().write();
    return results;
}

namespace {

// Where the blocks of an emptied file go. Tag headers stay where they are. Each tag gets a
// root block among them: its old root when that lies there, else the block right after its
// header or any other free one, else a block after them. Every other block there is free.
struct EmptyFilePlan {
    std::uint32_t end = kHeaderPages;  // pages in the emptied file
    std::vector<std::uint32_t> roots;
    std::vector<std::uint32_t> freeBlocks;
};

EmptyFilePlan planEmptyFile(Impl& f) {
    const std::uint32_t bp = f.blockPages;
    std::uint32_t top = kHeaderPages;
    std::unordered_set<std::uint32_t> used;
    const auto take = [&](std::uint32_t block) {
        for (std::uint32_t i = 0; i < bp; ++i) used.insert(block + i);
    };
    const auto available = [&](std::uint32_t block) {
        bool free = block >= kHeaderPages && block + bp <= top;
        for (std::uint32_t i = 0; i < bp && free; ++i) free = !used.count(block + i);
        return free;
    };
    for (const TagLayout& lay : f.layouts) {
        top = std::max(top, lay.headerPage + bp);
        take(lay.headerPage);
    }
    EmptyFilePlan plan;
    plan.end = top;
    plan.roots.assign(f.layouts.size(), 0);
    for (std::size_t t = 0; t < f.layouts.size(); ++t) {
        const std::uint32_t root = TagHead(f, f.layouts[t]).root();
        if (available(root)) take(plan.roots[t] = root);
    }
    for (std::size_t t = 0; t < plan.roots.size(); ++t) {
        std::uint32_t& root = plan.roots[t];
        if (root != 0) continue;
        if (available(f.layouts[t].headerPage + bp)) root = f.layouts[t].headerPage + bp;
        for (std::uint32_t block = kHeaderPages; block + bp <= top && root == 0; block += bp)
            if (available(block)) root = block;
        if (root == 0) {
            root = plan.end;
            plan.end += bp;
        }
        take(root);
    }
    for (std::uint32_t block = kHeaderPages; block + bp <= top; block += bp)
        if (available(block)) plan.freeBlocks.push_back(block);
    return plan;
}

}  // namespace

void MdxFile::clear() {
    Impl& f = *impl_;
    f.requireWritable();
    Session s(f, LockKind::Write);
    s.raiseStamp();
    s.dropCacheAtEnd();
    std::uint8_t* h = s.header();
    const EmptyFilePlan plan = planEmptyFile(f);
    f.file.truncate(static_cast<std::uint64_t>(plan.end) * kPageSize);

    std::vector<std::uint8_t> block(f.blockSize(), 0);
    std::uint32_t freeHead = 0;
    for (auto it = plan.freeBlocks.rbegin(); it != plan.freeBlocks.rend(); ++it) {
        put32(block.data() + 4, freeHead);
        f.file.writeAt(static_cast<std::uint64_t>(*it) * kPageSize, block.data(), block.size());
        freeHead = *it;
    }
    std::fill(block.begin(), block.end(), 0);
    for (std::size_t t = 0; t < f.layouts.size(); ++t) {
        const std::uint32_t root = plan.roots[t];
        f.file.writeAt(static_cast<std::uint64_t>(root) * kPageSize, block.data(), block.size());
        TagHead head(f, f.layouts[t]);
        head.setRoot(root);
        head.setPages(f.blockPages);
        head.setHasKeys(false);
        head.setLeaves(root, root);
        head.bumpSerial();
        head.write();
    }
    put32(h + kPageCountAt, plan.end);
    put32(h + kFreeHeadAt, freeHead);
    put32(h + kFreeCountAt, static_cast<std::uint32_t>(plan.freeBlocks.size()));
    putDate(h + kUpdatedAt);
    f.file.writeAt(0, h, kFileHeadBytes);
}

namespace {

using KeyedRecords = std::vector<std::pair<std::string, std::uint32_t>>;

// The entries' positions in tag order, equal keys by record number; a unique tag keeps the
// lowest record number of each key.
std::vector<std::size_t> tagOrder(const TagLayout& lay, const KeyedRecords& entries) {
    // Numeric and date keys sort by value through a byte string made for it, built only for
    // the entries that take part.
    const bool byValue = lay.type != KeyType::Character;
    std::vector<std::string> sortKeys(byValue ? entries.size() : 0);
    const auto prepare = [&](std::size_t i) {
        if (byValue) sortKeys[i] = sortableKey(lay.type, entries[i].first);
    };
    const auto keyOf = [&](std::size_t i) -> const std::string& { return byValue ? sortKeys[i] : entries[i].first; };
    const auto before = [&](std::size_t a, std::size_t b) {
        const int c = keyOf(a).compare(keyOf(b));
        if (c != 0) return lay.descending ? c > 0 : c < 0;
        return entries[a].second < entries[b].second;
    };
    std::vector<std::size_t> order;
    if (lay.unique) {
        // One entry per key, the lowest record number's, found before sorting: unique tags
        // sit on few distinct values (families, codes) however many records there are. Equal
        // bytes are equal keys, so the values are compared only among distinct byte strings.
        const auto lowest = [&](std::unordered_map<std::string_view, std::size_t>& kept, std::string_view key, std::size_t i) {
            const auto [at, fresh] = kept.try_emplace(key, i);
            if (!fresh && entries[i].second < entries[at->second].second) at->second = i;
        };
        std::unordered_map<std::string_view, std::size_t> byBytes, kept;
        for (std::size_t i = 0; i < entries.size(); ++i) lowest(byBytes, entries[i].first, i);
        for (const auto& [bytes, i] : byBytes) {
            prepare(i);
            lowest(kept, keyOf(i), i);
        }
        order.reserve(kept.size());
        for (const auto& [key, index] : kept) order.push_back(index);
        std::sort(order.begin(), order.end());
    } else {
        order.resize(entries.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        for (std::size_t i = 0; i < entries.size(); ++i) prepare(i);
    }
    // Records are mostly added in key order (dates, ticket numbers), so a tag often needs no
    // sort at all, or only the reverse (a descending tag). Ties go by record number, so the
    // order is total and a reversed run is exactly the sorted one.
    if (std::is_sorted(order.begin(), order.end(), before)) {
    } else if (std::is_sorted(order.rbegin(), order.rend(), before)) {
        std::reverse(order.begin(), order.end());
    } else {
        // The first eight key bytes as a number beside each entry: most comparisons end there
        // without touching the keys, which lie all over memory.
        struct Item {
            std::uint64_t prefix;
            std::size_t index;
        };
        std::vector<Item> items(order.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& k = keyOf(order[i]);
            std::uint64_t prefix = 0;
            for (std::size_t b = 0; b < 8; ++b)
                prefix = prefix << 8 | (b < k.size() ? static_cast<std::uint8_t>(k[b]) : 0u);
            items[i] = {prefix, order[i]};
        }
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            if (a.prefix != b.prefix) return lay.descending ? a.prefix > b.prefix : a.prefix < b.prefix;
            return before(a.index, b.index);
        });
        for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
    }
    return order;
}

// Writes a tag's tree bottom-up: full leaves, then levels of interior pages over them up to a
// single root. Pages of the old tree are used again first; a root right after its tag header
// stays there.
class BulkLoader {
public:
    struct Result {
        std::uint32_t root = 0, firstLeaf = 0, lastLeaf = 0, nodes = 0;
    };

    BulkLoader(Session& s, Impl& f, const TagLayout& lay, std::uint32_t oldRoot)
        : s_(s), lay_(lay), oldRoot_(oldRoot), keepRoot_(oldRoot == lay.headerPage + f.blockPages),
          writer_(f.file, f.blockPages), block_(f.blockSize()) {
        reusable_ = treePages(f, lay, oldRoot);
        if (keepRoot_) std::erase(reusable_, oldRoot);
        std::sort(reusable_.begin(), reusable_.end(), std::greater<>());
    }

    Result load(const KeyedRecords& entries, const std::vector<std::size_t>& order) {
        std::vector<Child> level = writeLeaves(entries, order);
        Result result;
        result.firstLeaf = level.front().page;
        result.lastLeaf = level.back().page;
        while (level.size() > 1) level = writeLevel(level);
        writer_.flush();
        for (std::uint32_t page : reusable_) s_.release(page);
        result.root = level.front().page;
        result.nodes = nodes_;
        return result;
    }

private:
    struct Child {
        std::uint32_t page;
        std::string last;
    };

    // `total` items in as few groups of at most `capacity` as possible, sized evenly.
    static std::vector<std::size_t> groups(std::size_t total, std::size_t capacity) {
        const std::size_t count = std::max<std::size_t>(1, (total + capacity - 1) / capacity);
        std::vector<std::size_t> sizes(count, total / count);
        for (std::size_t i = 0; i < total % count; ++i) ++sizes[i];
        return sizes;
    }

    std::uint32_t nextPage(bool isRoot) {
        ++nodes_;
        if (isRoot && keepRoot_) return oldRoot_;
        if (reusable_.empty()) return s_.allocate();
        const std::uint32_t page = reusable_.back();
        reusable_.pop_back();
        return page;
    }

    std::uint8_t* item(std::size_t i) { return block_.data() + 8 + i * lay_.itemLength; }

    std::vector<Child> writeLeaves(const KeyedRecords& entries, const std::vector<std::size_t>& order) {
        std::vector<Child> leaves;
        const std::vector<std::size_t> sizes = groups(order.size(), lay_.maxKeys);
        std::size_t at = 0;
        for (std::size_t size : sizes) {
            std::fill(block_.begin(), block_.end(), 0);
            put32(block_.data(), static_cast<std::uint32_t>(size));
            for (std::size_t i = 0; i < size; ++i) {
                const auto& [key, recno] = entries[order[at + i]];
                put32(item(i), recno);
                std::memcpy(item(i) + 4, key.data(), lay_.keyLength);
            }
            const std::uint32_t page = nextPage(sizes.size() == 1);
            writer_.put(page, block_);
            leaves.push_back({page, size ? entries[order[at + size - 1]].first : std::string()});
            at += size;
        }
        return leaves;
    }

    std::vector<Child> writeLevel(const std::vector<Child>& below) {
        std::vector<Child> level;
        const std::vector<std::size_t> sizes = groups(below.size(), lay_.maxKeys + 1);
        std::size_t from = 0;
        for (std::size_t size : sizes) {
            std::fill(block_.begin(), block_.end(), 0);
            put32(block_.data(), static_cast<std::uint32_t>(size - 1));
            for (std::size_t i = 0; i < size; ++i) {
                put32(item(i), below[from + i].page);
                if (i + 1 < size) std::memcpy(item(i) + 4, below[from + i].last.data(), lay_.keyLength);
            }
            const std::uint32_t page = nextPage(sizes.size() == 1);
            writer_.put(page, block_);
            level.push_back({page, below[from + size - 1].last});
            from += size;
        }
        return level;
    }

    Session& s_;
    const TagLayout& lay_;
    std::uint32_t oldRoot_;
    bool keepRoot_;
    BlockWriter writer_;
    std::vector<std::uint8_t> block_;
    std::vector<std::uint32_t> reusable_;
    std::uint32_t nodes_ = 0;
};

}  // namespace

void MdxFile::build(int tag, std::vector<std::pair<std::string, std::uint32_t>> entries) {
    Impl& f = *impl_;
    const TagLayout& lay = f.layout(tag);
    f.requireWritable();
    for (auto& entry : entries)
        if (entry.first.size() != lay.keyLength) entry.first = normalizedKey(f, lay, entry.first);
    const std::vector<std::size_t> order = tagOrder(lay, entries);

    Session s(f, LockKind::Write);
    s.raiseStamp();
    s.dropCacheAtEnd();  // the loader writes around the cache
    Tree tree(s, tag);
    TagHead& head = tree.head();
    const BulkLoader::Result loaded = BulkLoader(s, f, lay, head.root()).load(entries, order);
    head.setRoot(loaded.root);
    head.setPages(loaded.nodes * f.blockPages);
    head.setHasKeys(!order.empty());
    head.setLeaves(loaded.firstLeaf, loaded.lastLeaf);
    head.bumpSerial();
    s.flush();
    head.write();
}

std::optional<MdxEntry> MdxFile::first(int tag) { return single(entriesAfter(tag, std::nullopt, 1)); }

std::optional<MdxEntry> MdxFile::last(int tag) { return single(entriesBefore(tag, std::nullopt, 1)); }


std::optional<MdxEntry> MdxFile::single(std::vector<Entry> entries) {
    if (entries.empty()) return std::nullopt;
    return std::move(entries.front());
}

namespace {

// Entries from a position on, going forward (direction 1) or backward (-1). Keys that do not
// move in that direction mean a damaged tree: stopping there keeps a caller's walk from
// going round in circles.
std::vector<MdxEntry> collect(Session& s, int tag, Tree& tree, std::optional<Path>& p, const std::string* fromKey,
                              std::size_t max, int direction) {
    std::vector<MdxEntry> out;
    while (p && out.size() < max) {
        MdxEntry e = tree.entry(*p);
        const std::string& previous = !out.empty() ? out.back().key : fromKey ? *fromKey : e.key;
        if (tree.order(e.key, previous) * direction < 0)
            tree.unreadable("keys out of order at record " + std::to_string(e.recno));
        out.push_back(std::move(e));
        if (out.size() == max) {
            s.remember(tag, p->back().node->page, p->back().slot, out.back());
            break;
        }
        if (!(direction > 0 ? tree.stepForward(*p) : tree.stepBack(*p))) break;
    }
    return out;
}

// The entry beside the one the last reading call returned, read from its cached leaf when
// nothing changed since and the step stays within that leaf; nullopt when the tree must be
// searched.
std::optional<MdxEntry> besideLast(Session& s, int tag, const MdxEntry& from, int direction) {
    Impl& f = s.file();
    const Impl::Position& at = f.last;
    if (at.tag != tag || at.generation != f.cache.generation() || at.recno != from.recno || at.key != from.key)
        return std::nullopt;
    const std::vector<std::uint8_t>* leaf = s.cached(at.page, f.blockSize());
    if (!leaf) return std::nullopt;
    const TagLayout& lay = f.layout(tag);
    const std::uint32_t count = get32(leaf->data());
    const std::uint32_t slot = direction > 0 ? at.slot + 1 : at.slot - 1;
    if (at.slot >= count || (direction < 0 && at.slot == 0) || slot >= count ||
        count > (f.blockSize() - 8) / lay.itemLength)
        return std::nullopt;
    const std::uint8_t* item = leaf->data() + 8 + static_cast<std::size_t>(slot) * lay.itemLength;
    MdxEntry e{std::string(reinterpret_cast<const char*>(item) + 4, lay.keyLength), get32(item)};
    const int c = compareKeys(lay.type, e.key, from.key) * (lay.descending ? -1 : 1);
    if (c * direction < 0 || e.recno == 0) return std::nullopt;  // let the tree walk judge it
    s.remember(tag, at.page, slot, e);
    return e;
}

}  // namespace

namespace {

// A reading call: first without the lock where that is safe, again under it when the file
// changed while the first attempt needed a page the cache did not hold.
template <class Call>
auto readingCall(Impl& f, Call call) {
    try {
        Session s(f, LockKind::Read, true);
        return call(s);
    } catch (const StaleSession&) {
        Session s(f, LockKind::Read);
        return call(s);
    }
}

}  // namespace

std::vector<MdxEntry> MdxFile::entriesAfter(int tag, const std::optional<Entry>& after, std::size_t max) {
    const TagLayout& lay = impl_->layout(tag);
    const std::string key = after ? normalizedKey(*impl_, lay, after->key) : std::string();
    return readingCall(*impl_, [&](Session& s) {
        Tree tree(s, tag);
        std::optional<Path> p;
        if (!after) {
            p = tree.firstPath();
        } else if ((p = tree.locate(key, after->recno))) {
            if (!tree.stepForward(*p)) p.reset();
        } else {
            p = tree.lowerBound({key, false, Side::At, after->recno});
            if (!tree.normalize(*p)) p.reset();
        }
        return collect(s, tag, tree, p, after ? &key : nullptr, max, 1);
    });
}

std::vector<MdxEntry> MdxFile::entriesBefore(int tag, const std::optional<Entry>& before, std::size_t max) {
    const TagLayout& lay = impl_->layout(tag);
    const std::string key = before ? normalizedKey(*impl_, lay, before->key) : std::string();
    return readingCall(*impl_, [&](Session& s) {
        Tree tree(s, tag);
        std::optional<Path> p;
        if (!before) {
            p = tree.lastPath();
        } else {
            p = tree.locate(key, before->recno);
            if (!p) p = tree.lowerBound({key, false, Side::At, before->recno});
            if (!tree.stepBack(*p)) p.reset();
        }
        return collect(s, tag, tree, p, before ? &key : nullptr, max, -1);
    });
}

// A walk's step: from the cached leaf when it can, else through the tree.
std::optional<MdxEntry> MdxFile::next(int tag, const Entry& from) {
    impl_->layout(tag);
    if (auto e = readingCall(*impl_, [&](Session& s) { return besideLast(s, tag, from, 1); })) return e;
    return single(entriesAfter(tag, from, 1));
}

std::optional<MdxEntry> MdxFile::prior(int tag, const Entry& from) {
    impl_->layout(tag);
    if (auto e = readingCall(*impl_, [&](Session& s) { return besideLast(s, tag, from, -1); })) return e;
    return single(entriesBefore(tag, from, 1));
}

std::optional<MdxEntry> MdxFile::seek(int tag, std::string_view key, SeekMode mode, bool* found) {
    if (found) *found = false;
    const TagLayout& lay = impl_->layout(tag);
    std::string probe(key);
    const bool character = lay.type == KeyType::Character;
    if (character) {
        if (probe.size() > lay.keyLength) probe.resize(lay.keyLength);
        if (mode == SeekMode::Exact) probe.resize(lay.keyLength, ' ');
    } else {
        probe = normalizedKey(*impl_, lay, key);
    }
    const bool prefix = character && mode != SeekMode::Exact;
    return readingCall(*impl_, [&](Session& s) -> std::optional<MdxEntry> {
        Tree tree(s, tag);
        Path p = tree.lowerBound({probe, prefix, Side::Before, 0});
        if (!tree.normalize(p)) return std::nullopt;
        MdxEntry e = tree.entry(p);
        const std::string_view k = prefix ? std::string_view(e.key).substr(0, probe.size()) : std::string_view(e.key);
        const bool match = compareKeys(lay.type, k, probe) == 0;
        if (found) *found = match;
        if (!match && mode != SeekMode::Near) return std::nullopt;
        s.remember(tag, p.back().node->page, p.back().slot, e);
        return e;
    });
}

std::uint64_t MdxFile::keyCount(int tag) {
    Impl& f = *impl_;
    const TagLayout& lay = f.layout(tag);
    Session s(f, LockKind::Read);
    TagHead head(f, lay);
    std::uint64_t count = 0;
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{head.root(), 0}};
    Node node;
    while (!stack.empty()) {
        const auto [page, depth] = stack.back();
        stack.pop_back();
        if (depth >= kMaxDepth) f.unreadable("tree deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!seen.insert(page).second) f.unreadable("page " + std::to_string(page) + " reached twice");
        readNode(f, lay, page, node);
        if (node.leaf) {
            count += node.count;
            continue;
        }
        for (std::uint32_t i = 0; i <= node.count; ++i)
            stack.push_back({get32(node.buf.data() + 8 + static_cast<std::size_t>(i) * lay.itemLength), depth + 1});
    }
    return count;
}

namespace {

// Walks a whole tree in key order and describes what is wrong with it.
class StructureCheck {
public:
    StructureCheck(Impl& f, int tag) : f_(f), lay_(f.layout(tag)) {}

    std::vector<std::string> run() {
        try {
            TagHead head(f_, lay_);
            visit(head.root(), 0, std::nullopt, std::nullopt);
        } catch (const DbfError& e) {
            report(e.context());
        }
        return problems_;
    }

private:
    int order(std::string_view a, std::string_view b) const {
        const int c = compareKeys(lay_.type, a, b);
        return lay_.descending ? -c : c;
    }

    void report(const std::string& problem) {
        if (problems_.size() < kMaxProblems) problems_.push_back(problem);
    }

    void visit(std::uint32_t page, std::size_t depth, const std::optional<std::string>& low,
               const std::optional<std::string>& high) {
        const std::string where = "page " + std::to_string(page);
        if (depth >= kMaxDepth) return report(where + ": tree deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!seen_.insert(page).second) return report(where + ": reached twice (loop or shared page)");
        Node node;
        try {
            readNode(f_, lay_, page, node);
        } catch (const DbfError& e) {
            return report(e.context());
        }
        const auto keyAt = [&](std::uint32_t i) {
            return std::string_view(reinterpret_cast<const char*>(node.buf.data()) + 8 + static_cast<std::size_t>(i) * lay_.itemLength + 4,
                                    lay_.keyLength);
        };
        const auto ptrAt = [&](std::uint32_t i) {
            return get32(node.buf.data() + 8 + static_cast<std::size_t>(i) * lay_.itemLength);
        };
        for (std::uint32_t i = 0; i < node.count; ++i) {
            if (low && order(keyAt(i), *low) < 0) report(where + ": key below the range its parent gives");
            if (high && order(keyAt(i), *high) > 0) report(where + ": key above the range its parent gives");
        }
        if (node.leaf) {
            if (leafDepth_ && *leafDepth_ != depth) report(where + ": leaf at another depth than the others");
            leafDepth_ = depth;
            for (std::uint32_t i = 0; i < node.count; ++i) {
                if (ptrAt(i) == 0) report(where + ": entry without record number");
                if (previous_) {
                    const int c = order(*previous_, keyAt(i));
                    if (c > 0) report(where + ": keys out of order");
                    if (c == 0 && lay_.unique) report(where + ": key repeated in a unique tag");
                }
                previous_ = std::string(keyAt(i));
            }
            return;
        }
        for (std::uint32_t i = 0; i + 1 < node.count; ++i)
            if (order(keyAt(i), keyAt(i + 1)) > 0) report(where + ": keys out of order");
        for (std::uint32_t i = 0; i <= node.count; ++i) {
            const std::optional<std::string> childLow = i == 0 ? low : std::optional<std::string>(keyAt(i - 1));
            const std::optional<std::string> childHigh = i == node.count ? high : std::optional<std::string>(keyAt(i));
            visit(ptrAt(i), depth + 1, childLow, childHigh);
        }
    }

    Impl& f_;
    const TagLayout& lay_;
    std::vector<std::string> problems_;
    std::unordered_set<std::uint32_t> seen_;
    std::optional<std::size_t> leafDepth_;
    std::optional<std::string> previous_;
};

}  // namespace

std::vector<std::string> MdxFile::checkStructure(int tag) {
    impl_->layout(tag);
    Session s(*impl_, LockKind::Read);
    return StructureCheck(*impl_, tag).run();
}

}  // namespace korban::store
