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

    // Creates the file with these tags and fills them from the table's records.
    static std::unique_ptr<IndexSet> create(const std::string& path, DbfFile& table,
                                            TableLanguage language, const std::vector<TagSpec>& tags,
                                            const Progress& progress = {});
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

    void recordAdded(const char* record, std::uint32_t recno);
    // `before` and `after` are the stored and the new record images.
    void recordChanged(const char* before, const char* after, std::uint32_t recno);
    void clear() { mdx_.clear(); }
    void rebuild(const Progress& progress = {});

    MdxFile& file() { return mdx_; }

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
    static std::vector<Tag> compileTags(std::span<const TagInfo> infos, DbfFile& table, TableLanguage language);
    std::string encode(int tag, const Value& value) const;
    void refillUnique(int tag, const std::string& key, std::uint32_t except);
    void fill(const Progress& progress);
    void checkTag(int tag, std::uint32_t count, std::vector<std::string>& problems);

    MdxFile mdx_;
    DbfFile& table_;
    TableLanguage language_;
    std::vector<Tag> tags_;
};

}  // namespace korban::store
