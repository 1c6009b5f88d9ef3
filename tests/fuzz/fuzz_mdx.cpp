// Feeds arbitrary bytes to the index reader: a small table with records is made once, the
// input becomes its .mdx, and the table is opened without rebuilding, every tag walked both
// ways, sought and checked. Engine errors are the expected answer to damage; a crash, a hang
// or a sanitizer report is a bug.
#include "store/errors.h"
#include "store/tzdbf.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace korban::store;

namespace {

const std::string& tablePath() {
    static const std::string path = [] {
        const std::string dir = "/dev/shm/korban-fuzz-mdx-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        const std::string dbf = dir + "/t.dbf";
        setErrorMode(ErrorMode::Catch);
        TTzDbf t("SEED");
        t.DbfFileName = dbf;
        t.DbfFields = {"NOMBRE, C, 12, 0", "CODIGO, N, 6, 0", "FECHA, D, 8, 0"};
        t.IndexList = {"NOMBRE,F,F,UPPER(NOMBRE)", "", "CODIGO,T,T,CODIGO", "CODIGO > 3",
                       "FECHA,F,F,FECHA", ".NOT. DELETED()"};
        t.Open();
        for (int i = 0; i < 60; ++i) {
            t.Append();
            t.FieldByName("NOMBRE").SetAsString("n" + std::to_string(i * 7 % 23));
            t.FieldByName("CODIGO").SetAsInteger(i * 13 % 50);
            t.FieldByName("FECHA").SetAsDate(Date::fromYmd(2026, 1 + i % 12, 1 + i % 28));
            t.Post();
        }
        t.Close();
        // A sound index of this table is the best seed; the script asks for it.
        if (const char* seeds = std::getenv("KORBAN_FUZZ_SEED_DIR"))
            std::filesystem::copy_file(dir + "/t.mdx", std::string(seeds) + "/own.mdx",
                                       std::filesystem::copy_options::overwrite_existing);
        return dbf;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setErrorMode(ErrorMode::Catch);
    setUserNotifier({[](const std::string&, const std::string&) {}, [](const std::string&) {}});
    const std::string& dbf = tablePath();
    std::filesystem::path mdx(dbf);
    mdx.replace_extension(".mdx");
    {
        std::ofstream out(mdx, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        TTzDbf table("FUZZ");
        table.DbfFileName = dbf;
        table.CreateIfNotFound = false;
        table.CreateIndex = CreateIndexMode::ciNever;
        table.ReadOnly = true;
        table.Open();
        for (const std::string& tag : table.TagNames()) {
            try {
                table.SetOrderToTag(tag);
                int budget = 500;
                for (table.First(); !table.Eof() && budget-- > 0; table.Next()) {
                }
                budget = 500;
                for (table.Last(); !table.Bof() && budget-- > 0; table.Prior()) {
                }
                (void)table.Find("n1");
                (void)table.FindExact("13");
                (void)table.FindNear("20260301");
            } catch (const DbfError&) {
            }
        }
        (void)table.CheckIndex();
    } catch (const DbfError&) {
    }
    return 0;
}
