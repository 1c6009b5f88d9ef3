// Changes held across several calls of the index file, and finishing the change of a writer
// that stopped half way. The order of writes and why each stop leaves a consistent file are
// in docs/crash-recovery.md.
#include "mdx_session.h"

#include <cstring>

namespace korban::store {
using namespace mdx;

namespace {

// Whole pages needed for a byte count, rounded up: zero bytes need zero pages, and one byte past a
// whole page needs one page more.
std::uint32_t pagesFor(std::size_t bytes) { return static_cast<std::uint32_t>((bytes + kPageSize - 1) / kPageSize); }

// Everything after the first page, the length, then the first page, whose change record is
// clear: the last write ends the replacement.
void copyReplacement(File& target, const std::string& replacement) {
    File from = File::open(replacement, File::Mode::ReadOnly);
    const std::uint64_t size = from.size();
    std::vector<std::uint8_t> chunk(std::size_t(1) << 20);
    // Copies in chunks of 1 MiB (1 << 20 bytes); a replacement no longer than one page never
    // enters the loop.
    for (std::uint64_t at = kPageSize; at < size; at += chunk.size()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - at));
        from.readExact(at, chunk.data(), n);
        target.writeAt(at, chunk.data(), n);
    }
    // The cut comes after the tail is written: an old file longer than the replacement loses its
    // extra bytes, and a shorter one has already been grown by the writes.
    target.truncate(size);
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(size, kPageSize));
    from.readExact(0, chunk.data(), first);
    target.writeAt(0, chunk.data(), first);
}

}  // namespace

// Starts a held change. The write guard lock lives inside Held, so it lasts until held is reset by
// endChange, abandonChange, finishPending or a failed beginChange.
void MdxFile::Impl::hold() {
    held = std::make_unique<Held>();
    held->lock.emplace(file, File::kIndexGuard, LockKind::Write);
    // complete is false on a short read; finishHeld then acts as if there were no pending record,
    // and recordChange refuses to go on.
    held->complete = file.readAt(0, held->header.data(), held->header.size()) == held->header.size();
    cache.validate(held->header, held->complete);
}

// Keeps the record in the in-memory header and the record on disk the same: both get the encoded
// intent, or zero bytes when there is none.
void MdxFile::Impl::writeIntent(HeadBytes& header, const std::optional<Intent>& intent) {
    const std::array<std::uint8_t, kIntentBytes> bytes = intent ? encodeIntent(*intent) : std::array<std::uint8_t, kIntentBytes>{};
    std::memcpy(header.data() + kIntentAt, bytes.data(), bytes.size());
    file.writeAt(kIntentAt, bytes.data(), bytes.size());
}

// Trims pages past both the header's page count and tailFrom. With 100 pages counted and tailFrom
// 104, the file is cut at 104 pages, which drops a scratch image that began there; tailFrom 0
// means there is nothing to trim.
void MdxFile::Impl::dropTail(const HeadBytes& header, std::uint32_t tailFrom) {
    if (!tailFrom) return;
    const std::uint64_t end = std::uint64_t(std::max(get32(header.data() + kPageCountAt), tailFrom)) * kPageSize;
    // When this handle wrote the scratch image itself, scratchEnd gives the file's extent without
    // asking for its size; it is reset so that a later change starts without it.
    if (scratchEnd) {
        if (scratchEnd > end) file.truncate(end);
        scratchEnd = 0;
        return;
    }
    if (file.size() > end) file.truncate(end);
}

void MdxFile::Impl::finishHeld() {
    HeadBytes& header = held->header;
    // A short header counts as no record at all, and a read-only handle leaves a pending record
    // for a writer to finish.
    std::optional<Intent> intent = held->complete ? decodeIntent(header.data()) : std::nullopt;
    if (!intent || !file.writable()) return;
    // Pages change again: the counter goes up first, as for any change.
    cache.clear();
    if (stamped(header)) {
        put64(header.data() + kStampCounterAt, get64(header.data() + kStampCounterAt) + 1);
        file.writeAt(kStampCounterAt, header.data() + kStampCounterAt, kStampEnd - kStampCounterAt);
    }
    // Set even for an unstamped header, so that recordChange in the same hold does not raise the
    // counter a second time.
    held->stampRaised = true;
    if (intent->journalPage) {
        std::vector<std::uint8_t> blob(intent->journalBytes);
        if (file.readAt(std::uint64_t(intent->journalPage) * kPageSize, blob.data(), blob.size()) != blob.size())
            unreadable("the journal of an unfinished change lies beyond the end of the file");
        const auto writes = decodeJournal(blob);
        if (!writes) unreadable("the journal of an unfinished change is damaged");
        for (const PageWrite& w : *writes) {
            file.writeAt(std::uint64_t(w.page) * kPageSize, w.bytes.data(), w.bytes.size());
            // Page 0 also updates the in-memory header, but only up to kIntentAt, so the record
            // being finished is kept rather than taken from the journal.
            if (w.page == 0)
                std::memcpy(header.data(), w.bytes.data(), std::min<std::size_t>(w.bytes.size(), kIntentAt));
        }
        // Replayed: it must never be replayed again over what comes next.
        if (!held->tailFrom) held->tailFrom = stamped(header) ? intent->journalPage : 0;
        // The record stays but loses its journal, so a stop after this point still finishes the
        // Replace or record step below without replaying the journal a second time.
        intent->journalPage = intent->journalBytes = 0;
        writeIntent(header, intent);
    }
    // A Replace is finished by redoing the whole copy, because the stop may have come anywhere
    // inside copyReplacement.
    if (intent->kind == IntentKind::Replace) {
        const std::string replacement = replacementOf(path);
        if (!fileExists(replacement)) unreadable("the index was being replaced and the new one is gone");
        copyReplacement(file, replacement);
        removeFile(replacement);
        held->complete = file.readAt(0, header.data(), header.size()) == header.size();
        // The tags this handle read may be the old file's.
        unreadable("the index was replaced by a rebuilt one; open the table again");
    }
    held->intent = intent;
    const bool recordChange = intent->kind == IntentKind::Append || intent->kind == IntentKind::Change;
    if (recordChange && finisher) {
        UnfinishedChange change;
        change.kind = intent->kind == IntentKind::Append ? UnfinishedChange::Kind::Append : UnfinishedChange::Kind::Change;
        change.recno = intent->recno;
        if (intent->kind == IntentKind::Change) {
            change.before.resize(intent->imageLength);
            const std::uint64_t at = intent->imagePage ? std::uint64_t(intent->imagePage) * kPageSize : kImageAt;
            // A short read, or a checksum that differs from imageSum, stops the finish, so the
            // finisher never sees a damaged before-image.
            if (file.readAt(at, change.before.data(), change.before.size()) != change.before.size() ||
                checksum(reinterpret_cast<const std::uint8_t*>(change.before.data()), change.before.size()) != intent->imageSum)
                unreadable("the before-image of an unfinished change is damaged");
            if (intent->imagePage) {
                if (!held->tailFrom && stamped(header)) held->tailFrom = intent->imagePage;
                held->reservedStart = intent->imagePage;
                held->reservedEnd = intent->imagePage + pagesFor(change.before.size());
            }
        }
        // If the finisher throws, the record is not cleared below and stays on disk for the next
        // finish.
        finisher(change);
    }
    // Without a finisher (a bare index file) a record change cannot be judged; its pages are
    // whole again and the record goes.
    writeIntent(header, std::nullopt);
    held->intent.reset();
    dropTail(header, held->tailFrom);
    held->tailFrom = 0;
}

void MdxFile::Impl::finishPending() {
    // held is reset both when finishHeld succeeds and when it fails, which ends the lock's life
    // either way.
    hold();
    try {
        finishHeld();
    } catch (...) {
        held.reset();
        throw;
    }
    held.reset();
}

void MdxFile::replaceContents(const std::string& path, const std::string& replacement) {
    File file = File::open(path, File::Mode::ReadWrite);
    GuardLock guard(file, File::kIndexGuard, LockKind::Write);
    Intent intent;
    intent.kind = IntentKind::Replace;
    const std::array<std::uint8_t, kIntentBytes> record = encodeIntent(intent);
    // The Replace record goes out under the write guard before any content is copied, so a stop
    // during the copy leaves the record for finishHeld to redo.
    file.writeAt(kIntentAt, record.data(), record.size());
    copyReplacement(file, replacement);
    // The replacement file is removed only after its first page, which has a clear record, has
    // been written over ours; a stop before the removal leaves nothing for finishHeld to find.
    removeFile(replacement);
}

void MdxFile::setFinisher(std::function<void(const UnfinishedChange&)> finisher) { impl_->finisher = std::move(finisher); }

bool MdxFile::pendingAtOpen() const { return impl_->intentAtOpen; }

// First step of a change. Any stopped change is finished first, and on success held, with its
// lock, stays for recordChange and then endChange or abandonChange.
void MdxFile::beginChange() {
    Impl& f = *impl_;
    f.requireWritable();
    f.hold();
    try {
        f.finishHeld();
    } catch (...) {
        f.held.reset();
        throw;
    }
}

// Needs the held state left by beginChange. The record names the kind of change, the record
// number, and the length and checksum of the before-image.
void MdxFile::recordChange(const UnfinishedChange& change) {
    Impl& f = *impl_;
    Impl::Held& held = *f.held;
    HeadBytes& header = held.header;
    if (!held.complete) f.unreadable("short header");
    Intent intent;
    intent.kind = change.kind == UnfinishedChange::Kind::Append ? IntentKind::Append : IntentKind::Change;
    intent.recno = change.recno;
    intent.imageLength = static_cast<std::uint32_t>(change.before.size());
    intent.imageSum = checksum(reinterpret_cast<const std::uint8_t*>(change.before.data()), change.before.size());
    // Counter, record and an image that fits go in one write; a larger image goes first, past
    // the last page in use, where this change's new pages will not be put (Session::allocate).
    if (change.before.size() > kImageMax) {
        std::uint64_t page = std::max<std::uint64_t>(get32(header.data() + kPageCountAt), kHeaderPages);
        // Without a stamp, the file's size, rounded up to whole pages, also counts, so the image
        // cannot land on pages that are present but not counted.
        if (!stamped(header)) page = std::max<std::uint64_t>(page, (f.file.size() + kPageSize - 1) / kPageSize);
        // Rounded up to a block boundary: with blockPages 4, page 101 becomes 104 and page 100
        // stays 100.
        page = (page + f.blockPages - 1) / f.blockPages * f.blockPages;
        f.file.writeAt(page * kPageSize, change.before.data(), change.before.size());
        f.wroteScratch(page * kPageSize, change.before.size());
        intent.imagePage = static_cast<std::uint32_t>(page);
        if (!held.tailFrom) held.tailFrom = intent.imagePage;
        held.reservedStart = intent.imagePage;
        held.reservedEnd = intent.imagePage + pagesFor(change.before.size());
    }
    // A counter already raised in this hold, by finishHeld or by an earlier recordChange, is not
    // raised again.
    const bool raise = stamped(header) && !held.stampRaised;
    if (raise) put64(header.data() + kStampCounterAt, get64(header.data() + kStampCounterAt) + 1);
    const std::array<std::uint8_t, kIntentBytes> record = encodeIntent(intent);
    std::memcpy(header.data() + kIntentAt, record.data(), record.size());
    // The single write starts at the counter when it is raised, and at the record otherwise, and
    // runs to the header's end; an image that fits follows the header directly in the same write.
    const std::size_t from = raise ? kStampCounterAt : kIntentAt;
    std::vector<std::uint8_t> out(header.begin() + static_cast<std::ptrdiff_t>(from), header.end());
    if (!intent.imagePage) out.insert(out.end(), change.before.begin(), change.before.end());
    f.file.writeAt(from, out.data(), out.size());
    held.stampRaised = true;
    held.intent = intent;
}

// Clears the record only if one was written, trims any scratch tail, lets the cache take the new
// header when the counter rose, and then resets held, which ends the lock; with no held change it
// does nothing.
void MdxFile::endChange() {
    Impl& f = *impl_;
    if (!f.held) return;
    if (f.held->intent) f.writeIntent(f.held->header, std::nullopt);
    f.dropTail(f.held->header, f.held->tailFrom);
    if (f.held->stampRaised) f.cache.rebase(f.held->header);
    f.held.reset();
}

// The record is left on disk as it is, so the next beginChange or settlePending finishes it; only
// the cache and the held state with its lock go.
void MdxFile::abandonChange() {
    impl_->cache.clear();
    impl_->held.reset();
}

bool MdxFile::settlePending() {
    Impl& f = *impl_;
    if (!f.file.writable()) return false;
    HeadBytes head{};
    bool complete = false;
    if (f.file.localReads()) {
        // A local disk shows every write at once: a record seen here without the lock may be a
        // live writer's, which the guard below waits out.
        complete = f.file.readAt(0, head.data(), head.size()) == head.size();
    } else {
        GuardLock lock(f.file, File::kIndexGuard, LockKind::Read);
        complete = f.file.readAt(0, head.data(), head.size()) == head.size();
    }
    // Returns true once finishPending has run, even if the record turned out to be gone under the
    // write lock, because finishHeld then returns at once.
    if (!complete || !decodeIntent(head.data())) return false;
    f.finishPending();
    return true;
}

std::optional<std::string> MdxFile::unfinishedChange() {
    Impl& f = *impl_;
    GuardLock lock(f.file, File::kIndexGuard, LockKind::Read);
    HeadBytes head{};
    if (f.file.readAt(0, head.data(), head.size()) != head.size()) return std::nullopt;
    const std::optional<Intent> intent = decodeIntent(head.data());
    if (!intent) return std::nullopt;
    switch (intent->kind) {
        case IntentKind::Append: return "record " + std::to_string(intent->recno) + " was being appended";
        case IntentKind::Change: return "record " + std::to_string(intent->recno) + " was being changed";
        case IntentKind::Pages: return "index pages were being written";
        case IntentKind::Replace: return "the index was being replaced by a rebuilt one";
    }
    return std::nullopt;
}

}  // namespace korban::store
