#include "dbf_file.h"

#include "clock.h"
#include "errors.h"
#include "text_util.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

namespace korban::store {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::uint8_t kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kReplacementMarkAt = 30;
constexpr unsigned char kReplacementMark[2] = {'K', 'P'};

std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, std::uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

[[noreturn]] void badEntry(const std::string& entry, const std::string& why) {
    throw DbfError(ErrorCode::BadFieldList, "[" + entry + "] " + why);
}

int parseNumber(const std::string& text, const std::string& entry, const char* what) {
    int value = -1;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < 0)
        badEntry(entry, std::string(what) + " is not a number");
    return value;
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

FieldDef parseEntry(const std::string& entry) {
    if (std::count(entry.begin(), entry.end(), ',') != 3)
        badEntry(entry, "needs exactly three commas");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t comma = entry.find(',', start);
        parts.push_back(trimmed(entry.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        start = comma + 1;
    }
    FieldDef f;
    f.name = upper(parts[0]);
    if (!validName(f.name)) badEntry(entry, "field name must be 1 to 10 letters, digits or _");
    if (parts[1].size() != 1) badEntry(entry, "unknown field type");
    int width = parseNumber(parts[2], entry, "width");
    int decimals = parseNumber(parts[3], entry, "decimals");
    switch (std::toupper(static_cast<unsigned char>(parts[1][0]))) {
        case 'C':
            f.type = FieldType::Character;
            if (width < 1 || width > 254) badEntry(entry, "character width must be 1 to 254");
            decimals = 0;
            break;
        case 'N':
        case 'F':
            f.type = parts[1][0] == 'F' || parts[1][0] == 'f' ? FieldType::Float : FieldType::Numeric;
            if (width < 1 || width > 20) badEntry(entry, "numeric width must be 1 to 20");
            if (decimals > 0 && decimals > width - 2) badEntry(entry, "too many decimals for the width");
            break;
        case 'D': f.type = FieldType::Date; width = 8; decimals = 0; break;
        case 'L': f.type = FieldType::Logical; width = 1; decimals = 0; break;
        case 'M': f.type = FieldType::Memo; width = 10; decimals = 0; break;
        default: badEntry(entry, "unknown field type");
    }
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

}  // namespace

std::vector<FieldDef> parseFieldList(const std::vector<std::string>& entries) {
    std::vector<FieldDef> fields;
    for (const std::string& entry : entries) {
        if (trimmed(entry).empty()) continue;
        fields.push_back(parseEntry(entry));
    }
    if (fields.empty()) throw DbfError(ErrorCode::EmptyFieldList, "");
    std::set<std::string> names;
    std::uint32_t offset = 0;
    for (FieldDef& f : fields) {
        if (!names.insert(f.name).second) badEntry(f.name, "field name repeated");
        f.offset = static_cast<std::uint16_t>(offset);
        offset += f.width;
    }
    if (offset + 1 > 4000) throw DbfError(ErrorCode::BadFieldList, "record longer than 4000 bytes");
    return fields;
}

DbfFile DbfFile::create(const std::string& path, std::span<const FieldDef> fields,
                        TableLanguage language, bool withIndex) {
    if (fields.empty()) throw DbfError(ErrorCode::EmptyFieldList, "");
    const bool memo = std::any_of(fields.begin(), fields.end(),
                                  [](const FieldDef& f) { return f.type == FieldType::Memo; });
    const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 1;
    std::vector<unsigned char> header(headerLength + 1, 0);
    header[0] = memo ? kVersionMemo : kVersionPlain;
    const Date now = today();
    header[1] = static_cast<unsigned char>(now.year() - 1900);
    header[2] = static_cast<unsigned char>(now.month());
    header[3] = static_cast<unsigned char>(now.day());
    put16(&header[8], static_cast<std::uint16_t>(headerLength));
    std::uint32_t recordLength = 1;
    for (const FieldDef& f : fields) recordLength += f.width;
    put16(&header[10], static_cast<std::uint16_t>(recordLength));
    header[28] = withIndex ? 1 : 0;
    header[29] = language == TableLanguage::tlOem ? 0x02 : 0x03;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = &header[kHeaderSize + i * kDescriptorSize];
        std::memcpy(d, fields[i].name.data(), std::min<std::size_t>(fields[i].name.size(), 10));
        d[11] = static_cast<unsigned char>(fields[i].type);
        d[16] = fields[i].width;
        d[17] = fields[i].decimals;
    }
    header[headerLength - 1] = kTerminator;
    header[headerLength] = kEndOfFile;
    const std::string temporary = temporarySibling(path);
    try {
        File file = File::create(temporary);
        file.writeAt(0, header.data(), header.size());
    } catch (const DbfError&) {
        std::remove(temporary.c_str());
        throw DbfError(ErrorCode::CouldNotCreate, "\"" + path + "\"");
    }
    publishFile(temporary, path);
    return open(path, true, false);
}

DbfFile DbfFile::open(const std::string& path, bool writable, bool autoFixRecCount) {
    DbfFile table;
    table.file_ = File::open(path, writable ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    table.readHeader(autoFixRecCount);
    return table;
}

void DbfFile::readHeader(bool autoFixRecCount) {
    const std::string& name = file_.path();
    unsigned char h[kHeaderSize];
    if (file_.readAt(0, h, sizeof h) != sizeof h)
        throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (header truncated)");
    version_ = h[0];
    const std::uint8_t level = version_ & 0x07;
    if (level != 3 && level != 4)
        throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (not a dBase III/IV table)");
    lastUpdate_ = Date::fromYmd(1900 + h[1], h[2], h[3]);
    recordCount_ = get32(h + 4);
    headerLength_ = get16(h + 8);
    recordLength_ = get16(h + 10);
    mdxFlag_ = h[28] != 0;
    languageDriver_ = h[29];
    replacementPending_ = std::memcmp(h + kReplacementMarkAt, kReplacementMark, sizeof kReplacementMark) == 0;
    if (headerLength_ < kHeaderSize + kDescriptorSize + 1 || recordLength_ < 2)
        throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (bad header or record length)");

    std::vector<unsigned char> desc(headerLength_ - kHeaderSize);
    if (file_.readAt(kHeaderSize, desc.data(), desc.size()) != desc.size())
        throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (field descriptors truncated)");
    fields_.clear();
    std::uint32_t offset = 0;
    for (std::size_t pos = 0; pos + kDescriptorSize <= desc.size() && desc[pos] != kTerminator;
         pos += kDescriptorSize) {
        const unsigned char* d = &desc[pos];
        FieldDef f;
        f.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
        f.name = upper(trimmed(f.name));
        const char type = static_cast<char>(std::toupper(d[11]));
        if (std::string_view("CNFDLM").find(type) == std::string_view::npos || f.name.empty())
            throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (bad field descriptor " + std::to_string(fields_.size() + 1) + ")");
        f.type = static_cast<FieldType>(type);
        f.width = d[16];
        f.decimals = d[17];
        if (f.width == 0)
            throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (field " + f.name + " has width 0)");
        f.offset = static_cast<std::uint16_t>(offset);
        offset += f.width;
        fields_.push_back(std::move(f));
    }
    if (fields_.empty() || offset + 1 != recordLength_)
        throw DbfError(ErrorCode::CorruptTable, "\"" + name + "\" (record length does not match the fields)");

    const std::uint64_t size = file_.size();
    const std::uint64_t held = size > headerLength_ ? (size - headerLength_) / recordLength_ : 0;
    if (autoFixRecCount) {
        if (held != recordCount_) {
            recordCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(held, kMaxRecords));
            if (file_.writable()) {
                unsigned char c[4];
                put32(c, recordCount_);
                file_.writeAt(4, c, 4);
            }
        }
    } else if (recordCount_ > held) {
        throw DbfError(ErrorCode::CorruptTable,
                       "\"" + name + "\" (header counts " + std::to_string(recordCount_) +
                           " records, the file holds " + std::to_string(held) + ")");
    }
}

int DbfFile::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& f = fields_[i].name;
        if (f.size() == name.size() &&
            std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

bool DbfFile::hasMemoFields() const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const FieldDef& f) { return f.type == FieldType::Memo; });
}

std::uint32_t DbfFile::refreshRecordCount() const {
    unsigned char c[4];
    file_.readExact(4, c, 4);
    const std::uint32_t count = get32(c);
    // Another workstation may have raised the count; a count the file cannot hold means it is
    // in the middle of an append, so only the records fully present are taken.
    const std::uint64_t size = file_.size();
    const std::uint64_t held = size > headerLength_ ? (size - headerLength_) / recordLength_ : 0;
    recordCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, held));
    return recordCount_;
}

void DbfFile::readRecord(std::uint32_t recno, char* buffer) const {
    if (recno > recordCount_) refreshRecordCount();
    if (recno == 0 || recno > recordCount_)
        throw DbfError(ErrorCode::NoCurrentRecord, "\"" + file_.path() + "\" record " + std::to_string(recno));
    file_.readExact(headerLength_ + std::uint64_t(recno - 1) * recordLength_, buffer, recordLength_);
}

void DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const {
    if (first - 1 + std::uint64_t(count) > recordCount_) refreshRecordCount();
    if (first == 0 || count == 0 || first - 1 + std::uint64_t(count) > recordCount_)
        throw DbfError(ErrorCode::NoCurrentRecord, "\"" + file_.path() + "\" records " + std::to_string(first) +
                                                       "+" + std::to_string(count));
    file_.readExact(headerLength_ + std::uint64_t(first - 1) * recordLength_, buffer,
                    std::size_t(count) * recordLength_);
}

void DbfFile::scan(std::uint32_t count, const std::function<void(std::uint32_t, const char*)>& visit) const {
    constexpr std::uint32_t kChunk = 512;
    std::vector<char> chunk(std::size_t(std::min(count, kChunk)) * recordLength_);
    for (std::uint32_t first = 1; first <= count; first += kChunk) {
        const std::uint32_t n = std::min(kChunk, count - first + 1);
        readRecords(first, n, chunk.data());
        for (std::uint32_t i = 0; i < n; ++i) visit(first + i, chunk.data() + std::size_t(i) * recordLength_);
    }
}

void DbfFile::writeRecords(std::uint32_t first, std::uint32_t count, const char* buffer) {
    if (count == 0) return;
    if (first == 0 || first - 1 + std::uint64_t(count) > recordCount_)
        throw DbfError(ErrorCode::NoCurrentRecord, "\"" + file_.path() + "\" records " + std::to_string(first));
    file_.writeAt(headerLength_ + std::uint64_t(first - 1) * recordLength_, buffer, std::size_t(count) * recordLength_);
    touch();
}

void DbfFile::writeRecord(std::uint32_t recno, const char* buffer) {
    if (recno == 0 || recno > recordCount_)
        throw DbfError(ErrorCode::NoCurrentRecord, "\"" + file_.path() + "\" record " + std::to_string(recno));
    file_.writeAt(headerLength_ + std::uint64_t(recno - 1) * recordLength_, buffer, recordLength_);
    touch();
}

std::uint32_t DbfFile::appendRecord(const char* buffer) {
    const std::uint32_t recno = nextRecno();
    writeAppended(recno, buffer);
    return recno;
}

std::uint32_t DbfFile::nextRecno() {
    // Under the append lock the header's count is the truth: records are written before the
    // count that covers them, so it never counts a record the file lacks.
    unsigned char c[4];
    file_.readExact(4, c, 4);
    recordCount_ = get32(c);
    if (recordCount_ >= kMaxRecords)
        throw DbfError(ErrorCode::DiskFull, "\"" + file_.path() + "\" (too many records)");
    return recordCount_ + 1;
}

void DbfFile::writeAppended(std::uint32_t recno, const char* buffer) {
    // Record and end-of-file mark first, the count last: a workstation that stops between the
    // two leaves a table whose header still describes only complete records.
    appendBuffer_.assign(buffer, buffer + recordLength_);
    appendBuffer_.push_back(kEndOfFile);
    file_.writeAt(headerLength_ + std::uint64_t(recno - 1) * recordLength_, appendBuffer_.data(), appendBuffer_.size());
    writeCountAndDate(recno);
    recordCount_ = recno;
}

void DbfFile::discardUncounted() {
    const std::uint64_t end = headerLength_ + std::uint64_t(refreshRecordCount()) * recordLength_;
    if (file_.size() <= end + 1) return;
    file_.writeAt(end, &kEndOfFile, 1);
    file_.truncate(end + 1);
}

void DbfFile::truncateTo(std::uint32_t count) {
    const std::uint64_t end = headerLength_ + std::uint64_t(count) * recordLength_;
    file_.writeAt(end, &kEndOfFile, 1);
    file_.truncate(end + 1);
    writeCountAndDate(count);
    recordCount_ = count;
}

void DbfFile::writeCountAndDate(std::uint32_t count) {
    const Date now = today();
    unsigned char h[7];
    h[0] = static_cast<unsigned char>(now.year() - 1900);
    h[1] = static_cast<unsigned char>(now.month());
    h[2] = static_cast<unsigned char>(now.day());
    put32(h + 3, count);
    file_.writeAt(1, h, sizeof h);
    lastUpdate_ = now;
}

void DbfFile::touch() {
    const Date now = today();
    if (now == lastUpdate_) return;
    unsigned char h[3] = {static_cast<unsigned char>(now.year() - 1900),
                          static_cast<unsigned char>(now.month()),
                          static_cast<unsigned char>(now.day())};
    file_.writeAt(1, h, sizeof h);
    lastUpdate_ = now;
}

void DbfFile::setIndexFlag(bool on) {
    const unsigned char flag = on ? 1 : 0;
    file_.writeAt(28, &flag, 1);
    mdxFlag_ = on;
}

DbfFile DbfFile::createReplacement() const {
    std::vector<unsigned char> header(headerLength_ + 1);
    file_.readExact(0, header.data(), headerLength_);
    const Date now = today();
    header[1] = static_cast<unsigned char>(now.year() - 1900);
    header[2] = static_cast<unsigned char>(now.month());
    header[3] = static_cast<unsigned char>(now.day());
    put32(&header[4], 0);
    header[kReplacementMarkAt] = header[kReplacementMarkAt + 1] = 0;
    header[headerLength_] = kEndOfFile;
    const std::string path = replacementOf(file_.path());
    {
        File file = File::create(path);
        file.writeAt(0, header.data(), header.size());
    }
    return open(path, true, false);
}

void DbfFile::appendRecords(const char* buffer, std::uint32_t count) {
    if (count == 0) return;
    const std::uint64_t bytes = std::uint64_t(count) * recordLength_;
    std::vector<char> out(buffer, buffer + bytes);
    out.push_back(kEndOfFile);
    file_.writeAt(headerLength_ + std::uint64_t(recordCount_) * recordLength_, out.data(), out.size());
    writeCountAndDate(recordCount_ + count);
    recordCount_ += count;
}

void DbfFile::markReplacement() {
    file_.writeAt(kReplacementMarkAt, kReplacementMark, sizeof kReplacementMark);
    replacementPending_ = true;
}

std::vector<char> DbfFile::blankRecord() const { return std::vector<char>(recordLength_, ' '); }

}  // namespace korban::store
