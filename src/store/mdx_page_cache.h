// The page cache of one open .mdx: blocks read from the file, kept across calls of one handle
// and trusted only while the file's first bytes are the ones seen when they were read. Owned
// by the index file's state (MdxFile::Impl); sessions fill it and take pages from it.
#pragma once

#include "mdx_format.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace korban::store::mdx {

// Pages read from the file, kept across calls of one handle. They are only trusted while the
// file's first bytes (its page count, free list and change stamp) are exactly those seen when
// the pages were read: every KORBAN writer raises the stamp's counter in each call that
// changes the file, under the exclusive guard lock, before it writes any page. Files without
// the stamp (written by other software) are never cached across calls.
class PageCache {
public:
    // Under the guard lock, with the file's first bytes just read: drops everything unless
    // they are the ones the cache was filled under.
    void validate(const HeadBytes& head, bool complete);
    // Changes whenever the cached pages may differ from what they were: positions remembered
    // under one generation are good only in that generation.
    std::uint64_t generation() const { return generation_; }
    bool enabled() const { return valid_; }
    // Without the lock: do these first bytes show the cache still holds? Nothing changes.
    bool holds(const HeadBytes& head) const { return valid_ && head == head_; }
    // After this handle changed the file: the first bytes it wrote become the reference.
    void rebase(const HeadBytes& head);
    void clear();

    std::vector<std::uint8_t>* find(std::uint32_t page, std::size_t size);
    // Bytes a call took from the entry with find(), unchanged or as it has written them.
    void giveBack(std::uint32_t page, std::vector<std::uint8_t>&& bytes);
    // A page whose bytes a call took and changed without writing them.
    void forget(std::uint32_t page) { erase(page); }
    // Bytes now on disk at `page`. Entries that overlap them in another way (possible only in
    // a damaged file) are dropped.
    void store(std::uint32_t page, const std::uint8_t* bytes, std::size_t size, std::uint32_t blockPages);

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        std::list<std::uint32_t>::iterator use;
    };
    void erase(std::uint32_t page);

    bool valid_ = false;
    std::uint64_t generation_ = 0;
    HeadBytes head_{};
    std::unordered_map<std::uint32_t, Block> blocks_;
    std::list<std::uint32_t> order_;  // most recently used first
};

}  // namespace korban::store::mdx
