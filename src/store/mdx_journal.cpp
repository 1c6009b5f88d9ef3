#include "mdx_journal.h"

#include <cstring>

namespace korban::store::mdx {
namespace {

constexpr std::array<std::uint8_t, 4> kIntentMark = {'K', 'B', 'r', 0x01};
constexpr std::array<std::uint8_t, 4> kJournalMark = {'K', 'B', 'j', 0x01};
// Change record fields, relative to kIntentAt.
constexpr std::size_t kRecordMarkAt = 0, kKindAt = 4, kRecnoAt = 8, kImageLengthAt = 12, kImagePageAt = 16,
                      kImageSumAt = 20, kJournalPageAt = 24, kJournalBytesAt = 28;
// The record's own checksum covers the fields above it and sits in the kind's spare bytes.
constexpr std::size_t kSumAt = 5;
constexpr std::size_t kJournalHeader = 16;

std::uint32_t recordSum(const std::array<std::uint8_t, kIntentBytes>& r) {
    std::array<std::uint8_t, kIntentBytes> copy = r;
    std::memset(copy.data() + kSumAt, 0, 3);
    return checksum(copy.data(), copy.size()) & 0xFFFFFF;
}

}  // namespace

// FNV-1a: these sums tell our own whole writes from leftovers, not a defence against tampering.
std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

std::array<std::uint8_t, kIntentBytes> encodeIntent(const Intent& intent) {
    std::array<std::uint8_t, kIntentBytes> r{};
    std::memcpy(r.data() + kRecordMarkAt, kIntentMark.data(), kIntentMark.size());
    r[kKindAt] = static_cast<std::uint8_t>(intent.kind);
    put32(r.data() + kRecnoAt, intent.recno);
    put32(r.data() + kImageLengthAt, intent.imageLength);
    put32(r.data() + kImagePageAt, intent.imagePage);
    put32(r.data() + kImageSumAt, intent.imageSum);
    put32(r.data() + kJournalPageAt, intent.journalPage);
    put32(r.data() + kJournalBytesAt, intent.journalBytes);
    const std::uint32_t sum = recordSum(r);
    r[kSumAt] = static_cast<std::uint8_t>(sum);
    r[kSumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
    r[kSumAt + 2] = static_cast<std::uint8_t>(sum >> 16);
    return r;
}

std::optional<Intent> decodeIntent(const std::uint8_t* head) {
    std::array<std::uint8_t, kIntentBytes> r{};
    std::memcpy(r.data(), head + kIntentAt, r.size());
    if (!std::equal(kIntentMark.begin(), kIntentMark.end(), r.begin() + kRecordMarkAt)) return std::nullopt;
    const std::uint32_t stored = r[kSumAt] | r[kSumAt + 1] << 8 | static_cast<std::uint32_t>(r[kSumAt + 2]) << 16;
    if (stored != recordSum(r)) return std::nullopt;
    Intent intent;
    const std::uint8_t kind = r[kKindAt];
    if (kind < static_cast<std::uint8_t>(IntentKind::Pages) || kind > static_cast<std::uint8_t>(IntentKind::Replace))
        return std::nullopt;
    intent.kind = static_cast<IntentKind>(kind);
    intent.recno = get32(r.data() + kRecnoAt);
    intent.imageLength = get32(r.data() + kImageLengthAt);
    intent.imagePage = get32(r.data() + kImagePageAt);
    intent.imageSum = get32(r.data() + kImageSumAt);
    intent.journalPage = get32(r.data() + kJournalPageAt);
    intent.journalBytes = get32(r.data() + kJournalBytesAt);
    return intent;
}

// Mark, count of writes, total length, checksum of everything after these 16 bytes; then per
// write its page and length; then the bytes of every write, in that order.
std::vector<std::uint8_t> encodeJournal(const std::vector<PageWrite>& writes) {
    std::size_t total = kJournalHeader + 8 * writes.size();
    for (const PageWrite& w : writes) total += w.bytes.size();
    std::vector<std::uint8_t> blob((total + kPageSize - 1) / kPageSize * kPageSize, 0);
    std::memcpy(blob.data(), kJournalMark.data(), kJournalMark.size());
    put32(blob.data() + 4, static_cast<std::uint32_t>(writes.size()));
    put32(blob.data() + 8, static_cast<std::uint32_t>(total));
    std::size_t at = kJournalHeader;
    for (const PageWrite& w : writes) {
        put32(blob.data() + at, w.page);
        put32(blob.data() + at + 4, static_cast<std::uint32_t>(w.bytes.size()));
        at += 8;
    }
    for (const PageWrite& w : writes) {
        std::memcpy(blob.data() + at, w.bytes.data(), w.bytes.size());
        at += w.bytes.size();
    }
    put32(blob.data() + 12, checksum(blob.data() + kJournalHeader, total - kJournalHeader));
    return blob;
}

std::optional<std::vector<PageWrite>> decodeJournal(const std::vector<std::uint8_t>& blob) {
    if (blob.size() < kJournalHeader || !std::equal(kJournalMark.begin(), kJournalMark.end(), blob.begin()))
        return std::nullopt;
    const std::uint32_t count = get32(blob.data() + 4);
    const std::uint32_t total = get32(blob.data() + 8);
    if (total > blob.size() || total < kJournalHeader + std::uint64_t(8) * count) return std::nullopt;
    if (get32(blob.data() + 12) != checksum(blob.data() + kJournalHeader, total - kJournalHeader)) return std::nullopt;
    std::vector<PageWrite> writes(count);
    std::size_t data = kJournalHeader + 8 * std::size_t(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = blob.data() + kJournalHeader + 8 * std::size_t(i);
        const std::uint32_t length = get32(entry + 4);
        if (data + length > total) return std::nullopt;
        writes[i].page = get32(entry);
        writes[i].bytes.assign(blob.begin() + static_cast<std::ptrdiff_t>(data),
                               blob.begin() + static_cast<std::ptrdiff_t>(data + length));
        data += length;
    }
    return writes;
}

}  // namespace korban::store::mdx
