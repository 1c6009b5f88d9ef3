// Two workstations (two processes) on one till file at once: opening the same date and shift
// many times over gives one record each, and a close racing a refresh and float edits at the
// other workstation loses nothing either wrote; the file and its index check clean.
#include "cash_processes.h"
#include "cash_test_util.h"

#include "cash/till_figures.h"
#include "cash/till_table.h"

#include <gmock/gmock.h>

#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::together;

namespace {

constexpr int kDays = 120;
constexpr int kFloatEdits = 150;

using TwoWorkstations = CashTest;

TEST_F(TwoWorkstations, OpeningOneTillAtOnceMakesOneRecord) {
    {
        cash::TillTable table(*dm, [] { return std::string(); });
        ASSERT_TRUE(table.open());   // the file exists before the workstations start
    }
    closeAll();
    // Each workstation opens every day of the run; the exit status is how many it created.
    const std::vector<int> created = together(2, [this](int w) {
        data::PlainWorkstationState mine = state;
        mine.workstation_tag = "W" + std::to_string(w);
        data::TDM_TABLAS dm(mine);
        cash::TillTable table(dm, [w] { return std::string(w ? "20:00:01" : "20:00:00"); });
        if (!table.open()) return 40;
        int made = 0;
        for (int d = 0; d < kDays; ++d) {
            const auto opening = table.openTill(day(1).addDays(d), "M", Money::whole(100 + w));
            if (!opening.write.ok()) return 41;
            if (opening.created) ++made;
        }
        return made;
    });
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0] + created[1], kDays);

    store::TTzDbf& t = open(dm->TB_CAJA);
    std::map<std::string, int> perKey;
    for (t.First(); !t.Eof(); t.Next()) ++perKey[t.FieldByName("CLAVE").AsString()];
    EXPECT_EQ(perKey.size(), static_cast<std::size_t>(kDays));
    for (const auto& [key, count] : perKey) EXPECT_EQ(count, 1) << key;
    EXPECT_THAT(t.CheckIndex(), ::testing::IsEmpty());
}

TEST_F(TwoWorkstations, AClosingRacingARefreshAndFloatEditsLosesNothing) {
    for (int i = 0; i < 3; ++i) sale(day(10), "M", 1, "C", "10.00");
    std::uint32_t recno = 0;
    {
        cash::TillTable table(*dm, [] { return std::string("08:00:00"); });
        ASSERT_TRUE(table.open());
        recno = table.openTill(day(10), "M", Money::whole(100)).write.till->recno;
    }
    closeAll();
    const std::vector<int> statuses = together(2, [this, recno](int w) {
        data::PlainWorkstationState mine = state;
        mine.workstation_tag = "W" + std::to_string(w);
        data::TDM_TABLAS dm(mine);
        cash::TillTable table(dm, [] { return std::string("23:00:00"); });
        if (!table.open()) return 40;
        const auto compute = [&] { return cash::ComputeTillFigures(dm, day(10), "M", 2014).totals; };
        if (w == 0) {
            // The manager refreshes and types the float over and over.
            for (int i = 0; i < kFloatEdits; ++i) {
                if (!table.refresh(recno, compute).ok()) return 41;
                if (!table.setFloat(recno, Money::whole(100 + i)).ok()) return 42;
            }
            return 0;
        }
        // The waiter closes with a count a moment later, then another sale is recorded.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (!table.closeTill(recno, compute, Money::whole(555)).ok()) return 43;
        store::TTzDbf& headers = dm.TB_CDTO_CAB;
        headers.Open();
        headers.Append();
        headers.FieldByName("FECHA").SetAsDate(day(10));
        headers.FieldByName("TURNO").SetAsString("M");
        headers.FieldByName("TOTAL_EU").SetAsString("50.00");
        headers.FieldByName("SITUACION").SetAsString("C");
        return headers.Post() ? 0 : 44;
    });
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(statuses[1], 0);

    cash::TillTable table(*dm, [] { return std::string(); });
    ASSERT_TRUE(table.open());
    const cash::Till till = *table.reread(recno);
    EXPECT_EQ(till.CERRADA, "S");
    EXPECT_EQ(till.RECUENTO, Money::whole(555));
    EXPECT_EQ(till.CAMBIO_EU, Money::whole(100 + kFloatEdits - 1));   // the last float typed
    EXPECT_EQ(till.totals.CREDITO_EU, Money::whole(30));              // the figures of the close
    EXPECT_EQ(till.totals.N_OP_C, 3);
    EXPECT_EQ(till.CAJA_EU, Money::whole(30));
    EXPECT_EQ(table.all().size(), 1u);
    EXPECT_THAT(dm->TB_CAJA.CheckIndex(), ::testing::IsEmpty());
}

}  // namespace
