// What a writer of the .mdx leaves in the file so that a workstation that stops half way never
// leaves it half changed: the change record in the header's unused bytes (which record is
// changing, its before-image, whether a page journal is live) and the page journal itself, the
// new images of every page a structural change writes, kept past the last page in use. The
// layout and the order of writes are in docs/crash-recovery.md.
#pragma once

#include "mdx_format.h"
#include "mdx_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korban::store::mdx {

enum class IntentKind : std::uint8_t { Pages = 1, Append = 2, Change = 3, Replace = 4 };

// The change record (32 bytes at kIntentAt).
struct Intent {
    IntentKind kind = IntentKind::Pages;
    std::uint32_t recno = 0;
    std::uint32_t imageLength = 0;   // Change: the before-image's length
    std::uint32_t imagePage = 0;     // where the before-image lies; 0: inline at kImageAt
    std::uint32_t imageSum = 0;
    std::uint32_t journalPage = 0;   // 0: no page journal live
    std::uint32_t journalBytes = 0;
};

std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size);
// The sum of a journal's body: 8-byte words in four independent lanes, the tail byte by byte.
std::uint32_t journalChecksum(const std::uint8_t* bytes, std::size_t size);

// Encodes the record into its 32 bytes; all zero bytes mean no change in progress.
std::array<std::uint8_t, kIntentBytes> encodeIntent(const Intent& intent);
// The record in the file's first bytes, or nullopt when none is there (or the bytes are not
// ours: other software may leave garbage there).
std::optional<Intent> decodeIntent(const std::uint8_t* head);

// One write a structural change makes: bytes at a page (512-byte units).
struct PageWrite {
    std::uint32_t page = 0;
    std::vector<std::uint8_t> bytes;
};

// The journal: a self-checking blob of writes, rounded up to whole pages.
std::vector<std::uint8_t> encodeJournal(const std::vector<PageWrite>& writes);
// The writes of a journal read back; nullopt when the blob is not whole.
std::optional<std::vector<PageWrite>> decodeJournal(const std::vector<std::uint8_t>& blob);

}  // namespace korban::store::mdx
