// Writing whole tags: the bulk load of a tag's tree from sorted entries (rebuilds, packs) and
// emptying every tag of the file (zap). Both write pages around the page cache and drop it.
#include "mdx_tree.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace korban::store {
using namespace mdx;

namespace {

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

void clearIn(Impl& f) {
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

}  // namespace

void MdxFile::clear() {
    Impl& f = *impl_;
    f.requireWritable();
    withPending(f, [&] { clearIn(f); });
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

    withPending(f, [&] {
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
        head.write();
        s.flush();
    });
}

}  // namespace korban::store
