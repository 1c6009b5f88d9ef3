// The state of one open .mdx (MdxFile::Impl) and the session every call of the index file runs
// in: the guard lock, the file's first bytes, the pages the call touched and the page cache
// behind them. The tree code (mdx_tree.h) reads and changes pages only through a session.
#pragma once

#include "errors.h"
#include "file_io.h"
#include "mdx_file.h"
#include "mdx_page_cache.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korban::store {

struct MdxFile::Impl {
    File file;
    std::string path;
    std::uint32_t blockPages = mdx::kBlockPages;
    std::vector<TagInfo> tags;
    std::vector<mdx::TagLayout> layouts;
    mdx::PageCache cache;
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

    std::uint32_t blockSize() const { return blockPages * mdx::kPageSize; }
    [[noreturn]] void unreadable(const std::string& why) const {
        throw DbfError(ErrorCode::UnreadableIndex, "\"" + path + "\" (" + why + ")");
    }
    void requireWritable() const {
        if (!file.writable()) throw DbfError(ErrorCode::ReadOnlyTable, "\"" + path + "\"");
    }
    const mdx::TagLayout& layout(int tag) const {
        if (tag < 0 || static_cast<std::size_t>(tag) >= layouts.size())
            throw DbfError(ErrorCode::InvalidIndexOrder, "\"" + path + "\" (tag number " + std::to_string(tag) + ")");
        return layouts[static_cast<std::size_t>(tag)];
    }
};

namespace mdx {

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
void parseNode(const Impl& f, const TagLayout& lay, Node& node);
void readNode(const Impl& f, const TagLayout& lay, std::uint32_t page, Node& node);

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
    Session(Impl& f, LockKind kind, bool optimistic = false);
    // A call that failed half way may have written some pages and not others: nothing it saw
    // is trusted later.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Impl& file() { return f_; }

    Node& node(const TagLayout& lay, std::uint32_t page);

    // A page that came with another read (a root right after its tag header).
    void seed(const TagLayout& lay, std::uint32_t page, const std::uint8_t* bytes);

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
    void raiseStamp();

    // For calls that write pages around the session (bulk loads, emptying the file).
    void dropCacheAtEnd() { dropCache_ = true; }

    // A page that gets new content: zeroed, an empty leaf until filled.
    Node& fresh(std::uint32_t page);

    std::uint8_t* header() {
        if (!headerComplete_) f_.unreadable("short header");
        return header_.data();
    }

    // A free block: the head of the free list when it looks sound, else a new block at the end
    // of the file. The page count and the free list live in the file header, read under the
    // lock, so two workstations never hand out the same block.
    std::uint32_t allocate();

    void release(std::uint32_t page);

    // Writes each changed page once, neighbouring pages with one call.
    void flush();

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

    bool freeBlockLooksSound(std::uint32_t page, std::uint32_t& next);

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

}  // namespace mdx
}  // namespace korban::store
