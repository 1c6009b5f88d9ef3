// Tables written through the data module (a seeded data folder) read back by python3-dbfread,
// a reader independent of our engine: every live record, every non-memo field, same values.
#include "data_test_util.h"

#include "data/sample_data.h"

#include <fstream>

using namespace korban;
using korban::testing::DataTest;
using store::FieldType;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

// Prints one line per live record: the fields (memos left out) as "NAME=value" joined by "|",
// numbers with the field's decimals, dates as dd/mm/yyyy, logicals T/F.
const char* kReader = R"PY(
import sys, dbfread
class NoMemo(dbfread.FieldParser):
    def parseM(self, field, data):
        return None
t = dbfread.DBF(sys.argv[1], encoding="cp850", parserclass=NoMemo)
for rec in t:
    out = []
    for f in t.fields:
        if f.type == "M":
            continue
        v = rec[f.name]
        if v is None:
            s = ""
        elif f.type == "N":
            s = ("%." + str(f.decimal_count) + "f") % v if f.decimal_count else str(int(v))
        elif f.type == "D":
            s = v.strftime("%d/%m/%Y")
        elif f.type == "L":
            s = "T" if v else "F"
        else:
            s = v
        out.append(f.name + "=" + s)
    print("|".join(out))
)PY";

std::vector<std::string> viaModule(TTzDbf& t) {
    std::vector<std::string> lines;
    t.SetOrderToTag("");
    for (t.First(); !t.Eof(); t.Next()) {
        if (t.Deleted()) continue;
        std::string line;
        for (const store::FieldDef& d : t.FieldDefs()) {
            if (d.type == FieldType::Memo) continue;
            if (!line.empty()) line += "|";
            line += d.name + "=" + t.FieldByName(d.name).AsString();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> viaDbfread(const std::string& script, const std::string& dbf, int* status) {
    const std::string out = korban::testing::run("/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1", status);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

using Dbfread = DataTest;

TEST_F(Dbfread, ReadsTheSeededTablesWithTheSameValues) {
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";

    data::SeedOptions options;
    options.dataFolder = state.dataFolder();
    options.year = 2026;
    options.days = 2;
    options.ticketsPerDay = 6;
    data::seedDataFolder(options);
    const std::string script = folder.file("reader.py");
    std::ofstream(script) << kReader;

    for (const char* handle : {"TB_CONTROL", "TB_FAMILIAS", "TB_ARTICULOS", "TB_CLIENTES", "TB_FPAGOS", "TB_CDTO_CAB",
                               "TB_CDTO_DET", "TB_PROVEEDORES", "TB_CMESAS1"}) {
        TTzDbf& t = dm->Handle(handle);
        t.Open();
        const auto ours = viaModule(t);
        const auto theirs = viaDbfread(script, t.DbfFileName, &status);
        ASSERT_EQ(status, 0) << handle << ": " << (theirs.empty() ? "" : theirs.front());
        EXPECT_FALSE(ours.empty()) << handle;
        EXPECT_EQ(ours, theirs) << handle;
        t.Close();
    }
}

}  // namespace
