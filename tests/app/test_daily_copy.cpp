// The daily copy read back by an independent reader: unzip with the password gives every file
// of the data folder, byte for byte, under its relative path; a wrong password gives nothing.
#include "app/daily_copy.h"
#include "app/zip_crypto.h"
#include "common/test_files.h"

#include <gtest/gtest.h>

#include <map>

using namespace korban::app;
using korban::store::Date;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = readAll(e.path().string());
    return files;
}

}  // namespace

TEST(DailyCopy, NamedByTheDateWithoutLeadingZeros) {
    EXPECT_EQ(DailyCopyName(Date::fromYmd(2026, 3, 1)), "2026-3-1.zip");
    EXPECT_EQ(DailyCopyName(Date::fromYmd(2026, 11, 9)), "2026-11-9.zip");
    TempFolder folder;
    writeAll(folder.file("2026-3-1.ZIP"), "x");
    EXPECT_EQ(FindDailyCopy(folder.folder(), Date::fromYmd(2026, 3, 1)), folder.file("2026-3-1.ZIP"));
    EXPECT_FALSE(FindDailyCopy(folder.folder(), Date::fromYmd(2026, 3, 2)));
}

TEST(DailyCopy, UnzipReadsEveryFileBackWithThePassword) {
    if (run("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
    TempFolder folder;
    const fs::path data = folder.path() / "Datos";
    std::string big;
    for (int i = 0; i < 200000; ++i) big += static_cast<char>((i * 7919) % 251);
    writeAll((data / "control.dbf").string(), std::string("\x03\x7e\x0c\x0d", 4) + "control");
    writeAll((data / "datos_a.dbt").string(), big);
    writeAll((data / "2026" / "datos_dc.dbf").string(), "tickets");
    writeAll((data / "2026" / "vacío.txt").string(), "");
    const fs::path diaria = folder.path() / "diaria";
    fs::create_directory(diaria);

    ASSERT_TRUE(MakeDailyCopy(data.string(), diaria.string(), Date::fromYmd(2026, 3, 1), "zbt4710"));
    const std::string archive = (diaria / "2026-3-1.zip").string();
    ASSERT_TRUE(fs::exists(archive));

    int status = -1;
    const std::string info = run("zipinfo -v '" + archive + "' 2>&1", &status);
    EXPECT_NE(info.find("compression method:                             deflated"), std::string::npos) << info;
    EXPECT_NE(info.find("file security status:                           encrypted"), std::string::npos);
    EXPECT_EQ(info.find("Zip64"), std::string::npos);

    const fs::path out = folder.path() / "out";
    run("unzip -q -P zbt4710 '" + archive + "' -d '" + out.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(filesUnder(out), filesUnder(data));

    const fs::path wrong = folder.path() / "wrong";
    run("unzip -q -P otra '" + archive + "' -d '" + wrong.string() + "' 2>&1", &status);
    EXPECT_NE(status, 0);
}

TEST(DailyCopy, FailureLeavesNoArchiveAndKeepsAnOlderOne) {
    TempFolder folder;
    EXPECT_FALSE(ZipFolder(folder.file("no-data"), folder.file("copy.zip"), "zbt4710"));
    EXPECT_FALSE(ZipFolder(folder.path().string(), folder.file("missing/copy.zip"), "zbt4710"));
    EXPECT_FALSE(fs::exists(folder.file("copy.zip")));
    EXPECT_FALSE(fs::exists(folder.file("copy.zip.part")));

    writeAll(folder.file("copy.zip"), "older copy");
    EXPECT_FALSE(ZipFolder(folder.file("no-data"), folder.file("copy.zip"), "zbt4710"));
    EXPECT_EQ(readAll(folder.file("copy.zip")), "older copy");
}

TEST(DailyCopy, ProgressCountsEveryByteOnce) {
    TempFolder folder;
    const fs::path data = folder.path() / "Datos";
    writeAll((data / "a.dbf").string(), std::string(300000, 'a'));
    writeAll((data / "2026" / "b.dbf").string(), std::string(70000, 'b'));
    writeAll((data / "vacio.dbf").string(), "");
    std::uint64_t last = 0, total = 0;
    bool rising = true;
    ASSERT_TRUE(ZipFolder(data.string(), folder.file("copy.zip"), "zbt4710", [&](std::uint64_t done, std::uint64_t all) {
        rising = rising && done >= last;
        last = done;
        total = all;
    }));
    EXPECT_TRUE(rising);
    EXPECT_EQ(total, 370000u);
    EXPECT_EQ(last, total);
}

TEST(ZipCryptoTest, DecryptsWhatItEncryptsAndChecksThePassword) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>(i * 31);
    ZipCrypto writer("zbt4710");
    std::string head = writer.header(0xA1B2C3D4u);
    std::string data = text;
    writer.encrypt(data.data(), data.size());
    EXPECT_NE(data, text);

    ZipCrypto reader("zbt4710");
    EXPECT_EQ(reader.readHeader(head.data()), 0xA1);
    reader.decrypt(data.data(), data.size());
    EXPECT_EQ(data, text);

    int mismatches = 0;
    for (const char* other : {"zbt4711", "ZBT4710", "", "otra"}) mismatches += ZipCrypto(other).readHeader(head.data()) != 0xA1;
    EXPECT_GE(mismatches, 3) << "another password almost always fails the check byte";
}
