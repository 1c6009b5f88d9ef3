// One tag's B-tree inside a session of the index file: its tag header (TagHead), searching and
// stepping through entries, and the page changes of inserting and erasing them (splits,
// separators, freed pages). Used by every call of MdxFile; bulk loads live in mdx_build.cpp.
#pragma once

#include "mdx_session.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korban::store::mdx {

// The first page of a tag header: root and bookkeeping fields that change with the tree.
class TagHead {
public:
    // With `session`, the tag header comes from the page cache when it holds it; otherwise the
    // block after the tag header block is read along and handed to the session when it is the
    // root, as it is in files we write. Without a session it reads and writes the file directly.
    TagHead(Impl& f, const TagLayout& lay, Session* session = nullptr);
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
    void write();

private:
    void read(Session* session);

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

    Path lowerBound(const Target& t);

    // Moves a position that is past the end of its leaf to the next entry; false at the end.
    bool normalize(Path& p);

    bool stepForward(Path& p) {
        ++p.back().slot;
        return normalize(p);
    }

    bool stepBack(Path& p);

    std::optional<Path> firstPath() {
        Path p{{&root(), 0}};
        descendFirst(p);
        if (!normalize(p)) return std::nullopt;
        return p;
    }

    std::optional<Path> lastPath();

    bool isEntry(const Path& p, std::string_view k, std::uint32_t recno) const {
        const Step& st = p.back();
        return st.slot < st.node->count && ptr(*st.node, st.slot) == recno && order(key(*st.node, st.slot), k) == 0;
    }

    // The position of (key, recno). Equal keys are searched by record number, which finds the
    // entry at once in files we wrote; files of other writers do not always keep equal keys in
    // record order, so when that search misses, the run of equal keys is scanned.
    std::optional<Path> locate(std::string_view k, std::uint32_t recno);

    // ---- changing ----

    void insertAt(Path& p, std::string_view k, std::uint32_t recno);

    void eraseAt(Path& p);

    // Brings the tag header fields that follow the tree up to date. The change counter moves
    // whenever the header itself is rewritten; a plain key change writes only its leaf.
    void settle();

    // Adds the entry unless a unique tag already holds the key or the entry is there.
    bool insert(std::string_view k, std::uint32_t recno);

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

    void fillInterior(Node& n, const std::vector<Item>& items);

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

    std::uint32_t leafBound(const Node& n, const Target& t) const;

    // The child whose subtree holds the first entry at or after the target. Its key is the last
    // key of the child, so among children whose keys equal the target key the record numbers
    // decide, found from each candidate's last entry.
    std::uint32_t interiorBound(const Node& n, const Target& t, const Path& path);

    std::uint32_t lastRecno(const Path& path, std::uint32_t page);

    void putItem(std::uint8_t* at, std::uint32_t recno, std::string_view k) const {
        put32(at, recno);
        std::memcpy(at + 4, k.data(), lay_.keyLength);
        std::memset(at + 4 + lay_.keyLength, 0, lay_.itemLength - 4 - lay_.keyLength);
    }

    // Sets the count and clears everything after the items, so that a leaf is never taken for
    // an interior page because of bytes left behind.
    void setCount(Node& n, std::uint32_t count, bool leaf);

    std::vector<Item> interiorItems(const Node& n) const;

    // The child at p.back() was split into itself (keys up to `separator`) and `rightPage`.
    void addSeparator(Path& p, std::uint32_t leftPage, const std::string& separator, std::uint32_t rightPage);

    // The last key below p[level - 1]'s child changed to `last`: the nearest ancestor for which
    // this subtree is not the rightmost child holds it as separator.
    void updateSeparator(Path& p, std::size_t level, const std::string& last);

    // The child at p.back() has been freed.
    void removeChild(Path& p);

    // A root with a single child and no keys takes over that child's content, keeping its page.
    void collapseRoot();

    std::uint32_t edgeLeaf(bool first);

    Session& s_;
    Impl& f_;
    const TagLayout& lay_;
    TagHead head_;
    bool structureChanged_ = false;
};

// A key as the tag stores it: character keys blank-padded to the key length (longer is
// KeyTooLong), numeric and date keys exactly their length (TypeMismatch otherwise).
std::string normalizedKey(const Impl& f, const TagLayout& lay, std::string_view k);

}  // namespace korban::store::mdx
