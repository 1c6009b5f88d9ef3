// The Z summary: the cases of the daily Z on lines written through the record rules, periods
// typed in the windows, and the Z of seeded years checked against python3-dbfread and against
// the tickets' totals.
#include "korban_test_paths.h"
#include "sale_history.h"

#include "cash/z_query.h"
#include "cash/z_summary.h"

#include "data/sample_data.h"
#include "devices/port.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korban;
using cash::Money;
using cash::ZResult;
using cash::ZRow;
using store::Date;
using korban::testing::advance;
using korban::testing::consumption;
using korban::testing::invitation;
using korban::testing::loan;
using korban::testing::sale;

// Amounts in these tests are written as decimal text with a point, as in m("7.50"), and parsed by
// Money::parse.
Money m(const char* text) { return Money::parse(text); }

// A Z as text: one line per article (code and the six sums), then the three totals, as the
// python reader prints it.
std::string SeededZText(const ZResult& r) {
    // The text must match what z_dbfread.py prints byte for byte, because
    // AgreesWithDbfreadToTheCent compares the two whole strings. TwoWorkstations also uses it as a
    // comparable fingerprint of a result.
    std::ostringstream out;
    for (const ZRow& row : r.rows)
        out << row.CODIGO << ' ' << row.UDS_CDTO.text() << ' ' << row.TT_CDTO_EU.text() << ' ' << row.UDS_CON.text() << ' '
            << row.CON_PROPIO.text() << ' ' << row.UDS_INVI.text() << ' ' << row.INVITACION.text() << '\n';
    // The totals go sales, then consumption, then invitations; if the script printed them in
    // another order, every comparison would fail even with equal sums.
    out << "TOTAL " << r.sales.text() << ' ' << r.consumption.text() << ' ' << r.invitations.text() << '\n';
    return out.str();
}

// Linear search by article code. It returns nullptr when no row carries the code, which is how a
// code that made no row is checked.
const ZRow* rowOf(const ZResult& z, std::int64_t code) {
    for (const ZRow& r : z.rows)
        if (r.CODIGO == code) return &r;
    return nullptr;
}

class ZSummary : public korban::testing::SaleHistoryTest {
protected:
    ZResult z(Date first, Date last) { return cash::ComputeZ(*dm, {first, last}); }
    // The one-day form passes the same date as first and last, so both forms must give the same Z.
    ZResult z(Date one) { return z(one, one); }
};

// Worked numbers for article 2: 2 × 3.00 + 1 × 1.50 gives 3 units and 7.50 sold. The invitation on
// the second ticket fills only UDS_INVI and INVITACION, so sales stay 7.50 and consumption stays
// zero.
TEST_F(ZSummary, AnArticleSoldTwiceAndInvitedOnce) {
    ticket(day(14), {sale(2, "2", "3.00"), sale(2, "1", "1.50")});
    ticket(day(14), {invitation(2, "1", "1.50")});
    const ZResult r = z(day(14));
    ASSERT_EQ(r.rows.size(), 1u);
    const ZRow& row = r.rows[0];
    EXPECT_EQ(row.CODIGO, 2);
    EXPECT_EQ(row.R_CODIGO, "2");
    EXPECT_EQ(row.REFERENCIA, "R2");
    EXPECT_EQ(row.UDS_CDTO, m("3"));
    EXPECT_EQ(row.TT_CDTO_EU, m("7.50"));
    EXPECT_EQ(row.UDS_INVI, m("1"));
    EXPECT_EQ(row.INVITACION, m("1.50"));
    EXPECT_EQ(r.sales, m("7.50"));
    EXPECT_EQ(r.invitations, m("1.50"));
    EXPECT_EQ(r.consumption, Money());
    EXPECT_EQ(r.salesUnits(), m("3"));
}

TEST_F(ZSummary, EachClassOfLineInItsColumn) {
    ticket(day(14), {
                        consumption(3, "2", "2.20", "S"),   // consumption and invitation: counts once, as consumption
                        consumption(4, "1", "3.00"),
                        advance("10.00"),                    // article 1's row, with nothing in it
                        loan("20.00"),                       // cash lent is no sale of article 1
                        sale(4, "-1", "3.00"),               // a return
                        sale(2, "5", "1.50").deleted(),      // removed at the table
                        sale(4, "2", "3.00"),
                    });
    // Article 4 nets -1 + 2 = 1 unit sold for 3.00 and 1 unit consumed for 3.00. Article 3's 2 ×
    // 2.20 = 4.40 is consumption only, so consumption totals 4.40 + 3.00 = 7.40.
    const ZResult r = z(day(14));
    ASSERT_EQ(r.rows.size(), 3u);
    // The rows come ordered by code: 1, 3, 4. Article 2, whose only line is deleted, has no row at
    // all.
    EXPECT_EQ(r.rows[0].CODIGO, 1);
    EXPECT_EQ(r.rows[1].CODIGO, 3);
    EXPECT_EQ(r.rows[2].CODIGO, 4);
    const ZRow& free = r.rows[0];
    for (Money v : {free.UDS_CDTO, free.TT_CDTO_EU, free.UDS_CON, free.CON_PROPIO, free.UDS_INVI, free.INVITACION})
        EXPECT_EQ(v, Money());
    EXPECT_EQ(r.rows[1].UDS_CON, m("2"));
    EXPECT_EQ(r.rows[1].CON_PROPIO, m("4.40"));
    EXPECT_EQ(r.rows[1].UDS_INVI, Money());
    EXPECT_EQ(r.rows[2].UDS_CDTO, m("1"));
    EXPECT_EQ(r.rows[2].TT_CDTO_EU, m("3.00"));
    EXPECT_EQ(r.rows[2].UDS_CON, m("1"));
    EXPECT_EQ(r.sales, m("3.00"));
    EXPECT_EQ(r.consumption, m("7.40"));
    EXPECT_EQ(r.invitations, Money());
    EXPECT_EQ(rowOf(r, 2), nullptr);
}

// The expected sales are 1.50 on 30/12/2025, 2.20 on the 10th, and 2 × 2.20 + 3.00 = 7.40 on the
// 12th.
TEST_F(ZSummary, PeriodsOfDaysAndYears) {
    ticket(day(30, 12, 2025), {sale(2, "1", "1.50")});
    ticket(day(10), {sale(3, "1", "2.20")});
    ticket(day(12), {sale(3, "2", "2.20"), sale(4, "1", "3.00")});

    EXPECT_TRUE(z(day(11)).empty());                                   // a day without sales
    EXPECT_EQ(z(day(11)).sales, Money());
    EXPECT_EQ(z(day(12), day(12)).rows.size(), z(day(12)).rows.size());   // equal dates: the day
    // A period from the 11th to the 20th holds only the 12th, so its sales are 7.40.
    EXPECT_EQ(z(day(11), day(20)).sales, m("7.40"));                   // starting on a day without sales
    const ZResult across = z(day(1, 12, 2025), day(10));
    // The period takes the December line and the 10th: 1.50 + 2.20 = 3.70, which makes two rows.
    EXPECT_EQ(across.sales, m("3.70"));
    ASSERT_EQ(across.rows.size(), 2u);
    EXPECT_EQ(across.rows[0].TT_CDTO_EU, m("1.50"));
    // The year 2026 leaves out the December 2025 line: 2.20 + 7.40 = 9.60.
    EXPECT_EQ(z(cash::YearPeriod(2026).first, cash::YearPeriod(2026).last).sales, m("9.60"));
}

// The window models: typed dates, messages, the print buttons.
class ZWindowModel : public korban::testing::SaleHistoryTest {
protected:
    // There is one sale, on the 12th, and the workstation stands on the 14th. A query of the 14th
    // finds nothing, while one of the 12th finds article 2's 1.50.
    void SetUp() override {
        SaleHistoryTest::SetUp();
        ticket(day(12), {sale(2, "1", "1.50")});
        useDay(day(14));
        station.work_date = day(14);
        station.work_year = 2026;
        station.ticket_port = "Nada";
    }
    // Each query is built on the fixture's data module, station, message recorder and printer
    // channel. Its messages therefore land in the shared recorder.
    cash::ZQuery query(cash::ZMode mode) { return cash::ZQuery(mode, *dm, station, messages, channel); }

    app::WorkstationState station;
    ui::RecordingMessageService messages;
    // write returns a default-constructed result, so no text reaches any device.
    struct NoWriter : devices::PortWriter {
        devices::WriteResult write(const devices::PortTarget&, std::string_view) override { return {}; }
    } writer;
    // This is declared after writer, so writer is already constructed when the channel takes it.
    devices::PrinterChannel channel{devices::PortMap(""), writer};
};

TEST_F(ZWindowModel, PrintButtonsShowAfterAQueryAndTheDayWindowNeedsAnArticle) {
    cash::ZQuery dayWindow = query(cash::ZMode::Day);
    EXPECT_FALSE(dayWindow.printButtonsVisible());
    // An accepted date returns 0 even when it finds nothing. In the day window, the print buttons
    // still stay hidden until some rows are found.
    EXPECT_EQ(dayWindow.run("14/03/2026"), 0);
    EXPECT_FALSE(dayWindow.printButtonsVisible());
    EXPECT_EQ(dayWindow.totalText(1), "    0,00");
    EXPECT_EQ(dayWindow.run("12/03/2026"), 0);
    EXPECT_TRUE(dayWindow.printButtonsVisible());
    EXPECT_EQ(dayWindow.totalText(1), "    1,50");

    cash::ZQuery range = query(cash::ZMode::Range);
    EXPECT_FALSE(range.printButtonsVisible());
    // In the range window, the buttons show after an accepted run even though these two days hold
    // no sales.
    EXPECT_EQ(range.run("13/03/2026", "14/03/2026"), 0);
    EXPECT_TRUE(range.printButtonsVisible());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZWindowModel, ARefusedPeriodRunsNothing) {
    cash::ZQuery range = query(cash::ZMode::Range);
    EXPECT_EQ(range.run("12/03/2026", "12/03/2026"), 0);
    // When the first date is later than the last, the run is refused with 1, and the error comes
    // back through the message service.
    EXPECT_EQ(range.run("14/03/2026", "12/03/2026"), 1);
    EXPECT_EQ(messages.last().title, "Error de Fecha");
    EXPECT_EQ(messages.last().text, "La fecha Inicial no puede ser mayor que la final.");
    // A refused run keeps the result of the last accepted one.
    EXPECT_EQ(range.result()->period.first, day(12));   // the last result stays

    cash::ZQuery dayWindow = query(cash::ZMode::Day);
    // A date that does not exist also returns 1. Since this window never ran successfully, it has
    // no result.
    EXPECT_EQ(dayWindow.run("30/02/2026"), 1);
    EXPECT_FALSE(dayWindow.result());
    EXPECT_EQ(messages.last().text, "La fecha «30/02/2026» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa.");
    // A blank date mask gives its own return code, 2.
    EXPECT_EQ(range.run("01/03/2026", "  /  /    "), 2);
}

TEST_F(ZWindowModel, PreviewWithoutArticlesSaysSo) {
    cash::ZQuery dayWindow = query(cash::ZMode::Day);
    int previews = 0;
    dayWindow.preview = [&](reports::BandedReport&) { ++previews; };
    // Before any run there is nothing to preview: one message is shown and the preview callback is
    // never called.
    dayWindow.previewReport();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(messages.shown().size(), 1u);
    dayWindow.run("12/03/2026");
    dayWindow.previewReport();
    EXPECT_EQ(previews, 1);
}

// A seeded year: every line class, returns and deleted lines, in two year folders.
class SeededZ : public ::testing::Test {
protected:
    // The data is seeded once for the whole suite: four days of twelve tickets for each of two
    // years. Each random seed is the year itself, so every run builds the same data. The folder is
    // held by a raw pointer and freed in TearDownTestSuite.
    static void SetUpTestSuite() {
        store::setErrorMode(store::ErrorMode::Catch);
        folder_ = new korban::testing::TempFolder;
        for (int year : {2025, 2026}) {
            data::SeedOptions options;
            options.dataFolder = folder_->path() / "Datos";
            options.year = year;
            options.days = 4;
            options.ticketsPerDay = 12;
            options.randomSeed = static_cast<std::uint32_t>(year);
            if (year == 2025) {
                // The second year's masters already exist: seed the first one in a folder of its own
                // and move its year folder in.
                options.dataFolder = folder_->path() / "Previo";
                data::seedDataFolder(options);
                std::filesystem::create_directories(folder_->path() / "Datos");
                // The 2025 year folder is moved before 2026 is seeded. create_directories makes
                // Datos first, because rename needs the target's parent to exist.
                std::filesystem::rename(folder_->path() / "Previo" / "2025", folder_->path() / "Datos" / "2025");
            } else {
                data::seedDataFolder(options);
            }
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Each test gets a new data module working on 4/1/2026, so the year folder it reads is 2026.
    void SetUp() override {
        state.app_folder = folder_->path();
        state.data_folder = folder_->path() / "Datos";
        state.setWorkDate(Date::fromYmd(2026, 1, 4));
        dm = std::make_unique<data::TDM_TABLAS>(state);
    }

    // This turns the eight-digit dtos text into year-month-day with dashes for the script. For
    // example, 20260102 becomes 2026-01-02.
    static std::string iso(Date d) {
        return d.dtos().substr(0, 4) + "-" + d.dtos().substr(4, 2) + "-" + d.dtos().substr(6, 2);
    }
    std::string viaDbfread(Date first, Date last, int* status) {
        const std::string script = std::string(KORBAN_SOURCE_DIR) + "/tests/cash/z_dbfread.py";
        // Stderr is merged into the output, so a failing script's message appears in the assertion
        // text.
        return korban::testing::run("/usr/bin/python3 '" + script + "' '" + state.data_folder.string() + "' " +
                                        iso(first) + " " + iso(last) + " 2>&1",
                                    status);
    }

    static korban::testing::TempFolder* folder_;
    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> dm;
};

korban::testing::TempFolder* SeededZ::folder_ = nullptr;

TEST_F(SeededZ, AgreesWithDbfreadToTheCent) {
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    // The comparison needs the dbfread module. Without it the test is skipped rather than failed.
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    const std::pair<Date, Date> periods[] = {
        {Date::fromYmd(2026, 1, 2), Date::fromYmd(2026, 1, 2)},     // a day
        {Date::fromYmd(2025, 1, 3), Date::fromYmd(2026, 1, 2)},     // a range across the two years
        {Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31)},   // the year
    };
    for (const auto& [first, last] : periods) {
        const ZResult ours = cash::ComputeZ(*dm, {first, last});
        const std::string theirs = viaDbfread(first, last, &status);
        ASSERT_EQ(status, 0) << theirs;
        EXPECT_EQ(SeededZText(ours), theirs) << first.dmy() << " - " << last.dmy();
        // This check keeps the test from passing when both sides print only an empty total line.
        EXPECT_FALSE(ours.empty());
    }
}

TEST_F(SeededZ, EveryClassIsSeededAndEachDaysSalesEqualItsTickets) {
    const ZResult year = cash::ComputeZ(*dm, cash::YearPeriod(2026));
    EXPECT_GT(year.consumption, Money());
    EXPECT_GT(year.invitations, Money());
    bool returned = false;
    for (const ZRow& row : year.rows) returned = returned || row.TT_CDTO_EU < Money();
    std::size_t deleted = 0, loans = 0, advances = 0, returns = 0;
    {
        store::TTzDbf lines("lines");
        lines.DbfFileName = (state.yearFolder() / "datos_dl.dbf").string();
        lines.ReadOnly = true;
        lines.Open();
        // Each line is counted once, in the first class it matches: deleted before loan, loan
        // before advance, and advance before a negative quantity.
        for (lines.First(); !lines.Eof(); lines.Next()) {
            if (lines.Deleted()) ++deleted;
            else if (lines.FieldByName("PRESTAMO").AsString() == "S") ++loans;
            else if (lines.FieldByName("INVITACION").AsString() == "A") ++advances;
            else if (lines.FieldByName("CANTIDAD").AsFloat() < 0) ++returns;
        }
    }
    EXPECT_GT(deleted, 0u);
    EXPECT_GT(loans, 0u);
    EXPECT_GT(advances, 0u);
    EXPECT_GT(returns, 0u);

    // For each seeded day, the TOTAL_EU of that day's ticket headers is summed and must equal the
    // Z's sales for the day.
    for (int d = 1; d <= 4; ++d) {
        const Date day = Date::fromYmd(2026, 1, d);
        Money tickets;
        cash::WalkPeriod(*dm, cash::kSaleHeadersByDate, cash::DayPeriod(day),
                         [&](store::TTzDbf& h) { tickets += Money::parse(h.FieldByName("TOTAL_EU").AsString()); });
        EXPECT_EQ(cash::ComputeZ(*dm, cash::DayPeriod(day)).sales, tickets) << day.dmy();
    }
}

}  // namespace

namespace {

// Two workstations running the Z at the same moment on one data folder: each gets its own
// answer, every time, and no working file is left anywhere.
class TwoWorkstations : public korban::testing::SaleHistoryTest {};

// This collects every path under root, folders included, so any file created or removed shows as a
// set difference.
std::set<std::string> filesUnder(const std::filesystem::path& root) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) names.insert(entry.path().string());
    return names;
}

TEST_F(TwoWorkstations, EachGetsItsOwnResult) {
    ticket(day(12), {sale(2, "1", "1.50"), sale(3, "2", "2.20")});
    ticket(day(13), {sale(4, "3", "3.00"), invitation(2, "1", "1.50")});
    closeSales();
    const cash::Period periods[] = {cash::DayPeriod(day(12)), {day(12), day(13)}};
    std::string expected[2];
    // The expected texts are computed in the parent before forking, so both children compare
    // against the same strings.
    for (int i = 0; i < 2; ++i) expected[i] = SeededZText(cash::ComputeZ(*dm, periods[i]));
    const std::set<std::string> before = filesUnder(folder.path());

    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            // Each child works on its own copy of the state with a distinct workstation tag, 1 or
            // 2. It reports 3 for a wrong answer and 4 for any exception.
            data::PlainWorkstationState own = state;
            own.workstation_tag = std::to_string(i + 1);
            int status = 0;
            try {
                data::TDM_TABLAS tables(own);
                // The loop runs 40 times but stops at the first mismatch.
                for (int run = 0; run < 40 && status == 0; ++run)
                    if (SeededZText(cash::ComputeZ(tables, periods[i])) != expected[i]) status = 3;
            } catch (...) {
                status = 4;
            }
            // _exit ends the child without running atexit handlers or static destructors inherited
            // from the parent.
            _exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must end normally with status 0.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    // After both runs, exactly the same paths exist as before.
    EXPECT_EQ(filesUnder(folder.path()), before);
}

}  // namespace
