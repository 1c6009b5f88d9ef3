// The index side of TTzDbf: the order of moves, seeking, and building, opening and rebuilding
// the production index.
#include "errors.h"
#include "file_names.h"
#include "index_set.h"
#include "tzdbf.h"

#include <filesystem>

namespace korban::store {
namespace fs = std::filesystem;

namespace {

std::string mdxPathOf(const std::string& dbfPath) { return resolveCaseInsensitive(withExtension(dbfPath, ".mdx")); }

}  // namespace

// ---------------------------------------------------------------- order of moves

std::optional<std::uint32_t> TTzDbf::orderFirst() {
    if (activeTag_ < 0) {
        if (table_.refreshRecordCount() == 0) return std::nullopt;
        return 1u;
    }
    lastEntry_ = index_->file().first(activeTag_);
    return lastEntry_ ? std::optional<std::uint32_t>(lastEntry_->recno) : std::nullopt;
}

std::optional<std::uint32_t> TTzDbf::orderLast() {
    if (activeTag_ < 0) {
        const std::uint32_t count = table_.refreshRecordCount();
        if (count == 0) return std::nullopt;
        return count;
    }
    lastEntry_ = index_->file().last(activeTag_);
    return lastEntry_ ? std::optional<std::uint32_t>(lastEntry_->recno) : std::nullopt;
}

std::optional<std::uint32_t> TTzDbf::orderStep(std::uint32_t from, Dir dir) {
    if (activeTag_ < 0) {
        if (dir == Dir::Backward) return from > 1 ? std::optional<std::uint32_t>(from - 1) : std::nullopt;
        // Another workstation may have appended since the count was read.
        if (from >= table_.recordCount() && from >= table_.refreshRecordCount()) return std::nullopt;
        return from + 1;
    }
    // The position in the tag is the entry last met there, or the key the record gives now.
    MdxEntry at;
    if (lastEntry_ && lastEntry_->recno == from) {
        at = *lastEntry_;
    } else {
        if (from > table_.recordCount() && from > table_.refreshRecordCount()) return std::nullopt;
        std::vector<char> record(table_.recordLength());
        table_.readRecord(from, record.data());
        at = MdxEntry{index_->positionKey(activeTag_, record.data(), from), from};
    }
    lastEntry_ = index_->step(activeTag_, at, dir == Dir::Forward);
    if (lastEntry_ && lastEntry_->recno > table_.recordCount() && lastEntry_->recno > table_.refreshRecordCount())
        throw DbfError(ErrorCode::UnreadableIndex, "\"" + index_->path() + "\" (entry for record " +
                                                       std::to_string(lastEntry_->recno) + " beyond the table)");
    return lastEntry_ ? std::optional<std::uint32_t>(lastEntry_->recno) : std::nullopt;
}

// ---------------------------------------------------------------- opening and building

// Damage deep in a tag's tree shows only when the tree is walked: the first positioning
// meets it, and the index is rebuilt then where CreateIndex allows it.
void TTzDbf::positionOnFirstVisible() {
    try {
        positionOn(seekVisible(orderFirst(), Dir::Forward, false));
    } catch (const DbfError& e) {
        if (e.code() != ErrorCode::UnreadableIndex || CreateIndex == CreateIndexMode::ciNever || ReadOnly ||
            IndexList.empty())
            throw;
        const std::string path = index_ ? index_->path() : mdxPathOf(DbfFileName);
        GuardLock guard(table_.file(), File::kIndexGuard, LockKind::Write);
        index_.reset();
        activeTag_ = -1;
        lastEntry_.reset();
        dropWalkAhead(index_);
        makeIndex(path, parseIndexList(IndexList));
        if (index_ && index_->tagCount() > 0) activeTag_ = 0;
        positionOn(seekVisible(orderFirst(), Dir::Forward, false));
    }
}

void TTzDbf::openIndex() {
    // Workstations opening a table at the same moment decide about its index one at a time,
    // so a missing index is built once and the others open it.
    GuardLock guard(table_.file(), File::kIndexGuard, ReadOnly ? LockKind::Read : LockKind::Write);
    activeTag_ = -1;
    lastEntry_.reset();
    dropWalkAhead(index_);
    std::vector<TagSpec> specs;
    try {
        specs = parseIndexList(IndexList);
    } catch (const DbfError& e) {
        throw DbfError(ErrorCode::BadFieldList, "[" + name_ + ".IndexList] " + e.context());
    }
    const auto found = findFile(withExtension(DbfFileName, ".mdx"));
    const std::string path = found.value_or(withExtension(DbfFileName, ".mdx"));
    const bool exists = found.has_value();
    if (specs.empty()) {
        // No tag list: use the production index the table says it has, never build one.
        if (exists && (table_.hasIndexFlag() || CreateIndex == CreateIndexMode::ciNever))
            index_ = IndexSet::open(path, table_, TableLang, !ReadOnly);
    } else {
        switch (CreateIndex) {
            case CreateIndexMode::ciNever:
                if (exists) index_ = IndexSet::open(path, table_, TableLang, !ReadOnly);
                break;
            case CreateIndexMode::ciAlways:
                if (exists && inUseElsewhere()) index_ = IndexSet::open(path, table_, TableLang, !ReadOnly);
                else makeIndex(path, specs);
                break;
            case CreateIndexMode::ciNotFound:
            case CreateIndexMode::ciVerifyHeader:
                if (exists) {
                    try {
                        index_ = IndexSet::open(path, table_, TableLang, !ReadOnly);
                    } catch (const DbfError& e) {
                        if (e.code() != ErrorCode::UnreadableIndex && e.code() != ErrorCode::FileNotFound &&
                            e.code() != ErrorCode::ReadFault)
                            throw;
                    }
                }
                if (index_ && CreateIndex == CreateIndexMode::ciVerifyHeader && !index_->matches(specs))
                    index_.reset();
                if (!index_) makeIndex(path, specs);
                break;
        }
    }
    if (index_ && index_->tagCount() > 0) activeTag_ = 0;
}

// Another workstation has the table open when our shared hold on the open guard cannot be
// turned into a write lock; it is put back to shared at once.
bool TTzDbf::inUseElsewhere() {
    if (exclusive_) return false;
    File& f = table_.file();
    if (!f.tryLock(File::kOpenGuard, 1, LockKind::Write)) return true;
    f.tryLock(File::kOpenGuard, 1, LockKind::Read);
    return false;
}

void TTzDbf::makeIndex(const std::string& path, const std::vector<TagSpec>& specs) {
    if (ReadOnly) throw DbfError(ErrorCode::UnreadableIndex, "\"" + path + "\" (read-only table, cannot build)");
    bool mayBuild = true;
    if (OnBeforeMakeIndex) OnBeforeMakeIndex(*this, path, mayBuild);
    if (!mayBuild) return;
    const std::string caption = "Indexing " + fs::path(path).filename().string() + "...";
    IndexSet::Progress progress;
    if (ShowProgress && OnProgress) progress = [&](int percent) { OnProgress(caption, percent); };
    try {
        index_ = IndexSet::create(path, table_, TableLang, specs, progress);
    } catch (const DbfError& e) {
        throw DbfError(e.code(), e.context() + " MakeIndex(" + path + ")");
    }
    if (!table_.hasIndexFlag()) table_.setIndexFlag(true);
    if (OnAfterMakeIndex) OnAfterMakeIndex(*this, path);
}

void TTzDbf::SetIndexTo(const std::string& indexFile) {
    guarded("SetIndexTo", [&] {
        requireOpen("SetIndexTo");
        checkBrowseMode();
        index_.reset();
        activeTag_ = -1;
        lastEntry_.reset();
        dropWalkAhead(index_);
        if (indexFile.find_first_not_of(' ') == std::string::npos) return;
        index_ = IndexSet::open(resolveCaseInsensitive(indexFile), table_, TableLang, !ReadOnly);
        if (index_->tagCount() > 0) activeTag_ = 0;
        positionOn(seekVisible(orderFirst(), Dir::Forward, false));
    });
    notify(DataEvent::DataSetChanged);
}

void TTzDbf::Reindex() {
    guarded("Reindex", [&] {
        prepareRewrite("Reindex");
        if (!index_) return;
        const std::string caption = "Indexing " + fs::path(index_->path()).filename().string() + "...";
        IndexSet::Progress progress;
        if (ShowProgress && OnProgress) progress = [&](int percent) { OnProgress(caption, percent); };
        index_->rebuild(progress);
        lastEntry_.reset();
        dropWalkAhead(index_);
        positionOn(recno_ ? std::optional<std::uint32_t>(recno_) : std::nullopt);
    });
    notify(DataEvent::DataSetChanged);
}

std::vector<std::string> TTzDbf::CheckIndex() {
    return guarded("CheckIndex", [&] {
        requireOpen("CheckIndex");
        return index_ ? index_->check() : std::vector<std::string>{};
    });
}

// ---------------------------------------------------------------- order and seeks

std::string TTzDbf::ActiveTag() const {
    return activeTag_ >= 0 ? index_->tagInfo(activeTag_).name : std::string();
}

std::vector<std::string> TTzDbf::TagNames() const {
    std::vector<std::string> names;
    if (index_)
        for (int t = 0; t < index_->tagCount(); ++t) names.push_back(index_->tagInfo(t).name);
    return names;
}

void TTzDbf::SetOrderToTag(const std::string& tag) {
    guarded("SetOrderToTag", [&] {
        requireOpen("SetOrderToTag");
        lastEntry_.reset();
        dropWalkAhead(index_);
        if (tag.find_first_not_of(' ') == std::string::npos) {
            activeTag_ = -1;
            return;
        }
        const int found = index_ ? index_->findTag(tag) : -1;
        if (found < 0)
            throw DbfError(ErrorCode::InvalidIndexOrder,
                           "SET_ORDER_TO. [SetOrderToTag(" + tag + ")] (DBF=" + DbfFileName + ")");
        activeTag_ = found;
    });
}

// Positions by the key; hidden records after the hit are skipped, and the found flag holds
// only when the visible record reached still carries the key. When the seek ends past the
// last entry the cursor goes to the last record, so callers look at the flag, never at Eof.
bool TTzDbf::seekKey(const std::string& key, int mode) {
    requireOpen("Find");
    checkBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    guarded("Find", [&] {
        if (activeTag_ < 0)
            throw DbfError(ErrorCode::InvalidIndexOrder, "[" + name_ + ".Find] no active order (DBF=" + DbfFileName + ")");
        const auto seekMode = mode == 0 ? MdxFile::SeekMode::Partial
                              : mode == 1 ? MdxFile::SeekMode::Exact : MdxFile::SeekMode::Near;
        dropWalkAhead(index_);
        const std::string k = index_->seekKey(activeTag_, key, mode == 1);
        bool hit = false;
        lastEntry_ = index_->file().seek(activeTag_, k, seekMode, &hit);
        std::optional<std::uint32_t> at;
        const std::uint32_t hitRecno = lastEntry_ ? lastEntry_->recno : 0;
        if (lastEntry_) at = seekVisible(hitRecno, Dir::Forward, false);
        if (at && *at != hitRecno) {
            // Hidden records were skipped: does the visible one still carry the key?
            std::vector<char> record(table_.recordLength());
            table_.readRecord(*at, record.data());
            hit = keyMatches(index_->positionKey(activeTag_, record.data(), *at), k, mode == 1);
        }
        if (!at) {
            hit = false;
            at = seekVisible(orderLast(), Dir::Backward, false);
        }
        found_ = hit;
        positionOn(at);
    });
    scrolled();
    return found_;
}

bool TTzDbf::keyMatches(const std::string& have, const std::string& want, bool exact) const {
    const TagInfo& info = index_->tagInfo(activeTag_);
    if (info.keyType != KeyType::Character) return compareKeys(info.keyType, have, want) == 0;
    return exact ? have == want : have.compare(0, want.size(), want) == 0;
}

bool TTzDbf::Find(const std::string& key) { return seekKey(key, 0); }
bool TTzDbf::FindExact(const std::string& key) { return seekKey(key, 1); }
bool TTzDbf::FindNear(const std::string& key) { return seekKey(key, 2); }

}  // namespace korban::store
