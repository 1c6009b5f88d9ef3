// The memo file (.dbt) of a dBase IV table: reads and writes the text and binary values of memo
// fields, byte for byte, by block number. Owned by the table handle that opened the .dbf; the
// record holds the block number, this class only the blocks.
//
// Several workstations append to one .dbt at the same time: every allocation runs under the
// memo guard lock and takes its position from the file on disk, never from a cached copy.
#pragma once

#include "file_io.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korban::store {

class MemoFile {
public:
    static constexpr std::uint16_t kDefaultBlockSize = 512;
    // Bigger values are refused on writing and taken as damage on reading, so garbage in a block
    // header can never make the engine allocate gigabytes.
    static constexpr std::uint32_t kMaxMemoSize = 64u * 1024u * 1024u;

    MemoFile() = default;

    // Creates (or empties) the file with a fresh header: next free block 1, the given block
    // size (a multiple of 512 up to 32768) and the table's name in the 8-character name field.
    static MemoFile create(const std::string& path, const std::string& dbfBaseName,
                           std::uint16_t blockSize = kDefaultBlockSize);
    // Opens an existing memo file; a file too short to hold a header is CorruptMemo.
    static MemoFile open(const std::string& path, bool writable);

    // The bytes of the memo starting at `block`. Reads dBase IV blocks (FF FF 08 00 + length)
    // and older memos ended by 1A 1A. A block number or stored length that does not fit the
    // file is CorruptMemo.
    std::string read(std::uint32_t block) const;

    // Stores `data` in fresh blocks at the end of the file and returns the first; 0 for empty
    // data (the record then holds blanks). Blocks in use are never written again: a record
    // points at a memo only once it is whole, and a reader on another workstation never sees
    // a memo change under it. The blocks of a replaced memo stay unused until a pack.
    std::uint32_t write(std::string_view data);

    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    std::uint32_t blockSize() const { return blockSize_; }
    const std::string& path() const { return file_.path(); }

private:
    MemoFile(File file, std::uint32_t blockSize) : file_(std::move(file)), blockSize_(blockSize) {}

    std::string readTerminated(std::uint32_t block, std::uint64_t offset, std::uint64_t fileSize) const;
    std::uint32_t blocksFor(std::size_t dataSize) const;
    std::string blockImage(std::string_view data) const;
    void requireOpen(const char* operation) const;
    [[noreturn]] void corrupt(std::uint32_t block, const std::string& why) const;

    File file_;
    std::uint32_t blockSize_ = kDefaultBlockSize;
};

}  // namespace korban::store
