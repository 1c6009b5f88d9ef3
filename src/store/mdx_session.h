// The state of one open .mdx (MdxFile::Impl) and the session every call of the index file runs
// in: the guard lock, the file's first bytes, the pages the call touched and the page cache
// behind them. The tree code (mdx_tree.h) reads and changes pages only through a session.
#pragma once

#include "errors.h"
#include "file_io.h"
#include "mdx_file.h"
#include "mdx_journal.h"
#include "mdx_page_cache.h"

#include <cstdint>
#include <exception>
#include <functional>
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

    // A change held across several calls (MdxFile::beginChange to endChange): the write guard,
    // the file's first bytes as this writer keeps them, and what it recorded there.
    struct Held {
        std::optional<GuardLock> lock;
        mdx::HeadBytes header{};
        bool complete = false;
        bool stampRaised = false;
        std::optional<mdx::Intent> intent;
        std::uint32_t reservedStart = 0, reservedEnd = 0;  // tail pages of a before-image
        std::uint32_t tailFrom = 0;  // where this change began to write past the pages in use
    };
    std::unique_ptr<Held> held;
    // Makes record and keys agree again after a stopped writer (set by the index set).
    std::function<void(const UnfinishedChange&)> finisher;

    bool intentAtOpen = false;

    // Takes the write guard for a held change and reads the file's first bytes under it.
    void hold();
    // Within a held change: finishes a change record a stopped writer left (replays its page
    // journal, hands a record change to the finisher) and clears it.
    void finishHeld();
    // Finishes a stopped writer's change under a guard of its own (a call that met it).
    void finishPending();
    // Writes the change record into the file and into `header`; nullopt clears it.
    void writeIntent(mdx::HeadBytes& header, const std::optional<mdx::Intent>& intent);
    // Once no change record names them, a journal or before-image past the pages in use is
    // cut off again, so that the file ends where dBase expects it (never below `tailFrom`).
    // Where this handle wrote it, the end is known and the file's length is not asked for.
    void dropTail(const mdx::HeadBytes& header, std::uint32_t tailFrom);
    // The end of what this handle wrote past the pages in use since the file was last cut.
    std::uint64_t scratchEnd = 0;
    void wroteScratch(std::uint64_t from, std::size_t bytes) { scratchEnd = std::max<std::uint64_t>(scratchEnd, from + bytes); }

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
// Thrown (with the lock released) by a session that finds the change record of a writer that
// stopped half way: the call finishes that change first (MdxFile's calls retry once it is).
struct PendingChange {};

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

    // Bytes a changing call writes with its pages at the next flush (a tag header).
    void stage(std::uint32_t page, const std::uint8_t* bytes, std::size_t size);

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

    // Writes each changed page once, neighbouring pages with one call. A change of more than
    // leaves in place (a split, a freed page, a new root, header fields) goes through the page
    // journal first, so that it is never left half written.
    void flush();

    // Before anything is read from the file rather than the cache.
    void ensureLocked() {
        if (locked_) return;
        const HeadBytes seen = header_;
        lockAndValidate();
        if (header_ != seen) throw StaleSession{};
    }

private:
    void lockAndValidate();
    bool freeBlockLooksSound(std::uint32_t page, std::uint32_t& next);
    bool stampRaised() const { return f_.held ? f_.held->stampRaised : stampRaised_; }
    // Where the page journal goes: past every page in use and the tail a before-image holds.
    std::uint32_t tailPage();
    // Returns the page the journal went to.
    std::uint32_t writeJournal(const std::vector<PageWrite>& writes);

    Impl& f_;
    LockKind kind_;
    std::optional<GuardLock> lock_;
    bool locked_ = false;  // under the guard: this session's lock or the held change's
    int exceptions_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Node>> nodes_;
    std::unordered_set<std::uint32_t> freed_;
    std::vector<PageWrite> staged_;
    HeadBytes header_{};
    bool headerComplete_ = false;
    bool headerDirty_ = false;
    bool stampRaised_ = false;
    bool dropCache_ = false;
    std::optional<std::uint64_t> filePages_;
};

// Runs a call of the index file. A call that meets a stopped writer's change record finishes
// that change and starts again.
template <class Call>
auto withPending(Impl& f, Call call) {
    for (int attempt = 0;; ++attempt) {
        try {
            return call();
        } catch (const PendingChange&) {
            if (attempt == 3) f.unreadable("a stopped writer's change cannot be finished");
            f.finishPending();
        }
    }
}

}  // namespace mdx
}  // namespace korban::store
