// How a record rule reaches a record by its key (an article by code, the year's control record,
// a client, a ticket's lines): through a private cursor on the shared handle's file, in the
// order of the tag that key belongs to, with no filter or scope and deleted records hidden.
// So whatever order, scope, filter or position a form has set on the shared handle, the rule
// finds the record, and the form's handle is left exactly as it was. Internal to src/data.
//
// Invariants:
//  1. A cursor is cached only while its owner (the shared handle) is open, and closed in the
//     owner's BeforeClose: a cached cursor never keeps a file open that nobody else has open,
//     so it never stands in the way of an exclusive opening.
//  2. While the owner is closed, each lease opens its own cursor and closes it at the end.
//  3. An owner opened exclusive cannot share its file with a cursor: the lease then works on the
//     owner itself, switching it to the key tag without a filter and putting its tag, filter and
//     record back at the end.
//  4. Cursors carry the owner's lock-failure handlers, so their posts and deletes wait for the
//     record lock like the owner's would.
#pragma once

#include "store/tzdbf.h"

#include <map>
#include <memory>
#include <string>

namespace korban::data::detail {

class KeyCursors;

// One use of a key cursor, for the length of one rule.
class KeyLease {
public:
    KeyLease(KeyLease&& other) noexcept;
    KeyLease& operator=(KeyLease&&) = delete;
    KeyLease(const KeyLease&) = delete;
    ~KeyLease();

    store::TTzDbf& operator*() const { return *cursor_; }
    store::TTzDbf* operator->() const { return cursor_; }
    // An exact seek of the key on the key tag.
    bool seek(const std::string& key) { return cursor_->FindExact(key); }
    // After the rule changed the record the cursor is on: the owner, when it shows that very
    // record, reads it again so the form sees the new values.
    void showChange();

private:
    friend class KeyCursors;
    KeyLease(store::TTzDbf& owner, store::TTzDbf* cursor, std::unique_ptr<store::TTzDbf> own);

    store::TTzDbf& owner_;
    store::TTzDbf* cursor_;
    std::unique_ptr<store::TTzDbf> own_;   // a cursor opened for this lease only
    // Invariant 3: what the owner had before the lease changed it.
    bool onOwner_ = false;
    std::string ownerTag_, ownerFilter_;
    std::uint32_t ownerRecno_ = 0;
};

class KeyCursors {
public:
    KeyCursors() = default;
    KeyCursors(const KeyCursors&) = delete;
    KeyCursors& operator=(const KeyCursors&) = delete;

    // A cursor on owner's file ordered by `tag`. The owner's file name, fields and tags must be
    // set (the data module sets them just before opening; a closed owner gets them from `file`).
    KeyLease lease(store::TTzDbf& owner, const std::string& tag, const std::string& file);
    // The owner is closing: its cached cursor goes too.
    void release(const store::TTzDbf& owner);
    void releaseAll();

private:
    std::unique_ptr<store::TTzDbf> openCursor(store::TTzDbf& owner, const std::string& tag,
                                              const std::string& file) const;
    std::map<const store::TTzDbf*, std::unique_ptr<store::TTzDbf>> cached_;
};

}  // namespace korban::data::detail
