#include "memo_file.h"

#include "errors.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

namespace korban::store {
namespace {

// Header record (block 0; always at least 512 bytes).
constexpr std::size_t kHeaderRecordSize = 512;
constexpr std::size_t kNextFreeOffset = 0;
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kNameSize = 8;
constexpr std::size_t kVersionOffset = 16;
constexpr std::size_t kMarkOffset = 18;
constexpr unsigned char kMark[2] = {0x02, 0x01};  // reserved; dBase IV sets it in every memo file
constexpr std::size_t kBlockSizeOffset = 20;
constexpr unsigned char kOldStyleVersion = 0x03;  // memo files of the dBase III era

// Every dBase IV block header carries FF FF 08 00 (the 08 is where the data starts), then the
// length of header plus data.
constexpr unsigned char kSignature[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::size_t kBlockHeaderSize = 8;
constexpr char kOldTerminator[] = "\x1A\x1A";

std::uint32_t get32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool validBlockSize(std::uint32_t size) { return size >= 512 && size <= 32768 && size % 512 == 0; }

// dBase IV files keep the block size at offset 20; dBase III files have no such field and
// fixed 512-byte blocks, and their bytes there (like zero or odd values other writers leave)
// mean nothing.
std::uint32_t headerBlockSize(const unsigned char* header) {
    if (header[kVersionOffset] == kOldStyleVersion) return MemoFile::kDefaultBlockSize;
    const std::uint32_t size = header[kBlockSizeOffset] | header[kBlockSizeOffset + 1] << 8;
    return validBlockSize(size) ? size : MemoFile::kDefaultBlockSize;
}

std::string headerName(const std::string& dbfBaseName) {
    std::string name = std::filesystem::path(dbfBaseName).stem().string().substr(0, kNameSize);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

MemoFile MemoFile::create(const std::string& path, const std::string& dbfBaseName,
                          std::uint16_t blockSize) {
    if (!validBlockSize(blockSize))
        throw DbfError(ErrorCode::CouldNotCreate,
                       quoted(path) + " [memo block size " + std::to_string(blockSize) + "]");
    File file = File::create(path);
    std::string header(blockSize, '\0');
    put32(header.data() + kNextFreeOffset, 1);
    const std::string name = headerName(dbfBaseName);
    std::memcpy(header.data() + kNameOffset, name.data(), name.size());
    std::memcpy(header.data() + kMarkOffset, kMark, sizeof kMark);
    header[kBlockSizeOffset] = static_cast<char>(blockSize & 0xFF);
    header[kBlockSizeOffset + 1] = static_cast<char>(blockSize >> 8);
    file.writeAt(0, header.data(), header.size());
    return MemoFile(std::move(file), blockSize);
}

MemoFile MemoFile::open(const std::string& path, bool writable) {
    File file = File::open(path, writable ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    unsigned char header[kBlockSizeOffset + 2];
    if (file.size() < kHeaderRecordSize || file.readAt(0, header, sizeof header) != sizeof header)
        throw DbfError(ErrorCode::CorruptMemo, quoted(path) + " [memo header too short]");
    const std::uint32_t blockSize = headerBlockSize(header);
    return MemoFile(std::move(file), blockSize);
}

std::string MemoFile::read(std::uint32_t block) const {
    requireOpen("read");
    if (block == 0) corrupt(block, "block 0 is the header");
    const std::uint64_t offset = std::uint64_t(block) * blockSize_;
    const std::uint64_t fileSize = file_.size();
    if (offset >= fileSize) corrupt(block, "past the end of the file");

    unsigned char head[kBlockHeaderSize];
    const std::size_t got = file_.readAt(offset, head, sizeof head);
    const bool signature = std::memcmp(head, kSignature, std::min(got, sizeof kSignature)) == 0;
    if (!signature) return readTerminated(block, offset, fileSize);
    if (got < sizeof head) corrupt(block, "block header cut off by the end of the file");

    const std::uint32_t length = get32(head + 4);
    if (length < kBlockHeaderSize)
        corrupt(block, "stated length " + std::to_string(length) + " too small");
    const std::uint32_t dataSize = length - kBlockHeaderSize;
    if (dataSize > kMaxMemoSize) corrupt(block, "stated length " + std::to_string(length) + " absurd");
    if (offset + length > fileSize)
        corrupt(block, "stated length " + std::to_string(length) + " runs past the end of the file");

    std::string data(dataSize, '\0');
    file_.readExact(offset + kBlockHeaderSize, data.data(), dataSize);
    return data;
}

// Old-style memos have no length: the text runs to 1A 1A. They are small texts, so reading in
// growing chunks until the marker shows up costs little.
std::string MemoFile::readTerminated(std::uint32_t block, std::uint64_t offset,
                                     std::uint64_t fileSize) const {
    const std::uint64_t limit = std::min<std::uint64_t>(fileSize - offset, kMaxMemoSize + 2);
    std::string data;
    std::size_t chunk = blockSize_;
    while (data.size() < limit) {
        const std::size_t searchFrom = data.empty() ? 0 : data.size() - 1;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - data.size()));
        const std::size_t before = data.size();
        data.resize(before + want);
        data.resize(before + file_.readAt(offset + before, data.data() + before, want));
        const std::size_t end = data.find(kOldTerminator, searchFrom);
        if (end != std::string::npos) return data.substr(0, end);
        if (data.size() < before + want) break;  // the file shrank under us
        chunk *= 2;
    }
    if (offset + data.size() < fileSize) corrupt(block, "no end marker within the size limit");
    // Text running to the end of the file: accept it, less a lone end-of-file mark.
    if (!data.empty() && data.back() == kOldTerminator[0]) data.pop_back();
    return data;
}

std::uint32_t MemoFile::write(std::string_view data) {
    requireOpen("write");
    if (!file_.writable()) throw DbfError(ErrorCode::ReadOnlyTable, quoted(path()));
    if (data.empty()) return 0;
    if (data.size() > kMaxMemoSize)
        throw DbfError(ErrorCode::BadFieldValue,
                       quoted(path()) + " [memo of " + std::to_string(data.size()) + " bytes is too long]");
    const std::string image = blockImage(data);
    const std::uint32_t needed = blocksFor(data.size());

    GuardLock guard(file_, File::kMemoGuard, LockKind::Write);
    // The end of the file, read now under the guard, is where free space begins. The header's
    // next-free pointer may lead into a dBase free-block chain or lag behind an interrupted
    // append; appending past the end and pointing the header there is right in every case (the
    // blocks of an abandoned chain merely stay unused until the table is packed).
    const std::uint64_t end = std::max<std::uint64_t>((file_.size() + blockSize_ - 1) / blockSize_, 1);
    if (end + needed > std::numeric_limits<std::uint32_t>::max())
        throw DbfError(ErrorCode::DiskFull, quoted(path()) + " [memo file full]");
    const auto first = static_cast<std::uint32_t>(end);
    file_.writeAt(end * blockSize_, image.data(), image.size());
    char next[4];
    put32(next, first + needed);
    file_.writeAt(kNextFreeOffset, next, sizeof next);
    return first;
}

std::uint32_t MemoFile::blocksFor(std::size_t dataSize) const {
    return static_cast<std::uint32_t>((kBlockHeaderSize + dataSize + blockSize_ - 1) / blockSize_);
}

// Header, data and zero padding to the block boundary, so that one write stores the memo and
// the file always ends on a block boundary.
std::string MemoFile::blockImage(std::string_view data) const {
    std::string image(std::size_t(blocksFor(data.size())) * blockSize_, '\0');
    std::memcpy(image.data(), kSignature, sizeof kSignature);
    put32(image.data() + 4, static_cast<std::uint32_t>(kBlockHeaderSize + data.size()));
    std::memcpy(image.data() + kBlockHeaderSize, data.data(), data.size());
    return image;
}

void MemoFile::requireOpen(const char* operation) const {
    if (!isOpen())
        throw DbfError(ErrorCode::DatabaseNotOpen, quoted(path()) + " [memo " + operation + "]");
}

void MemoFile::corrupt(std::uint32_t block, const std::string& why) const {
    throw DbfError(ErrorCode::CorruptMemo,
                   quoted(path()) + " [memo block " + std::to_string(block) + ": " + why + "]");
}

}  // namespace korban::store
