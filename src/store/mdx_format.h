// The .mdx layout shared by the pieces of the index file (mdx_file.cpp and the files beside
// it): page and block sizes, the offsets of the file header, tag table and tag headers, the
// change stamp, and byte helpers. docs/mdx-format.md describes the layout in words.
#pragma once

#include "mdx_keys.h"
#include "text_util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace korban::store::mdx {


// Page pointers count 512-byte pages whatever the block size; the file header and the tag
// table fill pages 0 to 3. The layout is described in docs/mdx-format.md.
constexpr std::uint32_t kPageSize = 512;
constexpr std::uint32_t kHeaderPages = 4;
constexpr std::uint32_t kBlockPages = 2;  // files we create: 1024-byte blocks
constexpr std::size_t kHeaderBytes = kHeaderPages * kPageSize;
constexpr std::size_t kTagHeaderBytes = 1024;
constexpr std::size_t kTagTable = 544;
constexpr std::size_t kTagEntrySize = 32;
constexpr int kTagSlots = 48;
constexpr std::size_t kMaxDepth = 40;
constexpr std::size_t kMaxProblems = 50;

// File header.
constexpr std::size_t kVersionAt = 0, kCreatedAt = 1, kDbfNameAt = 4, kBlockPagesAt = 20, kBlockBytesAt = 22,
                      kProductionAt = 24, kSlotsAt = 25, kSlotSizeAt = 26, kTagCountAt = 28, kMarkAt = 31,
                      kPageCountAt = 32, kFreeHeadAt = 36, kFreeCountAt = 40, kUpdatedAt = 44, kTableMarkAt = 529;
constexpr std::size_t kFileHeadBytes = 48;
constexpr std::uint8_t kVersion = 2;
// The change stamp in the bytes dBase leaves unused: a mark, then a counter every KORBAN
// writer raises once per changing call. Then, in the same unused bytes, the record of a change
// in progress (mdx_journal.h) and the before-image of a changed record. The first
// kStampedHeadBytes of the file (stamp and change record) are read at the start of every call.
constexpr std::size_t kStampMarkAt = 48, kStampCounterAt = 52, kStampEnd = 60;
constexpr std::array<std::uint8_t, 4> kStampMark = {'K', 'B', 'c', 0x01};
constexpr std::size_t kIntentAt = 64, kIntentBytes = 32, kImageAt = 96, kImageMax = kPageSize - kImageAt;
constexpr std::size_t kStampedHeadBytes = kIntentAt + kIntentBytes;
constexpr std::size_t kCachedBlocks = 4096;

// Tag table entry.
constexpr std::size_t kEntryHeaderAt = 0, kEntryNameAt = 4, kEntryFormatAt = 15, kEntryLessAt = 16,
                      kEntryGreaterAt = 17, kEntryParentAt = 18, kEntryMarkAt = 19, kEntryTypeAt = 20;

// Tag header.
constexpr std::size_t kRootAt = 0, kTreePagesAt = 4, kFormatAt = 8, kTypeAt = 9, kTagMarkAt = 11, kKeyLengthAt = 12,
                      kMaxKeysAt = 14, kDateFlagAt = 16, kItemLengthAt = 18, kSerialAt = 20, kUniqueAt = 23,
                      kKeyExprAt = 24, kHasForAt = 245, kHasKeysAt = 246, kFirstLeafAt = 248, kLastLeafAt = 252,
                      kTagDateAt = 257, kFieldLengthAt = 476, kSingleFieldAt = 480, kFieldNameAt = 482,
                      kFieldMarkAt = 509, kForExprAt = 762;
constexpr std::size_t kKeyExprMax = 220;
constexpr std::size_t kForExprMax = 261;
constexpr std::uint8_t kFormatField = 0x10, kFormatDescending = 0x08, kFormatUnique = 0x40;

inline std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline char typeLetter(KeyType type) {
    switch (type) {
    case KeyType::Numeric: return 'N';
    case KeyType::Date: return 'D';
    case KeyType::Character: break;
    }
    return 'C';
}

inline bool sameName(std::string_view a, std::string_view b) { return upper(std::string(a)) == upper(std::string(b)); }

// Text stored NUL-terminated in a fixed area; garbage (control bytes) reads as no text.
inline std::string storedText(const std::uint8_t* p, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < max && p[i] != 0; ++i) {
        if (p[i] < 0x20) return {};
        out.push_back(static_cast<char>(p[i]));
    }
    return out;
}

inline bool isIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

inline void putDate(std::uint8_t* p) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    p[0] = static_cast<std::uint8_t>(local.tm_year);  // years since 1900, as dBase counts them
    p[1] = static_cast<std::uint8_t>(local.tm_mon + 1);
    p[2] = static_cast<std::uint8_t>(local.tm_mday);
}

struct TagLayout {
    std::uint32_t headerPage = 0;
    KeyType type = KeyType::Character;
    std::uint32_t keyLength = 0;
    std::uint32_t itemLength = 0;
    std::uint32_t maxKeys = 0;  // per page when we write
    bool descending = false;
    bool unique = false;
};

inline std::uint64_t get64(const std::uint8_t* p) { return get32(p) | static_cast<std::uint64_t>(get32(p + 4)) << 32; }
inline void put64(std::uint8_t* p, std::uint64_t v) {
    put32(p, static_cast<std::uint32_t>(v));
    put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

using HeadBytes = std::array<std::uint8_t, kStampedHeadBytes>;

inline bool stamped(const HeadBytes& head) { return std::equal(kStampMark.begin(), kStampMark.end(), head.begin() + kStampMarkAt); }

}  // namespace korban::store::mdx
