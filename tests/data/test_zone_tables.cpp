// The zones' tables: how many open tickets a zone's state file holds (new files 120, files of
// older versions 45, none yet: unknown), and the rebuild of a zone's table list.
#include "data_test_util.h"

#include "data/zone_tables.h"
#include "store/file_io.h"

#include <gmock/gmock.h>

#include <map>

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

// The zone's list as table number -> caption + "|" + mark, read by a handle of its own.
std::map<int, std::string> listOf(data::TDM_TABLAS& dm, int zone) {
    store::TTzDbf& h = dm.Handle("TB_CMESAS" + std::to_string(zone));
    std::map<int, std::string> list;
    h.HideDeletedRecs = true;
    h.Open();
    for (h.First(); !h.Eof(); h.Next())
        list[std::stoi(h.FieldByName("N_MESA").AsString())] =
            h.FieldByName("NT_MESA").AsString() + "|" + h.FieldByName("RS_MESA").AsString();
    EXPECT_TRUE(h.CheckIndex().empty()) << "zone " << zone;
    h.Close();
    return list;
}

void rebuild(data::TDM_TABLAS& dm, int zone, int count) {
    data::TableListRebuild change(dm, zone, count);
    change.commit();
}

// Zone 1 with 30 tables; table n captioned "Mesa n", the even ones reserved.
void makeThirtyTables(data::TDM_TABLAS& dm) {
    rebuild(dm, 1, 30);
    store::TTzDbf& h = dm.TB_CMESAS1;
    h.Open();
    for (h.First(); !h.Eof(); h.Next()) {
        const int n = std::stoi(h.FieldByName("N_MESA").AsString());
        h.Edit();
        h.FieldByName("NT_MESA").SetAsString(" Mesa " + std::to_string(n));
        h.FieldByName("RS_MESA").SetAsString(n % 2 == 0 ? "S" : "N");
        h.Post();
    }
    h.Close();
}

bool scratchLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".nuevo_", 0) == 0) return true;
    return false;
}

TEST_F(ZoneTables, ReducingAndRaisingAZoneKeepsTheSurvivingCaptionsAndMarks) {
    makeThirtyTables(*dm);
    rebuild(*dm, 1, 20);
    auto list = listOf(*dm, 1);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[1], " Mesa 1|N");
    EXPECT_EQ(list[20], " Mesa 20|S");

    rebuild(*dm, 1, 30);
    list = listOf(*dm, 1);
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list[20], " Mesa 20|S");
    EXPECT_EQ(list[21], "|") << "tables 21 to 30 come back without caption or mark";
    EXPECT_EQ(list[30], "|");
    EXPECT_FALSE(scratchLeft(state.yearFolder()));
    EXPECT_FALSE(dm->TB_CMESAS1.Exclusive()) << "the exclusive mark is cleared";

    rebuild(*dm, 2, 0);
    EXPECT_TRUE(listOf(*dm, 2).empty()) << "a zone of 0 tables has an empty list";
}

TEST_F(ZoneTables, ARebuildThatFailsOrIsNotCommittedLeavesTheListAsItWas) {
    makeThirtyTables(*dm);
    const auto before = listOf(*dm, 1);
    {
        data::TableListRebuild abandoned(*dm, 1, 45);
    }
    EXPECT_EQ(listOf(*dm, 1), before);

    // A disk that fills at a write of the new list (each of the first ones, then one in 23 up
    // to the end): the old list stays whole.
    bool done = false;
    for (int failAt = 1; !done && failAt < 5000; failAt += failAt < 30 ? 1 : 23) {
        store::File::failWriteAfter(failAt);
        try {
            data::TableListRebuild change(*dm, 1, 120);
            store::File::failWriteAfter(0);
            change.commit();
            done = true;
        } catch (const store::DbfError&) {
            store::File::failWriteAfter(0);
            ASSERT_EQ(listOf(*dm, 1), before) << "failure at write " << failAt;
            ASSERT_FALSE(scratchLeft(state.yearFolder())) << "failure at write " << failAt;
            ASSERT_FALSE(dm->TB_CMESAS1.Active());
        }
    }
    store::File::failWriteAfter(0);
    ASSERT_TRUE(done);
    EXPECT_EQ(listOf(*dm, 1).size(), 120u);
}

TEST_F(ZoneTables, AListInUseOnAnotherWorkstationIsNotTouched) {
    makeThirtyTables(*dm);
    const auto before = listOf(*dm, 1);
    store::TTzDbf other("OTRO_PUESTO");
    other.DbfFileName = dm->FileOf(dm->TB_CMESAS1).string();
    other.Open();
    EXPECT_THROW(data::TableListRebuild(*dm, 1, 20), store::DbfError);
    other.Close();
    EXPECT_FALSE(dm->TB_CMESAS1.Exclusive());
    EXPECT_EQ(listOf(*dm, 1), before);
}

}  // namespace
