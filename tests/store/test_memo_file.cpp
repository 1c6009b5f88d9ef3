#include "korban_test_paths.h"
#include "read_paths.h"
#include "store/errors.h"
#include "store/file_io.h"
#include "store/memo_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using korban::store::DbfError;
using korban::store::ErrorCode;
using korban::store::File;
using korban::store::MemoFile;

namespace {

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void patchBytes(const fs::path& path, std::uint64_t offset, const std::string& bytes) {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(std::uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::uint32_t le32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Expects `action` to throw DbfError(CorruptMemo) naming the memo file.
void expectCorrupt(const std::function<void()>& action, const std::string& fileName,
                   const std::string& label) {
    try {
        action();
        ADD_FAILURE() << label << ": no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.code(), ErrorCode::CorruptMemo) << label << ": " << e.what();
        EXPECT_NE(e.context().find(fileName), std::string::npos) << label << ": " << e.context();
    }
}

class MemoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "korban_memo_XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path fixture(const std::string& relative) {
        const fs::path path = fs::path(KORBAN_FIXTURES_DIR) / "dbase" / relative;
        if (!fs::exists(path)) return {};
        return path;
    }

    fs::path dir_;
};

TEST_F(MemoFileTest, CreateWritesDbaseIvHeader) {
    const fs::path path = dir_ / "datos_E.dbt";
    MemoFile memo = MemoFile::create(path.string(), "datos_E");
    memo.close();
    const std::string bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(le32At(bytes, 0), 1u);  // next free block
    EXPECT_EQ(bytes.substr(8, 8), std::string("DATOS_E\0", 8));
    EXPECT_EQ(bytes.substr(16, 6), std::string("\0\0\x02\x01\x00\x02", 6));
    EXPECT_EQ(bytes.find_first_not_of('\0', 22), std::string::npos);
}

TEST_F(MemoFileTest, BlockSizeComesFromHeaderWithFallbackTo512) {
    struct Case {
        std::string sizeBytes;  // offset 20-21
        char version;           // offset 16
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {std::string("\x00\x02", 2), 0, 512},  {std::string("\x00\x04", 2), 0, 1024},
        {std::string("\x00\x00", 2), 0, 512},  {std::string("\xBC\x02", 2), 0, 512},  // 700
        {std::string("\x00\x04", 2), 3, 512},  // dBase III header: the field is meaningless
    };
    const fs::path path = dir_ / "sizes.dbt";
    for (const Case& c : cases) {
        MemoFile::create(path.string(), "SIZES");
        patchBytes(path, 16, std::string(1, c.version));
        patchBytes(path, 20, c.sizeBytes);
        EXPECT_EQ(MemoFile::open(path.string(), false).blockSize(), c.expected) << int(c.version);
    }

    // A 1024-byte memo file works end to end.
    MemoFile big = MemoFile::create(path.string(), "SIZES", 1024);
    const std::uint32_t a = big.write(std::string(1020, 'a'));
    const std::uint32_t b = big.write("b");
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    big.close();
    MemoFile reopened = MemoFile::open(path.string(), false);
    EXPECT_EQ(reopened.read(a), std::string(1020, 'a'));
    EXPECT_EQ(reopened.read(b), "b");
    EXPECT_EQ(fs::file_size(path), 4u * 1024u);
}

TEST_F(MemoFileTest, RoundTripsTextAndBinaryExactly) {
    std::string everyByte;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    std::string picture = randomBytes(200 * 1024, 7);
    // Byte runs that look like block headers and old end markers must come back as they are.
    picture.replace(1000, 8, std::string("\xFF\xFF\x08\x00\x10\x00\x00\x00", 8));
    picture.replace(5000, 2, "\x1A\x1A");

    const std::vector<std::string> values = {
        "Pollo asado\r\nmedia raci\xA2n", everyByte, std::string(503, 'x'),  // 511 bytes: one block
        std::string(504, 'y'),                                               // exactly one block
        std::string(505, 'z'),                                               // one byte into a second
        picture, "\x1A",
    };
    const fs::path path = dir_ / "articulo.dbt";
    MemoFile memo = MemoFile::create(path.string(), "ARTICULO");
    EXPECT_EQ(memo.write(""), 0u);
    std::vector<std::uint32_t> blocks;
    std::uint32_t expectedBlock = 1;
    for (const std::string& v : values) {
        blocks.push_back(memo.write(v));
        EXPECT_EQ(blocks.back(), expectedBlock) << v.size();  // packed, no gaps, no overlap
        expectedBlock += static_cast<std::uint32_t>((v.size() + 8 + 511) / 512);
    }
    memo.close();

    const std::string bytes = fileBytes(path);
    EXPECT_EQ(bytes.size(), std::size_t(expectedBlock) * 512);
    EXPECT_EQ(le32At(bytes, 0), expectedBlock);
    EXPECT_EQ(bytes.substr(512, 8),
              std::string("\xFF\xFF\x08\x00", 4) + le32(std::uint32_t(values[0].size() + 8)));

    MemoFile reader = MemoFile::open(path.string(), false);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(reader.read(blocks[i]), values[i]) << i;
}

// A new value never goes into blocks a record points at: a stop half way through writing it,
// or a reader on another workstation, only ever meets whole memos.
TEST_F(MemoFileTest, RewritesTakeFreshBlocksAndNeverTouchWhatIsThere) {
    const fs::path path = dir_ / "familia.dbt";
    MemoFile memo = MemoFile::create(path.string(), "FAMILIA");
    const std::string a = randomBytes(300, 1), b = randomBytes(700, 2), c = randomBytes(900, 3);
    const std::uint32_t blockA = memo.write(a);
    const std::uint32_t blockB = memo.write(b);  // two blocks
    const std::uint32_t blockC = memo.write(c);
    const std::string before = fileBytes(path);

    std::uint32_t last = blockC;
    for (const std::string& value : {randomBytes(1000, 4), std::string("short"), randomBytes(600, 5)}) {
        const std::uint32_t placed = memo.write(value);
        EXPECT_GT(placed, last);
        EXPECT_EQ(memo.read(placed), value);
        last = placed;
    }
    const std::string after = fileBytes(path);
    EXPECT_EQ(after.substr(512, before.size() - 512), before.substr(512));  // every earlier block as it was
    EXPECT_EQ(memo.read(blockA), a);
    EXPECT_EQ(memo.read(blockB), b);
    EXPECT_EQ(memo.read(blockC), c);
    EXPECT_EQ(memo.write(""), 0u);
}

TEST_F(MemoFileTest, InterruptedAppendLeavesEveryMemoReadable) {
    const fs::path path = dir_ / "ventas.dbt";
    MemoFile memo = MemoFile::create(path.string(), "VENTAS");
    const std::uint32_t first = memo.write("first");
    for (int failingWrite : {1, 2}) {  // the block write, then the header pointer update
        File::failWriteAfter(failingWrite);
        EXPECT_THROW(memo.write(std::string(800, 'L')), DbfError) << failingWrite;
        File::failWriteAfter(0);
    }
    const std::string next = randomBytes(1500, 9);
    const std::uint32_t block = memo.write(next);
    EXPECT_EQ(memo.read(first), "first");
    EXPECT_EQ(memo.read(block), next);
    EXPECT_EQ(le32At(fileBytes(path), 0) * 512u, fs::file_size(path));
}

TEST_F(MemoFileTest, WritingNeedsAWritableOpenFile) {
    const fs::path path = dir_ / "ro.dbt";
    MemoFile::create(path.string(), "RO").write("kept");
    MemoFile readOnly = MemoFile::open(path.string(), false);
    try {
        readOnly.write("more");
        ADD_FAILURE() << "write on a read-only memo file";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.code(), ErrorCode::ReadOnlyTable);
    }
    EXPECT_EQ(readOnly.read(1), "kept");
    readOnly.close();
    EXPECT_FALSE(readOnly.isOpen());
    EXPECT_THROW(readOnly.read(1), DbfError);
}

TEST_F(MemoFileTest, DamagedFilesGiveCorruptMemo) {
    const fs::path path = dir_ / "roto.dbt";
    auto build = [&] {
        MemoFile memo = MemoFile::create(path.string(), "ROTO");
        memo.write("one");                      // block 1
        memo.write(std::string(1000, 'w'));     // blocks 2-3
    };
    struct Case {
        std::string label;
        std::function<void()> damage;
        std::uint32_t block;
    };
    const std::vector<Case> cases = {
        {"block 0 is the header", [] {}, 0},
        {"block past the end", [] {}, 4},
        {"block far past the end", [] {}, 0xFFFFFFFFu},
        {"length past the end", [&] { patchBytes(path, 512 + 4, le32(2000)); }, 1},
        {"huge length", [&] { patchBytes(path, 512 + 4, le32(0xFFFFFFF0u)); }, 1},
        {"length shorter than the block header", [&] { patchBytes(path, 512 + 4, le32(3)); }, 1},
        {"file cut inside the data", [&] { fs::resize_file(path, 1024 + 600); }, 2},
        {"file cut inside the block header", [&] { fs::resize_file(path, 1024 + 6); }, 2},
    };
    for (const Case& c : cases) {
        build();
        c.damage();
        MemoFile memo = MemoFile::open(path.string(), true);
        expectCorrupt([&] { memo.read(c.block); }, "roto.dbt", c.label);
        // Writing next to a damaged memo still works and harms nothing.
        const std::uint32_t fresh = memo.write("fresh");
        EXPECT_EQ(memo.read(fresh), "fresh") << c.label;
    }

    build();
    fs::resize_file(path, 100);
    expectCorrupt([&] { MemoFile::open(path.string(), false); }, "roto.dbt", "header too short");
}

TEST_F(MemoFileTest, ReadsOldStyleMemosEndedByMarker) {
    const fs::path path = dir_ / "antiguo.dbt";
    MemoFile::create(path.string(), "ANTIGUO");
    patchBytes(path, 0, le32(5));
    patchBytes(path, 16, "\x03");
    patchBytes(path, 512, std::string("Hola\r\n\x1A\x1Agarbage"));
    // Blocks 2 and 3: a text whose marker straddles the block boundary (and the first read).
    const std::string longText = std::string(511, 't');
    patchBytes(path, 1024, longText + "\x1A\x1A" + std::string(511, 'g'));
    patchBytes(path, 2048, "no marker to the end\x1A");  // last memo, the file ends here

    MemoFile memo = MemoFile::open(path.string(), false);
    EXPECT_EQ(memo.read(1), "Hola\r\n");
    EXPECT_EQ(memo.read(2), longText);
    EXPECT_EQ(memo.read(4), "no marker to the end");
}

TEST_F(MemoFileTest, AppendsAfterForeignFreeBlockChain) {
    const fs::path source = fixture("siemens-toolbox/siprom/SIPROM.DBT");
    if (source.empty()) GTEST_SKIP() << "fixtures missing";
    const fs::path path = dir_ / "SIPROM.DBT";
    fs::copy_file(source, path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    MemoFile memo = MemoFile::open(path.string(), true);
    // The header's next-free pointer is 1, the head of a free chain; blocks 2 to 4 hold memos.
    ASSERT_EQ(le32At(fileBytes(path), 0), 1u);
    const std::string two = memo.read(2), three = memo.read(3);
    ASSERT_EQ(three.size(), 550u - 8u);

    const std::string value = randomBytes(1200, 11);  // three blocks
    EXPECT_EQ(memo.write(value), 5u);
    EXPECT_EQ(memo.read(2), two);
    EXPECT_EQ(memo.read(3), three);
    EXPECT_EQ(memo.read(5), value);
    EXPECT_EQ(le32At(fileBytes(path), 0), 8u);
}

// Block number and memo bytes (hex) of every memo field of a table, as python3-dbfread reads them.
std::map<std::uint32_t, std::string> dbfreadMemos(const fs::path& dbf) {
    const std::string script =
        "import sys, dbfread, dbfread.memo as m\n"
        "t = dbfread.DBF(sys.argv[1], raw=True)\n"
        "f = m.open_memofile(m.find_memofile(sys.argv[1]), t.header.dbversion)\n"
        "for r in t:\n"
        "    for d in t.fields:\n"
        "        v = r[d.name].strip()\n"
        "        if d.type == 'M' and v: print(int(v), f[int(v)].hex())\n";
    const std::string command =
        "/usr/bin/python3 -c \"" + script + "\" '" + dbf.string() + "' 2>/dev/null";
    std::map<std::uint32_t, std::string> memos;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return memos;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) return {};
    std::istringstream lines(out);
    std::uint32_t block;
    std::string hex;
    while (lines >> block >> hex) memos[block] = fromHex(hex);
    return memos;
}

TEST_F(MemoFileTest, ReadsForeignMemoFilesAsDbfreadDoes) {
    if (fixture("infused-dbf/dbase_8b.dbf").empty()) GTEST_SKIP() << "fixtures missing";
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"infused-dbf/dbase_8b.dbf", "infused-dbf/dbase_8b.dbt"},
        {"dbfdatareader/client.dbf", "dbfdatareader/client.dbt"},
        {"siemens-toolbox/siprom/SIPROM.DBF", "siemens-toolbox/siprom/SIPROM.DBT"},
        {"siemens-toolbox/siprom/CHANGELOG.DBF", "siemens-toolbox/siprom/CHANGELOG.DBT"},
        {"siemens-toolbox/ombstx-00000001/BAUSTEIN.DBF", "siemens-toolbox/ombstx-00000001/BAUSTEIN.DBT"},
    };
    std::size_t compared = 0;
    for (const auto& [dbf, dbt] : tables) {
        const auto expected = dbfreadMemos(fixture(dbf));
        if (expected.empty()) GTEST_SKIP() << "python3-dbfread not usable";
        MemoFile memo = MemoFile::open(fixture(dbt).string(), false);
        for (const auto& [block, theirs] : expected) {
            const std::string ours = memo.read(block);
            // dbfread reads eight bytes past the stated length, then cuts at the first 0x1F.
            const std::size_t cut = ours.find('\x1F');
            if (cut != std::string::npos) {
                EXPECT_EQ(theirs, ours.substr(0, cut)) << dbt << " block " << block;
            } else {
                EXPECT_EQ(theirs.substr(0, ours.size()), ours) << dbt << " block " << block;
                EXPECT_LE(theirs.size(), ours.size() + 8) << dbt << " block " << block;
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 9u + 6u + 2u + 1u + 10u);

    // Exact values, independent of dbfread: leftover bytes after the stated length are not memo.
    MemoFile eightB = MemoFile::open(fixture("infused-dbf/dbase_8b.dbt").string(), false);
    EXPECT_EQ(eightB.read(1), "First memo\r\n");
    EXPECT_EQ(eightB.read(9), "Nineth memo");  // stated length 19; the next "o" is leftover
    MemoFile client = MemoFile::open(fixture("dbfdatareader/client.dbt").string(), false);
    EXPECT_EQ(client.read(1),
              "85-200  08/02/85\r\n    C-300-400 BOOK CASE                535.00 1\r\n");
}

// Memo files shared between processes, on a local disk and as on a network share.
class MemoSharing : public MemoFileTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MemoFileTest::SetUp();
        File::setMappedReads(GetParam());
    }
    void TearDown() override {
        File::setMappedReads(true);
        MemoFileTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Reads, MemoSharing, ::testing::Bool(), korban::store::BothReadPaths::name);

// Each child appends its own memos to one .dbt through its own open file; the parent reads all
// of them back.
TEST_P(MemoSharing, TwoProcessesAppendingAtOnceLoseNothing) {
    const fs::path path = dir_ / "lineas.dbt";
    MemoFile::create(path.string(), "LINEAS");
    constexpr int kChildren = 2;
    constexpr int kMemos = 150;
    auto value = [](int child, int i) {
        return std::string(1 + (i * 97 + child * 31) % 1400, static_cast<char>('A' + child)) + std::to_string(i);
    };

    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < kChildren; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char byte;
            (void)!::read(gate[0], &byte, 1);  // released together when the parent closes the pipe
            int status = 0;
            try {
                MemoFile memo = MemoFile::open(path.string(), true);
                std::ofstream blocks(dir_ / ("blocks" + std::to_string(child)));
                for (int i = 0; i < kMemos; ++i) blocks << memo.write(value(child, i)) << '\n';
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    MemoFile memo = MemoFile::open(path.string(), false);
    for (int child = 0; child < kChildren; ++child) {
        std::ifstream blocks(dir_ / ("blocks" + std::to_string(child)));
        int i = 0;
        for (std::uint32_t block; blocks >> block; ++i)
            ASSERT_EQ(memo.read(block), value(child, i)) << child << " " << i;
        EXPECT_EQ(i, kMemos);
    }
    EXPECT_EQ(le32At(fileBytes(path), 0) * 512u, fs::file_size(path));
}

}  // namespace
