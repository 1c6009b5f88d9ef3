#include "tzdbf.h"

#include "errors.h"
#include "field_codec.h"
#include "file_names.h"
#include "index_set.h"
#include "memo_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace korban::store {
namespace fs = std::filesystem;

namespace {

// Field names are ASCII: folding a..z is all the comparison needs (no locale call per byte).
bool equalsNoCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

TTzDbf::TTzDbf(std::string name) : name_(std::move(name)) {}

TTzDbf::~TTzDbf() {
    try {
        if (Active()) {
            UnLock();
            closeFiles();
        }
    } catch (...) {
    }
}

void TTzDbf::requireOpen(const char* operation) const {
    if (state_ == DataSetState::Inactive)
        throw DbfError(ErrorCode::DatabaseNotOpen, "[" + name_ + "." + operation + "]");
}

void TTzDbf::requireWritable(const char* operation) const {
    if (ReadOnly || !table_.isOpen())
        throw DbfError(ErrorCode::ReadOnlyTable, "[" + name_ + "." + operation + "] (DBF=" + DbfFileName + ")");
}

void TTzDbf::requireExclusive(const char* operation) const {
    if (!exclusive_)
        throw DbfError(ErrorCode::NeedsExclusive, "[" + name_ + "." + operation + "] (DBF=" + DbfFileName + ")");
}

void TTzDbf::requireEditing(const char* operation) const {
    if (state_ != DataSetState::Insert && state_ != DataSetState::Edit)
        throw DbfError(ErrorCode::NotInEditMode, "[" + name_ + "." + operation + "]");
}

void TTzDbf::requireEditingGuarded(const char* operation) const {
    try {
        requireEditing(operation);
    } catch (const DbfError& e) {
        report(e);
    }
}

// ---------------------------------------------------------------- open and close

void TTzDbf::SetExclusive(bool exclusive) {
    if (exclusive == exclusive_) return;
    const bool reopen = Active();
    if (reopen) Close();
    exclusive_ = exclusive;
    if (reopen) Open();
}

void TTzDbf::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    guarded("Open", [&] {
        try {
            openFiles();
            buildFieldObjects();
            state_ = DataSetState::Browse;
            positionOnFirstVisible();
        } catch (...) {
            // A handle that could not open holds no file and no lock.
            state_ = DataSetState::Inactive;
            fields_.clear();
            closeFiles();
            throw;
        }
    });
    notify(DataEvent::StateChanged);
    bof_ = true;
    notify(DataEvent::DataSetChanged);
    if (AfterOpen) AfterOpen(*this);
    scrolled();
}

void TTzDbf::openFiles() {
    if (DbfFileName.empty()) throw DbfError(ErrorCode::FileNotFound, "[" + name_ + ".Open] (no file name)");
    const auto found = findFile(DbfFileName);
    const std::string path = found.value_or(DbfFileName);
    if (!found) {
        if (!CreateIfNotFound) throw DbfError(ErrorCode::FileNotFound, "\"" + DbfFileName + "\"");
        createTable();
    }
    table_ = DbfFile::open(path, !ReadOnly, AutoFixRecCount);
    if (table_.replacementPending()) {
        finishReplacement(path);
        table_ = DbfFile::open(path, !ReadOnly, AutoFixRecCount);
    }
    File& f = table_.file();
    if (!f.tryLock(File::kOpenGuard, 1, exclusive_ ? LockKind::Write : LockKind::Read)) {
        table_.close();
        throw DbfError(ErrorCode::SharingViolation, "\"" + DbfFileName + "\"");
    }
    if (table_.hasMemoFields()) {
        const std::string named = withExtension(path, ".dbt");
        const auto memoFound = findFile(named);
        if (!memoFound && !ReadOnly)
            memo_ = std::make_unique<MemoFile>(MemoFile::create(named, fs::path(path).stem().string()));
        else
            memo_ = std::make_unique<MemoFile>(MemoFile::open(memoFound.value_or(named), !ReadOnly));
    }
    buffer_ = table_.blankRecord();
    openIndex();
}

void TTzDbf::createTable() {
    std::vector<FieldDef> fields;
    try {
        fields = parseFieldList(DbfFields);
    } catch (const DbfError& e) {
        if (e.code() == ErrorCode::EmptyFieldList) throw;
        throw DbfError(ErrorCode::CouldNotCreate, "\"" + DbfFileName + "\" " + e.context());
    }
    // The memo file comes first: whoever finds the table finds its memo file too.
    const bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == FieldType::Memo; });
    const std::string memoPath = withExtension(DbfFileName, ".dbt");
    if (memo && !fileExists(resolveCaseInsensitive(memoPath))) {
        const std::string temporary = temporarySibling(memoPath);
        try {
            MemoFile::create(temporary, fs::path(DbfFileName).stem().string());
        } catch (const DbfError&) {
            std::remove(temporary.c_str());
            throw DbfError(ErrorCode::CouldNotCreate, "\"" + memoPath + "\"");
        }
        publishFile(temporary, memoPath);
    }
    DbfFile::create(DbfFileName, fields, TableLang, false);
}

void TTzDbf::buildFieldObjects() {
    fields_.clear();
    const auto& defs = table_.fields();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        const int idx = static_cast<int>(i);
        TTzField* f = nullptr;
        switch (d.type) {
            case FieldType::Character: f = new TTzStringField(this, d, idx, FieldKind::Data); break;
            case FieldType::Numeric:
            case FieldType::Float:
                if (d.decimals == 0 && d.width <= 18) f = new TTzIntegerField(this, d, idx, FieldKind::Data);
                else f = new TTzFloatField(this, d, idx, FieldKind::Data);
                break;
            case FieldType::Date: f = new TTzDateField(this, d, idx, FieldKind::Data); break;
            case FieldType::Logical: f = new TTzBooleanField(this, d, idx, FieldKind::Data); break;
            case FieldType::Memo: f = new TTzMemoField(this, d, idx, FieldKind::Data); break;
        }
        fields_.emplace_back(f);
    }
    for (std::size_t i = 0; i < calcDefs_.size(); ++i) {
        auto& [name, type, size, decimals] = calcDefs_[i];
        FieldDef d;
        d.name = name;
        d.type = type;
        d.width = static_cast<std::uint8_t>(size);
        d.decimals = static_cast<std::uint8_t>(decimals);
        const int idx = static_cast<int>(i);
        TTzField* f = nullptr;
        switch (type) {
            case FieldType::Numeric:
            case FieldType::Float:
                if (decimals == 0) f = new TTzIntegerField(this, d, idx, FieldKind::Calculated);
                else f = new TTzFloatField(this, d, idx, FieldKind::Calculated);
                break;
            case FieldType::Date: f = new TTzDateField(this, d, idx, FieldKind::Calculated); break;
            case FieldType::Logical: f = new TTzBooleanField(this, d, idx, FieldKind::Calculated); break;
            default: f = new TTzStringField(this, d, idx, FieldKind::Calculated); break;
        }
        fields_.emplace_back(f);
    }
}

void TTzDbf::AddCalculatedField(const std::string& name, FieldType type, int size, int decimals) {
    if (Active()) throw DbfError(ErrorCode::BadFieldValue, "[" + name_ + ".AddCalculatedField] handle is open");
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    calcDefs_.emplace_back(upper, type, size, decimals);
}

void TTzDbf::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    if (state_ == DataSetState::Insert || state_ == DataSetState::Edit) {
        state_ = DataSetState::Browse;
        memoCache_.clear();
        memoDirty_.clear();
    }
    guarded("Close", [&] {
        UnLock();
        closeFiles();
    });
    fields_.clear();
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChanged);
    if (AfterClose) AfterClose(*this);
}

void TTzDbf::closeFiles() {
    index_.reset();
    memo_.reset();
    table_.close();
    activeTag_ = -1;
    lastEntry_.reset();
    dropWalkAhead(index_);
    filter_.reset();
    filterText_.clear();
    scope_.reset();
    scopeText_.clear();
    scopeAnchor_ = 0;
    recno_ = 0;
    bof_ = eof_ = true;
    found_ = false;
    memoCache_.clear();
    memoDirty_.clear();
}

const std::vector<FieldDef>& TTzDbf::FieldDefs() const { return table_.fields(); }

// The rules name fields as the file does (upper case): an exact match is tried first, so a
// table of many fields (the zones' 241) is not folded letter by letter on every access.
TTzField* TTzDbf::FindField(std::string_view name) {
    for (auto& f : fields_)
        if (f->FieldName() == name) return f.get();
    for (auto& f : fields_)
        if (equalsNoCase(f->FieldName(), name)) return f.get();
    return nullptr;
}

TTzField& TTzDbf::FieldByName(std::string_view name) {
    if (TTzField* f = FindField(name)) return *f;
    report(DbfError(ErrorCode::FieldNotFound, "[" + name_ + ".FieldByName(" + std::string(name) + ")]"));
}

// ---------------------------------------------------------------- positioning

bool TTzDbf::visible(const char* record, std::uint32_t recno) const {
    if (HideDeletedRecs && record[0] == '*') return false;
    if (filter_ && !filter_->test(RecordContext{record, recno})) return false;
    return true;
}

bool TTzDbf::inScope(const char* record, std::uint32_t recno) const {
    return !scope_ || scope_->test(RecordContext{record, recno});
}

bool TTzDbf::loadRecord(std::uint32_t recno) {
    if (recno == 0 || (recno > table_.recordCount() && recno > table_.refreshRecordCount())) return false;
    table_.readRecord(recno, buffer_.data());
    return true;
}

// The record seekVisible has just found, without reading it again. Only valid within the
// operation that found it: every consumer clears it.
bool TTzDbf::takeFound(std::uint32_t recno) {
    const bool hit = recno != 0 && recno == scratchRecno_;
    if (hit) std::copy(scratch_.begin(), scratch_.end(), buffer_.begin());
    scratchRecno_ = 0;
    return hit;
}

// From `start` (inclusive) in direction `dir`, the first record that is visible; with
// `scoped`, stops at the first record outside the scope. The record found is left in
// scratch_, so positioning on it needs no second read. Forward runs in record order read
// ahead in growing chunks, which makes a filter that skips many records cheap; nothing read
// here outlives the call.
std::optional<std::uint32_t> TTzDbf::seekVisible(std::optional<std::uint32_t> start, Dir dir, bool scoped) {
    const std::size_t length = table_.recordLength();
    scratchRecno_ = 0;
    scratch_.resize(length);
    std::vector<char>& chunk = readAhead_;
    std::uint32_t chunkFirst = 0, chunkCount = 0, nextChunk = 1;
    for (std::optional<std::uint32_t> r = start; r; r = orderStep(*r, dir)) {
        const char* record = nullptr;
        if (activeTag_ < 0 && dir == Dir::Forward) {
            if (*r < chunkFirst || *r >= chunkFirst + chunkCount) {
                const std::uint32_t available = table_.recordCount() >= *r ? table_.recordCount() - *r + 1 : 0;
                chunkCount = std::min(nextChunk, available);
                if (chunkCount == 0) return std::nullopt;
                if (chunk.size() < std::size_t(chunkCount) * length) chunk.resize(std::size_t(chunkCount) * length);
                table_.readRecords(*r, chunkCount, chunk.data());
                chunkFirst = *r;
                nextChunk = std::min<std::uint32_t>(nextChunk * 8, 512);
            }
            record = chunk.data() + std::size_t(*r - chunkFirst) * length;
        } else {
            readReached(index_.get(), table_, *r, scratch_.data());
            record = scratch_.data();
        }
        if (scoped && !inScope(record, *r)) return std::nullopt;
        if (visible(record, *r)) {
            if (record != scratch_.data()) std::copy_n(record, length, scratch_.data());
            scratchRecno_ = *r;
            return r;
        }
    }
    return std::nullopt;
}

void TTzDbf::positionOn(std::optional<std::uint32_t> recno) {
    dropWalkAhead(index_);
    memoCache_.clear();
    memoDirty_.clear();
    if (recno && (takeFound(*recno) || loadRecord(*recno))) {
        recno_ = *recno;
        bof_ = eof_ = false;
    } else {
        recno_ = 0;
        std::fill(buffer_.begin(), buffer_.end(), ' ');
        bof_ = eof_ = true;
    }
    scratchRecno_ = 0;
    calcFields();
}

void TTzDbf::checkBrowseMode() {
    if (state_ == DataSetState::Insert || state_ == DataSetState::Edit) {
        if (modified_) Post();
        else Cancel();
    }
}

void TTzDbf::scrolled() {
    notify(DataEvent::Scrolled);
    if (AfterScroll) AfterScroll(*this);
    if (scrollCallback_) scrollCallback_(*this);
}

void TTzDbf::calcFields() {
    if (calcDefs_.empty() || fields_.empty()) return;
    for (auto& f : fields_)
        if (f->Kind() == FieldKind::Calculated) f->calc_ = std::monostate{};
    // A record being inserted is current even in an empty table (no record number yet).
    if (OnCalcFields && (recno_ != 0 || state_ == DataSetState::Insert)) OnCalcFields(*this);
}

void TTzDbf::doScrollMove(const std::function<void()>& move) {
    requireOpen("Move");
    checkBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    guarded("Move", move);
    scrolled();
}

// The scope is a run of the order: it starts where it was set and goes back while the
// records before still belong to it. Without a scope, the first record of the order.
std::optional<std::uint32_t> TTzDbf::scopeStart() {
    if (!scopeAnchor_ || scopeAnchor_ > table_.refreshRecordCount()) return std::nullopt;
    std::vector<char> rec(table_.recordLength());
    table_.readRecord(scopeAnchor_, rec.data());
    if (!inScope(rec.data(), scopeAnchor_)) return std::nullopt;
    std::optional<std::uint32_t> first = scopeAnchor_;
    for (auto p = orderStep(*first, Dir::Backward); p; p = orderStep(*p, Dir::Backward)) {
        readReached(index_.get(), table_, *p, rec.data());
        if (!inScope(rec.data(), *p)) break;
        first = p;
    }
    return first;
}

std::optional<std::uint32_t> TTzDbf::firstVisible() {
    if (!scope_) return seekVisible(orderFirst(), Dir::Forward, false);
    const auto start = scopeStart();
    return start ? seekVisible(start, Dir::Forward, true) : std::nullopt;
}

void TTzDbf::First() {
    doScrollMove([&] {
        positionOn(firstVisible());
        bof_ = true;
    });
}

void TTzDbf::Last() {
    doScrollMove([&] {
        if (scope_) {
            std::optional<std::uint32_t> last;
            std::vector<char> rec(table_.recordLength());
            std::optional<std::uint32_t> r = scopeAnchor_ ? std::optional<std::uint32_t>(scopeAnchor_) : std::nullopt;
            if (r && *r <= table_.refreshRecordCount()) {
                for (; r; r = orderStep(*r, Dir::Forward)) {
                    readReached(index_.get(), table_, *r, rec.data());
                    if (!inScope(rec.data(), *r)) break;
                    if (visible(rec.data(), *r)) last = r;
                }
            }
            positionOn(last);
        } else {
            positionOn(seekVisible(orderLast(), Dir::Backward, false));
        }
        eof_ = true;
    });
}

void TTzDbf::Next() { MoveBy(1); }
void TTzDbf::Prior() { MoveBy(-1); }

int TTzDbf::MoveBy(int distance) {
    int moved = 0;
    doScrollMove([&] {
        const Dir dir = distance >= 0 ? Dir::Forward : Dir::Backward;
        const int steps = distance >= 0 ? distance : -distance;
        if (recno_ == 0) return;
        bof_ = eof_ = false;
        if (steps == 0) {
            loadRecord(recno_);
            calcFields();
            return;
        }
        for (int i = 0; i < steps; ++i) {
            auto next = seekVisible(orderStep(recno_, dir), dir, scope_ != nullptr);
            if (!next) {
                (dir == Dir::Forward ? eof_ : bof_) = true;
                break;
            }
            recno_ = *next;
            ++moved;
        }
        memoCache_.clear();
        if (!takeFound(recno_)) loadRecord(recno_);
        calcFields();
    });
    return distance >= 0 ? moved : -moved;
}

void TTzDbf::Skip(int count) { MoveBy(count); }

bool TTzDbf::Go(std::uint32_t recno) {
    bool ok = false;
    doScrollMove([&] {
        // The count is read again only for a record past the one known (another workstation
        // may have appended it); records never disappear while a table is shared.
        if (recno > table_.recordCount()) table_.refreshRecordCount();
        if (recno >= 1 && recno <= table_.recordCount()) {
            positionOn(recno);
            ok = true;
        } else {
            positionOn(std::nullopt);
        }
    });
    return ok;
}

void TTzDbf::GotoBookmark(const Bookmark& bookmark) { Go(bookmark.recno); }

std::uint32_t TTzDbf::RecordCount() {
    return guarded("RecordCount", [&] {
        requireOpen("RecordCount");
        return table_.refreshRecordCount();
    });
}

void TTzDbf::Refresh() {
    if (posting_) {
        // Called from a lock-failure handler in the middle of a post: only what other
        // workstations wrote meanwhile is read again; the change being posted stays.
        guarded("Refresh", [&] { table_.refreshRecordCount(); });
        return;
    }
    guarded("Refresh", [&] {
        requireOpen("Refresh");
        checkBrowseMode();
        table_.refreshRecordCount();
        memoCache_.clear();
        dropWalkAhead(index_);
        if (recno_ != 0 && !loadRecord(recno_)) positionOn(std::nullopt);
        calcFields();
    });
    notify(DataEvent::DataSetChanged);
}

bool TTzDbf::Deleted() const {
    return recno_ != 0 && !buffer_.empty() && buffer_[0] == '*';
}

// ---------------------------------------------------------------- filters and scopes

void TTzDbf::SetFilterTo(const std::string& expression) {
    guarded("SetFilterTo", [&] {
        requireOpen("SetFilterTo");
        if (expression.find_first_not_of(' ') == std::string::npos) {
            filter_.reset();
            filterText_.clear();
        } else {
            filter_ = std::make_unique<Expression>(Expression::compile(expression, table_.fields(), TableLang));
            filterText_ = expression;
        }
    });
    notify(DataEvent::DataSetChanged);
}

void TTzDbf::SetWhileTo(const std::string& expression) {
    guarded("SetWhileTo", [&] {
        requireOpen("SetWhileTo");
        if (expression.find_first_not_of(' ') == std::string::npos) {
            scope_.reset();
            scopeText_.clear();
            scopeAnchor_ = 0;
        } else {
            scope_ = std::make_unique<Expression>(Expression::compile(expression, table_.fields(), TableLang));
            scopeText_ = expression;
            scopeAnchor_ = recno_;
        }
    });
}

std::uint32_t TTzDbf::GetFilteredCount() {
    requireOpen("GetFilteredCount");
    checkBrowseMode();
    const std::uint32_t start = recno_;
    std::uint32_t count = 0;
    guarded("GetFilteredCount", [&] {
        std::optional<std::uint32_t> r = firstVisible();
        while (r) {
            ++count;
            r = seekVisible(orderStep(*r, Dir::Forward), Dir::Forward, scope_ != nullptr);
        }
        scratchRecno_ = 0;
        if (start != 0) loadRecord(start);
    });
    return count;
}

bool TTzDbf::Locate(const std::string& fieldNames, const std::vector<std::string>& values, LocateOptions options) {
    requireOpen("Locate");
    if (activeTag_ >= 0 && !values.empty())
        return options.partialKey ? Find(values[0]) : FindExact(values[0]);
    std::vector<TTzField*> fields;
    std::size_t start = 0;
    while (start <= fieldNames.size()) {
        std::size_t end = fieldNames.find(';', start);
        std::string name = fieldNames.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty()) fields.push_back(&FieldByName(name));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() != values.size())
        report(DbfError(ErrorCode::BadFieldValue, "[" + name_ + ".Locate] fields and values differ in number"));
    auto matches = [&] {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string have = fields[i]->AsString();
            std::string want = values[i];
            if (options.caseInsensitive) {
                for (char& c : have) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            if (options.partialKey ? have.compare(0, want.size(), want) != 0 : have != want) return false;
        }
        return true;
    };
    const Bookmark back = GetBookmark();
    DisableControls();
    bool hit = false;
    try {
        for (First(); !Eof(); Next())
            if (matches()) {
                hit = true;
                break;
            }
    } catch (...) {
        EnableControls();
        throw;
    }
    if (!hit && back.valid()) GotoBookmark(back);
    EnableControls();
    found_ = hit;
    return hit;
}

std::string TTzDbf::KeyText(std::string_view fieldName) {
    TTzField& f = FieldByName(fieldName);
    if (f.Kind() == FieldKind::Calculated) return f.AsString();
    switch (f.DataType()) {
        case FieldType::Logical: return f.AsBoolean() ? "T" : "F";
        case FieldType::Memo: return f.AsString();
        default: return fromFileText(rawField(f.Index()), TableLang);
    }
}

// ---------------------------------------------------------------- changes

void TTzDbf::Insert() {
    requireOpen("Insert");
    guarded("Insert", [&] { requireWritable("Insert"); });
    checkBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    savedRecno_ = recno_;
    std::fill(buffer_.begin(), buffer_.end(), ' ');
    memoCache_.clear();
    memoDirty_.clear();
    modified_ = false;
    setState(DataSetState::Insert);
    bof_ = eof_ = false;
    try {
        calcFields();
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    if (AfterInsert) AfterInsert(*this);
    scrolled();
}

void TTzDbf::Append() { Insert(); }

void TTzDbf::Edit() {
    requireOpen("Edit");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    guarded("Edit", [&] {
        requireWritable("Edit");
        if (recno_ == 0) throw DbfError(ErrorCode::NoCurrentRecord, "[" + name_ + ".Edit]");
    });
    if (BeforeEdit) BeforeEdit(*this);
    // Edit from what is on disk now: another workstation may have posted since it was read.
    guarded("Edit", [&] {
        table_.refreshRecordCount();
        loadRecord(recno_);
    });
    memoCache_.clear();
    memoDirty_.clear();
    original_ = buffer_;
    modified_ = false;
    setState(DataSetState::Edit);
    calcFields();
    if (AfterEdit) AfterEdit(*this);
}

bool TTzDbf::lockWithRetry(const std::function<bool()>& attempt, const LockEvent& handler, const char* what) {
    for (;;) {
        if (attempt()) return true;
        bool retry = false;
        if (handler) handler(*this, retry);
        if (!retry) {
            if (!handler) notifyUser(std::string("Lock failed [") + what + "]");
            return false;
        }
    }
}

// The current record over the stored one; with an index, its keys move with it as one change
// that a stop never leaves half done.
void TTzDbf::writeRecord(const char* stored) {
    dropWalkAhead(index_);
    if (index_)
        index_->rewriteRecord(recno_, stored, buffer_.data());
    else
        table_.writeRecord(recno_, buffer_.data());
}

void TTzDbf::writeMemos() {
    for (int index : memoDirty_) {
        const FieldDef& d = table_.fields()[index];
        const std::uint32_t block = memo_->write(memoCache_[index]);
        setRawField(index, encodeMemoBlock(block, d.width));
    }
    memoDirty_.clear();
}

bool TTzDbf::Post() {
    requireOpen("Post");
    if (state_ != DataSetState::Insert && state_ != DataSetState::Edit) return true;
    if (BeforePost) BeforePost(*this);
    bool written = false;
    struct PostingFlag {
        bool& flag;
        explicit PostingFlag(bool& f) : flag(f) { flag = true; }
        ~PostingFlag() { flag = false; }
    } postingFlag(posting_);
    guarded("Post", [&] {
        if (state_ == DataSetState::Insert) {
            const bool locked = exclusive_ || lockWithRetry([&] { return ALock(); }, OnALockFailedOnInsert, "Insert");
            if (!locked) return;
            try {
                if (memo_) writeMemos();
                recno_ = index_ ? index_->appendRecord(buffer_.data()) : table_.appendRecord(buffer_.data());
            } catch (...) {
                if (!exclusive_) table_.file().unlock(File::kAppendLock, 1), appendLocked_ = false;
                throw;
            }
            if (!exclusive_) {
                table_.file().unlock(File::kAppendLock, 1);
                appendLocked_ = false;
            }
            written = true;
        } else {
            const bool held = exclusive_ || IsLocked(recno_);
            const bool locked = held || lockWithRetry([&] { return RLock(recno_); }, OnRLockFailedOnPost, "Post");
            if (!locked) return;
            try {
                if (memo_) writeMemos();
                // The index moves from what is stored now, which another workstation may have
                // changed since this edit began.
                std::vector<char> stored(table_.recordLength());
                table_.readRecord(recno_, stored.data());
                writeRecord(stored.data());
            } catch (...) {
                if (!held) releaseRecordLock(recno_);
                throw;
            }
            if (!held) releaseRecordLock(recno_);
            written = true;
        }
    });
    if (!written) {
        // The lock could not be had: the change is dropped and the handle goes back to what
        // is stored.
        const std::uint32_t back = state_ == DataSetState::Insert ? savedRecno_ : recno_;
        setState(DataSetState::Browse);
        modified_ = false;
        guarded("Post", [&] { positionOn(back ? std::optional<std::uint32_t>(back) : std::nullopt); });
        notify(DataEvent::DataSetChanged);
        return false;
    }
    setState(DataSetState::Browse);
    modified_ = false;
    bof_ = eof_ = false;
    lastEntry_.reset();
    dropWalkAhead(index_);
    memoCache_.clear();
    calcFields();
    notify(DataEvent::DataSetChanged);
    if (AfterPost) AfterPost(*this);
    return true;
}

void TTzDbf::Cancel() {
    requireOpen("Cancel");
    if (state_ != DataSetState::Insert && state_ != DataSetState::Edit) return;
    if (BeforeCancel) BeforeCancel(*this);
    const bool inserting = state_ == DataSetState::Insert;
    setState(DataSetState::Browse);
    modified_ = false;
    guarded("Cancel", [&] {
        const std::uint32_t back = inserting ? savedRecno_ : recno_;
        positionOn(back ? std::optional<std::uint32_t>(back) : std::nullopt);
    });
    notify(DataEvent::DataSetChanged);
    if (AfterCancel) AfterCancel(*this);
    if (scrollCallback_) scrollCallback_(*this);
}

void TTzDbf::setDeletedFlag(bool deleted, const char* what, const LockEvent& handler) {
    guarded(what, [&] {
        requireWritable(what);
        if (recno_ == 0) throw DbfError(ErrorCode::NoCurrentRecord, "[" + name_ + "." + what + "]");
        const bool held = exclusive_ || IsLocked(recno_);
        const bool locked = held || lockWithRetry([&] { return RLock(recno_); }, handler, what);
        if (!locked) return;
        try {
            loadRecord(recno_);
            const std::vector<char> stored = buffer_;
            buffer_[0] = deleted ? '*' : ' ';
            writeRecord(stored.data());
        } catch (...) {
            if (!held) releaseRecordLock(recno_);
            throw;
        }
        if (!held) releaseRecordLock(recno_);
    });
}

void TTzDbf::Delete() {
    requireOpen("Delete");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    checkBrowseMode();
    if (recno_ == 0) return;
    if (BeforeDelete) BeforeDelete(*this);
    setDeletedFlag(true, "Delete", OnRLockFailedOnDelete);
    notify(DataEvent::DataSetChanged);
    if (AfterDelete) AfterDelete(*this);
    if (Deleted() && HideDeletedRecs) {
        // The record disappears from view: go on to the next visible one, or back.
        guarded("Delete", [&] {
            auto next = seekVisible(orderStep(recno_, Dir::Forward), Dir::Forward, scope_ != nullptr);
            if (!next) next = seekVisible(orderStep(recno_, Dir::Backward), Dir::Backward, scope_ != nullptr);
            positionOn(next);
        });
    }
    scrolled();
}

void TTzDbf::Recall() {
    requireOpen("Recall");
    checkBrowseMode();
    if (recno_ == 0) return;
    setDeletedFlag(false, "Restore", OnRLockFailedOnRestore);
    notify(DataEvent::RecordChanged);
}

// Operations that rewrite whole files: an open, writable, exclusive handle, and nothing
// pending on it.
void TTzDbf::prepareRewrite(const char* operation) {
    requireOpen(operation);
    requireWritable(operation);
    requireExclusive(operation);
    checkBrowseMode();
}

void TTzDbf::AppendFrom(const std::string& fileName) {
    requireOpen("AppendFrom");
    checkBrowseMode();
    std::unique_ptr<TTzDbf> source;
    guarded("AppendFrom", [&] {
        requireWritable("AppendFrom");
        source = std::make_unique<TTzDbf>(name_ + ".AppendFrom");
        source->DbfFileName = fileName;
        source->CreateIfNotFound = false;
        source->ReadOnly = true;
        source->CreateIndex = CreateIndexMode::ciNever;
        source->TableLang = TableLang;
    });
    source->Open();
    // Fields are matched by name; values go through their text so widths and types adapt.
    std::vector<std::pair<TTzField*, TTzField*>> pairs;
    for (auto& f : fields_) {
        if (f->Kind() != FieldKind::Data) continue;
        if (TTzField* s = source->FindField(f->FieldName()); s && s->Kind() == FieldKind::Data)
            pairs.emplace_back(s, f.get());
    }
    DisableControls();
    try {
        for (source->First(); !source->Eof(); source->Next()) {
            Append();
            for (auto& [from, to] : pairs) {
                if (to->DataType() == FieldType::Memo || from->DataType() == FieldType::Memo)
                    to->SetAsBytes(from->AsBytes());
                else if (from->DataType() == to->DataType() && to->DataType() != FieldType::Character)
                    setRawField(to->Index(), padCharacter(source->rawField(from->Index()), to->Size()));
                else
                    to->SetAsString(from->AsString());
            }
            if (source->Deleted()) buffer_[0] = '*';
            Post();
        }
    } catch (...) {
        if (state_ != DataSetState::Browse) Cancel();
        EnableControls();
        throw;
    }
    EnableControls();
}

// ---------------------------------------------------------------- locks

bool TTzDbf::ALock() {
    return guarded("ALock", [&] {
        requireOpen("ALock");
        if (exclusive_ || appendLocked_) return true;
        appendLocked_ = table_.file().tryLock(File::kAppendLock, 1, LockKind::Write);
        return appendLocked_;
    });
}

bool TTzDbf::RLock() { return RLock(recno_); }

bool TTzDbf::RLock(std::uint32_t recno) {
    return guarded("RLock", [&] {
        requireOpen("RLock");
        if (recno == 0) return false;
        if (exclusive_ || IsLocked(recno)) return true;
        const std::uint64_t start = File::kLockBase + table_.headerLength() +
                                    std::uint64_t(recno - 1) * table_.recordLength();
        if (!table_.file().tryLock(start, table_.recordLength(), LockKind::Write)) return false;
        recordLocks_.insert(recno);
        return true;
    });
}

void TTzDbf::releaseRecordLock(std::uint32_t recno) {
    if (!recordLocks_.erase(recno)) return;
    const std::uint64_t start = File::kLockBase + table_.headerLength() +
                                std::uint64_t(recno - 1) * table_.recordLength();
    table_.file().unlock(start, table_.recordLength());
}

void TTzDbf::UnLock(std::uint32_t recno) {
    if (!table_.isOpen()) return;
    guarded("UnLock", [&] { releaseRecordLock(recno); });
}

void TTzDbf::UnLock() {
    if (!table_.isOpen()) return;
    guarded("UnLock", [&] {
        while (!recordLocks_.empty()) releaseRecordLock(*recordLocks_.begin());
        if (appendLocked_) table_.file().unlock(File::kAppendLock, 1);
        appendLocked_ = false;
    });
}

// ---------------------------------------------------------------- bound controls

void TTzDbf::DisableControls() { ++disableCount_; }

void TTzDbf::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        notify(DataEvent::DataSetChanged);
    }
}

int TTzDbf::AddDataListener(std::function<void(DataEvent)> listener) {
    const int id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void TTzDbf::RemoveDataListener(int id) { listeners_.erase(id); }

void TTzDbf::notify(DataEvent event) {
    if (disableCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    for (auto& [id, listener] : listeners_) listener(event);
}

void TTzDbf::setState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    notify(DataEvent::StateChanged);
}

// ---------------------------------------------------------------- field access

std::string_view TTzDbf::rawField(int index) const {
    const FieldDef& d = table_.fields()[index];
    return std::string_view(buffer_.data() + 1 + d.offset, d.width);
}

void TTzDbf::setRawField(int index, std::string_view bytes) {
    const FieldDef& d = table_.fields()[index];
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), d.width), buffer_.begin() + 1 + d.offset);
}

std::string TTzDbf::memoValue(int index) {
    auto it = memoCache_.find(index);
    if (it != memoCache_.end()) return it->second;
    std::string value;
    const std::uint32_t block = decodeMemoBlock(rawField(index));
    if (block != 0 && memo_) value = guarded("Memo", [&] { return memo_->read(block); });
    memoCache_[index] = value;
    return value;
}

void TTzDbf::setMemoValue(int index, std::string bytes) {
    if (!memo_) report(DbfError(ErrorCode::CorruptMemo, "[" + name_ + "] no memo file"));
    memoCache_[index] = std::move(bytes);
    memoDirty_.insert(index);
}

void TTzDbf::fieldChanged() {
    modified_ = true;
    if (AutoCalcFields) calcFields();
    notify(DataEvent::RecordChanged);
}

// Index operations live with the production index (tzdbf_index.cpp).

}  // namespace korban::store
