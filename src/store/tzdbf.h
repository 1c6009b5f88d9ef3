// TTzDbf: a table handle, the dataset over one dBase IV table with its memo file and
// production index. It owns its files, its record buffer, its field objects and the locks it
// takes; several handles on one file are independent cursors. Not thread-safe: each handle
// belongs to the thread that uses it (the user-interface thread in the application).
//
// Dataset rules the record rules rely on:
//  - States: Inactive, Browse, Insert, Edit. Moving while inserting or editing posts first.
//  - Event order: Open: BeforeOpen, AfterOpen, AfterScroll. Moves: BeforeScroll, OnCalcFields,
//    AfterScroll (+ the scroll callback). Insert/Append: BeforeInsert, BeforeScroll,
//    OnNewRecord, AfterInsert, AfterScroll. Edit: BeforeEdit, AfterEdit. Post: BeforePost,
//    write, AfterPost. Cancel: BeforeCancel, AfterCancel (+ the scroll callback). Delete:
//    BeforeDelete, write, AfterDelete, AfterScroll. Close: BeforeClose, AfterClose.
//  - An event may throw: the operation stops there and the handle stays in its state.
//    Throwing AbortOperation stops it silently (the caller's event loop ignores it).
//  - Errors of the engine pass through the process-wide error mode (see errors.h).
#pragma once

#include "codepage.h"
#include "dbf_file.h"
#include "errors.h"
#include "expression.h"
#include "mdx_file.h"
#include "tz_field.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korban::store {

class MemoFile;
class IndexSet;
struct TagSpec;

// Thrown by an event handler to stop the current operation without a message.
class AbortOperation : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

enum class DataSetState { Inactive, Browse, Insert, Edit };
enum class CreateIndexMode { ciNotFound, ciAlways, ciVerifyHeader, ciNever };
enum class DataEvent { StateChanged, DataSetChanged, RecordChanged, Scrolled };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

struct Bookmark {
    std::uint32_t recno = 0;
    bool valid() const { return recno != 0; }
};

class TTzDbf {
public:
    using Event = std::function<void(TTzDbf&)>;
    using LockEvent = std::function<void(TTzDbf&, bool& retry)>;

    explicit TTzDbf(std::string name = "TzDbf");
    ~TTzDbf();
    TTzDbf(const TTzDbf&) = delete;
    TTzDbf& operator=(const TTzDbf&) = delete;

    // ---- Properties (set before opening) ----
    const std::string& Name() const { return name_; }
    std::string DbfFileName;                 // full path; .mdx and .dbt follow from it
    std::vector<std::string> DbfFields;      // "codigo, N, 6, 0"
    std::vector<std::string> IndexList;      // pairs: "TAG,F,T,expr" then the condition
    CreateIndexMode CreateIndex = CreateIndexMode::ciNotFound;
    bool CreateIfNotFound = true;
    bool ReadOnly = false;
    bool HideDeletedRecs = false;
    bool AutoFixRecCount = false;
    bool ShowProgress = false;
    bool AutoCalcFields = true;
    TableLanguage TableLang = TableLanguage::tlOem;
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool exclusive);  // on an open handle: closes and reopens

    // ---- Events ----
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit, BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll, OnCalcFields;
    LockEvent OnALockFailedOnInsert, OnRLockFailedOnPost, OnRLockFailedOnDelete, OnRLockFailedOnRestore;
    std::function<void(TTzDbf&, const std::string& indexFile, bool& mayBuild)> OnBeforeMakeIndex;
    std::function<void(TTzDbf&, const std::string& indexFile)> OnAfterMakeIndex;
    // Called while an index is built when ShowProgress is on: caption ("Indexing file..."),
    // percent done (0..100).
    std::function<void(const std::string& caption, int percent)> OnProgress;

    // ---- Open and close ----
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    // ---- Fields ----
    // Calculated fields are declared before opening; OnCalcFields fills them on every read.
    void AddCalculatedField(const std::string& name, FieldType type, int size = 0, int decimals = 0);
    TTzField& FieldByName(std::string_view name);        // unknown name: FieldNotFound
    TTzField* FindField(std::string_view name);          // nullptr when unknown
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TTzField& Fields(int index) { return *fields_.at(index); }
    const std::vector<FieldDef>& FieldDefs() const;
    bool Modified() const { return modified_; }

    // ---- Cursor ----
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);          // returns how far it moved
    bool Go(std::uint32_t recno);      // false (and Eof) when there is no such record
    void Skip(int count = 1);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return recno_ == 0; }
    std::uint32_t RecNo() const { return recno_; }
    std::uint32_t RecordCount();       // records of the file, read fresh from the header
    // Re-reads the count and the current record (posting a pending change first). Called
    // by a lock-failure handler during a post, it only re-reads the count.
    void Refresh();
    Bookmark GetBookmark() const { return Bookmark{recno_}; }
    void GotoBookmark(const Bookmark& bookmark);
    bool Deleted() const;

    // ---- Changes ----
    void Insert();
    void Append();
    void Edit();
    bool Post();      // false when a lock failed and the change was dropped
    void Cancel();
    void Delete();
    void Recall();
    void Pack();
    void Zap();
    void AppendFrom(const std::string& fileName);

    // ---- xBase ----
    void SetFilterTo(const std::string& expression);  // empty clears
    const std::string& Filter() const { return filterText_; }
    bool Filtered() const { return filter_ != nullptr; }
    void SetWhileTo(const std::string& expression);   // empty clears
    bool IsWhileOn() const { return scope_ != nullptr; }
    const std::string& WhileText() const { return scopeText_; }   // the scope's expression
    std::uint32_t GetFilteredCount();
    bool Locate(const std::string& fieldNames, const std::vector<std::string>& values,
                LocateOptions options = {});
    std::string KeyText(std::string_view fieldName);   // the field as an index key shows it

    // Production index (see index_set.h).
    void SetOrderToTag(const std::string& tag);
    std::string ActiveTag() const;
    std::vector<std::string> TagNames() const;
    void SetIndexTo(const std::string& indexFile);
    void Reindex();
    bool Find(const std::string& key);
    bool FindExact(const std::string& key);
    bool FindNear(const std::string& key);
    bool Found() const { return found_; }
    // Every tag against the records; problems in words, empty when sound.
    std::vector<std::string> CheckIndex();

    // ---- Locks ----
    bool ALock();
    bool RLock();                      // the current record
    bool RLock(std::uint32_t recno);
    void UnLock();                     // every lock of this handle
    void UnLock(std::uint32_t recno);  // one record's lock
    bool IsLocked(std::uint32_t recno) const { return recordLocks_.count(recno) != 0; }

    // ---- Bound controls ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    int AddDataListener(std::function<void(DataEvent)> listener);
    void RemoveDataListener(int id);
    // The header/detail hook: called after every scroll and every cancel; empty unregisters.
    void SetScrollCallback(std::function<void(TTzDbf&)> callback) { scrollCallback_ = std::move(callback); }

    // For the index layer and the tools: the raw current record (file bytes).
    const std::vector<char>& RecordBuffer() const { return buffer_; }
    DbfFile& Table() { return table_; }
    IndexSet* Index() { return index_.get(); }

private:
    friend class TTzField;
    enum class Dir { Forward, Backward };

    // Every public operation runs its engine work through here: engine errors meet the error
    // mode once, at the boundary, so code inside the engine simply throws.
    template <typename F>
    auto guarded(const char* operation, F&& body) -> decltype(body()) {
        (void)operation;
        try {
            return body();
        } catch (const DbfError& e) {
            report(e);
        }
    }
    void requireOpen(const char* operation) const;
    void requireBrowseRecord(const char* operation) const;

    void openFiles();
    void createTable();
    void openIndex();
    void positionOnFirstVisible();
    void buildFieldObjects();
    void closeFiles();

    // Positioning core.
    bool visible(const char* record, std::uint32_t recno) const;
    bool inScope(const char* record, std::uint32_t recno) const;
    bool loadRecord(std::uint32_t recno);
    bool takeFound(std::uint32_t recno);
    std::optional<std::uint32_t> orderFirst();
    std::optional<std::uint32_t> orderLast();
    std::optional<std::uint32_t> orderStep(std::uint32_t from, Dir dir);
    std::optional<std::uint32_t> seekVisible(std::optional<std::uint32_t> start, Dir dir, bool scoped);
    void positionOn(std::optional<std::uint32_t> recno);
    std::optional<std::uint32_t> scopeStart();
    std::optional<std::uint32_t> firstVisible();
    void checkBrowseMode();
    void scrolled();
    void calcFields();
    void notify(DataEvent event);
    void setState(DataSetState state);
    void doScrollMove(const std::function<void()>& move);
    bool seekKey(const std::string& key, int mode);
    bool keyMatches(const std::string& have, const std::string& want, bool exact) const;
    bool inUseElsewhere();
    void makeIndex(const std::string& path, const std::vector<TagSpec>& specs);

    // Writing.
    bool lockWithRetry(const std::function<bool()>& attempt, const LockEvent& handler, const char* what);
    void writeMemos();
    void writeRecord(const char* stored);
    void setDeletedFlag(bool deleted, const char* what, const LockEvent& handler);
    void requireWritable(const char* operation) const;
    void requireExclusive(const char* operation) const;
    void prepareRewrite(const char* operation);
    void rewriteFiles(const std::function<bool(const char*)>& keep);
    void finishReplacement(const std::string& path);
    void releaseRecordLock(std::uint32_t recno);

    // Field access from TTzField.
    std::string_view rawField(int index) const;
    void setRawField(int index, std::string_view bytes);
    std::string memoValue(int index);
    void setMemoValue(int index, std::string bytes);
    void fieldChanged();
    void requireEditing(const char* operation) const;
    void requireEditingGuarded(const char* operation) const;

    std::string name_;
    bool exclusive_ = false;
    DataSetState state_ = DataSetState::Inactive;

    DbfFile table_;
    std::unique_ptr<MemoFile> memo_;
    std::unique_ptr<IndexSet> index_;
    int activeTag_ = -1;
    std::optional<MdxEntry> lastEntry_;   // the tag entry the cursor last reached
    std::vector<std::unique_ptr<TTzField>> fields_;      // data fields, then calculated
    std::vector<std::tuple<std::string, FieldType, int, int>> calcDefs_;

    std::vector<char> buffer_;        // current record, as in the file
    std::vector<char> original_;      // the stored record while editing
    std::vector<char> scratch_;       // the record seekVisible found, for the move that follows
    std::uint32_t scratchRecno_ = 0;
    std::vector<char> readAhead_;     // storage of forward scans; its contents never outlive one
    std::map<int, std::string> memoCache_;     // memo values read or set for this record
    std::set<int> memoDirty_;
    std::uint32_t recno_ = 0;
    std::uint32_t savedRecno_ = 0;    // position to return to when an insert is cancelled
    bool bof_ = true;
    bool eof_ = true;
    bool found_ = false;
    bool modified_ = false;
    bool posting_ = false;            // inside Post, where lock handlers may call Refresh

    std::unique_ptr<Expression> filter_;
    std::string filterText_;
    std::unique_ptr<Expression> scope_;
    std::string scopeText_;
    std::uint32_t scopeAnchor_ = 0;

    bool appendLocked_ = false;
    std::set<std::uint32_t> recordLocks_;

    int disableCount_ = 0;
    bool pendingChange_ = false;
    int nextListenerId_ = 1;
    std::map<int, std::function<void(DataEvent)>> listeners_;
    std::function<void(TTzDbf&)> scrollCallback_;
};

}  // namespace korban::store
