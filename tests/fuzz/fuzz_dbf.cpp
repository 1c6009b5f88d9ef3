// Feeds arbitrary bytes to the table readers: the input is split into a .dbf and a .dbt
// image, the table is opened and every record and field read, with a filter on. Any crash,
// hang or sanitizer report is a bug; engine errors (DbfError) are the expected answer.
#include "store/errors.h"
#include "store/tzdbf.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace korban::store;

namespace {

std::string folder() {
    static const std::string dir = [] {
        std::string d = "/dev/shm/korban-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    setErrorMode(ErrorMode::Catch);
    setUserNotifier({[](const std::string&, const std::string&) {}, [](const std::string&) {}});
    // First byte: options; next two: length of the .dbf image; the rest is the .dbt image.
    const uint8_t options = data[0];
    const size_t dbfSize = std::min<size_t>(size - 3, (size_t(data[1]) << 8) | data[2]);
    const std::string base = folder() + "/t";
    writeFile(base + ".dbf", data + 3, dbfSize);
    writeFile(base + ".dbt", data + 3 + dbfSize, size - 3 - dbfSize);
    std::filesystem::remove(base + ".mdx");
    try {
        TTzDbf table("FUZZ");
        table.DbfFileName = base + ".dbf";
        table.CreateIfNotFound = false;
        table.CreateIndex = CreateIndexMode::ciNever;
        table.AutoFixRecCount = options & 1;
        table.HideDeletedRecs = options & 2;
        table.ReadOnly = true;
        table.Open();
        if (options & 4) {
            try {
                table.SetFilterTo(table.FieldDefs().front().name + " = 'A' .OR. DELETED()");
            } catch (const DbfError&) {
            }
        }
        int budget = 2000;
        for (table.First(); !table.Eof() && budget-- > 0; table.Next()) {
            for (int i = 0; i < table.FieldCount(); ++i) {
                TTzField& f = table.Fields(i);
                try {
                    (void)f.AsString();
                    (void)f.AsBytes();
                    (void)f.AsFloat();
                    (void)f.AsDate();
                } catch (const DbfError&) {
                }
            }
        }
        (void)table.GetFilteredCount();
    } catch (const DbfError&) {
    }
    return 0;
}
