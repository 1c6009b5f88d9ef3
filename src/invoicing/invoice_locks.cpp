/*
 * Keeps the session slot and the numbering lock as one-byte write locks at fixed offsets of the
 * invoice file. The constructor takes the first free byte among slots 1 to kSlots, and slotAlive
 * probes another session's byte. lockNumbering polls every 2 ms until the deadline, and
 * unlockNumbering releases the byte. A depth counter makes nested calls lock only on the first
 * call and unlock only on the matching last one.
 */
#include "invoice_locks.h"

#include <stdexcept>
#include <thread>

namespace korban::invoicing {

namespace {

// Past the store's guards (kOpenGuard + 16, + 32) and the fiscal chain's bytes.
constexpr std::uint64_t kNumbering = store::File::kOpenGuard + 4096;
constexpr std::uint64_t kSlotBase = store::File::kOpenGuard + 8192;

}  // namespace

InvoiceLocks::InvoiceLocks(const std::string& invoiceFile)
    : file_(store::File::open(invoiceFile, store::File::Mode::ReadWrite)) {
    for (int s = 1; s <= kSlots; ++s)
        if (file_.tryLock(kSlotBase + static_cast<std::uint64_t>(s), 1, store::LockKind::Write)) {
            slot_ = s;
            return;
        }
    throw std::runtime_error("Hay demasiados puestos facturando a la vez.");
}

InvoiceLocks::~InvoiceLocks() {
    // Closing the file drops every lock of this open file.
}

bool InvoiceLocks::slotAlive(int slot) {
    // Our own slot is answered without probing, because a probe could succeed on a byte this open
    // file already holds, and its unlock would then drop our slot.
    if (slot == slot_) return true;
    if (slot < 1 || slot > kSlots) return false;
    const std::uint64_t at = kSlotBase + static_cast<std::uint64_t>(slot);
    // A failed probe means another session holds the byte. A successful probe is undone at once so
    // it does not occupy that slot.
    if (!file_.tryLock(at, 1, store::LockKind::Write)) return true;
    file_.unlock(at, 1);
    return false;
}

void InvoiceLocks::lockNumbering(std::chrono::milliseconds timeout) {
    if (depth_++ > 0) return;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!file_.tryLock(kNumbering, 1, store::LockKind::Write)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // This failed call already counted itself in depth_, so depth_ returns to 0 and the
            // next attempt really tries to lock.
            depth_ = 0;
            throw std::runtime_error("Otro puesto está guardando una factura. Inténtelo de nuevo dentro de un momento.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void InvoiceLocks::unlockNumbering() {
    // An unlock with no matching lock does nothing, and only the call that brings depth_ back to 0
    // releases the byte.
    if (depth_ == 0 || --depth_ > 0) return;
    file_.unlock(kNumbering, 1);
}

}  // namespace korban::invoicing
