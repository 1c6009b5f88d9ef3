#include "store/errors.h"
#include "store/file_io.h"

#include "../common/test_files.h"
#include "read_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace korban::store {
namespace {

using korban::testing::TempFolder;
using korban::testing::writeAll;

// What another open file writes or cuts is what the next read returns, whichever way reads go.
class FileReads : public BothReadPaths {};
INSTANTIATE_TEST_SUITE_P(Reads, FileReads, ::testing::Bool(), BothReadPaths::name);

TEST_P(FileReads, SeeWritesGrowthAndCutsOfAnotherOpenFile) {
    TempFolder dir;
    const std::string path = dir.file("T.DBF");
    writeAll(path, std::string(8192, 'a'));
    File reader = File::open(path, File::Mode::ReadOnly);
    File writer = File::open(path, File::Mode::ReadWrite);
    char buf[16] = {};
    // Enough reads for a long-lived handle: the mapped path sets its mapping up by then.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(reader.readAt(4000, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "aaaa");

    writer.writeAt(4000, "bcde", 4);
    ASSERT_EQ(reader.readAt(4000, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "bcde");

    // Grown far past the first mapping, then read across the old end.
    writer.writeAt(3u << 20, "tail", 4);
    ASSERT_EQ(reader.readAt((3u << 20) - 2, buf, 8), 6u);
    EXPECT_EQ(std::string(buf + 2, 4), "tail");

    // Cut to nothing by another program: short reads, no crash.
    ASSERT_EQ(::ftruncate(writer.fd(), 0), 0);
    EXPECT_EQ(reader.readAt(4000, buf, 4), 0u);
    EXPECT_THROW(reader.readExact(0, buf, 4), DbfError);
    writer.writeAt(0, "again", 5);
    ASSERT_EQ(reader.readAt(0, buf, 16), 5u);
    EXPECT_EQ(std::string(buf, 5), "again");
}

}  // namespace
}  // namespace korban::store
