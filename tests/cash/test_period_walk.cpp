// Periods typed in date boxes, and the walk that reads the records of a period through the
// date tag of each year folder it touches.
#include "sale_history.h"

#include "cash/period_walk.h"

#include <gtest/gtest.h>

namespace {

using namespace korban;
using cash::CheckPeriod;
using cash::Period;
using store::Date;

// One row of the typed-date table: the texts of the first and last boxes, whether a period comes
// out, the box the check blames (1 for the first, 2 for the last, 0 when accepted) and the exact
// message text.
struct TypedCase {
    const char* name;
    const char* first;
    const char* last;
    bool accepted;
    int badBox;
    const char* text;
};

// The quoted text in a message is what was typed, trimmed at both ends, so the blank box "  /  /
// " is quoted as "/  /". February 29 is accepted in 2024 and rejected in 2025. A reversed range
// blames box 1 and quotes no date.
const TypedCase kTyped[] = {
    {"a range", "01/03/2026", "31/03/2026", true, 0, ""},
    {"equal dates", "14/03/2026", "14/03/2026", true, 0, ""},
    {"across two years", "20/12/2025", "10/01/2026", true, 0, ""},
    {"reversed", "15/03/2026", "14/03/2026", false, 1, "La fecha Inicial no puede ser mayor que la final."},
    {"first date impossible", "31/02/2026", "14/03/2026", false, 1,
     "La fecha «31/02/2026» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."},
    {"last date impossible", "01/02/2025", "29/02/2025", false, 2,
     "La fecha «29/02/2025» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."},
    {"leap day exists", "29/02/2024", "01/03/2024", true, 0, ""},
    {"blank box", "  /  /    ", "14/03/2026", false, 1,
     "La fecha «/  /» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."},
};

// A period is present exactly when the case is accepted. The error title is checked only on
// rejections, since accepted cases carry no title. CheckDay is the one-box form and takes unpadded
// day and month, so "5/3/2026" equals the day period of 5 March.
TEST(Period, TypedDatesAreCheckedBeforeAnythingIsRead) {
    for (const TypedCase& c : kTyped) {
        const cash::PeriodCheck check = CheckPeriod(c.first, c.last);
        EXPECT_EQ(check.period.has_value(), c.accepted) << c.name;
        EXPECT_EQ(check.badBox, c.badBox) << c.name;
        EXPECT_EQ(check.text, c.text) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(check.title, "Error de Fecha") << c.name;
        }
    }
    EXPECT_FALSE(cash::CheckDay("32/01/2026").period);
    EXPECT_EQ(cash::CheckDay("5/3/2026").period, cash::DayPeriod(Date::fromYmd(2026, 3, 5)));
}

// MonthPeriod ends on the month's last day, leap years included: 2025-02 ends on the 28th and
// 2024-02 on the 29th. YearsOf lists every calendar year from the first date to the last,
// inclusive, so 31/12/2024..01/01/2026 also yields 2025, which lies wholly inside. A reversed
// period yields no years.
TEST(Period, MonthsAndYears) {
    EXPECT_EQ(cash::MonthPeriod(2025, 2), (Period{Date::fromYmd(2025, 2, 1), Date::fromYmd(2025, 2, 28)}));
    EXPECT_EQ(cash::MonthPeriod(2024, 2), (Period{Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 29)}));
    EXPECT_EQ(cash::MonthPeriod(2026, 12), (Period{Date::fromYmd(2026, 12, 1), Date::fromYmd(2026, 12, 31)}));
    EXPECT_EQ(cash::YearPeriod(2026), (Period{Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31)}));
    EXPECT_EQ(cash::YearsOf({Date::fromYmd(2024, 12, 31), Date::fromYmd(2026, 1, 1)}), (std::vector<int>{2024, 2025, 2026}));
    EXPECT_TRUE(cash::YearsOf({Date::fromYmd(2026, 2, 1), Date::fromYmd(2026, 1, 1)}).empty());
}

// Four tickets: one in the 2025 folder and three in March 2026. The later outputs show that day(n)
// alone means n March 2026.
class PeriodWalk : public korban::testing::SaleHistoryTest {
protected:
    void SetUp() override {
        SaleHistoryTest::SetUp();
        using namespace korban::testing;
        ticket(day(30, 12, 2025), {sale(2, "1", "1.50")});
        // The deleted line for code 3 must never reach the walk, so day 10 yields only the code-2
        // line.
        ticket(day(10), {sale(2, "2", "1.50"), sale(3, "1", "2.20").deleted()});
        ticket(day(12), {sale(3, "1", "2.20"), sale(4, "1", "3.00")});
        ticket(day(14), {sale(4, "3", "3.00")});
        useDay(day(14));
    }
    // "dd/mm/yyyy x quantity of code" for every line the walk reaches, in its order.
    std::vector<std::string> walk(Period period, cash::DatedTable table = cash::kSaleLinesByDate) {
        // Each call of the callback sees the table on one record of the period. Sale lines add
        // quantity and code to the date. Any other table, such as the headers, contributes the
        // date alone.
        std::vector<std::string> seen;
        cash::WalkPeriod(*dm, table, period, [&](store::TTzDbf& t) {
            std::string row = t.FieldByName("FECHA").AsString();
            if (std::string(table.handle) == "TB_CDTO_DET")
                row += " " + t.FieldByName("CANTIDAD").AsString() + "x" + t.FieldByName("CODIGO").AsString();
            seen.push_back(row);
        });
        return seen;
    }
};

// From the lines of the 12th and 14th, 12..31 gives 3: the two lines of the 12th plus the one of
// the 14th. A range with no records, such as 15..31, gives nothing. A reversed range also gives
// nothing: it is not swapped.
TEST_F(PeriodWalk, ReadsTheDaysOfThePeriodOnlyAndNeverADeletedLine) {
    EXPECT_EQ(walk(cash::DayPeriod(day(10))), (std::vector<std::string>{"10/03/2026 2.00x2"}));
    EXPECT_TRUE(walk(cash::DayPeriod(day(11))).empty());
    EXPECT_EQ(walk({day(11), day(12)}), (std::vector<std::string>{"12/03/2026 1.00x3", "12/03/2026 1.00x4"}));
    EXPECT_EQ(walk({day(12), day(31)}).size(), 3u);
    EXPECT_TRUE(walk({day(15), day(31)}).empty());
    EXPECT_TRUE(walk({day(12), day(10)}).empty());
}

TEST_F(PeriodWalk, ARangeAcrossYearsReadsEachYearFolderAndCreatesNone) {
    const std::vector<std::string> lines = walk({day(1, 1, 2024), day(10)});
    // The walk visits the 2025 folder before the 2026 one, so the December line comes first. The
    // range ends on the 10th, so the 12th and the 14th are left out. No 2024 folder exists, and
    // reading must not create one.
    EXPECT_EQ(lines, (std::vector<std::string>{"30/12/2025 1.00x2", "10/03/2026 2.00x2"}));
    EXPECT_FALSE(std::filesystem::exists(state.dataFolder() / "2024"));
    // Headers are counted per ticket, so the four tickets of 2025 and 2026 give four rows,
    // including the ticket that has a deleted line.
    EXPECT_EQ(walk({day(1, 1, 2025), day(31, 12, 2026)}, cash::kSaleHeadersByDate).size(), 4u);
}

TEST_F(PeriodWalk, LeavesTheDataModuleHandlesAsTheyWere) {
    store::TTzDbf& lines = dm->TB_CDTO_DET;
    // 2026 has four live lines: one on the 10th (the deleted one skipped), two on the 12th and one
    // on the 14th. A table that was closed before the walk must be closed again after it.
    EXPECT_EQ(walk(cash::YearPeriod(2026)).size(), 4u);
    EXPECT_FALSE(lines.Active());

    // An open table with its own tag, filter and record must keep all three after the walk.
    lines.Open();
    lines.SetOrderToTag("DATOS_2");
    lines.SetFilterTo("CODIGO = 4");
    lines.First();
    const std::uint32_t here = lines.RecNo();
    EXPECT_EQ(walk(cash::YearPeriod(2026)).size(), 4u);
    EXPECT_EQ(lines.ActiveTag(), "DATOS_2");
    EXPECT_EQ(lines.Filter(), "CODIGO = 4");
    EXPECT_EQ(lines.RecNo(), here);
}

TEST_F(PeriodWalk, AYearWithoutFilesIsNoError) {
    // The folder exists but holds no table files. The walk must return nothing and create no file.
    // YearReader gives null for a year without the file and for TB_ARTICULOS, and a reader for
    // 2025, where a ticket was written.
    std::filesystem::create_directories(state.dataFolder() / "2027");
    EXPECT_TRUE(walk(cash::YearPeriod(2027)).empty());
    EXPECT_FALSE(std::filesystem::exists(state.dataFolder() / "2027" / "datos_dl.dbf"));
    EXPECT_EQ(dm->YearReader("TB_CDTO_DET", 2027), nullptr);
    EXPECT_EQ(dm->YearReader("TB_ARTICULOS", 2026), nullptr);
    EXPECT_NE(dm->YearReader("TB_CDTO_DET", 2025), nullptr);
}

}  // namespace
