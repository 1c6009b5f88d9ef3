// The production index of one open table: the .mdx file together with each tag's compiled
// key expression and FOR condition. Owned by its TTzDbf; it turns records into keys, keeps
// every tag right when records are added or changed, and answers ordered walks and seeks in
// record numbers. It keeps no record across calls; index pages are cached by MdxFile only
// while the file's change counter says no other workstation has written since.
#pragma once

#include "codepage.h"
#include "dbf_file.h"
#include "expression.h"
#include "mdx_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::store {

// One tag as a table handle declares it (an `IndexList` pair).
struct TagSpec {
    std::string name;
    bool descending = false;
    bool unique = false;
    std::string keyExpression;
    std::string forExpression;
};

// Parses `IndexList`: pairs of entries, "NAME,F,T,expression" then the condition (may be
// empty). Throws BadFieldList naming the entry that breaks the rules.
std::vector<TagSpec> parseIndexList(const std::vector<std::string>& entries);

class IndexSet {
public:
    using Progress = std::function<void(int percent)>;

    // Creates the file with these tags and fills them from the table's records. The index is
    // built whole beside the file first, then put in its place: published when there was no
    // file, else copied over it in place (other workstations may have it open) in a way a stop
    // never leaves half done.
    static std::unique_ptr<IndexSet> create(const std::string& path, DbfFile& table,
                                            TableLanguage language, const std::vector<TagSpec>& tags,
                                            const Progress& progress = {});
    // A new file at `path` (replacing any) with these tags, filled from `table`; its header
    // names the table `tableName` (the table's own name when empty).
    static std::unique_ptr<IndexSet> build(const std::string& path, DbfFile& table, TableLanguage language,
                                           const std::vector<TagInfo>& tags, const Progress& progress = {},
                                           const std::string& tableName = {});
    // Opens an existing file; a file whose tags cannot be read or whose expressions do not fit
    // the table's fields is UnreadableIndex.
    static std::unique_ptr<IndexSet> open(const std::string& path, DbfFile& table,
                                          TableLanguage language, bool writable);

    const std::string& path() const { return mdx_.path(); }
    int tagCount() const { return static_cast<int>(tags_.size()); }
    int findTag(std::string_view name) const { return mdx_.findTag(name); }
    const TagInfo& tagInfo(int tag) const { return mdx_.tags()[tag]; }
    // True when the file's tags are the ones given (names, keys, conditions and flags).
    bool matches(const std::vector<TagSpec>& specs) const;

    // The key of a record in a tag; nullopt when the record fails the tag's FOR condition.
    std::optional<std::string> keyOf(int tag, const char* record, std::uint32_t recno) const;
    // The key of a record ignoring the condition (a position in the tag's order).
    std::string positionKey(int tag, const char* record, std::uint32_t recno) const;
    // The key a seek looks for, from the text a caller gives (UTF-8): character keys in the
    // table's code page cut to 100 bytes, numbers read with VAL, dates from YYYYMMDD or
    // dd/mm/yyyy.
    std::string seekKey(int tag, const std::string& text, bool exact) const;

    // Writing records keeps every tag right, and a writer that stops at any point leaves what
    // the next one needs to finish or undo the change (docs/crash-recovery.md).
    // Adds `record` after the last record with its keys; returns its number. The caller holds
    // the append lock (or the table exclusive).
    std::uint32_t appendRecord(const char* record);
    // Writes `after` over record `recno`, whose stored image is `before`, moving its keys in
    // the tags where they change. The caller holds the record's lock.
    void rewriteRecord(std::uint32_t recno, const char* before, const char* after);
    void clear() { mdx_.clear(); }
    // Builds the index again from the tag definitions in the file: the new file is written
    // whole, then renamed over the old one (the table is the caller's alone).
    void rebuild(const Progress& progress = {});
    std::vector<TagInfo> tagInfos() const { return {mdx_.tags().begin(), mdx_.tags().end()}; }

    MdxFile& file() { return mdx_; }

    // A walk's step in a tag: the entry after (`forward`) or before `from`. On a local disk each
    // step reads the tag as it stands, at no cost. On a network share, where every call of the
    // index is a lock, a header read and an unlock over the network, a step reads the next
    // entries in one call and the steps that follow closely take them in turn; each entry
    // taken is checked against its record as stored, and one whose record no longer carries
    // its key makes the step read the tag again. The record of the entry a step returns is
    // then read already: takeReached hands it over.
    std::optional<MdxEntry> step(int tag, const MdxEntry& from, bool forward);
    // Copies the record `recno` when the last step read it on its way; false otherwise.
    bool takeReached(std::uint32_t recno, char* buffer);
    // Anything but a step (a seek, a move to an end, a write) reads the tag afresh.
    void dropWalkAhead() {
        ahead_.entries.clear();
        ahead_.reachedRecno = 0;
    }

    // Every tag against the records: structure, order, uniqueness, conditions, keys present
    // and only those. Problems in words; empty when the index is sound.
    std::vector<std::string> check();

private:
    struct Tag {
        Expression key;
        std::optional<Expression> condition;
        int numericWidth = 10;
    };
    IndexSet(MdxFile mdx, DbfFile& table, TableLanguage language, std::vector<Tag> tags)
        : mdx_(std::move(mdx)), table_(table), language_(language), tags_(std::move(tags)) {}
    static std::vector<TagInfo> describeTags(const std::vector<TagSpec>& specs, DbfFile& table, TableLanguage language);
    static std::vector<Tag> compileTags(std::span<const TagInfo> infos, DbfFile& table, TableLanguage language);
    std::string encode(int tag, const Value& value) const;
    // The key changes that take a record from `before` to `after` (null: no record), and the
    // keys they name.
    void keyChanges(const char* before, const char* after, std::uint32_t recno, std::vector<std::string>& keys,
                    std::vector<KeyChange>& changes) const;
    // Applies them; a unique tag that lost the record's key gives it to the next record with it.
    void applyChanges(std::vector<std::string>& keys, std::vector<KeyChange>& changes);
    void refillUnique(int tag, const std::string& key, std::uint32_t except);
    // Makes record and keys agree again after a writer stopped in the middle of a change.
    void finish(const UnfinishedChange& change);
    void fill(const Progress& progress);
    void checkTag(int tag, std::uint32_t count, std::vector<std::string>& problems);

    // Entries a walk read ahead on a share, and what goes with them (see step).
    struct WalkAhead {
        int tag = -1;
        bool forward = true;
        std::vector<MdxEntry> entries;  // in walk order, after `from`
        std::size_t next = 0;
        MdxEntry from;                  // the entry the next one follows
        std::uint32_t batch = 0;        // entries the next read asks for
        std::int64_t readAtNs = 0;      // steady clock
        std::uint32_t reachedRecno = 0; // the record of the entry the last step returned
        std::vector<char> reached;
    };
    std::optional<MdxEntry> stepAhead(int tag, const MdxEntry& from, bool forward);
    void readAhead(int tag, const MdxEntry& from, bool forward);

    MdxFile mdx_;
    DbfFile& table_;
    TableLanguage language_;
    std::vector<Tag> tags_;
    WalkAhead ahead_;
};

// For a handle that may have no index.
inline void dropWalkAhead(const std::unique_ptr<IndexSet>& index) {
    if (index) index->dropWalkAhead();
}

// A record a walk has just reached: handed over by the step that read it, else read.
inline void readReached(IndexSet* index, const DbfFile& table, std::uint32_t recno, char* buffer) {
    if (!index || !index->takeReached(recno, buffer)) table.readRecord(recno, buffer);
}

}  // namespace korban::store
