// The two cross-workstation locks of invoicing, both open-file-description locks on private
// bytes of the year's invoice file (datos_fd.dbf), far past the store's own lock bytes, so
// they die with the process that holds them:
//  1. The numbering lock: one workstation at a time issues, modifies, annuls or repairs
//     invoices. Held for the whole step, from reading the next number to the fiscal record.
//  2. A session slot: every open invoicing form holds one byte of the slot range for its
//     life. A ticket reserved by a session carries the slot ("R7"); a reservation whose slot
//     nobody holds belongs to a workstation that stopped, and is released.
// Owned by the invoice book of one form; not thread-safe.
#pragma once

#include "store/file_io.h"

#include <chrono>
#include <string>

namespace korban::invoicing {

class InvoiceLocks {
public:
    // Opens `invoiceFile` (which must exist) and takes a free session slot.
    explicit InvoiceLocks(const std::string& invoiceFile);
    ~InvoiceLocks();
    InvoiceLocks(const InvoiceLocks&) = delete;
    InvoiceLocks& operator=(const InvoiceLocks&) = delete;

    int slot() const { return slot_; }
    // True while the session of `slot` is alive (ours always is).
    bool slotAlive(int slot);

    // Waits for the numbering lock; after `timeout` throws std::runtime_error with a Spanish
    // message. Re-entrant within this object.
    void lockNumbering(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    void unlockNumbering();

    static constexpr int kSlots = 9999;

private:
    store::File file_;
    int slot_ = 0;
    int depth_ = 0;
};

// Holds the numbering lock for a scope.
class NumberingLock {
public:
    explicit NumberingLock(InvoiceLocks& locks) : locks_(locks) { locks_.lockNumbering(); }
    ~NumberingLock() { locks_.unlockNumbering(); }
    NumberingLock(const NumberingLock&) = delete;
    NumberingLock& operator=(const NumberingLock&) = delete;

private:
    InvoiceLocks& locks_;
};

}  // namespace korban::invoicing
