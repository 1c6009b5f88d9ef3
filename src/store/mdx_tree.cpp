/*
 * Runs one tag's B-tree operations on session pages: TagHead loads, checks and writes the tag
 * header, and Tree searches, steps through and edits the entries. Searches build a Path, a
 * root-to-leaf stack of (node, slot) steps, which the stepping and editing methods then read and
 * change. Inserting splits full leaves and passes separators upward through addSeparator, possibly
 * up to the root, which keeps its page. Erasing frees emptied pages through removeChild and
 * collapseRoot. Allocating or freeing pages sets structureChanged_, so settle must run after edits
 * to refresh the header's leaf pointers and serial.
 */
#include "mdx_tree.h"

#include <algorithm>

namespace korban::store::mdx {

TagHead::TagHead(Impl& f, const TagLayout& lay, Session* session) : f_(f), lay_(lay), s_(session) {
    // Uses the session's cached copy of the header page when it has one; otherwise the page is
    // read from the file.
    if (const auto* cached = session ? session->cached(lay.headerPage, raw_.size()) : nullptr) {
        std::memcpy(raw_.data(), cached->data(), raw_.size());
    } else {
        read(session);
    }
    // The type letter, key length and item length stored on the page must match the tag table
    // layout; any mismatch stops with unreadable.
    if (raw_[kTypeAt] != static_cast<std::uint8_t>(typeLetter(lay.type)) || get16(&raw_[kKeyLengthAt]) != lay.keyLength ||
        get16(&raw_[kItemLengthAt]) != lay.itemLength)
        f.unreadable("tag header no longer matches the tag table");
}

void TagHead::write() {
    // Unchanged headers are skipped; set() marks the header dirty only when a stored value
    // differs.
    if (!dirty_) return;
    if (s_)
        s_->stage(lay_.headerPage, raw_.data(), raw_.size());
    else
        f_.file.writeAt(static_cast<std::uint64_t>(lay_.headerPage) * kPageSize, raw_.data(), raw_.size());
    dirty_ = false;
}

void TagHead::read(Session* session) {
    if (session) session->ensureLocked();
    const std::uint64_t at = static_cast<std::uint64_t>(lay_.headerPage) * kPageSize;
    const std::uint32_t block = f_.blockSize();
    // With a session, two blocks are read in one call, the header block and the one after it, so a
    // root placed right behind the header costs no second read.
    std::vector<std::uint8_t> bytes(session ? 2 * block : raw_.size());
    const std::size_t got = f_.file.readAt(at, bytes.data(), bytes.size());
    // A short read is accepted as long as the header page itself is complete; only the following
    // block may be missing.
    if (got < raw_.size()) f_.unreadable("tag header beyond the end of the file");
    std::memcpy(raw_.data(), bytes.data(), raw_.size());
    if (!session) return;
    session->remember(lay_.headerPage, raw_.data(), raw_.size());
    // The second block seeds the root node only when it was read in full and the root page is the
    // very next block, headerPage + blockPages.
    if (got == bytes.size() && root() == lay_.headerPage + f_.blockPages)
        session->seed(lay_, root(), bytes.data() + block);
}

Path Tree::lowerBound(const Target& t) {
    Path path;
    Node* n = &root();
    for (;;) {
        if (n->leaf) {
            path.push_back({n, leafBound(*n, t)});
            return path;
        }
        // The step is pushed before interiorBound runs, so lastRecno and child see this node in
        // the path for their depth and cycle checks.
        path.push_back({n, 0});
        path.back().slot = interiorBound(*n, t, path);
        n = &child(path, ptr(*n, path.back().slot));
    }
}

bool Tree::normalize(Path& p) {
    // A leaf slot equal to count is past the end. Ancestors already at their rightmost child (slot
    // == count) have no next sibling and are popped. The first one that has a next sibling
    // advances and enters that subtree at its first leaf. The loop repeats because that leaf may
    // be empty.
    while (p.back().slot >= p.back().node->count) {
        p.pop_back();
        while (!p.empty() && p.back().slot >= p.back().node->count) p.pop_back();
        if (p.empty()) return false;
        ++p.back().slot;
        descendFirst(p);
    }
    return true;
}

bool Tree::stepBack(Path& p) {
    for (;;) {
        if (p.back().slot > 0) {
            --p.back().slot;
            return true;
        }
        // At slot 0 nothing earlier is in this node. The code climbs to the nearest ancestor with
        // an earlier child, moves to it and descends along last children, landing past the end of
        // a leaf. The next pass then steps to that leaf's last entry, or climbs again if the leaf
        // is empty.
        p.pop_back();
        while (!p.empty() && p.back().slot == 0) p.pop_back();
        if (p.empty()) return false;
        --p.back().slot;
        descendLast(p);
    }
}

std::optional<Path> Tree::lastPath() {
    Node& r = root();
    // Starts past the end of the rightmost leaf; stepBack then lands on the last entry, or returns
    // false on an empty tree.
    Path p{{&r, r.count}};
    descendLast(p);
    if (!stepBack(p)) return std::nullopt;
    return p;
}

std::optional<Path> Tree::locate(std::string_view k, std::uint32_t recno) {
    Path p = lowerBound({k, false, Side::At, recno});
    if (normalize(p) && isEntry(p, k, recno)) return p;
    Path q = lowerBound({k, false, Side::Before, 0});
    while (normalize(q)) {
        const Step& st = q.back();
        // The scan stops at the first differing key, so only the run of keys equal to k is
        // checked.
        if (order(key(*st.node, st.slot), k) != 0) break;
        if (ptr(*st.node, st.slot) == recno) return q;
        ++q.back().slot;
    }
    return std::nullopt;
}

void Tree::insertAt(Path& p, std::string_view k, std::uint32_t recno) {
    Node& leaf = *p.back().node;
    const std::uint32_t slot = p.back().slot;
    const std::uint32_t n = leaf.count;
    // The leaf has room: items from slot on move up one item length, and the new item fills the
    // gap.
    if (n < lay_.maxKeys) {
        std::uint8_t* at = item(leaf, slot);
        std::memmove(at + lay_.itemLength, at, static_cast<std::size_t>(n - slot) * lay_.itemLength);
        putItem(at, recno, k);
        setCount(leaf, n + 1, true);
        if (n == 0) head_.setHasKeys(true);
        return;
    }
    // The leaf is full: the n old items and the new one are assembled in order in a scratch
    // buffer, then split between this leaf and a new right page.
    std::vector<std::uint8_t> items(static_cast<std::size_t>(n + 1) * lay_.itemLength);
    const std::size_t before = static_cast<std::size_t>(slot) * lay_.itemLength;
    std::memcpy(items.data(), item(leaf, 0), before);
    putItem(items.data() + before, recno, k);
    std::memcpy(items.data() + before + lay_.itemLength, item(leaf, slot),
                static_cast<std::size_t>(n - slot) * lay_.itemLength);
    // Adding past the last key (records appended in key order) leaves the left page full.
    std::uint32_t leftCount = slot == n ? n : (n + 1) / 2;
    // The clamp keeps both halves non-empty and within maxKeys. Example: maxKeys 4, n 4, slot 1
    // gives 5 items, leftCount (4+1)/2 = 2 and 3 on the right; slot 4 (appending) gives leftCount
    // 4 and 1 on the right.
    leftCount = std::clamp(leftCount, n + 1 > lay_.maxKeys ? n + 1 - lay_.maxKeys : 1u, std::min(n, lay_.maxKeys));
    const std::uint32_t rightPage = newBlock();
    Node& right = s_.fresh(rightPage);
    fillLeaf(leaf, items.data(), leftCount);
    fillLeaf(right, items.data() + static_cast<std::size_t>(leftCount) * lay_.itemLength, n + 1 - leftCount);
    // The separator is copied into a string because, when the leaf is the root, addSeparator
    // rewrites this same page as an interior node.
    const std::string separator(key(leaf, leftCount - 1));
    // Dropping the leaf's step leaves p at the parent whose slot names the split child; an empty p
    // means the leaf was the root.
    p.pop_back();
    addSeparator(p, leaf.page, separator, rightPage);
}

void Tree::eraseAt(Path& p) {
    Node& leaf = *p.back().node;
    const std::uint32_t slot = p.back().slot;
    const std::uint32_t n = leaf.count;
    const std::string removed(key(leaf, slot));
    // A leaf keeps its page unless this removal empties it; an emptied root leaf stays as the
    // tree's only page.
    if (n > 1 || p.size() == 1) {
        std::uint8_t* at = item(leaf, slot);
        std::memmove(at, at + lay_.itemLength, static_cast<std::size_t>(n - slot - 1) * lay_.itemLength);
        setCount(leaf, n - 1, true);
        if (n == 1) head_.setHasKeys(false);
        // Removing the last entry changes the leaf's last key, which an ancestor may hold as
        // separator; an equal duplicate left behind needs no update.
        if (slot == n - 1 && n > 1) {
            const std::string newLast(key(leaf, n - 2));
            if (order(newLast, removed) != 0) updateSeparator(p, p.size() - 1, newLast);
        }
        return;
    }
    // An emptied non-root leaf gives its page back, and its item is removed from the parent.
    const std::uint32_t page = leaf.page;
    p.pop_back();
    freeBlock(page);
    removeChild(p);
}

void Tree::settle() {
    // The first and last leaf pages can change only when pages were allocated or freed.
    if (structureChanged_) {
        head_.setLeaves(edgeLeaf(true), edgeLeaf(false));
        structureChanged_ = false;
    }
    // The serial moves once per settle when anything dirtied the header, not once per change.
    if (head_.dirty()) head_.bumpSerial();
}

bool Tree::insert(std::string_view k, std::uint32_t recno) {
    Path p;
    // Unique tags reject any equal key whatever its record number; other tags reject only the
    // exact (key, recno) pair. p is used unnormalized, so a position past a leaf's end inserts at
    // that leaf's end.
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

void Tree::fillInterior(Node& n, const std::vector<Item>& items) {
    std::fill(n.buf.begin(), n.buf.end(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint8_t* at = item(n, static_cast<std::uint32_t>(i));
        put32(at, items[i].ptr);
        // The last item is the keyless rightmost child, and count becomes items.size() - 1, so
        // items must not be empty.
        if (i + 1 < items.size()) std::memcpy(at + 4, items[i].key.data(), lay_.keyLength);
    }
    setCount(n, static_cast<std::uint32_t>(items.size() - 1), false);
}

std::uint32_t Tree::leafBound(const Node& n, const Target& t) const {
    std::uint32_t lo = 0, hi = n.count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const int c = probe(key(n, mid), t);
        // For equal keys, Before counts the entry as at or after the target (landing before the
        // run), After counts it as before (landing past the run), and At compares record numbers.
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

std::uint32_t Tree::interiorBound(const Node& n, const Target& t, const Path& path) {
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
    // Child keys are subtree last keys, so the first child with key >= target holds the first
    // candidate; lo == count selects the keyless rightmost child.
    const std::uint32_t lo = firstWhere(0, n.count, [&](std::uint32_t i) { return probe(key(n, i), t) >= 0; });
    if (t.side == Side::Before || lo == n.count) return lo;
    // Children lo..hi-1 end in keys equal to the target. Example: keys [B, C, C, D] with target C
    // At recno 50 give lo 1 and hi 3. If child 2's last recno is below 50, child 3 is taken;
    // otherwise child 1 if its last recno >= 50, else child 2.
    const std::uint32_t hi = firstWhere(lo, n.count, [&](std::uint32_t i) { return probe(key(n, i), t) > 0; });
    if (t.side == Side::After || lo == hi) return hi;
    if (lastRecno(path, ptr(n, hi - 1)) < t.recno) return hi;
    return firstWhere(lo, hi - 1, [&](std::uint32_t i) { return lastRecno(path, ptr(n, i)) >= t.recno; });
}

std::uint32_t Tree::lastRecno(const Path& path, std::uint32_t page) {
    Path p = path;
    Node* n = &child(p, page);
    // Follows the rightmost child at each interior level. The path copy lets child check depth and
    // cycles without changing the caller's path.
    while (!n->leaf) {
        p.push_back({n, n->count});
        n = &child(p, ptr(*n, n->count));
    }
    return n->count ? ptr(*n, n->count - 1) : 0;
}

void Tree::setCount(Node& n, std::uint32_t count, bool leaf) {
    put32(n.buf.data(), count);
    n.count = count;
    n.leaf = leaf;
    // An interior page ends with the rightmost child pointer alone.
    const std::size_t end = 8 + static_cast<std::size_t>(count) * lay_.itemLength + (leaf ? 0 : 4);
    std::fill(n.buf.begin() + static_cast<std::ptrdiff_t>(end), n.buf.end(), 0);
    n.dirty = true;
}

std::vector<Item> Tree::interiorItems(const Node& n) const {
    // count + 1 items; the last holds only the rightmost child pointer, with an empty key.
    std::vector<Item> items(n.count + 1);
    for (std::uint32_t i = 0; i <= n.count; ++i) {
        items[i].ptr = ptr(n, i);
        if (i < n.count) items[i].key = std::string(key(n, i));
    }
    return items;
}

void Tree::addSeparator(Path& p, std::uint32_t leftPage, const std::string& separator, std::uint32_t rightPage) {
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
    // The split child's item keeps its old key, now the right half's last key, and points to
    // rightPage; the new item before it points to the left page with the separator.
    items.insert(items.begin() + slot, Item{leftPage, separator});
    items[slot + 1].ptr = rightPage;
    const std::uint32_t keys = static_cast<std::uint32_t>(items.size() - 1);
    if (keys <= lay_.maxKeys) {
        fillInterior(parent, items);
        return;
    }
    // On overflow the key at the split point moves up instead of staying. Example: maxKeys 4 with
    // 5 keys not at the end gives leftKeys 2, pushed = third key, right with 2 keys. When the
    // split child was last, leftKeys = keys - 2, leaving right with one key.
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
    // parent keeps its page as the left half, so the split repeats one level up and reaches the
    // root case when p is empty.
    addSeparator(p, parent.page, pushed, page);
}

void Tree::updateSeparator(Path& p, std::size_t level, const std::string& last) {
    // Walks from p[level - 1] toward the root. A rightmost step (slot == count) stores no key for
    // its child, so the walk continues upward; if every step is rightmost, nothing is written.
    for (std::size_t i = level; i-- > 0;) {
        Step& st = p[i];
        if (st.slot < st.node->count) {
            std::memcpy(item(*st.node, st.slot) + 4, last.data(), lay_.keyLength);
            st.node->dirty = true;
            return;
        }
    }
}

void Tree::removeChild(Path& p) {
    Node& parent = *p.back().node;
    const std::uint32_t slot = p.back().slot;
    // A parent with no keys had only the freed child, so it empties too: the root becomes an empty
    // leaf, and any other parent is freed in turn.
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
    // A non-rightmost child's item goes with its key; the left neighbour's key still bounds its
    // own subtree.
    if (slot < parent.count) {
        items.erase(items.begin() + slot);
        fillInterior(parent, items);
    } else {
        // When the rightmost child is removed, the item before it becomes the keyless rightmost
        // item. Its key, now the last key under this parent, replaces the separator above.
        const std::string dropped = items[items.size() - 2].key;
        items.pop_back();
        items.back().key.clear();
        fillInterior(parent, items);
        updateSeparator(p, p.size() - 1, dropped);
    }
    // Only a change to the root itself can leave it with a single child and no keys.
    if (p.size() == 1) collapseRoot();
}

void Tree::collapseRoot() {
    // Each pass lifts one level into the root page; the kMaxDepth bound stops a cycle of pages
    // from looping forever.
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

std::uint32_t Tree::edgeLeaf(bool first) {
    Node& r = root();
    // first descends through slot 0 at each level, last through the rightmost child.
    Path p{{&r, first ? 0 : r.count}};
    if (first)
        descendFirst(p);
    else
        descendLast(p);
    return p.back().node->page;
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

}  // namespace korban::store::mdx
