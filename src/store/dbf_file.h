// The .dbf table file of dBase IV: header, field descriptors and fixed-length records. This
// layer reads and writes raw records and keeps the header right; cursors, locks and indexes
// live above it (TTzDbf). The header's record count is read again from disk whenever the
// caller asks for it fresh, because other workstations append to the same file.
//
// Header (32 bytes), then one 32-byte descriptor per field, then 0x0D, then the records:
//   offset size meaning
//   0      1    version: 0x03 plain dBase table, 0x8B dBase IV with a .dbt memo file
//   1      3    last update: year - 1900, month, day
//   4      4    record count (little endian)
//   8      2    header length = 32 + 32 x fields + 1
//   10     2    record length = 1 (deletion flag) + sum of field widths
//   12     2    reserved
//   14     1    incomplete transaction flag
//   15     1    encryption flag
//   16     12   multi-user area (reserved)
//   28     1    0x01 when a production .mdx belongs to the table
//   29     1    language driver: 0x02 code page 850 (OEM), 0x03 Windows-1252 (ANSI)
//   30     2    reserved
// Field descriptor: name (11 bytes, NUL padded), type letter, 4 reserved, width, decimals,
// 2 reserved, work area, 10 reserved, production index flag. A record is the deletion flag
// ('*' deleted, ' ' live) followed by the fields; the last record is followed by 0x1A.
#pragma once

#include "codepage.h"
#include "file_io.h"
#include "types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace korban::store {

// Parses `DbfFields` entries ("codigo, N, 6, 0": name, type letter, width, decimals, exactly
// three commas). Throws EmptyFieldList for an empty list and BadFieldList (context naming the
// entry) for an entry that breaks the rules; offsets are filled in.
std::vector<FieldDef> parseFieldList(const std::vector<std::string>& entries);

class DbfFile {
public:
    static constexpr std::uint8_t kVersionPlain = 0x03;
    static constexpr std::uint8_t kVersionMemo = 0x8B;
    static constexpr std::uint32_t kMaxRecords = 0x3FFFFFFF;

    DbfFile() = default;
    // Writes an empty table. Throws CouldNotCreate with the quoted path on any failure. The
    // file appears whole or not at all; when another workstation creates it at the same
    // moment, theirs is kept and opened.
    static DbfFile create(const std::string& path, std::span<const FieldDef> fields,
                          TableLanguage language, bool withIndex);
    // Validates the header; a damaged one throws CorruptTable naming the file. With
    // autoFixRecCount the count is corrected from the file size (and written back when
    // writable); without it, a count larger than the file holds is an error.
    static DbfFile open(const std::string& path, bool writable, bool autoFixRecCount);

    bool isOpen() const { return file_.isOpen(); }
    void close() { file_.close(); }
    const std::string& path() const { return file_.path(); }
    File& file() { return file_; }

    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // without regard to case; -1 when absent
    std::uint8_t version() const { return version_; }
    std::uint16_t headerLength() const { return headerLength_; }
    std::uint16_t recordLength() const { return recordLength_; }
    bool hasMemoFields() const;
    bool hasIndexFlag() const { return mdxFlag_; }
    std::uint8_t languageDriver() const { return languageDriver_; }
    Date lastUpdate() const { return lastUpdate_; }

    // The count as last read; `refreshRecordCount` reads it from disk again.
    std::uint32_t recordCount() const { return recordCount_; }
    std::uint32_t refreshRecordCount() const;

    // A record past the count last read makes the count be read again first: an index may
    // already hold a record another workstation has just appended.
    void readRecord(std::uint32_t recno, char* buffer) const;
    // `count` consecutive records from `first`, all within the known count.
    void readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;
    void writeRecord(std::uint32_t recno, const char* buffer);
    void writeRecords(std::uint32_t first, std::uint32_t count, const char* buffer);
    // Visits records 1..count in order, read in large chunks (rebuilds, checks, pack).
    void scan(std::uint32_t count, const std::function<void(std::uint32_t, const char*)>& visit) const;
    // Adds a record after the last one and raises the header's count; the caller holds the
    // append lock (or the file exclusive). Returns the new record number.
    std::uint32_t appendRecord(const char* buffer);
    // The two halves of appendRecord, for a caller that records the change in between: the
    // number the next record gets (the count read from disk, plus one), and the write of that
    // record, then of the count that makes it part of the table.
    std::uint32_t nextRecno();
    void writeAppended(std::uint32_t recno, const char* buffer);
    // Cuts off whatever lies past the last counted record (a record a stopped writer wrote
    // without raising the count), so that no later count correction takes it for a record.
    void discardUncounted();
    // Sets the count and cuts the file after it (exclusive only).
    void truncateTo(std::uint32_t count);

    // ---- Replacing the table's files as a whole (pack, zap; docs/crash-recovery.md) ----
    // An empty table at replacementOf(path()) with this one's header (fields, version,
    // language, index flag), open for writing.
    DbfFile createReplacement() const;
    // Adds records after the last one in one write, then raises the count (a table being
    // built, which nobody else has).
    void appendRecords(const char* buffer, std::uint32_t count);
    // The header's mark that the replacements of the table's files are being put in place:
    // the files at replacementOf() are the table now. Bytes 30 and 31, which dBase leaves 0.
    void markReplacement();
    bool replacementPending() const { return replacementPending_; }
    void setIndexFlag(bool on);
    // Stamps today's date as the last update when it is not already.
    void touch();

    // A record of blanks (live, every field empty).
    std::vector<char> blankRecord() const;

private:
    void readHeader(bool autoFixRecCount);
    void writeCountAndDate(std::uint32_t count);

    File file_;
    std::vector<FieldDef> fields_;
    std::uint8_t version_ = kVersionPlain;
    std::uint16_t headerLength_ = 0;
    std::uint16_t recordLength_ = 0;
    mutable std::uint32_t recordCount_ = 0;  // follows other workstations' appends
    std::vector<char> appendBuffer_;          // record and end-of-file mark, kept between appends
    bool mdxFlag_ = false;
    bool replacementPending_ = false;
    std::uint8_t languageDriver_ = 0;
    Date lastUpdate_;
};

}  // namespace korban::store
