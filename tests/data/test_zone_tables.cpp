// The zones' tables: how many open tickets a zone's state file holds (new files 120, files of
// older versions 45, none yet: unknown), and the rebuild of a zone's table list.
#include "data_test_util.h"

#include "data/zone_tables.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::DataTest;
namespace fs = std::filesystem;

namespace {

using ZoneTables = DataTest;

// A state file as older versions made it: open tickets only for tables 1 to `slots`.
void makeOldStateFile(const fs::path& path, int slots) {
    std::vector<std::string> fields = {"FECHA, C, 11, 0"};
    for (int n = 1; n <= 120; ++n) fields.push_back("MS_" + std::to_string(n) + ", C, 1, 0");
    for (int n = 1; n <= slots; ++n) fields.push_back("TK_" + std::to_string(n) + ", N, 6, 0");
    store::TTzDbf t("OLD");
    t.DbfFileName = path.string();
    t.DbfFields = fields;
    t.IndexList = {"DATOS_1,F,T,fecha", ""};
    t.Open();
    t.Close();
}

TEST_F(ZoneTables, StateFilesTellHowManyOpenTicketsTheyHold) {
    const fs::path zone1 = dm->FileOf(dm->TB_MESAS1);
    EXPECT_EQ(data::StateTableTicketSlots(zone1), std::nullopt);
    dm->TB_MESAS1.Open();
    dm->TB_MESAS1.Close();
    EXPECT_EQ(data::StateTableTicketSlots(zone1), 120);

    const fs::path zone2 = dm->FileOf(dm->TB_MESAS2);
    makeOldStateFile(zone2, 45);
    EXPECT_EQ(data::StateTableTicketSlots(zone2), 45);
    // A file copied from a Windows installation, its name in capitals.
    fs::rename(zone2, zone2.parent_path() / "DATOS_M3.DBF");
    EXPECT_EQ(data::StateTableTicketSlots(dm->FileOf(dm->TB_MESAS3)), 45);
}

}  // namespace
