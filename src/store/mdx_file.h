// The .mdx production index file of one table: header, tag table and one B-tree of 1024-byte
// pages per tag, laid out as dBase IV lays it out. Owned by the table handle's index set; it
// knows keys (already encoded, see mdx_keys.h) and record numbers, nothing of records or
// expressions.
//
// Several workstations use one file at a time: every call takes the index guard lock (shared to
// read, exclusive to change) and reads the file's change stamp. Pages read earlier are kept in a
// bounded cache and used only while the stamp shows nobody changed the file since; a changing
// call raises the stamp and writes back only the pages it changed, each once (see
// docs/mdx-format.md). Files without the stamp are read anew in every call. A damaged or
// foreign file that does not follow the layout gives DbfError(UnreadableIndex) from open() or
// from the call that meets the damage; every walk is bounded, so a loop in the tree cannot
// hang a call.
#pragma once

#include "mdx_keys.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korban::store {

struct TagInfo {
    std::string name;            // up to 10 characters; stored upper case
    std::string keyExpression;   // stored as text, at most 220 characters
    std::string forExpression;   // the FOR condition, empty for none; at most 261 characters
    KeyType keyType = KeyType::Character;
    int keyLength = 0;           // character keys 1..100; numeric keys are 12 and date keys 8
    bool descending = false;
    bool unique = false;         // one entry per key: the first record written with it
};

// One change of a tag for MdxFile::apply.
struct KeyChange {
    enum Action { Insert, Remove };
    Action action = Insert;
    int tag = 0;
    std::string_view key;
    std::uint32_t recno = 0;
};

// A change of one record that a writer records in the index file before it writes anything of
// it, and clears once record and keys agree again; a stopped writer leaves it for the next one
// (docs/crash-recovery.md).
struct UnfinishedChange {
    enum class Kind : std::uint8_t { Append = 2, Change = 3 };
    Kind kind = Kind::Change;
    std::uint32_t recno = 0;
    std::string before;  // Change: the record as it was before (its file bytes)
};

struct MdxEntry {
    std::string key;
    std::uint32_t recno = 0;
    friend bool operator==(const MdxEntry&, const MdxEntry&) = default;
};

class MdxFile {
public:
    using Entry = MdxEntry;
    // Partial: found when a key begins with the text (character tags; numeric and date tags
    // compare whole keys). Exact: found when a key equals the text, blank-padded to the key
    // length. Near: found as Partial, and when nothing is found the following entry is returned.
    enum class SeekMode { Partial, Exact, Near };

    static constexpr int kMaxTags = 47;
    static constexpr int kMaxKeyLength = 100;

    // Writes a new file with empty tags (replacing any file of that name). Throws TooManyTags
    // beyond 47 tags, KeyTooLong beyond 100 bytes, CouldNotCreate for a bad or repeated tag
    // name or an expression too long to store.
    static MdxFile create(const std::string& path, const std::string& dbfName, std::span<const TagInfo> tags);
    // Reads and checks the header and tag table; any inconsistency gives UnreadableIndex.
    static MdxFile open(const std::string& path, bool writable);
    // Copies the index file `replacement` (built whole beside it) over the file at `path`, in
    // place, under the write guard: workstations that have the file open see the new one. A
    // stop half way is finished by the next workstation that meets the file; the replacement
    // is removed at the end. The file at `path` need not be readable.
    static void replaceContents(const std::string& path, const std::string& replacement);

    MdxFile(MdxFile&&) noexcept;
    MdxFile& operator=(MdxFile&&) noexcept;
    ~MdxFile();

    const std::string& path() const;
    std::span<const TagInfo> tags() const;
    int findTag(std::string_view name) const;  // without regard to case; -1 when absent

    // The key of a character tag may be shorter than the key length (it is blank-padded;
    // longer gives KeyTooLong); numeric and date keys must have their full length
    // (TypeMismatch). A file opened read-only gives ReadOnlyTable, a bad tag number
    // InvalidIndexOrder.
    // False, adding nothing, when a unique tag already holds the key or the entry is there.
    bool insert(int tag, std::string_view key, std::uint32_t recno);
    // False when the entry was not there.
    bool remove(int tag, std::string_view key, std::uint32_t recno);
    // Several changes (the keys of one record in every tag, or many records) under one lock,
    // each page read and written once; the result of each as insert / remove would give it.
    // When one of them meets a damaged tree, nothing is written.
    std::vector<bool> apply(std::span<const KeyChange> changes);
    void clear();  // empties every tag
    // Replaces the tag's entries: sorted by key in tag order, equal keys by record number,
    // a unique tag keeping the lowest record number of each key; written as packed pages.
    void build(int tag, std::vector<std::pair<std::string, std::uint32_t>> entries);

    std::optional<Entry> first(int tag);
    std::optional<Entry> last(int tag);
    // The entry after / before (key, recno) in tag order, whether or not that entry is there.
    std::optional<Entry> next(int tag, const Entry& from);
    std::optional<Entry> prior(int tag, const Entry& from);
    // Up to `max` entries after `after` in tag order (from the first when empty), or before
    // `before` going backwards (from the last when empty), read under one lock: walking many
    // entries this way reads each page once instead of descending the tree for every step.
    std::vector<Entry> entriesAfter(int tag, const std::optional<Entry>& after, std::size_t max);
    std::vector<Entry> entriesBefore(int tag, const std::optional<Entry>& before, std::size_t max);
    // The entry the seek positions on; nullopt past the end (and, for Partial and Exact, when
    // nothing is found). `found` receives the found flag.
    std::optional<Entry> seek(int tag, std::string_view key, SeekMode mode, bool* found = nullptr);
    std::uint64_t keyCount(int tag);

    // ---- Changes of one record that are never left half done (docs/crash-recovery.md) ----
    // What the index set does with a record change a stopped writer left unfinished: make
    // the record and its keys agree again. Called under the write guard; the calls it makes
    // belong to the same held change.
    void setFinisher(std::function<void(const UnfinishedChange&)> finisher);
    // Takes the write guard and keeps it until endChange or abandonChange; a change a stopped
    // writer left is finished first. Every call in between runs under that one lock.
    void beginChange();
    // Records in the file what is about to change and raises the change counter, before any
    // byte of the change is written (the record's before-image goes along).
    void recordChange(const UnfinishedChange& change);
    // Clears the record and releases the guard.
    void endChange();
    // Releases the guard after a failure, leaving the record for the next writer to finish.
    void abandonChange();
    // Before a record is written without touching the index: finishes a change of a writer
    // that stopped, should one be recorded, so that finishing it later cannot undo this write.
    // True when there was one.
    bool settlePending();
    // True when the file showed a change record when it was opened.
    bool pendingAtOpen() const;
    // A stopped writer's change not finished yet, in words (for the check); nullopt when none.
    std::optional<std::string> unfinishedChange();
    // Problems of the tag's tree in words (page pointers, loops, key order); empty when sound.
    std::vector<std::string> checkStructure(int tag);

    struct Impl;

private:
    explicit MdxFile(std::unique_ptr<Impl> impl);
    static std::optional<Entry> single(std::vector<Entry> entries);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korban::store
