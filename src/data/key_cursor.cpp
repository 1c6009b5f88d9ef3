/*
 * KeyCursors gives out KeyLeases: a table cursor set to a given index tag. Which cursor depends on
 * the owner table. If the owner is closed, the lease gets a private cursor on the given file, and
 * it is closed when the lease dies. If the owner is open exclusively, the lease uses the owner
 * itself, re-ordered and unfiltered, and the destructor puts back its tag, filter and record.
 * Otherwise the lease borrows one cached cursor per owner, kept open until release or releaseAll.
 */
#include "key_cursor.h"

namespace korban::data::detail {

using store::DataSetState;
using store::TTzDbf;

KeyLease::KeyLease(TTzDbf& owner, TTzDbf* cursor, std::unique_ptr<TTzDbf> own)
    : owner_(owner), cursor_(cursor), own_(std::move(own)) {}

// Only the new lease keeps onOwner_ and own_, so exactly one destructor restores the owner or
// closes the private cursor.
KeyLease::KeyLease(KeyLease&& other) noexcept
    : owner_(other.owner_), cursor_(other.cursor_), own_(std::move(other.own_)), onOwner_(other.onOwner_),
      ownerTag_(std::move(other.ownerTag_)), ownerFilter_(std::move(other.ownerFilter_)),
      ownerRecno_(other.ownerRecno_) {
    other.onOwner_ = false;
}

KeyLease::~KeyLease() {
    if (own_) {
        // Errors from Close are swallowed so the destructor never throws; the same holds for the
        // restore below.
        try {
            own_->Close();
        } catch (...) {
        }
        return;
    }
    if (!onOwner_) return;
    try {
        owner_.SetFilterTo(ownerFilter_);
        owner_.SetOrderToTag(ownerTag_);
        // The owner goes back to its record only when one was recorded (non-zero) and it has moved
        // since.
        if (ownerRecno_ != 0 && owner_.RecNo() != ownerRecno_) owner_.Go(ownerRecno_);
    } catch (...) {
    }
}

void KeyLease::showChange() {
    // A lease on the owner itself needs no refresh, nor does a closed owner or one that is not
    // browsing.
    if (cursor_ == &owner_ || !owner_.Active() || owner_.State() != DataSetState::Browse) return;
    // The refresh runs only when the other cursor sits on the owner's current record, so the owner
    // shows the change made through that cursor.
    if (owner_.RecNo() == cursor_->RecNo()) owner_.Refresh();
}

std::unique_ptr<TTzDbf> KeyCursors::openCursor(TTzDbf& owner, const std::string& tag, const std::string& file) const {
    // The new cursor takes the owner's field definitions, indexes, language and lock-failure
    // handlers, and hides deleted records.
    auto cursor = std::make_unique<TTzDbf>(owner.Name());
    cursor->DbfFileName = file;
    cursor->DbfFields = owner.DbfFields;
    cursor->IndexList = owner.IndexList;
    cursor->TableLang = owner.TableLang;
    cursor->HideDeletedRecs = true;
    cursor->OnRLockFailedOnPost = owner.OnRLockFailedOnPost;
    cursor->OnRLockFailedOnDelete = owner.OnRLockFailedOnDelete;
    cursor->OnRLockFailedOnRestore = owner.OnRLockFailedOnRestore;
    cursor->Open();
    cursor->SetOrderToTag(tag);
    return cursor;
}

KeyLease KeyCursors::lease(TTzDbf& owner, const std::string& tag, const std::string& file) {
    if (!owner.Active()) {
        auto own = openCursor(owner, tag, file);
        TTzDbf* cursor = own.get();
        return KeyLease(owner, cursor, std::move(own));
    }
    if (owner.Exclusive()) {
        KeyLease lease(owner, &owner, nullptr);
        lease.onOwner_ = true;
        lease.ownerTag_ = owner.ActiveTag();
        lease.ownerFilter_ = owner.Filter();
        lease.ownerRecno_ = owner.RecNo();
        owner.SetOrderToTag(tag);
        // The filter is cleared so lookups by key see every record, not just those the owner's
        // filter lets through.
        owner.SetFilterTo("");
        return lease;
    }
    auto& cached = cached_[&owner];
    // One cursor per owner, opened on the owner's own file at the first lease, then shared by each
    // later lease until release.
    if (!cached) cached = openCursor(owner, tag, owner.DbfFileName);
    return KeyLease(owner, cached.get(), nullptr);
}

void KeyCursors::release(const TTzDbf& owner) {
    auto it = cached_.find(&owner);
    if (it == cached_.end()) return;
    // The cursor is taken out and its entry erased before Close, so the map no longer holds it
    // even if closing fails.
    std::unique_ptr<TTzDbf> cursor = std::move(it->second);
    cached_.erase(it);
    try {
        cursor->Close();
    } catch (...) {
    }
}

void KeyCursors::releaseAll() {
    while (!cached_.empty()) release(*cached_.begin()->first);
}

}  // namespace korban::data::detail
