/*
 * Encodes and decodes the change record kept in the index file's head, and the journal of page
 * writes that record can point to. encodeIntent packs an Intent into the 32 bytes stored at
 * kIntentAt, with a mark and a 24-bit sum over its own fields. decodeIntent reads those bytes back
 * and gives nullopt for a missing mark, a wrong sum or a kind outside Pages..Replace.
 * encodeJournal lays out page writes as one blob padded to whole 512-byte pages, and decodeJournal
 * checks the blob's length and sum before returning the writes.
 */
#include "mdx_journal.h"

#include <cstring>

namespace korban::store::mdx {
namespace {

// The record is accepted only when it starts with this mark; an area without it decodes as no
// change record.
constexpr std::array<std::uint8_t, 4> kIntentMark = {'K', 'B', 'r', 0x01};
// Journals of version 1 are summed byte by byte (FNV-1a); version 2, written now, word by word
// in four lanes, several times faster on the kilobytes a split journals. Both are read.
constexpr std::array<std::uint8_t, 4> kJournalMark = {'K', 'B', 'j', 0x02};
// Journals with this mark are still read, and checked with checksum instead of journalChecksum.
constexpr std::array<std::uint8_t, 4> kJournalMarkV1 = {'K', 'B', 'j', 0x01};
// Change record fields, relative to kIntentAt.
constexpr std::size_t kRecordMarkAt = 0, kKindAt = 4, kRecnoAt = 8, kImageLengthAt = 12, kImagePageAt = 16,
                      kImageSumAt = 20, kJournalPageAt = 24, kJournalBytesAt = 28;
// The record's own checksum covers the fields above it and sits in the kind's spare bytes.
constexpr std::size_t kSumAt = 5;
// Mark, count, total length and sum, four bytes each; the per-write directory follows directly.
constexpr std::size_t kJournalHeader = 16;

// Sums a copy with the three sum bytes zeroed, since they lie inside the summed area, so the
// stored sum never feeds its own computation; only the low 24 bits fit those bytes.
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

// Each 32-byte round folds one little-endian 64-bit word into each of four lanes; the lanes are
// then mixed with the size, and the bytes after the last whole round are folded in one at a time.
// For 70 bytes, two rounds cover 64 and six tail bytes follow.
std::uint32_t journalChecksum(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lane[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) lane[k] = (lane[k] ^ get64(bytes + i + 8 * k)) * kPrime;
    std::uint64_t h = size;
    for (std::uint64_t l : lane) h = (h ^ l ^ (l >> 29)) * kPrime;
    for (; i < size; ++i) h = (h ^ bytes[i]) * kPrime;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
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
    // Every field is placed before the sum is taken, so the sum covers all of them.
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
    // The three sum bytes are read back as a little-endian 24-bit value, to match the masked
    // recordSum.
    const std::uint32_t stored = r[kSumAt] | r[kSumAt + 1] << 8 | static_cast<std::uint32_t>(r[kSumAt + 2]) << 16;
    if (stored != recordSum(r)) return std::nullopt;
    Intent intent;
    const std::uint8_t kind = r[kKindAt];
    // A kind byte outside the IntentKind range is rejected even when mark and sum match.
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
    // The blob is rounded up to whole 512-byte pages with zero fill, while total and the sum cover
    // only the real bytes. Two 1024-byte writes give total 16 + 16 + 2048 = 2080 and a 2560-byte
    // blob.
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
    put32(blob.data() + 12, journalChecksum(blob.data() + kJournalHeader, total - kJournalHeader));
    return blob;
}

std::optional<std::vector<PageWrite>> decodeJournal(const std::vector<std::uint8_t>& blob) {
    if (blob.size() < kJournalHeader) return std::nullopt;
    const bool v2 = std::equal(kJournalMark.begin(), kJournalMark.end(), blob.begin());
    if (!v2 && !std::equal(kJournalMarkV1.begin(), kJournalMarkV1.end(), blob.begin())) return std::nullopt;
    const std::uint32_t count = get32(blob.data() + 4);
    const std::uint32_t total = get32(blob.data() + 8);
    // The product is taken in 64 bits so that a huge count cannot wrap. A total too small for the
    // directory or larger than the blob means a partial or foreign journal, and the check also
    // keeps total - kJournalHeader from going below zero.
    if (total > blob.size() || total < kJournalHeader + std::uint64_t(8) * count) return std::nullopt;
    const std::uint8_t* summed = blob.data() + kJournalHeader;
    // The mark chooses the sum, so a version 1 journal is never checked with the version 2 sum.
    const std::uint32_t sum = v2 ? journalChecksum(summed, total - kJournalHeader) : checksum(summed, total - kJournalHeader);
    if (get32(blob.data() + 12) != sum) return std::nullopt;
    std::vector<PageWrite> writes(count);
    std::size_t data = kJournalHeader + 8 * std::size_t(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = blob.data() + kJournalHeader + 8 * std::size_t(i);
        const std::uint32_t length = get32(entry + 4);
        // Each write must end within total; a length reaching past it gives nullopt rather than a
        // short copy.
        if (data + length > total) return std::nullopt;
        writes[i].page = get32(entry);
        writes[i].bytes.assign(blob.begin() + static_cast<std::ptrdiff_t>(data),
                               blob.begin() + static_cast<std::ptrdiff_t>(data + length));
        data += length;
    }
    return writes;
}

}  // namespace korban::store::mdx
