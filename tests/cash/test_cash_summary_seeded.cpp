// The cash summaries on seeded history: python3-dbfread computes every grouping independently
// over the seeded files and agrees to the cent for a day, a month, the year and a range across
// two years; the groupings add up and the family sales equal the Z's and the day's "Caja
// Total"; two processes (the family summary and the Z at once; a year summary while the other
// workstation sells) get right results and no error.
#include "korban_test_paths.h"
#include "sale_history.h"

#include "cash/cash_summary.h"
#include "cash/cash_summary_seed.h"
#include "cash/till_seed.h"
#include "cash/z_summary.h"
#include "data/sample_data.h"
#include "store/errors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korban;
using cash::Money;
using store::Date;

// A summary as text, as the python reader prints it.
std::string SummaryText(const cash::CashSummary& s, const cash::FamilySummary& f) {
    // The order and spacing written here are what AgreeWithDbfreadToTheCent compares byte for byte
    // with the script's output, so moving or reformatting any line here makes every period in that
    // test differ.
    std::ostringstream out;
    out << "cabeceras " << s.headers << "\nventas " << s.sales.text() << "\npendiente " << s.pending.text() << "\ncobrado "
        << s.collected.text() << "\npagos " << s.paymentsOut.text() << '\n';
    // Methods with a zero total are left out, and the map iterates in ascending code order, so
    // both sides must skip zeros and sort the same way.
    for (const auto& [code, v] : s.methods)
        if (!v.isZero()) out << "metodo " << code << ' ' << v.text() << '\n';
    // Marks in the reader's order (M, N, T, U), then the others.
    const std::pair<const char*, std::size_t> shifts[] = {{"M", 1}, {"N", 3}, {"T", 2}, {"U", 0}, {"otro", 4}};
    // Each name reads its own slot, not its position in the list: for example "N" prints slot 3
    // and "U" prints slot 0, while slot 4 collects any other mark.
    for (const auto& [name, slot] : shifts)
        if (!s.shifts[slot].isZero()) out << "turno " << name << ' ' << s.shifts[slot].text() << '\n';
    const char* zones[] = {"A", "B", "C", "D", "otro"};
    // Zone slots 0 to 4 print with the names at the same index, so slot 3 prints as "zona D".
    for (std::size_t z = 0; z < 5; ++z)
        if (!s.zones[z].isZero()) out << "zona " << zones[z] << ' ' << s.zones[z].text() << '\n';
    // Slots 0 to 9 print one higher, so slot 9 is "vendedor 10", and slot 10 prints as "otro".
    for (std::size_t w = 0; w < 11; ++w)
        if (!s.waiters[w].isZero())
            out << "vendedor " << (w < 10 ? std::to_string(w + 1) : std::string("otro")) << ' ' << s.waiters[w].text() << '\n';
    for (const auto& [table, v] : s.tables)
        if (!v.isZero()) out << "mesa " << table << ' ' << v.text() << '\n';
    // Net and tax print every entry, zeros included, so both sides must list the same number of
    // rates in the same order.
    out << "neto";
    for (const Money& v : s.net) out << ' ' << v.text();
    out << "\niva";
    for (const Money& v : s.tax) out << ' ' << v.text();
    out << '\n';
    // Family rows print in the order the summary holds them, and each row ends with its
    // BENEFIC_EU() value.
    for (const cash::FamilyRow& r : f.rows)
        out << "familia " << r.FAMILIA << ' ' << r.COSTO_EU.text() << ' ' << r.VENTAS_EU.text() << ' ' << r.CON_PROPIO.text()
            << ' ' << r.INVITACION.text() << ' ' << r.BENEFIC_EU().text() << '\n';
    out << "familias " << f.cost.text() << ' ' << f.sales.text() << ' ' << f.consumption.text() << ' '
        << f.invitations.text() << ' ' << f.profit().text() << '\n';
    return out.str();
}

// Adds any range of Money, starting from a default Money; the tests use it for the shift, zone,
// waiter, net and tax arrays.
template <typename Amounts>
Money sum(const Amounts& amounts) {
    Money total;
    for (const auto& v : amounts) total += v;
    return total;
}
// The same sum for groupings keyed by an int, such as payment methods and tables.
Money sumMap(const std::map<int, Money>& amounts) {
    Money total;
    for (const auto& [k, v] : amounts) total += v;
    return total;
}

// Two seeded years with the cash side of korban-seed: payments out, cash brought in, pending
// sales collected later, and the spread of methods, shifts, zones and waiters.
class SeededSummaries : public ::testing::Test {
protected:
    // Seeds both years once for the whole suite: 2025 is seeded into "Previo" and moved into
    // "Datos", then 2026 is seeded into "Datos".
    static void SetUpTestSuite() {
        store::setErrorMode(store::ErrorMode::Catch);
        folder_ = new korban::testing::TempFolder;
        for (int year : {2025, 2026}) {
            data::SeedOptions options;
            options.dataFolder = folder_->path() / (year == 2025 ? "Previo" : "Datos");
            options.year = year;
            // Twelve days of 14 tickets each; EverythingAddsUp checks January 1 to 12 of 2026, one
            // day at a time.
            options.days = 12;
            options.ticketsPerDay = 14;
            // The seed is the year, so every run produces the same files, and the two years
            // produce different sales.
            options.randomSeed = static_cast<std::uint32_t>(year);
            std::unique_ptr<cash::CashSeeder> cashSeed;
            // The CashSeeder is built on the first seeded day and kept for the rest of that year;
            // each year gets a new one because cashSeed is declared inside the loop.
            options.afterDay = [&cashSeed, year](data::TDM_TABLAS& dm, Date day) {
                if (!cashSeed) cashSeed = std::make_unique<cash::CashSeeder>(Date::fromYmd(year, 1, 12));
                // The sales are spread over methods, shifts, zones and waiters before the cash
                // seeder adds that day's cash movements.
                cash::SpreadSeededSales(dm, day);
                cashSeed->day(dm, day);
            };
            data::seedDataFolder(options);
            // The second year's masters already exist: the first year's folder is moved in.
            if (year == 2025) {
                // "Datos" does not exist yet while 2025 is handled, so it is created here; without
                // it the rename would fail.
                std::filesystem::create_directories(folder_->path() / "Datos");
                std::filesystem::rename(folder_->path() / "Previo" / "2025", folder_->path() / "Datos" / "2025");
            }
        }
    }
    // Frees the folder shared by the suite and clears the pointer.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Each test gets its own state and tables, with the work date on January 12 of 2026.
    void SetUp() override {
        state.app_folder = folder_->path();
        state.data_folder = folder_->path() / "Datos";
        state.setWorkDate(Date::fromYmd(2026, 1, 12));
        dm = std::make_unique<data::TDM_TABLAS>(state);
    }

    // Takes dtos() as eight digits, year then month then day, so 20260104 becomes 2026-01-04 for
    // the script.
    static std::string iso(Date d) {
        return d.dtos().substr(0, 4) + "-" + d.dtos().substr(4, 2) + "-" + d.dtos().substr(6, 2);
    }
    // Stderr is merged into the output, so a Python error is captured in the returned text and
    // shown by the failing ASSERT on status.
    std::string viaDbfread(const cash::Period& p, int* status) {
        const std::string script = std::string(KORBAN_SOURCE_DIR) + "/tests/cash/cash_summary_dbfread.py";
        return korban::testing::run("/usr/bin/python3 '" + script + "' '" + state.data_folder.string() + "' " +
                                        iso(p.first) + " " + iso(p.last) + " 2>&1",
                                    status);
    }

    // Shared by every test in the suite; it is created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static korban::testing::TempFolder* folder_;
    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> dm;
};

korban::testing::TempFolder* SeededSummaries::folder_ = nullptr;

TEST_F(SeededSummaries, AgreeWithDbfreadToTheCent) {
    int status = 0;
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    // A missing dbfread module skips the test instead of failing it.
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    const cash::Period periods[] = {
        cash::DayPeriod(Date::fromYmd(2026, 1, 4)),            // a Sunday: morning and night shifts
        cash::MonthPeriod(2026, 1),
        cash::YearPeriod(2026),
        {Date::fromYmd(2025, 1, 10), Date::fromYmd(2026, 1, 3)},   // across the two years
    };
    for (const cash::Period& p : periods) {
        const std::string ours = SummaryText(cash::ComputeCashSummary(*dm, p, true), cash::ComputeFamilySummary(*dm, p));
        const std::string theirs = viaDbfread(p, &status);
        // The exit status is checked first, so a failing script shows its own output instead of a
        // text difference.
        ASSERT_EQ(status, 0) << theirs;
        EXPECT_EQ(ours, theirs) << p.first.dmy() << " - " << p.last.dmy();
    }
}

TEST_F(SeededSummaries, EverythingAddsUp) {
    // The year's groupings must not be empty, so that the per-day sums below cannot pass only
    // because everything is zero.
    const cash::CashSummary year = cash::ComputeCashSummary(*dm, cash::YearPeriod(2026), true);
    // The seed spreads what the summaries group by.
    EXPECT_GE(year.methods.size(), 4u);
    EXPECT_FALSE(year.shifts[3].isZero());    // N
    EXPECT_FALSE(year.zones[3].isZero());     // D
    EXPECT_FALSE(year.waiters[9].isZero());   // waiter 10
    EXPECT_FALSE(year.paymentsOut.isZero());
    EXPECT_FALSE(year.collected.isZero());
    EXPECT_FALSE(year.pending.isZero());

    // Each grouping must split the day's sales with nothing lost or counted twice.
    for (int day = 1; day <= 12; ++day) {
        const cash::Period p = cash::DayPeriod(Date::fromYmd(2026, 1, day));
        const cash::CashSummary s = cash::ComputeCashSummary(*dm, p, true);
        const cash::FamilySummary f = cash::ComputeFamilySummary(*dm, p);
        const std::string when = p.first.dmy();
        EXPECT_EQ(sumMap(s.methods), s.sales) << when;
        EXPECT_EQ(sum(s.shifts), s.sales) << when;
        EXPECT_EQ(sum(s.zones), s.sales) << when;
        EXPECT_EQ(sum(s.waiters), s.sales) << when;
        EXPECT_EQ(sumMap(s.tables), s.sales) << when;
        EXPECT_EQ(sum(s.net) + sum(s.tax), s.sales) << when;
        // Family sales = the Z's sales = "Caja Total" (prices with tax included).
        EXPECT_EQ(f.sales, cash::ComputeZ(*dm, p).sales) << when;
        EXPECT_EQ(f.sales, s.sales) << when;
        // The family total cost must equal the sum of its rows.
        Money cost;
        for (const cash::FamilyRow& r : f.rows) cost += r.COSTO_EU;
        EXPECT_EQ(cost, f.cost) << when;
    }
}

// ------------------------------------------------------------------ two workstations at once

void waitAll(const std::vector<pid_t>& children) {
    for (pid_t child : children) {
        int status = 0;
        // Each child must end normally with code 0; a child that sets 3, 4 or 5 fails here, and
        // the raw status goes into the message.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

using korban::testing::invitation;
using korban::testing::sale;

// Takes the sale-history fixture unchanged, only to give these tests their own suite name.
class TwoWorkstations : public korban::testing::SaleHistoryTest {};

TEST_F(TwoWorkstations, TheFamilySummaryAndTheZAtOnce) {
    ticket(day(12), {sale(2, "1", "1.50"), sale(3, "2", "2.20")});
    ticket(day(13), {sale(4, "3", "3.00"), invitation(2, "1", "1.50")});
    closeSales();
    const cash::Period period{day(12), day(13)};
    // The expected values are computed once in the parent before the fork, so every child compares
    // against the same figures.
    const cash::FamilySummary families = cash::ComputeFamilySummary(*dm, period);
    const Money zSales = cash::ComputeZ(*dm, period).sales;
    ASSERT_EQ(families.sales, zSales);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Child branch: it opens its own tables under workstation tag 1 or 2, and _exit skips
        // atexit handlers and static destructors, so the child never runs the parent's test
        // teardown.
        if (child == 0) {
            data::PlainWorkstationState own = state;
            own.workstation_tag = std::to_string(i + 1);
            int status = 0;
            try {
                data::TDM_TABLAS tables(own);
                // Forty rounds per child, stopping at the first mismatch; code 3 means a wrong
                // result and code 4 means an exception.
                for (int run = 0; run < 40 && status == 0; ++run) {
                    if (i == 0) {
                        const cash::FamilySummary f = cash::ComputeFamilySummary(tables, period);
                        if (f.sales != families.sales || f.cost != families.cost || f.rows.size() != families.rows.size())
                            status = 3;
                    } else if (cash::ComputeZ(tables, period).sales != zSales) {
                        status = 3;
                    }
                }
            } catch (...) {
                status = 4;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    waitAll(children);
}

TEST_F(TwoWorkstations, AYearSummaryWhileTheOtherSells) {
    ticket(day(2), {sale(2, "1", "1.50")});
    closeSales();
    const Money before = cash::ComputeCashSummary(*dm, cash::YearPeriod(2026), true).sales;
    // Thirty tickets of 2.00 must raise the year's sales by exactly 60.00 and the header count
    // from 1 to 31.
    constexpr int kSales = 30;
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            data::PlainWorkstationState own = state;
            own.workstation_tag = std::to_string(i + 1);
            int status = 0;
            try {
                data::TDM_TABLAS tables(own);
                if (i == 0) {
                    // The other workstation charges a ticket of 2,00 after another.
                    store::TTzDbf& h = tables.TB_CDTO_CAB;
                    // Deleted records are hidden before Open.
                    h.HideDeletedRecs = true;
                    h.Open();
                    // Each ticket splits 1.82 net plus 0.18 tax into 2.00, so the net-plus-tax
                    // check holds for every ticket the reader meets; the tables cycle through 1 to
                    // 5 and the operators through 1 to 10.
                    for (int n = 0; n < kSales; ++n) {
                        h.Append();
                        h.FieldByName("FECHA").SetAsDate(day(14));
                        h.FieldByName("TURNO").SetAsString("U");
                        h.FieldByName("ZONA").SetAsString("A");
                        h.FieldByName("MESA").SetAsInteger(1 + n % 5);
                        h.FieldByName("OPERADOR").SetAsInteger(1 + n % 10);
                        h.FieldByName("TOTAL_EU").SetAsString("2.00");
                        h.FieldByName("NETO1_EU").SetAsString("1.82");
                        h.FieldByName("IVA1_EU").SetAsString("0.18");
                        // A failed Post sets code 5, but the loop goes on appending.
                        if (!h.Post()) status = 5;
                    }
                    h.Close();
                } else {
                    for (int run = 0; run < 40 && status == 0; ++run) {
                        const cash::CashSummary s = cash::ComputeCashSummary(tables, cash::YearPeriod(2026), true);
                        // Whatever it meets of the other's tickets, it adds up.
                        const Money extra = s.sales - before;
                        // The reader may meet any number of the other child's tickets, so the
                        // extra must stay between 0 and 60.00; after seeing 7 of them it is 14.00.
                        // Whatever it meets, the groupings must still add up.
                        if (extra < Money() || extra > Money::whole(2 * kSales) || sumMap(s.methods) != s.sales ||
                            sum(s.waiters) != s.sales || sumMap(s.tables) != s.sales || sum(s.net) + sum(s.tax) != s.sales)
                            status = 3;
                    }
                }
            } catch (...) {
                status = 4;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    waitAll(children);
    // Once both children have ended, the parent's own tables must see all thirty tickets.
    const cash::CashSummary after = cash::ComputeCashSummary(*dm, cash::YearPeriod(2026), true);
    EXPECT_EQ(after.sales, before + Money::whole(2 * kSales));
    EXPECT_EQ(after.headers, 1 + kSales);
}

}  // namespace
