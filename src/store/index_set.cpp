#include "index_set.h"

#include "errors.h"
#include "text_util.h"
#include "field_codec.h"
#include "mdx_keys.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>

namespace korban::store {
namespace {

bool flag(const std::string& text, const std::string& entry) {
    const std::string t = upper(trimmed(text));
    if (t == "T" || t == ".T.") return true;
    if (t == "F" || t == ".F.") return false;
    throw DbfError(ErrorCode::BadFieldList, "[" + entry + "] flags must be T or F");
}

// Expressions compared as dBase stores them: blanks and case do not matter.
std::string normalised(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace

std::vector<TagSpec> parseIndexList(const std::vector<std::string>& entries) {
    std::vector<TagSpec> specs;
    for (std::size_t i = 0; i < entries.size(); i += 2) {
        const std::string& entry = entries[i];
        std::size_t c1 = entry.find(',');
        std::size_t c2 = c1 == std::string::npos ? c1 : entry.find(',', c1 + 1);
        std::size_t c3 = c2 == std::string::npos ? c2 : entry.find(',', c2 + 1);
        if (c3 == std::string::npos)
            throw DbfError(ErrorCode::BadFieldList, "[" + entry + "] needs name, descending, unique and key");
        TagSpec tag;
        tag.name = upper(trimmed(entry.substr(0, c1)));
        tag.descending = flag(entry.substr(c1 + 1, c2 - c1 - 1), entry);
        tag.unique = flag(entry.substr(c2 + 1, c3 - c2 - 1), entry);
        tag.keyExpression = trimmed(entry.substr(c3 + 1));
        tag.forExpression = i + 1 < entries.size() ? trimmed(entries[i + 1]) : std::string();
        if (tag.name.empty() || tag.name.size() > 10)
            throw DbfError(ErrorCode::BadFieldList, "[" + entry + "] tag names have 1 to 10 characters");
        if (tag.keyExpression.empty())
            throw DbfError(ErrorCode::BadFieldList, "[" + entry + "] no key expression");
        specs.push_back(std::move(tag));
    }
    return specs;
}

std::vector<IndexSet::Tag> IndexSet::compileTags(std::span<const TagInfo> infos, DbfFile& table,
                                                 TableLanguage language) {
    std::vector<Tag> tags;
    for (const TagInfo& info : infos) {
        Tag tag{Expression::compile(info.keyExpression, table.fields(), language), std::nullopt, 10};
        if (!info.forExpression.empty())
            tag.condition = Expression::compile(info.forExpression, table.fields(), language);
        // dBase declares the digit count of a numeric key from the field it indexes.
        const int field = table.fieldIndex(trimmed(info.keyExpression));
        if (field >= 0) tag.numericWidth = std::max<int>(table.fields()[field].width, 1);
        tags.push_back(std::move(tag));
    }
    return tags;
}

std::vector<TagInfo> IndexSet::describeTags(const std::vector<TagSpec>& specs, DbfFile& table, TableLanguage language) {
    std::vector<TagInfo> infos;
    for (const TagSpec& tag : specs) {
        Expression key = Expression::compile(tag.keyExpression, table.fields(), language);
        if (!tag.forExpression.empty()) (void)Expression::compile(tag.forExpression, table.fields(), language);
        TagInfo info;
        info.name = tag.name;
        info.keyExpression = tag.keyExpression;
        info.forExpression = tag.forExpression;
        info.descending = tag.descending;
        info.unique = tag.unique;
        switch (key.resultType()) {
            case ValueType::Character:
                info.keyType = KeyType::Character;
                info.keyLength = key.resultWidth();
                if (info.keyLength > MdxFile::kMaxKeyLength)
                    throw DbfError(ErrorCode::KeyTooLong, "[" + tag.name + "] " + tag.keyExpression);
                if (info.keyLength < 1)
                    throw DbfError(ErrorCode::SyntaxError, "[" + tag.name + "] empty key " + tag.keyExpression);
                break;
            case ValueType::Numeric: info.keyType = KeyType::Numeric; info.keyLength = kNumericKeyLength; break;
            case ValueType::Date: info.keyType = KeyType::Date; info.keyLength = kDateKeyLength; break;
            case ValueType::Logical:
                throw DbfError(ErrorCode::SyntaxError, "[" + tag.name + "] a key cannot be logical: " + tag.keyExpression);
        }
        infos.push_back(std::move(info));
    }
    return infos;
}

std::unique_ptr<IndexSet> IndexSet::build(const std::string& path, DbfFile& table, TableLanguage language,
                                          const std::vector<TagInfo>& infos, const Progress& progress,
                                          const std::string& tableName) {
    MdxFile mdx = MdxFile::create(path, tableName.empty() ? table.path() : tableName, infos);
    auto set = std::unique_ptr<IndexSet>(new IndexSet(std::move(mdx), table, language, compileTags(infos, table, language)));
    set->fill(progress);
    return set;
}

std::unique_ptr<IndexSet> IndexSet::create(const std::string& path, DbfFile& table, TableLanguage language,
                                           const std::vector<TagSpec>& specs, const Progress& progress) {
    const std::vector<TagInfo> infos = describeTags(specs, table, language);
    const std::string fresh = replacementOf(path);
    try {
        build(fresh, table, language, infos, progress);
        if (fileExists(path))
            MdxFile::replaceContents(path, fresh);
        else
            publishFile(fresh, path);  // when another workstation published one first, it is kept
    } catch (...) {
        removeFile(fresh);
        throw;
    }
    return open(path, table, language, true);
}

std::unique_ptr<IndexSet> IndexSet::open(const std::string& path, DbfFile& table, TableLanguage language,
                                         bool writable) {
    const auto load = [&] {
        MdxFile mdx = MdxFile::open(path, writable);
        std::vector<Tag> tags;
        try {
            tags = compileTags(mdx.tags(), table, language);
        } catch (const DbfError& e) {
            throw DbfError(ErrorCode::UnreadableIndex, "\"" + path + "\" (" + e.what() + ")");
        }
        auto set = std::unique_ptr<IndexSet>(new IndexSet(std::move(mdx), table, language, std::move(tags)));
        if (writable) set->mdx_.setFinisher([raw = set.get()](const UnfinishedChange& change) { raw->finish(change); });
        return set;
    };
    auto set = load();
    // A change a stopped workstation left is finished by the next one to open the table; an
    // index it was replacing is complete then, and opened again.
    if (writable && set->mdx_.pendingAtOpen()) {
        try {
            set->mdx_.settlePending();
        } catch (const DbfError& e) {
            if (e.code() != ErrorCode::UnreadableIndex) throw;
            set = load();
        }
    }
    return set;
}

bool IndexSet::matches(const std::vector<TagSpec>& specs) const {
    auto infos = mdx_.tags();
    if (infos.size() != specs.size()) return false;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const TagInfo& a = infos[i];
        const TagSpec& b = specs[i];
        if (upper(a.name) != upper(b.name) || a.descending != b.descending || a.unique != b.unique ||
            normalised(a.keyExpression) != normalised(b.keyExpression) ||
            normalised(a.forExpression) != normalised(b.forExpression))
            return false;
    }
    return true;
}

std::string IndexSet::encode(int tag, const Value& value) const {
    const TagInfo& info = mdx_.tags()[tag];
    switch (info.keyType) {
        case KeyType::Numeric: return encodeNumericKey(value.number, tags_[tag].numericWidth);
        case KeyType::Date: return encodeDateKey(value.date);
        case KeyType::Character: break;
    }
    return padCharacter(value.text, info.keyLength);
}

std::string IndexSet::positionKey(int tag, const char* record, std::uint32_t recno) const {
    return encode(tag, tags_[tag].key.evaluate(RecordContext{record, recno}));
}

std::optional<std::string> IndexSet::keyOf(int tag, const char* record, std::uint32_t recno) const {
    const Tag& t = tags_[tag];
    if (t.condition && !t.condition->test(RecordContext{record, recno})) return std::nullopt;
    return positionKey(tag, record, recno);
}

std::string IndexSet::seekKey(int tag, const std::string& text, bool exact) const {
    const TagInfo& info = mdx_.tags()[tag];
    switch (info.keyType) {
        case KeyType::Numeric: return encodeNumericKey(decodeNumeric(text), tags_[tag].numericWidth);
        case KeyType::Date: {
            Date d = text.find('/') != std::string::npos ? Date::fromDmy(text) : Date::fromDtos(text);
            return encodeDateKey(d);
        }
        case KeyType::Character: break;
    }
    std::string key = toFileText(text, language_);
    if (key.size() > static_cast<std::size_t>(MdxFile::kMaxKeyLength)) key.resize(MdxFile::kMaxKeyLength);
    if (exact) key = padCharacter(key, info.keyLength);
    return key;
}

void IndexSet::keyChanges(const char* before, const char* after, std::uint32_t recno, std::vector<std::string>& keys,
                          std::vector<KeyChange>& changes) const {
    keys.clear();
    changes.clear();
    keys.reserve(2 * tags_.size());
    for (int t = 0; t < tagCount(); ++t) {
        auto oldKey = before ? keyOf(t, before, recno) : std::nullopt;
        auto newKey = after ? keyOf(t, after, recno) : std::nullopt;
        if (oldKey == newKey) continue;
        if (oldKey) {
            keys.push_back(std::move(*oldKey));
            changes.push_back({KeyChange::Remove, t, {}, recno});
        }
        if (newKey) {
            keys.push_back(std::move(*newKey));
            changes.push_back({KeyChange::Insert, t, {}, recno});
        }
    }
    for (std::size_t i = 0; i < changes.size(); ++i) changes[i].key = keys[i];
}

// Every tag's removal and insertion in one call of the index file. A unique tag that lost its
// key is refilled afterwards; the record's new key went in first, which gives the same tag as
// refilling first, since the two keys differ.
void IndexSet::applyChanges(std::vector<std::string>& keys, std::vector<KeyChange>& changes) {
    if (changes.empty()) return;
    const std::vector<bool> done = mdx_.apply(changes);
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].action == KeyChange::Remove && done[i] && mdx_.tags()[changes[i].tag].unique)
            refillUnique(changes[i].tag, keys[i], changes[i].recno);
}

namespace {

// The index write guard from the start of a record change to its end; a failure half way
// releases it and leaves the change record for the next writer to finish.
class HeldChange {
public:
    explicit HeldChange(MdxFile& mdx) : mdx_(mdx) { mdx_.beginChange(); }
    ~HeldChange() {
        if (!ended_) mdx_.abandonChange();
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;
    void end() {
        mdx_.endChange();
        ended_ = true;
    }

private:
    MdxFile& mdx_;
    bool ended_ = false;
};

}  // namespace

// The change is recorded before the record is written and cleared once every tag holds its
// keys. A stop before the count is raised leaves no record; after it, the keys are completed.
std::uint32_t IndexSet::appendRecord(const char* record) {
    HeldChange held(mdx_);
    const std::uint32_t recno = table_.nextRecno();
    mdx_.recordChange({UnfinishedChange::Kind::Append, recno, {}});
    table_.writeAppended(recno, record);
    std::vector<std::string> keys;
    std::vector<KeyChange> changes;
    keyChanges(nullptr, record, recno, keys, changes);
    applyChanges(keys, changes);
    held.end();
    return recno;
}

// A change that moves no key is one write of the record. One that does is recorded with the
// record's before-image first, so that a stop anywhere can be undone: the record is put back
// and its keys follow it.
void IndexSet::rewriteRecord(std::uint32_t recno, const char* before, const char* after) {
    std::vector<std::string> keys;
    std::vector<KeyChange> changes;
    keyChanges(before, after, recno, keys, changes);
    // Finishing a stopped writer's change of this very record puts it back, so the change is
    // judged again from what is stored then.
    if (changes.empty() && !mdx_.settlePending()) {
        table_.writeRecord(recno, after);
        return;
    }
    HeldChange held(mdx_);
    std::vector<char> stored(table_.recordLength());
    table_.readRecord(recno, stored.data());
    keyChanges(stored.data(), after, recno, keys, changes);
    if (!changes.empty()) mdx_.recordChange({UnfinishedChange::Kind::Change, recno, std::string(stored.begin(), stored.end())});
    table_.writeRecord(recno, after);
    applyChanges(keys, changes);
    held.end();
}

void IndexSet::finish(const UnfinishedChange& change) {
    const std::uint32_t count = table_.refreshRecordCount();
    std::vector<std::string> keys;
    std::vector<KeyChange> changes;
    std::vector<char> now(table_.recordLength());
    if (change.kind == UnfinishedChange::Kind::Append) {
        if (change.recno > count) {
            // Never counted: not part of the table. What it wrote past the count goes, unless
            // a live writer holds the append lock (it writes over it anyway).
            File& file = table_.file();
            if (file.tryLock(File::kAppendLock, 1, LockKind::Write)) {
                table_.discardUncounted();
                file.unlock(File::kAppendLock, 1);
            }
            return;
        }
        // Counted: the record is whole, and its keys are completed.
        table_.readRecord(change.recno, now.data());
        keyChanges(nullptr, now.data(), change.recno, keys, changes);
        mdx_.apply(changes);
        return;
    }
    if (change.recno > count || change.before.size() != table_.recordLength()) return;
    // Undone: the keys of whatever the record holds now (a torn write's too) make way for the
    // before-image's, and the before-image goes back.
    table_.readRecord(change.recno, now.data());
    const char* before = change.before.data();
    if (!std::equal(now.begin(), now.end(), before)) {
        keyChanges(now.data(), before, change.recno, keys, changes);
        applyChanges(keys, changes);
        table_.writeRecord(change.recno, before);
    }
    keyChanges(nullptr, before, change.recno, keys, changes);
    mdx_.apply(changes);  // keys already there stay as they are
}

// A unique tag holds one record per key. When that record leaves the key, the next record
// that has it (the lowest record number, as a rebuild would choose) takes its place. Unique
// tags sit on small master files, so the walk is cheap where it happens.
void IndexSet::refillUnique(int tag, const std::string& key, std::uint32_t except) {
    const std::uint32_t count = table_.refreshRecordCount();
    std::vector<char> record(table_.recordLength());
    const KeyType type = mdx_.tags()[tag].keyType;
    for (std::uint32_t r = 1; r <= count; ++r) {
        if (r == except) continue;
        table_.readRecord(r, record.data());
        auto k = keyOf(tag, record.data(), r);
        if (k && compareKeys(type, *k, key) == 0) {
            mdx_.insert(tag, *k, r);
            return;
        }
    }
}

namespace {

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long entries read ahead serve a walk. A program's walk steps through them in
// microseconds; a person stepping through a grid comes back later and reads the tag afresh.
constexpr std::int64_t kAheadLifetimeNs = 100'000'000;
// A walk's first read asks for a few entries (a ticket's lines and the one after them), later
// reads for more, up to a bound that keeps each read within a page or two of the tag.
constexpr std::uint32_t kFirstBatch = 8;
constexpr std::uint32_t kMaxBatch = 256;

}  // namespace

std::optional<MdxEntry> IndexSet::step(int tag, const MdxEntry& from, bool forward) {
    if (table_.file().localReads()) return forward ? mdx_.next(tag, from) : mdx_.prior(tag, from);
    return stepAhead(tag, from, forward);
}

bool IndexSet::takeReached(std::uint32_t recno, char* buffer) {
    const bool hit = recno != 0 && ahead_.reachedRecno == recno;
    if (hit) std::copy(ahead_.reached.begin(), ahead_.reached.end(), buffer);
    ahead_.reachedRecno = 0;
    return hit;
}

// The walk sees the tag as it stood at the read of its entries, the way one statement of a
// database sees the rows it read, and every record as it is when the step reaches it: one
// another workstation gave another key since (or deleted, where the tag leaves deleted
// records out) no longer agrees with its entry, and the tag is read again from `from`.
std::optional<MdxEntry> IndexSet::stepAhead(int tag, const MdxEntry& from, bool forward) {
    WalkAhead& a = ahead_;
    a.reachedRecno = 0;
    a.reached.resize(table_.recordLength());
    const bool sameWalk =
        a.tag == tag && a.forward == forward && a.from == from && steadyNs() - a.readAtNs < kAheadLifetimeNs;
    if (sameWalk && a.next < a.entries.size()) {
        const MdxEntry& e = a.entries[a.next];
        if (e.recno <= table_.recordCount()) {
            table_.readRecord(e.recno, a.reached.data());
            const auto key = keyOf(tag, a.reached.data(), e.recno);
            if (key && compareKeys(mdx_.tags()[tag].keyType, *key, e.key) == 0) {
                a.from = e;
                a.reachedRecno = e.recno;
                ++a.next;
                return e;
            }
        }
    } else if (!sameWalk) {
        a.batch = 0;
    }
    readAhead(tag, from, forward);
    if (a.entries.empty()) return std::nullopt;
    const MdxEntry& e = a.entries.front();
    a.from = e;
    a.next = 1;
    if (e.recno <= table_.recordCount()) {
        table_.readRecord(e.recno, a.reached.data());
        a.reachedRecno = e.recno;
    }
    return e;
}

void IndexSet::readAhead(int tag, const MdxEntry& from, bool forward) {
    WalkAhead& a = ahead_;
    a.batch = a.batch == 0 ? kFirstBatch : std::min(a.batch * 4, kMaxBatch);
    a.tag = tag;
    a.forward = forward;
    a.entries = forward ? mdx_.entriesAfter(tag, from, a.batch) : mdx_.entriesBefore(tag, from, a.batch);
    a.next = 0;
    a.readAtNs = steadyNs();
}

void IndexSet::rebuild(const Progress& progress) {
    // A fresh file from the stored tag definitions: nothing of the old trees is read, so a
    // damaged index is repaired as well as a sound one is rebuilt.
    dropWalkAhead();
    const std::vector<TagInfo> infos = tagInfos();
    const std::string path = mdx_.path();
    const std::string fresh = replacementOf(path);
    try {
        build(fresh, table_, language_, infos, progress);
        renameOver(fresh, path);
    } catch (...) {
        removeFile(fresh);
        throw;
    }
    mdx_ = MdxFile::open(path, true);
    mdx_.setFinisher([this](const UnfinishedChange& change) { finish(change); });
}

void IndexSet::fill(const Progress& progress) {
    const std::uint32_t count = table_.refreshRecordCount();
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> entries(tags_.size());
    for (auto& e : entries) e.reserve(count);
    int lastPercent = -1;
    table_.scan(count, [&](std::uint32_t r, const char* record) {
        for (int t = 0; t < tagCount(); ++t)
            if (auto key = keyOf(t, record, r)) entries[t].emplace_back(std::move(*key), r);
        const int percent = static_cast<int>(std::uint64_t(r) * 90 / count);
        if (progress && percent != lastPercent) progress(lastPercent = percent);
    });
    for (int t = 0; t < tagCount(); ++t) {
        mdx_.build(t, std::move(entries[t]));
        if (progress) progress(90 + 10 * (t + 1) / tagCount());
    }
    if (progress && tagCount() == 0) progress(100);
}

std::vector<std::string> IndexSet::check() {
    std::vector<std::string> problems;
    // A handle that cannot write cannot finish a stopped workstation's change; it says so.
    if (auto unfinished = mdx_.unfinishedChange())
        problems.push_back("a workstation stopped while " + *unfinished +
                           "; the next workstation that opens the table finishes it");
    const std::uint32_t count = table_.refreshRecordCount();
    for (int t = 0; t < tagCount(); ++t) {
        const std::string label = "tag " + mdx_.tags()[t].name + ": ";
        try {
            checkTag(t, count, problems);
        } catch (const DbfError& e) {
            // Damage that stops the walk of one tag is that tag's problem; the others are
            // still checked.
            problems.push_back(label + e.what());
        }
        if (problems.size() > 200) {
            problems.push_back("... (more problems not listed)");
            break;
        }
    }
    return problems;
}

void IndexSet::checkTag(int t, std::uint32_t count, std::vector<std::string>& problems) {
    {
        const TagInfo& info = mdx_.tags()[t];
        const std::string label = "tag " + info.name + ": ";
        for (const std::string& p : mdx_.checkStructure(t)) problems.push_back(label + p);
        // The keys the records give, against what the tag holds.
        std::map<std::string, std::vector<std::uint32_t>> expected;  // sortable key -> records
        table_.scan(count, [&](std::uint32_t r, const char* record) {
            if (auto key = keyOf(t, record, r)) expected[sortableKey(info.keyType, *key)].push_back(r);
        });
        std::map<std::string, std::vector<std::uint32_t>> held;
        std::uint64_t walked = 0;
        for (auto e = mdx_.first(t); e && walked <= count + 1; e = mdx_.next(t, *e), ++walked)
            held[sortableKey(info.keyType, e->key)].push_back(e->recno);
        if (walked > count + 1) problems.push_back(label + "holds more entries than the table has records");
        for (auto& [key, records] : held) {
            auto it = expected.find(key);
            for (std::uint32_t r : records) {
                if (r == 0 || r > count) {
                    problems.push_back(label + "entry for record " + std::to_string(r) + " beyond the table");
                } else if (it == expected.end() || std::find(it->second.begin(), it->second.end(), r) == it->second.end()) {
                    problems.push_back(label + "record " + std::to_string(r) + " has a wrong key or fails the condition");
                }
            }
            if (info.unique && records.size() > 1)
                problems.push_back(label + "unique key held " + std::to_string(records.size()) + " times (record " +
                                   std::to_string(records.front()) + ")");
        }
        for (auto& [key, records] : expected) {
            auto it = held.find(key);
            if (info.unique) {
                if (it == held.end())
                    problems.push_back(label + "key of record " + std::to_string(records.front()) + " missing");
                continue;
            }
            for (std::uint32_t r : records)
                if (it == held.end() || std::find(it->second.begin(), it->second.end(), r) == it->second.end())
                    problems.push_back(label + "record " + std::to_string(r) + " missing");
        }
    }
}

}  // namespace korban::store
