// The .mdx file layer: reading the production indexes of the fixtures (dBase's own and other
// writers'), writing files byte-compatible with dBase, keeping each tag's tree right through
// random inserts and removals, seeks, bulk loading, damaged files and two processes at once.
#include "korban_test_paths.h"
#include "store/errors.h"
#include "store/mdx_file.h"
#include "store/mdx_journal.h"

#include "read_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace korban::store {
namespace {

namespace fs = std::filesystem;
using Entry = MdxFile::Entry;
using Mode = MdxFile::SeekMode;

// Creates a fresh directory with mkdtemp, which replaces the X's of the pattern with a unique
// name, and on destruction deletes it with everything in it, ignoring errors.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "korban-mdx-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Path of a file under the fixtures' dbase folder.
std::string fixture(const std::string& relative) { return std::string(KORBAN_FIXTURES_DIR) + "/dbase/" + relative; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writes value at offset at as four little-endian bytes, low byte first.
void patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Reads four little-endian bytes from the last one down: bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t read32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Every entry front to back, a page-full per call; bounded so that a broken tree cannot loop.
std::vector<Entry> walk(MdxFile& mdx, int tag) {
    std::vector<Entry> out;
    std::optional<Entry> at;
    while (out.size() < 2000000) {
        const std::vector<Entry> more = mdx.entriesAfter(tag, at, 500);
        if (more.empty()) break;
        out.insert(out.end(), more.begin(), more.end());
        at = more.back();
    }
    return out;
}

// entriesBefore answers backwards from the cursor, so the collected list runs from the end of the
// tag toward its front and is reversed at the end to match walk.
std::vector<Entry> walkBack(MdxFile& mdx, int tag) {
    std::vector<Entry> out;
    std::optional<Entry> at;
    while (out.size() < 2000000) {
        const std::vector<Entry> more = mdx.entriesBefore(tag, at, 500);
        if (more.empty()) break;
        out.insert(out.end(), more.begin(), more.end());
        at = more.back();
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// The same, one step per call.
std::vector<Entry> stepWalk(MdxFile& mdx, int tag) {
    std::vector<Entry> out;
    // first gives the front entry and next the one after a given entry; the bound stops a tree
    // that never ends.
    for (auto e = mdx.first(tag); e && out.size() < 2000000; e = mdx.next(tag, *e)) out.push_back(*e);
    return out;
}

std::vector<Entry> stepWalkBack(MdxFile& mdx, int tag) {
    std::vector<Entry> out;
    // last and prior walk from the back; the reversed list must equal walk's.
    for (auto e = mdx.last(tag); e && out.size() < 2000000; e = mdx.prior(tag, *e)) out.push_back(*e);
    std::reverse(out.begin(), out.end());
    return out;
}

// A character tag whose key expression is its own name, with no FOR condition.
TagInfo charTag(const std::string& name, int length, bool descending = false, bool unique = false) {
    return {name, name, "", KeyType::Character, length, descending, unique};
}

// Space-pads the text to length, or cuts a longer text down to it; character keys come back from a
// tag in this padded form.
std::string pad(std::string s, std::size_t length) {
    s.resize(length, ' ');
    return s;
}

// ---- fixtures ----

class MdxFixture : public ::testing::Test {
protected:
    // README.md marks the presence of the fixture tree; without it every fixture test is skipped.
    void SetUp() override {
        if (!fs::exists(fixture("README.md"))) GTEST_SKIP() << "fixtures missing";
    }
};

TEST_F(MdxFixture, ReadsTheFileDbaseWrote) {
    MdxFile mdx = MdxFile::open(fixture("jdbfdriver/TEST.MDX"), false);
    ASSERT_EQ(mdx.tags().size(), 2u);
    const TagInfo& t1 = mdx.tags()[0];
    const TagInfo& t2 = mdx.tags()[1];
    EXPECT_EQ(t1.name, "TEST1");
    EXPECT_EQ(t1.keyExpression, "TEST1");
    EXPECT_EQ(t1.keyType, KeyType::Character);
    EXPECT_EQ(t1.keyLength, 50);
    EXPECT_EQ(t2.keyExpression, "test2");
    EXPECT_EQ(t2.keyType, KeyType::Numeric);
    EXPECT_EQ(t2.keyLength, 12);
    EXPECT_FALSE(t1.unique || t1.descending || t2.unique || t2.descending);
    // findTag ignores case, so "test2" finds the second tag; an unknown name gives -1.
    EXPECT_EQ(mdx.findTag("test2"), 1);
    EXPECT_EQ(mdx.findTag("TEST3"), -1);

    const std::vector<Entry> names = walk(mdx, 0);
    ASSERT_EQ(names.size(), 3u);
    // Character keys come back padded to the key length of 50 and sorted bytewise, so "0test3"
    // comes before "test1".
    EXPECT_EQ(names[0], (Entry{pad("0test3", 50), 3}));
    EXPECT_EQ(names[1], (Entry{pad("test1", 50), 1}));
    EXPECT_EQ(names[2], (Entry{pad("test2", 50), 2}));

    // dBase's own numeric keys are byte for byte what encodeNumericKey writes.
    const std::vector<Entry> numbers = walk(mdx, 1);
    ASSERT_EQ(numbers.size(), 3u);
    // The numeric tag holds 10, 15 and 20 for records 1, 3 and 2.
    EXPECT_EQ(numbers[0], (Entry{encodeNumericKey(10), 1}));
    EXPECT_EQ(numbers[1], (Entry{encodeNumericKey(15), 3}));
    EXPECT_EQ(numbers[2], (Entry{encodeNumericKey(20), 2}));
    EXPECT_EQ(walkBack(mdx, 1), numbers);
    EXPECT_EQ(stepWalk(mdx, 1), numbers);
    EXPECT_EQ(stepWalkBack(mdx, 1), numbers);
    EXPECT_TRUE(mdx.checkStructure(0).empty());
    EXPECT_EQ(mdx.keyCount(1), 3u);
    // Opened with false, the file takes no changes, and insert throws DbfError.
    EXPECT_THROW(mdx.insert(0, "x", 4), DbfError);  // opened read-only
}

// Keys computed from the records of the .dbf by a small Python evaluator of the expressions
// these files use, so the check does not trust anything the index itself says.
class RecordKeys {
public:
    explicit RecordKeys(const TempDir& dir) : script_(dir.file("keys.py")) {
        // The script computes keys from the table itself. It reads the record count, the header
        // and record lengths and the field descriptors, turns N and F fields into numbers (blank
        // as 0) and leaves other fields as raw bytes, and rewrites each key expression into
        // Python, mapping UPPER, LTRIM, TRIM, RTRIM and STR to helpers and field names to record
        // values. Of the FOR conditions, only .FALSE. and .NOT. DELETED() are understood; any
        // other lets every record in.
        writeAll(script_, R"PY(
import sys, struct, re
def read_dbf(path):
    d = open(path, 'rb').read()
    n = struct.unpack_from('<I', d, 4)[0]; hl, rl = struct.unpack_from('<HH', d, 8)
    fields = []; off = 1; p = 32
    while d[p] != 0x0D:
        name = d[p:p+11].split(b'\0')[0].decode(); typ = chr(d[p+11]); ln = d[p+16]
        fields.append((name.upper(), typ, ln, off)); off += ln; p += 32
    for i in range(n):
        r = d[hl + i*rl: hl + (i+1)*rl]
        v = {}
        for name, typ, ln, o in fields:
            raw = r[o:o+ln]
            v[name] = (float(raw.strip(b' \0') or 0)) if typ in 'NF' else raw
        yield i + 1, r[0:1] == b'*', v
def up(b): return b.upper()
def lt(b): return b.lstrip(b' ')
def rt(b): return b.rstrip(b' ')
def st(n, w=10, dec=0): return ('%.*f' % (int(dec), n)).encode().rjust(int(w))
funcs = {'UPPER': 'up', 'LTRIM': 'lt', 'TRIM': 'rt', 'RTRIM': 'rt', 'STR': 'st'}
def py(expr):
    return re.sub(r'[A-Za-z_][A-Za-z0-9_]*',
                  lambda m: funcs.get(m.group(0).upper(), "v[%r]" % m.group(0).upper()), expr)
recs = list(read_dbf(sys.argv[1]))
for n, definition in enumerate(sys.argv[2:]):
    expr, cond = definition.split('|')
    for recno, deleted, v in recs:
        if cond == '.FALSE.' or (cond == '.NOT. DELETED()' and deleted): continue
        k = eval(py(expr))
        print(n, recno, k.hex() if isinstance(k, bytes) else repr(k))
)PY");
    }

    // Per tag the expected (key, recno) pairs, keys encoded as the tag stores them.
    std::vector<std::vector<Entry>> of(const std::string& dbf, std::span<const TagInfo> tags) const {
        // Each tag is one argument, its key and FOR expressions joined by '|', which the script
        // splits apart again.
        std::string command = "/usr/bin/python3 '" + script_ + "' '" + dbf + "'";
        for (const TagInfo& tag : tags) command += " '" + tag.keyExpression + "|" + tag.forExpression + "'";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        // Reads the script's whole output; a failed popen leaves it empty, so every tag then
        // expects no entries.
        for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        if (pipe) pclose(pipe);
        std::vector<std::vector<Entry>> result(tags.size());
        std::istringstream lines(out);
        std::size_t tag;
        std::uint32_t recno;
        std::string value;
        // Each line holds tag number, record number and key; reading stops at the first line that
        // does not parse.
        while (lines >> tag >> recno >> value) {
            const TagInfo& info = tags[tag];
            std::string key;
            if (info.keyType == KeyType::Numeric) {
                // A numeric key arrives as Python's repr of a float and is encoded the way the tag
                // stores numbers.
                key = encodeNumericKey(std::stod(value));
            } else {
                // A character key arrives as hex, two digits per byte ("4142" is "AB"), and is
                // then cut or padded to the tag's key length.
                for (std::size_t i = 0; i + 1 < value.size(); i += 2) key.push_back(static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16)));
                key = pad(key.substr(0, static_cast<std::size_t>(info.keyLength)), static_cast<std::size_t>(info.keyLength));
            }
            result[tag].push_back({key, recno});
        }
        return result;
    }

private:
    std::string script_;
};

// Entries as comparable values: numeric keys of other writers differ in bytes, not in value.
std::vector<std::pair<std::string, std::uint32_t>> byValue(const std::vector<Entry>& entries, KeyType type) {
    // sortableKey turns each key into a form that compares by value, and sorting the pairs makes
    // the stored order of equal keys irrelevant.
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const Entry& e : entries) out.push_back({sortableKey(type, e.key), e.recno});
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MdxFixture, EveryTagAgreesWithTheRecords) {
    // The expected keys come from python3, so the test is skipped without it.
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    TempDir dir;
    RecordKeys records(dir);
    const std::vector<std::string> tables = {"jdbfdriver/TEST", "siemens-toolbox/siprom/SIPROM",
                                             "siemens-toolbox/siprom/CHANGELOG", "siemens-toolbox/YDBs-15940/SYMLIST",
                                             "siemens-toolbox/ombstx-00000001/BAUSTEIN"};
    std::size_t tagsSeen = 0;
    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        MdxFile mdx = MdxFile::open(fixture(table + ".MDX"), false);
        const auto expected = records.of(fixture(table + ".DBF"), mdx.tags());
        for (std::size_t t = 0; t < mdx.tags().size(); ++t) {
            const TagInfo& tag = mdx.tags()[t];
            SCOPED_TRACE(tag.name);
            const int n = static_cast<int>(t);
            const std::vector<Entry> entries = walk(mdx, n);
            // Adjacent entries must never go down in compareKeys order.
            for (std::size_t i = 1; i < entries.size(); ++i)
                EXPECT_LE(compareKeys(tag.keyType, entries[i - 1].key, entries[i].key), 0) << "order at " << i;
            // Equal keys are not in record order in these files, so compare as sets.
            EXPECT_EQ(byValue(entries, tag.keyType), byValue(expected[t], tag.keyType));
            EXPECT_EQ(walkBack(mdx, n), entries);
            EXPECT_EQ(stepWalk(mdx, n), entries);
            EXPECT_EQ(mdx.keyCount(n), entries.size());
            EXPECT_TRUE(mdx.checkStructure(n).empty());
            ++tagsSeen;
        }
    }
    // The five tables hold 17 tags in all, so the count shows that no table's tags were skipped.
    EXPECT_EQ(tagsSeen, 17u);
}

TEST_F(MdxFixture, ReadsFlagsAndConditionsOfOtherWriters) {
    MdxFile baustein = MdxFile::open(fixture("siemens-toolbox/ombstx-00000001/BAUSTEIN.MDX"), false);
    const TagInfo& typNumber = baustein.tags()[1];
    EXPECT_EQ(typNumber.name, "TYPNUMBER_");
    EXPECT_EQ(typNumber.keyExpression, "TYP + NUMMER");
    // This tag indexes only live records and allows one entry per key.
    EXPECT_EQ(typNumber.forExpression, ".NOT. DELETED()");
    EXPECT_TRUE(typNumber.unique);
    EXPECT_TRUE(baustein.tags()[0].unique);

    MdxFile symlist = MdxFile::open(fixture("siemens-toolbox/YDBs-15940/SYMLIST.MDX"), false);
    const int hist = symlist.findTag("__ophist");
    ASSERT_EQ(hist, 4);
    EXPECT_EQ(symlist.tags()[4].forExpression, ".FALSE.");
    // A tag whose FOR condition is .FALSE. holds no entries, so first finds none.
    EXPECT_FALSE(symlist.first(hist));
    EXPECT_EQ(symlist.tags()[1].keyExpression, "UPPER(LTRIM(TRIM(_SKZ)))");

    // A number written as 35 05 10 by that writer is found with dBase's 35 29 10.
    bool found = false;
    // An Exact seek takes an encoded key and reports through the pointer whether it matched.
    auto e = baustein.seek(0, encodeNumericKey(10), Mode::Exact, &found);
    EXPECT_TRUE(found);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->recno, 10u);
}

TEST_F(MdxFixture, ChangesFilesOfOtherWriters) {
    TempDir dir;
    const std::string copy = dir.file("CHANGELOG.MDX");
    // Works on a copy, opened for writing, so the fixture stays as it is.
    fs::copy_file(fixture("siemens-toolbox/siprom/CHANGELOG.MDX"), copy);
    MdxFile mdx = MdxFile::open(copy, true);
    const int user = mdx.findTag("USER_TAG");
    const std::string win2 = pad("Win2", 32);
    // The three equal keys are stored in reverse record order; the middle one is still found.
    EXPECT_TRUE(mdx.remove(user, win2, 2));
    EXPECT_FALSE(mdx.remove(user, win2, 2));
    // Keys shorter than the tag are padded to its 32 bytes, as the walk below shows.
    EXPECT_TRUE(mdx.insert(user, "Win1", 4));
    EXPECT_TRUE(mdx.insert(user, "Win3", 5));
    const std::vector<Entry> entries = walk(mdx, user);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front(), (Entry{pad("Win1", 32), 4}));
    EXPECT_EQ(entries.back(), (Entry{pad("Win3", 32), 5}));
    EXPECT_TRUE(mdx.checkStructure(user).empty());

    const int level = mdx.findTag("LEVEL_TAG");
    // -1 sorts below every stored value, so record 9 comes first.
    EXPECT_TRUE(mdx.insert(level, encodeNumericKey(-1), 9));
    EXPECT_EQ(mdx.first(level)->recno, 9u);
    EXPECT_TRUE(mdx.remove(level, encodeNumericKey(0), 1));  // stored as 34 01 by that writer
    EXPECT_EQ(mdx.keyCount(level), 3u);
}

// The same two tags and the same three records as the dBase-written fixture give the same
// bytes, apart from dates and the change counters.
TEST_F(MdxFixture, WritesWhatDbaseWrites) {
    TempDir dir;
    // The numeric tag is given key length 0, yet the header comparison below needs create to give
    // it the length of the fixture's numeric tag, 12.
    const std::vector<TagInfo> tags = {charTag("TEST1", 50), {"TEST2", "test2", "", KeyType::Numeric, 0, false, false}};
    MdxFile mdx = MdxFile::create(dir.file("TEST.MDX"), "TEST.DBF", tags);
    // The inserts follow record order, alternating between the two tags.
    ASSERT_TRUE(mdx.insert(0, "test1", 1));
    ASSERT_TRUE(mdx.insert(1, encodeNumericKey(10), 1));
    ASSERT_TRUE(mdx.insert(0, "test2", 2));
    ASSERT_TRUE(mdx.insert(1, encodeNumericKey(20), 2));
    ASSERT_TRUE(mdx.insert(0, "0test3", 3));
    ASSERT_TRUE(mdx.insert(1, encodeNumericKey(15), 3));

    const std::string ours = readAll(dir.file("TEST.MDX"));
    const std::string theirs = readAll(fixture("jdbfdriver/TEST.MDX"));
    // The same size means the same number of 512-byte pages.
    ASSERT_EQ(ours.size(), theirs.size());
    const auto same = [&](std::size_t from, std::size_t to) {
        EXPECT_EQ(ours.substr(from, to - from), theirs.substr(from, to - from)) << "bytes " << from << ".." << to;
    };
    same(0, 1);        // version
    same(4, 44);       // table name, block size, tag count, page count, free list
    same(512, 608);    // tag table (dBase leaves garbage after the last entry)
    // The two tag headers start at pages 4 and 8; each comparison leaves out the bytes that differ
    // between writers, such as those the heading comment names.
    for (std::size_t header : {0x800u, 0x1000u}) {
        same(header, header + 20);        // root, size, format, type, lengths
        same(header + 21, header + 256);  // unique flag, key expression, leaf pointers
        same(header + 476, header + 512); // the single-field description
        same(header + 512, header + 1024);
    }
    // The leaves sit at pages 6 and 10 (0xC00 and 0x1400).
    same(0xC00, 0x1000);   // leaf of TEST1
    same(0x1400, 0x1800);  // leaf of TEST2
}

// ---- creating ----

TEST(MdxCreate, RejectsWhatCannotBeStored) {
    TempDir dir;
    const std::string path = dir.file("T.MDX");
    // Returns the error code create throws, or the default ErrorCode{} when create succeeds.
    const auto code = [&](std::vector<TagInfo> tags) {
        try {
            MdxFile::create(path, "T", tags);
        } catch (const DbfError& e) {
            return e.code();
        }
        return ErrorCode{};
    };
    std::vector<TagInfo> many;
    // 48 tags exceed the limit; one fewer is accepted, and all 47 read back.
    for (int i = 0; i < 48; ++i) many.push_back(charTag(std::string("T") + std::to_string(i), 5));
    EXPECT_EQ(code(many), ErrorCode::TooManyTags);
    many.pop_back();
    EXPECT_EQ(code(many), ErrorCode{});
    EXPECT_EQ(MdxFile::open(path, false).tags().size(), 47u);

    // Key length 101 is one past the largest a tag may store, 100.
    EXPECT_EQ(code({charTag("LONG", 101)}), ErrorCode::KeyTooLong);
    // Refused as well: an empty name, an 11-character name, a name with a space, a second name
    // equal to the first apart from case, and a key expression of 221 characters.
    EXPECT_EQ(code({charTag("", 5)}), ErrorCode::CouldNotCreate);
    EXPECT_EQ(code({charTag("ELEVENCHARS", 5)}), ErrorCode::CouldNotCreate);
    EXPECT_EQ(code({charTag("A B", 5)}), ErrorCode::CouldNotCreate);
    EXPECT_EQ(code({charTag("name", 5), charTag("NAME", 5)}), ErrorCode::CouldNotCreate);
    EXPECT_EQ(code({{"X", std::string(221, 'A'), "", KeyType::Character, 5, false, false}}), ErrorCode::CouldNotCreate);
}

TEST(MdxCreate, KeepsTheTagDefinitions) {
    TempDir dir;
    const std::vector<TagInfo> tags = {
        {"DATOS_A1", "codigo", "", KeyType::Numeric, 12, false, true},
        {"by_date", "DTOS (FECHA)+tienda_o+ TIENDA_D", "TIPO ='A'", KeyType::Character, 14, true, false},
        {"Fecha", "FECHA", ".NOT. DELETED()", KeyType::Date, 8, false, false},
    };
    MdxFile::create(dir.file("DATOS.MDX"), "/data/DATOS.DBF", tags);
    MdxFile mdx = MdxFile::open(dir.file("DATOS.MDX"), false);
    ASSERT_EQ(mdx.tags().size(), 3u);
    // Names are stored upper-cased, and findTag matches them in any case.
    EXPECT_EQ(mdx.tags()[1].name, "BY_DATE");
    EXPECT_EQ(mdx.findTag("By_Date"), 1);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const TagInfo& t = mdx.tags()[i];
        // Expressions come back exactly as given, spaces and lower case kept.
        EXPECT_EQ(t.keyExpression, tags[i].keyExpression);
        EXPECT_EQ(t.forExpression, tags[i].forExpression);
        EXPECT_EQ(t.keyType, tags[i].keyType);
        EXPECT_EQ(t.keyLength, tags[i].keyLength);
        EXPECT_EQ(t.descending, tags[i].descending);
        EXPECT_EQ(t.unique, tags[i].unique);
        // A new tag has no entries.
        EXPECT_FALSE(mdx.first(static_cast<int>(i)));
    }
    const std::string bytes = readAll(dir.file("DATOS.MDX"));
    // The header stores the table's base name, without folder or extension, NUL-ended from byte 4.
    EXPECT_EQ(bytes.substr(4, 6), std::string("DATOS\0", 6));
}

// ---- random changes against a model ----

struct Config {
    const char* name;
    KeyType type;
    int length;
    bool descending;
    bool unique;
    // How many different keys the test draws from; small counts such as 12 give long runs of equal
    // keys that spread over many pages.
    int distinctKeys;
};

class ModelTest : public ::testing::TestWithParam<Config> {
protected:
    // Maps n to a key of the tag's type: numbers step by 2.5 centred on zero (n = 0 with 500 keys
    // gives -625), dates three days apart, and text "K" plus five digits of n × 7 mod 100000
    // padded to the key length, so n = 3 gives "K00021".
    std::string keyFor(int n) const {
        const Config& c = GetParam();
        switch (c.type) {
        case KeyType::Numeric: return encodeNumericKey((n - c.distinctKeys / 2) * 2.5);
        case KeyType::Date: return encodeDateKey(Date::fromYmd(2020, 1, 1).addDays(n * 3));
        case KeyType::Character: break;
        }
        char text[16];
        std::snprintf(text, sizeof text, "K%05d", n * 7 % 100000);
        return pad(text, static_cast<std::size_t>(c.length));
    }
};

TEST_P(ModelTest, RandomInsertsAndRemovalsKeepTheTreeRight) {
    const Config& c = GetParam();
    TempDir dir;
    const TagInfo tag{"T", "T", "", c.type, c.length, c.descending, c.unique};
    MdxFile mdx = MdxFile::create(dir.file("M.MDX"), "M", std::vector<TagInfo>{tag});
    // The model's order mirrors the tag: key order, reversed for a descending tag, then record
    // number ascending in both cases.
    const auto less = [&](const Entry& a, const Entry& b) {
        int k = compareKeys(c.type, a.key, b.key);
        if (c.descending) k = -k;
        return k != 0 ? k < 0 : a.recno < b.recno;
    };
    std::set<Entry, decltype(less)> model(less);
    std::mt19937 random(20261213);
    // pick(n) is a repeatable random number in 0..n-1.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    // Checks the structure, all four ways of walking against the model, and the key count.
    const auto check = [&]() {
        EXPECT_EQ(mdx.checkStructure(0), std::vector<std::string>{});
        const std::vector<Entry> expected(model.begin(), model.end());
        ASSERT_EQ(walk(mdx, 0), expected);
        ASSERT_EQ(walkBack(mdx, 0), expected);
        ASSERT_EQ(stepWalk(mdx, 0), expected);
        ASSERT_EQ(stepWalkBack(mdx, 0), expected);
        EXPECT_EQ(mdx.keyCount(0), model.size());
    };
    for (int round = 0; round < 4; ++round) {
        for (int op = 0; op < 1500; ++op) {
            // Every hundredth operation is a batch of 40 changes, about two thirds of them
            // inserts, applied in one call.
            if (op % 100 == 99) {
                // A batch of changes in one call gives what the same calls one by one give.
                std::vector<Entry> entries;
                std::vector<KeyChange> batch;
                for (int i = 0; i < 40; ++i) entries.push_back({keyFor(pick(c.distinctKeys)), static_cast<std::uint32_t>(1 + pick(20000))});
                for (const Entry& e : entries) batch.push_back({pick(3) ? KeyChange::Insert : KeyChange::Remove, 0, e.key, e.recno});
                const std::vector<bool> results = mdx.apply(batch);
                // The model takes the changes in batch order, so each change sees the effect of
                // the ones before it, and each result must match.
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    const Entry& e = entries[i];
                    bool expected = false;
                    if (batch[i].action == KeyChange::Remove) {
                        expected = model.erase(e) > 0;
                    } else {
                        // A unique tag refuses any entry whose key is present under any record; a
                        // plain tag refuses only the same key with the same record.
                        expected = c.unique ? std::none_of(model.begin(), model.end(), [&](const Entry& m) {
                            return compareKeys(c.type, m.key, e.key) == 0;
                        }) : model.count(e) == 0;
                        if (expected) model.insert(e);
                    }
                    ASSERT_EQ(results[i], expected) << i;
                }
                continue;
            }
            // Six in ten operations insert, and every operation inserts when the model is empty;
            // the rest split between removing a present entry, which must succeed, and removing a
            // random one, which may be absent.
            if (pick(10) < 6 || model.empty()) {
                const Entry e{keyFor(pick(c.distinctKeys)), static_cast<std::uint32_t>(1 + pick(20000))};
                const bool present = c.unique ? std::any_of(model.begin(), model.end(), [&](const Entry& m) {
                    return compareKeys(c.type, m.key, e.key) == 0;
                }) : model.count(e) > 0;
                ASSERT_EQ(mdx.insert(0, e.key, e.recno), !present);
                if (!present) model.insert(e);
            } else if (pick(2) == 0) {
                auto it = std::next(model.begin(), pick(static_cast<int>(model.size())));
                ASSERT_TRUE(mdx.remove(0, it->key, it->recno));
                model.erase(it);
            } else {
                const Entry e{keyFor(pick(c.distinctKeys)), static_cast<std::uint32_t>(1 + pick(20000))};
                ASSERT_EQ(mdx.remove(0, e.key, e.recno), model.erase(e) > 0);
            }
        }
        check();
        // Neighbours of entries that are not in the index.
        for (int i = 0; i < 50; ++i) {
            // next must give the first entry after the probe and prior the last one before it, in
            // model order, whether or not the probe is stored.
            const Entry probe{keyFor(pick(c.distinctKeys)), static_cast<std::uint32_t>(1 + pick(20000))};
            auto after = model.upper_bound(probe);
            auto next = mdx.next(0, probe);
            ASSERT_EQ(next.has_value(), after != model.end());
            if (next) {
                EXPECT_EQ(*next, *after);
            }
            auto before = model.lower_bound(probe);
            auto prior = mdx.prior(0, probe);
            ASSERT_EQ(prior.has_value(), before != model.begin());
            if (prior) {
                EXPECT_EQ(*prior, *std::prev(before));
            }
        }
    }
    // Removing everything leaves an empty, sound tree that takes keys again.
    while (!model.empty()) {
        auto it = std::next(model.begin(), pick(static_cast<int>(model.size())));
        ASSERT_TRUE(mdx.remove(0, it->key, it->recno));
        model.erase(it);
    }
    check();
    // A tree emptied by removals must take a new key.
    EXPECT_TRUE(mdx.insert(0, keyFor(1), 1));
    EXPECT_EQ(mdx.keyCount(0), 1u);
}

// The instances cover short keys with many distinct values, long keys with only 12 values,
// descending, unique, numeric (also unique and descending) and date tags.
INSTANTIATE_TEST_SUITE_P(
    Tags, ModelTest,
    ::testing::Values(Config{"Character", KeyType::Character, 10, false, false, 3000},
                      Config{"LongDuplicates", KeyType::Character, 100, false, false, 12},
                      Config{"Descending", KeyType::Character, 30, true, false, 400},
                      Config{"Unique", KeyType::Character, 8, false, true, 2500},
                      Config{"Numeric", KeyType::Numeric, 12, false, false, 500},
                      Config{"NumericUniqueDescending", KeyType::Numeric, 12, true, true, 3000},
                      Config{"Date", KeyType::Date, 8, false, false, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- seeking ----

TEST(MdxSeek, FindsByPrefixExactlyOrNear) {
    TempDir dir;
    const std::vector<TagInfo> tags = {charTag("CODE", 6), charTag("DOWN", 6, true),
                                       {"NUM", "NUM", "", KeyType::Numeric, 12, false, false}};
    MdxFile mdx = MdxFile::create(dir.file("S.MDX"), "S", tags);
    // In ascending order the keys run "1" (3), "10" (5), "12" (2), "12" (7), "2" (1), "20" (6),
    // "ABC" (4); tag 1 holds them in reverse order of key.
    const std::vector<std::string> codes = {"2", "12", "1", "ABC", "10", "20", "12"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto recno = static_cast<std::uint32_t>(i + 1);
        mdx.insert(0, codes[i], recno);
        mdx.insert(1, codes[i], recno);
    }
    for (int n : {5, 12, 100, 7}) mdx.insert(2, encodeNumericKey(n), static_cast<std::uint32_t>(n));

    struct Case {
        int tag;
        std::string key;
        Mode mode;
        bool found;
        std::optional<Entry> at;
    };
    // Partial finds the first key beginning with the text; Exact needs the padded key to match;
    // Near counts as found on a prefix match and otherwise lands on the following key ("13" lands
    // on "2"), or on nothing past the end. A miss of Partial or Exact gives no entry, and an empty
    // text matches the first key.
    const std::vector<Case> cases = {
        {0, "1", Mode::Partial, true, Entry{pad("1", 6), 3}},
        {0, "12", Mode::Partial, true, Entry{pad("12", 6), 2}},
        {0, "3", Mode::Partial, false, std::nullopt},
        {0, "1", Mode::Exact, true, Entry{pad("1", 6), 3}},
        {0, "12", Mode::Exact, true, Entry{pad("12", 6), 2}},
        {0, "13", Mode::Exact, false, std::nullopt},
        {0, "13", Mode::Near, false, Entry{pad("2", 6), 1}},
        {0, "A", Mode::Near, true, Entry{pad("ABC", 6), 4}},
        {0, "ZZ", Mode::Near, false, std::nullopt},
        {0, "", Mode::Partial, true, Entry{pad("1", 6), 3}},
        {1, "1", Mode::Partial, true, Entry{pad("12", 6), 2}},  // descending: the largest first
        {1, "13", Mode::Near, false, Entry{pad("12", 6), 2}},
        {1, "0", Mode::Near, false, std::nullopt},
        {2, encodeNumericKey(12), Mode::Exact, true, Entry{encodeNumericKey(12), 12}},
        {2, encodeNumericKey(12), Mode::Partial, true, Entry{encodeNumericKey(12), 12}},
        {2, encodeNumericKey(11.5), Mode::Near, false, Entry{encodeNumericKey(12), 12}},
        {2, encodeNumericKey(11.5), Mode::Exact, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // found starts opposite to the expected value, so a seek that never sets it is caught.
        bool found = !c.found;
        const auto at = mdx.seek(c.tag, c.key, c.mode, &found);
        EXPECT_EQ(found, c.found) << c.tag << " '" << c.key << "' " << static_cast<int>(c.mode);
        EXPECT_EQ(at, c.at) << c.tag << " '" << c.key << "' " << static_cast<int>(c.mode);
    }
    EXPECT_THROW(mdx.seek(2, "12", Mode::Exact), DbfError);  // numeric tags take encoded keys
}

// ---- bulk loading and emptying ----

TEST(MdxBuild, LoadsSortedPackedPages) {
    TempDir dir;
    const std::vector<TagInfo> tags = {charTag("NAME", 12), charTag("ONCE", 12, false, true), charTag("DOWN", 12, true)};
    MdxFile mdx = MdxFile::create(dir.file("B.MDX"), "B", tags);
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    std::mt19937 random(5);
    // 100,000 records share 30,000 key values and are shuffled, so many keys repeat.
    for (std::uint32_t r = 1; r <= 100000; ++r) entries.push_back({std::string("N") + std::to_string(random() % 30000), r});
    std::shuffle(entries.begin(), entries.end(), random);

    std::vector<Entry> expected;
    for (const auto& [key, recno] : entries) expected.push_back({pad(key, 12), recno});
    // Ascending tag order: key, then record number.
    std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    // build takes the unsorted pairs and orders them for each tag.
    for (int tag = 0; tag < 3; ++tag) mdx.build(tag, entries);

    EXPECT_EQ(walk(mdx, 0), expected);
    std::vector<Entry> firsts;
    for (const Entry& e : expected)
        if (firsts.empty() || firsts.back().key != e.key) firsts.push_back(e);
    EXPECT_EQ(walk(mdx, 1), firsts);  // a unique tag keeps the lowest record of each key
    std::vector<Entry> down = walk(mdx, 2);
    ASSERT_EQ(down.size(), expected.size());
    EXPECT_EQ(down.front().key, expected.back().key);
    // Descending order reverses only the keys; records with equal keys stay in ascending record
    // order.
    EXPECT_TRUE(std::is_sorted(down.begin(), down.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key > b.key : a.recno < b.recno;
    }));
    for (int tag = 0; tag < 3; ++tag) EXPECT_TRUE(mdx.checkStructure(tag).empty()) << tag;

    // Rebuilding reuses the pages of the old tree; changes after a build keep working.
    const auto size = fs::file_size(dir.file("B.MDX"));
    mdx.build(0, entries);
    EXPECT_EQ(fs::file_size(dir.file("B.MDX")), size);
    EXPECT_TRUE(mdx.insert(0, "N0", 100001));
    EXPECT_TRUE(mdx.remove(0, expected[500].key, expected[500].recno));
    EXPECT_EQ(mdx.keyCount(0), expected.size());
    EXPECT_TRUE(mdx.checkStructure(0).empty());

    // An empty build leaves the tag empty and sound.
    mdx.build(2, {});
    EXPECT_FALSE(mdx.first(2));
    EXPECT_TRUE(mdx.checkStructure(2).empty());
}

// Records usually arrive in key order or in its reverse; such input, with and without equal
// keys, must load exactly as a shuffled one. Numeric keys check the unique tag by value.
TEST(MdxBuild, InputInOrderOrReversedLoadsLikeAnyOther) {
    TempDir dir;
    const std::vector<TagInfo> tags = {charTag("UP", 8), charTag("DOWN", 8, true), charTag("ONCE", 8, false, true),
                                       {"NUM", "N", "", KeyType::Numeric, 12, false, true}};
    MdxFile mdx = MdxFile::create(dir.file("O.MDX"), "O", tags);
    for (const bool ties : {false, true}) {
        for (const bool reversed : {false, true}) {
            std::vector<std::pair<std::string, std::uint32_t>> entries;
            for (std::uint32_t r = 1; r <= 3000; ++r) {
                // With ties, n = r / 3, so records 1 and 2 share 0, records 3 to 5 share 1, and so
                // on; 5000 - n makes the keys fall as the records rise.
                const std::uint32_t n = ties ? r / 3 : r;
                char text[16];
                std::snprintf(text, sizeof text, "%07u", reversed ? 5000 - n : n);
                entries.push_back({pad(text, 8), r});
            }
            std::vector<Entry> up;
            for (const auto& [key, recno] : entries) up.push_back({key, recno});
            std::sort(up.begin(), up.end(), [](const Entry& a, const Entry& b) { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); });
            std::vector<Entry> down = up, once;
            // stable_sort keeps ascending record order within equal keys, which the descending tag
            // must give too.
            std::stable_sort(down.begin(), down.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
            for (const Entry& e : up)
                if (once.empty() || once.back().key != e.key) once.push_back(e);
            const std::string label = std::string(ties ? "ties " : "") + (reversed ? "reversed" : "in order");
            for (int tag = 0; tag < 3; ++tag) mdx.build(tag, entries);
            EXPECT_EQ(walk(mdx, 0), up) << label;
            EXPECT_EQ(walk(mdx, 1), down) << label;
            EXPECT_EQ(walk(mdx, 2), once) << label;

            std::vector<std::pair<std::string, std::uint32_t>> numbers;
            // stod reads the zero-padded digits and stops at the padding spaces, so each distinct
            // key becomes its number.
            for (const Entry& e : once) numbers.push_back({encodeNumericKey(std::stod(e.key)), e.recno});
            std::reverse(numbers.begin(), numbers.end());
            // A duplicate value from record 65535, listed last; the unique tag must keep the lower
            // record it already holds for that value, leaving exactly one entry per value.
            numbers.push_back({encodeNumericKey(std::stod(once.front().key)), 0xFFFFu});  // a later record, same value
            mdx.build(3, numbers);
            const std::vector<Entry> held = walk(mdx, 3);
            ASSERT_EQ(held.size(), once.size()) << label;
            EXPECT_EQ(held.front().recno, once.front().recno) << label;
        }
    }
}

TEST(MdxBuild, ClearEmptiesEveryTagAndShrinksTheFile) {
    TempDir dir;
    MdxFile mdx = MdxFile::create(dir.file("Z.MDX"), "Z", std::vector<TagInfo>{charTag("A", 20), charTag("B", 20)});
    // The size of the file with two empty tags.
    const auto emptySize = fs::file_size(dir.file("Z.MDX"));
    for (std::uint32_t r = 1; r <= 3000; ++r) {
        mdx.insert(0, std::string("A") + std::to_string(r), r);
        mdx.insert(1, "B" + std::to_string(r % 10), r);
    }
    mdx.clear();
    // clear gives back every page, so the file returns to its empty size.
    EXPECT_EQ(fs::file_size(dir.file("Z.MDX")), emptySize);
    for (int tag = 0; tag < 2; ++tag) {
        EXPECT_FALSE(mdx.first(tag));
        EXPECT_TRUE(mdx.checkStructure(tag).empty());
    }
    EXPECT_TRUE(mdx.insert(1, "again", 1));
    EXPECT_EQ(walk(mdx, 1), (std::vector<Entry>{{pad("again", 20), 1}}));
}

TEST(MdxBuild, FreedPagesAreUsedAgain) {
    TempDir dir;
    const std::string path = dir.file("F.MDX");
    MdxFile mdx = MdxFile::create(path, "F", std::vector<TagInfo>{charTag("A", 40), charTag("B", 40)});
    // 7919 shares no factor with 2000, so r × 7919 mod 2000 for r = 1..2000 gives each of 0..1999
    // once, in scattered order: 2000 distinct keys.
    const auto fill = [&](int tag) {
        for (std::uint32_t r = 1; r <= 2000; ++r) ASSERT_TRUE(mdx.insert(tag, "key" + std::to_string(r * 7919 % 2000), r));
    };
    fill(0);
    const auto size = fs::file_size(path);
    for (std::uint32_t r = 1; r <= 2000; ++r) ASSERT_TRUE(mdx.remove(0, "key" + std::to_string(r * 7919 % 2000), r));
    EXPECT_EQ(mdx.keyCount(0), 0u);
    fill(1);  // the other tag takes the blocks the first one gave back
    // The file does not grow.
    EXPECT_EQ(fs::file_size(path), size);
    EXPECT_TRUE(mdx.checkStructure(1).empty());
}

// ---- damaged files ----

class MdxDamage : public ::testing::Test {
protected:
    // A file whose first tag has a three-level tree, and its bytes.
    void SetUp() override {
        path = dir.file("D.MDX");
        MdxFile mdx = MdxFile::create(path, "D", std::vector<TagInfo>{charTag("K", 100)});
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        for (std::uint32_t r = 1; r <= 2000; ++r) entries.push_back({"key" + std::to_string(r), r});
        mdx.build(0, entries);
        bytes = readAll(path);
        // The tag header sits at page 4, and its first four bytes name the root page.
        root = read32(bytes, 4 * 512);
    }

    // Writes the current bytes, opens them for writing and runs action, returning the code of the
    // DbfError it throws, or ErrorCode{} when none is thrown.
    ErrorCode failure(const std::function<void(MdxFile&)>& action) {
        writeAll(path, bytes);
        try {
            MdxFile mdx = MdxFile::open(path, true);
            action(mdx);
        } catch (const DbfError& e) {
            return e.code();
        }
        return ErrorCode{};
    }

    // Offset of entry i's child pointer in an inner page: an 8-byte page head, then entries of 104
    // bytes, each a 4-byte pointer and a 100-byte key. For page 7 and i = 2: 3584 + 8 + 208 =
    // 3800.
    std::size_t child(std::uint32_t page, int i) const { return page * 512u + 8 + static_cast<std::size_t>(i) * 104; }

    TempDir dir;
    std::string path;
    std::string bytes;
    std::uint32_t root = 0;
};

TEST_F(MdxDamage, UnreadableFilesAreReportedNotFollowed) {
    const std::string good = bytes;
    const auto walkAll = [](MdxFile& mdx) { walk(mdx, 0); };
    // The undamaged file walks without error, so each later failure comes from the damage.
    ASSERT_EQ(failure(walkAll), ErrorCode{});

    bytes = good.substr(0, 1500);
    EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << "truncated header";
    bytes = good.substr(0, good.size() - 1024);
    EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << "truncated pages";
    bytes = good;
    bytes[0] = 3;
    EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << "signature";
    bytes = good;
    // Byte 12 of the tag header holds the key length.
    bytes[4 * 512 + 12] = static_cast<char>(150);
    EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << "key length over 100";
    bytes = good;
    // A root page number past the end of the file.
    patch32(bytes, 4 * 512, 99999);
    EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << "root outside the file";

    // middle is the root's first child, and below is the first child of middle, a leaf of the
    // three-level tree.
    const std::uint32_t middle = read32(good, child(root, 0));
    const std::uint32_t below = read32(good, child(middle, 0));
    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"child pointer out of range", [&] { patch32(bytes, child(root, 1), 123456); }},
        {"child pointer into the header", [&] { patch32(bytes, child(middle, 1), 2); }},
        {"page pointing to itself", [&] { patch32(bytes, child(middle, 0), middle); }},
        {"page pointing to its parent", [&] { patch32(bytes, child(middle, 2), root); }},
        {"more keys than fit", [&] { patch32(bytes, below * 512u, 5000); }},
    };
    for (const auto& [what, damage] : damages) {
        bytes = good;
        damage();
        EXPECT_EQ(failure(walkAll), ErrorCode::UnreadableIndex) << what;
        // Walking, counting and inserting must each stop with UnreadableIndex rather than follow
        // the bad pointer, while checkStructure reports the damage without throwing.
        EXPECT_EQ(failure([](MdxFile& mdx) { mdx.keyCount(0); }), ErrorCode::UnreadableIndex) << what;
        EXPECT_EQ(failure([](MdxFile& mdx) {
                      for (std::uint32_t r = 1; r <= 2000; ++r) mdx.insert(0, "key" + std::to_string(r), 5000 + r);
                  }),
                  ErrorCode::UnreadableIndex)
            << what;
        EXPECT_EQ(failure([](MdxFile& mdx) { EXPECT_FALSE(mdx.checkStructure(0).empty()); }), ErrorCode{}) << what;
        // Rebuilding the tag repairs it.
        EXPECT_EQ(failure([](MdxFile& mdx) {
                      // build must succeed on the damaged tag and leave a sound tree that holds
                      // only the new entry.
                      mdx.build(0, {{"fresh", 1}});
                      EXPECT_EQ(walk(mdx, 0).size(), 1u);
                      EXPECT_TRUE(mdx.checkStructure(0).empty());
                  }),
                  ErrorCode{})
            << what;
    }
}

TEST_F(MdxDamage, KeysOutOfOrderStopAWalk) {
    // firstLeaf is read from byte 248 of the tag header.
    const std::uint32_t firstLeaf = read32(bytes, 4 * 512 + 248);
    // Overwrites the first key of that leaf with 100 'z's, so it sorts after the keys that follow
    // it.
    bytes.replace(firstLeaf * 512u + 8 + 4, 100, std::string(100, 'z'));
    EXPECT_EQ(failure([](MdxFile& mdx) { walk(mdx, 0); }), ErrorCode::UnreadableIndex);
    EXPECT_EQ(failure([](MdxFile& mdx) { walkBack(mdx, 0); }), ErrorCode::UnreadableIndex);
    // checkStructure reports the disorder without throwing.
    EXPECT_EQ(failure([](MdxFile& mdx) { EXPECT_FALSE(mdx.checkStructure(0).empty()); }), ErrorCode{});
}

// ---- two processes ----

// Sharing between processes, on a local disk and as on a network share.
class MdxSharing : public BothReadPaths {};
// Each sharing test runs once for each read path.
INSTANTIATE_TEST_SUITE_P(Reads, MdxSharing, ::testing::Bool(), BothReadPaths::name);

TEST_P(MdxSharing, TwoProcessesInsertingAtOnceLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("P.MDX");
    MdxFile::create(path, "P", std::vector<TagInfo>{charTag("NAME", 16), {"NUM", "N", "", KeyType::Numeric, 12, false, false}});
    constexpr std::uint32_t perProcess = 3000;
    // The child inserts odd record numbers and the parent even ones; every third NAME entry is
    // removed and inserted again, and a false from any call ends work as a failure.
    const auto work = [&](std::uint32_t first) {
        MdxFile mdx = MdxFile::open(path, true);
        for (std::uint32_t i = 0; i < perProcess; ++i) {
            // recno % 997 gives many records per NAME key, so both processes insert into the same
            // runs of equal keys.
            const std::uint32_t recno = first + 2 * i;
            if (!mdx.insert(0, std::string("R") + std::to_string(recno % 997), recno)) return false;
            if (!mdx.insert(1, encodeNumericKey(recno), recno)) return false;
            if (i % 3 == 0 && !mdx.remove(0, "R" + std::to_string(recno % 997), recno)) return false;
            if (i % 3 == 0 && !mdx.insert(0, "R" + std::to_string(recno % 997), recno)) return false;
        }
        return true;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = false;
        try {
            ok = work(1);
        } catch (...) {
        }
        // _exit skips the exit handlers and test teardown the child inherited from the parent, and
        // its code carries the result; any exception leaves ok false.
        _exit(ok ? 0 : 1);
    }
    // The parent does its share at the same time.
    const bool parentOk = work(2);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(parentOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    MdxFile mdx = MdxFile::open(path, false);
    for (int tag = 0; tag < 2; ++tag) {
        EXPECT_TRUE(mdx.checkStructure(tag).empty()) << tag;
        // Both tags end with all 6000 entries; the NAME entries removed and inserted again count
        // once.
        EXPECT_EQ(mdx.keyCount(tag), 2 * perProcess) << tag;
    }
    const std::vector<Entry> numbers = walk(mdx, 1);
    ASSERT_EQ(numbers.size(), 2 * perProcess);
    // NUM keys are the record numbers, so the walk must give 1..6000 in order, with none lost.
    for (std::uint32_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].recno, i + 1);
}

// ---- page cache across calls ----

struct ByKey {
    // Plain byte order of key, then record number, the same order as an ascending character tag.
    bool operator()(const Entry& a, const Entry& b) const { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); }
};

// Checks the four marker bytes at offset 48 and reads a 64-bit little-endian change counter from
// bytes 52 to 59.
std::uint64_t changeCounter(const std::string& path) {
    const std::string bytes = readAll(path);
    EXPECT_EQ(bytes.substr(48, 4), std::string("KBc\x01"));
    return read32(bytes, 52) | static_cast<std::uint64_t>(read32(bytes, 56)) << 32;
}

TEST(MdxCache, EveryChangingCallRaisesTheCounterOnce) {
    TempDir dir;
    const std::string path = dir.file("S.MDX");
    MdxFile mdx = MdxFile::create(path, "S", std::vector<TagInfo>{charTag("A", 40), charTag("B", 40)});
    std::uint64_t counter = changeCounter(path);
    const std::string a = "alpha", b = "beta";
    // A batch that touches both tags must still raise the counter only once.
    const std::vector<KeyChange> batch = {{KeyChange::Insert, 0, a, 1}, {KeyChange::Insert, 1, b, 1}, {KeyChange::Insert, 0, b, 2}};
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"insert", [&] { mdx.insert(0, "gamma", 3); }},
        {"batch of three in two tags", [&] { mdx.apply(batch); }},
        {"remove", [&] { mdx.remove(1, b, 1); }},
        {"build", [&] { mdx.build(1, {{"x", 1}, {"y", 2}}); }},
        {"clear", [&] { mdx.clear(); }},
    };
    // Each step must raise the counter by exactly one.
    for (const auto& [what, step] : steps) {
        step();
        EXPECT_EQ(changeCounter(path), ++counter) << what;
    }
    // Calls that change nothing leave it alone.
    mdx.insert(0, "delta", 4);
    // The first insert of delta changes the file; the repeat then fails and changes nothing.
    ++counter;
    EXPECT_FALSE(mdx.insert(0, "delta", 4));
    EXPECT_FALSE(mdx.remove(0, "nothing", 9));
    mdx.seek(0, "d", Mode::Partial);
    EXPECT_EQ(stepWalk(mdx, 0).size(), 1u);
    EXPECT_EQ(changeCounter(path), counter);
}

// Two handles on one file (two open files, each with its own cache) take turns at random
// against a model; every answer must show the other handle's latest changes. Run on a file
// with the change stamp and on one without it (as other software writes them).
TEST(MdxCache, TwoHandlesSeeEachOthersChanges) {
    // The stamped file keeps the marker and counter; in the other, bytes 48 to 63 are zeroed after
    // creation.
    for (const bool stampedFile : {true, false}) {
        SCOPED_TRACE(stampedFile ? "stamped" : "without stamp");
        TempDir dir;
        const std::string path = dir.file("H.MDX");
        MdxFile::create(path, "H", std::vector<TagInfo>{charTag("K", 60), charTag("U", 60, true, true)});
        if (!stampedFile) {
            std::string bytes = readAll(path);
            bytes.replace(48, 16, std::string(16, '\0'));
            writeAll(path, bytes);
        }
        // Two independent handles open on the same file.
        MdxFile handles[] = {MdxFile::open(path, true), MdxFile::open(path, true)};
        std::set<Entry, ByKey> models[2];  // of the ascending tag and of the descending unique one
        std::mt19937 random(77);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto keyOf = [&](int n) { return pad("key" + std::to_string(n), 60); };
        // Tag 1 is descending, so its order reverses the key comparison while keeping record order
        // ascending.
        const auto tagLess = [](int tag) {
            return [tag](const Entry& a, const Entry& b) {
                const int c = a.key.compare(b.key) * (tag == 1 ? -1 : 1);
                return c != 0 ? c < 0 : a.recno < b.recno;
            };
        };
        const auto modelOrder = [&](int tag) {
            std::vector<Entry> out(models[tag].begin(), models[tag].end());
            std::sort(out.begin(), out.end(), tagLess(tag));
            return out;
        };
        for (int op = 0; op < 4000; ++op) {
            MdxFile& mdx = handles[pick(2)];
            const int tag = pick(2);
            auto& model = models[tag];
            // There are 1500 keys but only 50 record numbers, so entries often collide.
            const Entry e{keyOf(pick(1500)), static_cast<std::uint32_t>(1 + pick(50))};
            const auto sameKey = std::find_if(model.begin(), model.end(), [&](const Entry& m) { return m.key == e.key; });
            switch (pick(5)) {
            case 0:
            case 1: {
                // K takes any entry not already present; U, being unique, refuses a key present
                // under any record.
                const bool fits = tag == 0 ? !model.count(e) : sameKey == model.end();
                ASSERT_EQ(mdx.insert(tag, e.key, e.recno), fits) << op;
                if (fits) model.insert(e);
                break;
            }
            case 2: {
                // Two in three removals take an entry the model holds; the rest use the random
                // entry, which may be absent.
                const Entry gone = model.empty() || pick(3) == 0 ? e : *std::next(model.begin(), pick(static_cast<int>(model.size())));
                ASSERT_EQ(mdx.remove(tag, gone.key, gone.recno), model.erase(gone) > 0) << op;
                break;
            }
            case 3: {
                bool found = false;
                const auto hit = mdx.seek(tag, e.key, Mode::Exact, &found);
                ASSERT_EQ(found, sameKey != model.end()) << op;
                // On the unique tag the model holds one entry per key, so the hit must be exactly
                // that entry.
                if (found && tag == 1) {
                    EXPECT_EQ(*hit, *sameKey) << op;
                }
                break;
            }
            default: {
                // Sorted into tag order, since ByKey keeps both sets in ascending order.
                const std::vector<Entry> ordered = modelOrder(tag);
                const auto after = std::upper_bound(ordered.begin(), ordered.end(), e, tagLess(tag));
                const auto next = mdx.next(tag, e);
                ASSERT_EQ(next.has_value(), after != ordered.end()) << op;
                if (next) {
                    EXPECT_EQ(*next, *after) << op;
                }
            }
            }
            // Every 1000 operations, both handles must walk both tags exactly as the model has
            // them.
            if (op % 1000 == 999) {
                for (MdxFile& h : handles)
                    for (int t = 0; t < 2; ++t) {
                        ASSERT_EQ(stepWalk(h, t), modelOrder(t)) << op;
                        ASSERT_EQ(stepWalkBack(h, t), modelOrder(t)) << op;
                    }
                EXPECT_TRUE(handles[0].checkStructure(0).empty());
            }
        }
    }
}

// One process adds keys in order while the other reads all the time: every answer is the
// file as it stood at one moment (the keys so far, none missing, none out of order).
TEST_P(MdxSharing, AReaderDuringAnotherProcessesWritesSeesWholeStates) {
    TempDir dir;
    const std::string path = dir.file("R.MDX");
    MdxFile::create(path, "R", std::vector<TagInfo>{charTag("K", 40)});
    constexpr int kKeys = 3000;
    // Key i is "k" plus five digits, so text order equals insertion order and record i + 1 belongs
    // to key i.
    const auto keyOf = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "k%05d", i);
        return pad(text, 40);
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            MdxFile mdx = MdxFile::open(path, true);
            for (int i = 0; i < kKeys; ++i)
                if (!mdx.insert(0, keyOf(i), static_cast<std::uint32_t>(i + 1))) status = 2;
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    MdxFile mdx = MdxFile::open(path, false);
    std::string problem;
    std::size_t seen = 0;
    int status = -1;
    for (int round = 0; problem.empty(); ++round) {
        // Checked before reading, so once the writer has finished, the read that follows already
        // sees all its keys.
        const bool writerDone = waitpid(child, &status, WNOHANG) == child;
        // Asks for more than the writer ever inserts, so one call returns every key present.
        const std::vector<Entry> all = mdx.entriesAfter(0, std::nullopt, kKeys + 1);
        if (all.size() < seen) problem = "fewer keys than an earlier answer gave";
        // Each answer must be a prefix of the writer's sequence: key i at position i with record i
        // + 1.
        for (std::size_t i = 0; i < all.size() && problem.empty(); ++i)
            if (all[i].key != keyOf(static_cast<int>(i)) || all[i].recno != i + 1) problem = "gap at " + std::to_string(i);
        seen = all.size();
        if (seen > 0 && problem.empty()) {
            // A spread-out probe index below seen; its exact seek must succeed, and next must give
            // the following record.
            const int probe = static_cast<int>((round * 7919u) % seen);
            bool found = false;
            const auto hit = mdx.seek(0, keyOf(probe), Mode::Exact, &found);
            const auto next = hit ? mdx.next(0, *hit) : std::nullopt;
            if (!found || (next && next->recno != hit->recno + 1)) problem = "seek and step at " + std::to_string(probe);
        }
        // Stops after the first full read made once the writer has exited; a problem ends the loop
        // earlier.
        if (writerDone) break;
    }
    // If a problem ended the loop first, the writer is waited for here.
    if (status == -1) waitpid(child, &status, 0);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(seen, static_cast<std::size_t>(kKeys));
}

// Two processes take turns on one file, each keeping its handle (and its cache) open: each
// turn first reads what the other wrote in its turn, then changes the file. Both processes
// derive the same model from the turn numbers.
TEST_P(MdxSharing, TwoProcessesTakingTurnsSeeEachOthersChanges) {
    TempDir dir;
    const std::string path = dir.file("T.MDX");
    MdxFile::create(path, "T", std::vector<TagInfo>{charTag("K", 60)});
    // The end of each turn is signalled by one byte through the pipe to the other side.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    constexpr int kTurns = 24;
    // Keys (i × 7 + turn × 13) mod 500 recur across turns, so turns share keys: turn 2 with i = 3
    // gives "k47", with record 2004 from turn × 1000 + i + 1.
    const auto keyOf = [](int turn, int i) {
        char text[16];
        std::snprintf(text, sizeof text, "k%d", (i * 7 + turn * 13) % 500);
        return pad(text, 60);
    };
    // Turn t: 150 inserts, then the removal of a third of the entries of turn t - 2.
    const auto changeModel = [&](int turn, std::set<Entry, ByKey>& model) {
        for (int i = 0; i < 150; ++i) model.insert({keyOf(turn, i), static_cast<std::uint32_t>(turn * 1000 + i + 1)});
        if (turn >= 2)
            for (int i = 0; i < 150; i += 3) model.erase({keyOf(turn - 2, i), static_cast<std::uint32_t>((turn - 2) * 1000 + i + 1)});
    };
    // Returns a description of the first difference, empty when all is right.
    const auto play = [&](int side, int in, int out) -> std::string {
        MdxFile mdx = MdxFile::open(path, true);
        std::set<Entry, ByKey> model;
        for (int turn = 0; turn < kTurns; ++turn) {
            if (turn % 2 != side) {
                changeModel(turn, model);
                continue;
            }
            char token = 0;
            // Turn 0 is the parent's first turn and waits for nothing.
            if (turn > 0 && read(in, &token, 1) != 1) return "pipe";
            const std::vector<Entry> expected(model.begin(), model.end());
            if (stepWalk(mdx, 0) != expected) return "walk before turn " + std::to_string(turn);
            if (stepWalkBack(mdx, 0) != expected) return "walk back before turn " + std::to_string(turn);
            for (int i = 0; turn > 0 && i < 150; i += 7) {
                const Entry theirs{keyOf(turn - 1, i), static_cast<std::uint32_t>((turn - 1) * 1000 + i + 1)};
                bool found = false;
                mdx.seek(0, theirs.key, Mode::Exact, &found);
                // The model's first entry with that key, if there is one, decides whether the seek
                // should find it.
                const auto held = model.lower_bound({theirs.key, 0});
                if (found != (held != model.end() && held->key == theirs.key)) return "seek before turn " + std::to_string(turn);
                // next after the same key with one record lower must match the model's following
                // entry.
                const auto n = mdx.next(0, {theirs.key, theirs.recno - 1});
                const auto m = model.upper_bound({theirs.key, theirs.recno - 1});
                if (n.has_value() != (m != model.end()) || (n && *n != *m)) return "next before turn " + std::to_string(turn);
            }
            std::vector<KeyChange> batch;
            std::vector<std::string> keys;
            keys.reserve(150);
            for (int i = 0; i < 150; ++i) {
                keys.push_back(keyOf(turn, i));
                if (i % 2 == 0 && !mdx.insert(0, keys.back(), static_cast<std::uint32_t>(turn * 1000 + i + 1))) return "insert";
                if (i % 2 == 1) batch.push_back({KeyChange::Insert, 0, keys.back(), static_cast<std::uint32_t>(turn * 1000 + i + 1)});
            }
            for (int i = 0; turn >= 2 && i < 150; i += 3)
                if (!mdx.remove(0, keyOf(turn - 2, i), static_cast<std::uint32_t>((turn - 2) * 1000 + i + 1))) return "remove";
            const std::vector<bool> done = mdx.apply(batch);
            if (std::find(done.begin(), done.end(), false) != done.end()) return "batch";
            changeModel(turn, model);
            // The last turn sends no token, since no side waits for it.
            if (turn + 1 < kTurns && write(out, &token, 1) != 1) return "pipe";
        }
        return {};
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toChild[1]);
        close(toParent[0]);
        std::string problem;
        try {
            problem = play(1, toChild[0], toParent[1]);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (!problem.empty()) std::fprintf(stderr, "child: %s\n", problem.c_str());
        _exit(problem.empty() ? 0 : 1);
    }
    // Each side keeps only its own ends open, so that a side that stops early ends the other's wait.
    close(toChild[0]);
    close(toParent[1]);
    std::string problem;
    try {
        problem = play(0, toParent[0], toChild[1]);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Closing these ends lets a child still waiting on read see end of file.
    close(toChild[1]);
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    MdxFile mdx = MdxFile::open(path, false);
    EXPECT_TRUE(mdx.checkStructure(0).empty());
    std::set<Entry, ByKey> model;
    // The final file must hold the entries left by all 24 turns.
    for (int turn = 0; turn < kTurns; ++turn) changeModel(turn, model);
    EXPECT_EQ(walk(mdx, 0), std::vector<Entry>(model.begin(), model.end()));
}

// A journal must come back whole or not at all, and one written before the word-wise sum (the
// version-1 mark, summed byte by byte) must still be replayed after an update.
TEST(MdxJournal, DecodesWholeJournalsOfBothVersionsAndRefusesTornOnes) {
    // Three page writes: page 4 with 1024 bytes, page 0 with 48, and page 9 with none.
    std::vector<mdx::PageWrite> writes = {{4, std::vector<std::uint8_t>(1024)}, {0, std::vector<std::uint8_t>(48)}, {9, {}}};
    for (std::size_t i = 0; i < writes[0].bytes.size(); ++i) writes[0].bytes[i] = static_cast<std::uint8_t>(i * 7);
    writes[1].bytes[3] = 0x5A;
    const std::vector<std::uint8_t> blob = mdx::encodeJournal(writes);
    const auto same = [&](const std::optional<std::vector<mdx::PageWrite>>& got) {
        if (!got || got->size() != writes.size()) return false;
        for (std::size_t i = 0; i < writes.size(); ++i)
            if ((*got)[i].page != writes[i].page || (*got)[i].bytes != writes[i].bytes) return false;
        return true;
    };
    EXPECT_TRUE(same(mdx::decodeJournal(blob)));
    // Turns the blob into a version-1 journal: the version mark at byte 3 is set to 1, and the sum
    // at byte 12 is recomputed with mdx::checksum over bytes 16 up to the total length stored at
    // byte 8.
    std::vector<std::uint8_t> v1 = blob;
    v1[3] = 0x01;
    const std::uint32_t total = mdx::get32(v1.data() + 8);
    mdx::put32(v1.data() + 12, mdx::checksum(v1.data() + 16, total - 16));
    EXPECT_TRUE(same(mdx::decodeJournal(v1))) << "version 1";
    struct Torn {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    for (const Torn& t : std::vector<Torn>{
             {"a byte of a page", [](auto& b) { b[40 + 24 + 100] ^= 1; }},
             {"a byte of the tail", [&](auto& b) { b[total - 1] ^= 0x80; }},
             {"the second half missing", [](auto& b) { std::fill(b.begin() + 600, b.end(), 0); }},
             {"version-1 sum under the version-2 mark", [&](auto& b) { b = v1, b[3] = 0x02; }},
             {"an unknown version", [](auto& b) { b[3] = 0x03; }},
             {"cut short", [](auto& b) { b.resize(10); }}}) {
        // Each damage, from one flipped byte to a blob cut down to 10 bytes, must make
        // decodeJournal return nothing rather than part of a journal.
        std::vector<std::uint8_t> b = blob;
        t.damage(b);
        EXPECT_FALSE(mdx::decodeJournal(b)) << t.what;
    }
}

}  // namespace
}  // namespace korban::store
