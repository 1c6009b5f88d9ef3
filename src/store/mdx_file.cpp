// The index file as a whole: its own layout (file header, tag table, tag headers) written by
// create and read by open, and the public calls, each in one session: key changes (apply) and
// the reading calls (walks, steps and seeks). Trees, sessions, bulk loads and checks live in the
// mdx_*.cpp files beside it.
#include "mdx_file.h"

#include "mdx_tree.h"

#include <chrono>
#include <filesystem>
#include <random>

namespace korban::store {
using namespace mdx;

namespace {

// The tag table's search tree over tag names: for each tag (in table order) the 1-based
// numbers of its left and right child and of its parent.
std::vector<std::array<std::uint8_t, 3>> nameTree(const std::vector<std::string>& names) {
    // Each later tag is walked down from tag 0, going left when its name sorts lower and right
    // otherwise, and is hung on the first empty side; 0 means no link. For names M, C, T, A: C
    // goes left of M (M's left = 2), T goes right of M (M's right = 3), and A goes left of C (C's
    // left = 4, A's parent = 2).
    std::vector<std::array<std::uint8_t, 3>> links(names.size(), {0, 0, 0});
    for (std::size_t t = 1; t < names.size(); ++t) {
        std::size_t at = 0;
        // The walk takes at most as many steps as there are names, one per level of the tree.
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
    // earlier holds names in upper case, so a name that differs from an earlier one only in case
    // counts as used twice.
    if (std::find(earlier.begin(), earlier.end(), upper(tag.name)) != earlier.end()) reject("tag name used twice");
    // An over-long character key gets its own error code, KeyTooLong, instead of CouldNotCreate.
    if (tag.keyType == KeyType::Character && tag.keyLength > MdxFile::kMaxKeyLength)
        throw DbfError(ErrorCode::KeyTooLong, "\"" + path + "\" (tag " + tag.name + ")");
    if (tag.keyType == KeyType::Character && tag.keyLength < 1) reject("key length below 1");
    if (tag.keyExpression.empty() || tag.keyExpression.size() > kKeyExprMax) reject("key expression empty or too long");
    if (tag.forExpression.size() > kForExprMax) reject("FOR condition too long");
}

// Numeric and date keys have fixed lengths; only a character key uses the length the tag gives.
int keyLengthOf(const TagInfo& tag) {
    switch (tag.keyType) {
    case KeyType::Numeric: return kNumericKeyLength;
    case KeyType::Date: return kDateKeyLength;
    case KeyType::Character: break;
    }
    return tag.keyLength;
}

// The key is padded to a multiple of 4, and 4 bytes are added for a record number or page pointer:
// key length 10 gives 12 + 4 = 16, and key length 8 gives 12.
std::uint32_t itemLengthOf(std::uint32_t keyLength) { return (keyLength + 3) / 4 * 4 + 4; }

// Upper bound in bytes on the span of tag headers that open reads in one call.
constexpr std::uint64_t kTagHeadersReadAtOnce = 65536;

}  // namespace

MdxFile::MdxFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MdxFile::MdxFile(MdxFile&&) noexcept = default;
MdxFile& MdxFile::operator=(MdxFile&&) noexcept = default;
MdxFile::~MdxFile() = default;

namespace {

void writeFileHeader(std::uint8_t* h, const std::string& dbfName, std::size_t tagCount, std::uint32_t pages) {
    h[kVersionAt] = kVersion;
    putDate(h + kCreatedAt);
    // Only the stem of the table's file name goes in, upper-cased and cut to 16 characters.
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
    // The first draw is shifted into the upper half and the second is XORed into the lower half,
    // then the clock reading is XORed over both.
    put64(h + kStampCounterAt, (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now);
}

void writeTagEntry(std::uint8_t* e, const TagInfo& tag, const std::string& name, std::uint32_t headerPage,
                   const std::array<std::uint8_t, 3>& links) {
    put32(e + kEntryHeaderAt, headerPage);
    // name arrives from create already upper-cased.
    std::memcpy(e + kEntryNameAt, name.data(), name.size());
    e[kEntryFormatAt] = kFormatField;
    // Links as nameTree gives them: lower, higher, parent.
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
    // Keys per node follow from the block size: with a 1024-byte block and 16-byte items, (1024 -
    // 12) / 16 = 63.
    put16(th + kMaxKeysAt, static_cast<std::uint16_t>((kBlockPages * kPageSize - 12) / itemLength));
    put16(th + kDateFlagAt, tag.keyType == KeyType::Date ? 1 : 0);
    put16(th + kItemLengthAt, static_cast<std::uint16_t>(itemLength));
    th[kSerialAt] = 1;
    th[kUniqueAt] = tag.unique ? kFormatUnique : 0;
    std::memcpy(th + kKeyExprAt, tag.keyExpression.data(), tag.keyExpression.size());
    th[kHasForAt] = tag.forExpression.empty() ? 0 : 1;
    // A new tag's tree is a single leaf, so the root is also its first and its last leaf.
    put32(th + kFirstLeafAt, root);
    put32(th + kLastLeafAt, root);
    putDate(th + kTagDateAt);
    // Only a key expression that reads as one identifier of at most 10 characters gets the
    // single-field description.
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
// `headers` holds the file's bytes from page `headersPage` on, read together for every tag (on
// a share each read is a round trip); a tag header outside them is read by itself.
std::pair<TagInfo, TagLayout> readTag(const Impl& f, const std::vector<std::uint8_t>& h, std::uint32_t t,
                                      std::uint64_t fileSize, const std::vector<std::uint8_t>& headers,
                                      std::uint32_t headersPage) {
    const std::uint32_t blockSize = f.blockSize();
    // A page counts as inside the file only when it lies past the header pages and the given
    // number of bytes from its start fit within fileSize.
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
    // A tag header is copied from the batch read when it lies wholly inside it; a page before
    // headersPage, or a batch that is empty or cut short, sends it to a read of its own.
    const std::uint64_t at = static_cast<std::uint64_t>(lay.headerPage - headersPage) * kPageSize;
    if (lay.headerPage >= headersPage && at + kTagHeaderBytes <= headers.size())
        std::copy_n(headers.data() + at, kTagHeaderBytes, th.data());
    else
        f.file.readAt(static_cast<std::uint64_t>(lay.headerPage) * kPageSize, th.data(), th.size());
    if (th[kTypeAt] != static_cast<std::uint8_t>(type)) f.unreadable("tag " + info.name + " header does not match its entry");
    lay.keyLength = get16(&th[kKeyLengthAt]);
    // A character key may be from 1 to kMaxKeyLength bytes; a numeric or date key must have
    // exactly its fixed length.
    const bool lengthOk = info.keyType == KeyType::Character
                              ? lay.keyLength >= 1 && lay.keyLength <= static_cast<std::uint32_t>(MdxFile::kMaxKeyLength)
                              : lay.keyLength == static_cast<std::uint32_t>(keyLengthOf(info));
    if (!lengthOk) f.unreadable("tag " + info.name + " has key length " + std::to_string(lay.keyLength));
    lay.itemLength = get16(&th[kItemLengthAt]);
    // An item must hold its key and a 4-byte number, and a node must hold at least one item after
    // its 8 leading bytes with 4 more to spare.
    if (lay.itemLength < lay.keyLength + 4 || 8 + lay.itemLength + 4 > blockSize)
        f.unreadable("tag " + info.name + " has entry length " + std::to_string(lay.itemLength));
    if (!inFile(get32(&th[kRootAt]), blockSize)) f.unreadable("tag " + info.name + " root lies outside the file");
    // maxKeys comes from the block size in the file header, not from any count stored in the tag
    // header.
    lay.maxKeys = (blockSize - 12) / lay.itemLength;
    lay.descending = (th[kFormatAt] & kFormatDescending) != 0;
    // Either the format bit or the separate unique byte makes the tag unique.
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
    // The whole file is built in memory and written at once, then opened again, so the new file
    // passes the same checks as any other.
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
    // Checking the size first turns a short file into an error before anything is read.
    if (size < kHeaderBytes || f->file.readAt(0, h.data(), h.size()) != h.size()) f->unreadable("shorter than its header");
    if (h[kVersionAt] != kVersion) f->unreadable("not a production index");
    f->blockPages = get16(&h[kBlockPagesAt]);
    // blockPages must be from 2 to 32, and the stored block byte count must agree with it.
    if (f->blockPages < 2 || f->blockPages > 32 || get16(&h[kBlockBytesAt]) != f->blockSize())
        f->unreadable("bad block size");
    if (h[kSlotSizeAt] != kTagEntrySize) f->unreadable("bad tag table entry size");
    const std::uint32_t tagCount = get16(&h[kTagCountAt]);
    if (tagCount > static_cast<std::uint32_t>(kMaxTags)) f->unreadable("more than 47 tags");
    // The tag headers lie together after the tag table in files dBase and the store write.
    std::uint32_t low = UINT32_MAX, high = 0;
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        const std::uint32_t page = get32(&h[kTagTable + t * kTagEntrySize + kEntryHeaderAt]);
        low = std::min(low, page);
        high = std::max(high, page);
    }
    std::vector<std::uint8_t> headers;
    // The batch read happens only when there is more than one tag, the lowest page lies past the
    // header pages, the span is at most kTagHeadersReadAtOnce bytes and its end is within the
    // file; otherwise headers stays empty.
    if (tagCount > 1 && low >= kHeaderPages && high >= low) {
        const std::uint64_t from = static_cast<std::uint64_t>(low) * kPageSize;
        const std::uint64_t to = static_cast<std::uint64_t>(high) * kPageSize + kTagHeaderBytes;
        if (to - from <= kTagHeadersReadAtOnce && to <= size) {
            headers.resize(to - from);
            // A short read shrinks the buffer to what arrived, and readTag then reads any header
            // past it on its own.
            headers.resize(f->file.readAt(from, headers.data(), headers.size()));
        }
    }
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        auto [info, lay] = readTag(*f, h, t, size, headers, low);
        f->tags.push_back(std::move(info));
        f->layouts.push_back(lay);
    }
    // A pending record is only noted here; finishing it is left to later calls.
    f->intentAtOpen = decodeIntent(h.data()).has_value();
    return MdxFile(std::move(f));
}

const std::string& MdxFile::path() const { return impl_->path; }

std::span<const TagInfo> MdxFile::tags() const { return impl_->tags; }

int MdxFile::findTag(std::string_view name) const {
    for (std::size_t i = 0; i < impl_->tags.size(); ++i)
        if (sameName(impl_->tags[i].name, name)) return static_cast<int>(i);
    // -1 when no tag's name matches.
    return -1;
}

bool MdxFile::insert(int tag, std::string_view key, std::uint32_t recno) {
    const KeyChange change{KeyChange::Insert, tag, key, recno};
    // A single change goes through apply, and its one result is returned.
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
    // Keys are normalized, one per change and in the order of the changes, before the write
    // session is opened.
    for (const KeyChange& change : changes) keys.push_back(normalizedKey(f, f.layout(change.tag), change.key));

    return withPending(f, [&] {
        Session s(f, LockKind::Write);
        // One Tree per tag, made on that tag's first change and kept for the rest of the batch;
        // changes apply in the order given, and each result is what the tree's insert or remove
        // returned.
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
        for (auto& tree : trees) {
            if (!tree) continue;
            // Only the trees that were used are settled and have their heads written, and then the
            // session is flushed once.
            tree->settle();
            tree->head().write();
        }
        s.flush();
        return results;
    });
}

std::optional<MdxEntry> MdxFile::first(int tag) { return single(entriesAfter(tag, std::nullopt, 1)); }

std::optional<MdxEntry> MdxFile::last(int tag) { return single(entriesBefore(tag, std::nullopt, 1)); }


// nullopt for an empty list, otherwise the first entry.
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
        // The first entry is checked against fromKey, or against itself when there is none, and
        // each later entry against the one before it; equal keys pass.
        const std::string& previous = !out.empty() ? out.back().key : fromKey ? *fromKey : e.key;
        // Going back (direction -1), an entry whose key sorts after the previous one gives a
        // positive order; times -1 that is negative, and the walk ends as unreadable.
        if (tree.order(e.key, previous) * direction < 0)
            tree.unreadable("keys out of order at record " + std::to_string(e.recno));
        out.push_back(std::move(e));
        if (out.size() == max) {
            // The position of the last entry returned is kept for next and prior; the loop stops
            // before stepping, so the path still points at that entry.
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
    // The fast path needs the same tag, an unchanged cache generation, and the very entry that the
    // last reading call returned.
    if (at.tag != tag || at.generation != f.cache.generation() || at.recno != from.recno || at.key != from.key)
        return std::nullopt;
    const std::vector<std::uint8_t>* leaf = s.cached(at.page, f.blockSize());
    if (!leaf) return std::nullopt;
    const TagLayout& lay = f.layout(tag);
    // A leaf's first four bytes hold its entry count.
    const std::uint32_t count = get32(leaf->data());
    const std::uint32_t slot = direction > 0 ? at.slot + 1 : at.slot - 1;
    // Every step off the leaf goes to the tree. With 5 entries and the last one at slot 4, a
    // forward step gives slot 5, which is not below 5; a backward step from slot 0 is refused
    // before the wrapped slot is used. A count larger than a node can hold also goes to the tree.
    if (at.slot >= count || (direction < 0 && at.slot == 0) || slot >= count ||
        count > (f.blockSize() - 8) / lay.itemLength)
        return std::nullopt;
    const std::uint8_t* item = leaf->data() + 8 + static_cast<std::size_t>(slot) * lay.itemLength;
    // Each item holds its record number first, with the key 4 bytes after it.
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
    return withPending(f, [&] {
        try {
            // The call may run twice, so each lambda here builds its Tree and path inside itself.
            Session s(f, LockKind::Read, true);
            return call(s);
        } catch (const StaleSession&) {
            Session s(f, LockKind::Read);
            return call(s);
        }
    });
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
            // Whether the start itself was found or only its place, one step back gives the entry
            // just before it.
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
    // Takes the cached-leaf step when besideLast allows it, and otherwise the full search of
    // entriesAfter.
    if (auto e = readingCall(*impl_, [&](Session& s) { return besideLast(s, tag, from, 1); })) return e;
    return single(entriesAfter(tag, from, 1));
}

std::optional<MdxEntry> MdxFile::prior(int tag, const Entry& from) {
    impl_->layout(tag);
    if (auto e = readingCall(*impl_, [&](Session& s) { return besideLast(s, tag, from, -1); })) return e;
    return single(entriesBefore(tag, from, 1));
}

std::optional<MdxEntry> MdxFile::seek(int tag, std::string_view key, SeekMode mode, bool* found) {
    // found is cleared first, so every early return leaves it false.
    if (found) *found = false;
    const TagLayout& lay = impl_->layout(tag);
    std::string probe(key);
    const bool character = lay.type == KeyType::Character;
    if (character) {
        // A character probe longer than the key is cut to the key length. In Exact mode it is
        // padded with spaces to the full length, so "AB" against an 8-byte key becomes "AB"
        // followed by six spaces.
        if (probe.size() > lay.keyLength) probe.resize(lay.keyLength);
        if (mode == SeekMode::Exact) probe.resize(lay.keyLength, ' ');
    } else {
        probe = normalizedKey(*impl_, lay, key);
    }
    // The other modes match a character key by prefix: probe "AB" matches the padded entry "ABC",
    // because only the entry's first two bytes are compared.
    const bool prefix = character && mode != SeekMode::Exact;
    return readingCall(*impl_, [&](Session& s) -> std::optional<MdxEntry> {
        Tree tree(s, tag);
        Path p = tree.lowerBound({probe, prefix, Side::Before, 0});
        if (!tree.normalize(p)) return std::nullopt;
        MdxEntry e = tree.entry(p);
        const std::string_view k = prefix ? std::string_view(e.key).substr(0, probe.size()) : std::string_view(e.key);
        const bool match = compareKeys(lay.type, k, probe) == 0;
        if (found) *found = match;
        // Near returns the entry found even without a match, and *found then stays false.
        if (!match && mode != SeekMode::Near) return std::nullopt;
        s.remember(tag, p.back().node->page, p.back().slot, e);
        return e;
    });
}

}  // namespace korban::store
