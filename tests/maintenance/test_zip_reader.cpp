// The archive reader: which entry names are safe, and the entries of archives written by the
// daily copy, by Python's zipfile (stored, UTF-8 names) and by Info-ZIP's zip -P read back byte
// for byte, with the name of a file that has an accent.
#include "app/daily_copy.h"
#include "maintenance/zip_reader.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <map>

using namespace korban::maintenance;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::TempFolder;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

// Collects each file entry's extracted chunks into a map keyed by entry name, skipping folder
// entries. Comparisons therefore ignore folders and entry order.
std::map<std::string, std::string> readEverything(ArchiveReader& reader) {
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        if (reader.entries()[i].folder) continue;
        std::string bytes;
        reader.extract(i, [&](const char* data, std::size_t size) {
            bytes.append(data, size);
            return true;
        });
        files[reader.entries()[i].name] = bytes;
    }
    return files;
}

// Writes four files and returns the same name-to-bytes map for comparison. They are a 300000-byte
// file of varying bytes, a 70001-byte file in the 2026 subfolder, an empty file with an accented
// name, and the 7-byte "control".
std::map<std::string, std::string> sample(const fs::path& data) {
    std::string big;
    for (long i = 0; i < 300000; ++i) big += static_cast<char>((i * 7919) % 251);
    const std::map<std::string, std::string> files = {{"control.dbf", "control"},
                                                      {"datos_a.dbt", big},
                                                      {"2026/datos_dc.dbf", std::string(70000, ' ') + "x"},
                                                      {"2026/vacío.txt", ""}};
    for (const auto& [name, bytes] : files) writeAll((data / name).string(), bytes);
    return files;
}

}  // namespace

// Backslashes become slashes, and "./", doubled slashes and a trailing slash are folded away. Any
// ".." component, rooted, UNC, drive-lettered, empty, "." or line-break name is refused. Two
// leading dots inside a longer component, as in "..datos.dbf", are kept.
TEST(SafeEntryNameTest, RefusesAbsoluteAndClimbingNames) {
    const struct {
        const char* name;
        const char* safe;   // nullptr: refused
    } cases[] = {
        {"control.dbf", "control.dbf"},
        {"2026/datos_dc.dbf", "2026/datos_dc.dbf"},
        {"2026\\datos_dc.dbf", "2026/datos_dc.dbf"},
        {"./2026//datos_dc.dbf", "2026/datos_dc.dbf"},
        {"2026/", "2026"},
        {"..", nullptr},
        {"../fuera.txt", nullptr},
        {"2026/../control.dbf", nullptr},
        {"2026\\..\\..\\fuera.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\servidor\\datos", nullptr},
        {"C:fuera.txt", nullptr},
        {"c:\\fuera.txt", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"linea\nnueva", nullptr},
        {"..datos.dbf", "..datos.dbf"},
    };
    for (const auto& c : cases) {
        const auto safe = SafeEntryName(c.name);
        if (c.safe) EXPECT_EQ(safe, std::optional<std::string>(c.safe)) << c.name;
        else EXPECT_FALSE(safe) << c.name << " -> " << *safe;
    }
}

// Round trip through the daily copy. The entry count equals the file count, so no folder entries
// are listed. The total is 300000 + 70001 + 7, with the empty file adding nothing.
TEST(ArchiveReaderTest, ReadsTheDailyCopyBack) {
    TempFolder folder;
    const auto files = sample(folder.path() / "Datos");
    const std::string archive = folder.file("copy.zip");
    ASSERT_TRUE(korban::app::ZipFolder(folder.file("Datos"), archive, "zbt4710"));
    ArchiveReader reader(archive, "zbt4710");
    EXPECT_EQ(reader.entries().size(), files.size());
    EXPECT_EQ(reader.totalSize(), 300000u + 70001u + 7u);
    EXPECT_EQ(readEverything(reader), files);

    // Opening with a different password does not throw; the ArchiveError only comes when entries
    // are extracted.
    ArchiveReader wrong(archive, "zbt4711");
    EXPECT_THROW(readEverything(wrong), ArchiveError);
}

TEST(ArchiveReaderTest, ReadsZipToolsArchives) {
    TempFolder folder;
    const auto files = sample(folder.path() / "Datos");
    int status = -1;
    // Zipping "." from inside Datos keeps names relative. Any folder entry zip adds is skipped by
    // readEverything, so the map still equals the sample.
    run("cd '" + folder.file("Datos") + "' && zip -q -r -P secreto ../tool.zip . 2>&1", &status);
    ASSERT_EQ(status, 0);
    ArchiveReader tool(folder.file("tool.zip"), "secreto");
    auto read = readEverything(tool);
    EXPECT_EQ(read, files);

    // Python writes an unencrypted archive with a UTF-8 name and an explicit folder entry, read
    // back with an empty password. Entry 1 is the folder and is left out of the map.
    const std::string script = "import zipfile\nz = zipfile.ZipFile('" + folder.file("py.zip") +
                               "', 'w')\nz.writestr('2026/año.txt', 'ñ')\nz.writestr('carpeta/', '')\nz.close()\n";
    writeAll(folder.file("make.py"), script);
    run("/usr/bin/python3 '" + folder.file("make.py") + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    ArchiveReader python(folder.file("py.zip"), "");
    ASSERT_EQ(python.entries().size(), 2u);
    EXPECT_TRUE(python.entries()[1].folder);
    EXPECT_EQ(readEverything(python), (std::map<std::string, std::string>{{"2026/año.txt", "ñ"}}));
}

TEST(ArchiveReaderTest, MissingOrForeignFilesAreRefusedWithAReason) {
    TempFolder folder;
    writeAll(folder.file("text.zip"), "no es un zip");
    // Both the missing file and a file that is not an archive must throw from the constructor,
    // with the path in the message.
    for (const char* name : {"missing.zip", "text.zip"}) {
        try {
            ArchiveReader reader(folder.file(name), "zbt4710");
            ADD_FAILURE() << name;
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(folder.file(name)), std::string::npos) << e.what();
        }
    }
}
