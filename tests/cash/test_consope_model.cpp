// The operations query without its window: what it shows on opening, the header follow-up,
// line colours, the day lists and their totals, another year's ticket with its search and the
// working year put back, and that it never changes a sale file.
#include "consope_fixture.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace korban;
using cash::LineColour;
using korban::testing::advance;
using korban::testing::consumption;
using korban::testing::invitation;
using korban::testing::loan;
using korban::testing::sale;

struct ColourCase {
    const char* conPropio;
    const char* invitacion;
    const char* prestamo;
    LineColour expected;
};

// Read row by row: an invitation mark of "S" or "A" gives InvitationOrAdvance even over a loan;
// "S" in both consumption and invitation gives internal consumption; a loan mark alone gives Loan;
// and "S" with "A" falls back to Default.
TEST(LineColours, TheLaterRuleWins) {
    const ColourCase cases[] = {
        {"", "", "", LineColour::Default},
        {"", "", "S", LineColour::Loan},
        {"S", "S", "", LineColour::InternalConsumption},
        {"S", "", "", LineColour::Default},          // consumption without the invitation mark
        {"", "S", "", LineColour::InvitationOrAdvance},
        {"", "A", "", LineColour::InvitationOrAdvance},
        {"", "S", "S", LineColour::InvitationOrAdvance},
        {"S", "A", "", LineColour::Default},
        {"S", "S", "S", LineColour::InternalConsumption},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(cash::ColourOfLine(c.conPropio, c.invitacion, c.prestamo), c.expected)
            << c.conPropio << "/" << c.invitacion << "/" << c.prestamo;
}

class Consope : public korban::testing::ConsopeTest {
protected:
    // Ticket 1 is on day 13 and tickets 2 and 3 are on day 14; the day lists read the last
    // argument back as each ticket's operador, which is 3 for the second ticket.
    void SetUp() override {
        ConsopeTest::SetUp();
        first = ticket(day(13), {sale(2, "2", "1.50"), invitation(3, "1", "2.20")}, 2);
        second = ticket(day(14), {sale(4, "1", "3.00"), consumption(2, "1", "1.50", "S"), advance("5.00"), loan("20.00"),
                                  invitation(4, "2", "3.00"), sale(3, "1", "2.20").deleted()},
                        3);
        // The third ticket's consumption line is deleted, so the consumption list for day 14 holds
        // only the second ticket's 1.50.
        third = ticket(day(14), {consumption(3, "3", "2.20", "S").deleted(), sale(2, "1", "1.50")}, 4);
    }
    std::int64_t first = 0, second = 0, third = 0;
};

TEST_F(Consope, OpensOnTheLastTicketWithItsLinesAndTheWorkingDaysLists) {
    open();
    EXPECT_EQ(shownTicket(), third);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"1.00 Articulo 8410001"}));
    const cash::DayLists& lists = model->dayLists();
    EXPECT_EQ(lists.day, day(14));
    ASSERT_EQ(lists.consumption.rows().size(), 1u);   // the deleted one is left out
    EXPECT_EQ(lists.consumption.rows()[0].operador, 3);
    EXPECT_EQ(lists.consumption.rows()[0].IMPORTE_EU, cash::Money::parse("1.50"));
    ASSERT_EQ(lists.invitations.rows().size(), 1u);
    EXPECT_EQ(lists.invitations.rows()[0].CANTIDAD, cash::Money::parse("2"));
    EXPECT_EQ(cash::ConsumptionTotalText(lists), " Total Consumo Interno :     1,50 €");
    // The day-14 invitations total 6,00: two units at 3.00 from the second ticket.
    EXPECT_EQ(cash::InvitationsTotalText(lists), " Total Invitaciónes :     6,00 €");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Consope, TheHeaderFollowUpShowsEachTicketsLinesNewestFirst) {
    open();
    model->priorHeader();
    EXPECT_EQ(shownTicket(), second);
    const std::string bocadillo = "BOCADILLO DE JAMON IBERICO CON TOMATE";
    // Five lines are shown; the deleted sale of the second ticket is not among them.
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"2.00 " + bocadillo, "1.00 Articulo VARIOS", "-1.00 Articulo VARIOS",
                                                      "1.00 Articulo 8410001", "1.00 " + bocadillo}));
    model->priorHeader();
    EXPECT_EQ(shownTicket(), first);
    EXPECT_EQ(shownLines().size(), 2u);
    // The first ticket's lines are read newest first, so the invitation ("S") comes after the
    // plain sale, and priorLine returns to it.
    model->nextLine();
    EXPECT_EQ(model->lines().FieldByName("INVITACION").AsString(), "");
    model->priorLine();
    EXPECT_EQ(model->lines().FieldByName("INVITACION").AsString(), "S");
    model->nextHeader();
    model->nextHeader();
    model->nextHeader();   // past the last stays on the last
    EXPECT_EQ(shownTicket(), third);
}

TEST_F(Consope, MovingTheDayChangesTheListsNotTheTicket) {
    open();
    model->priorHeader();
    // The lists move back to day 13, which has only the first ticket's 2.20 invitation, while the
    // shown ticket stays the second one.
    model->dayBack();
    EXPECT_EQ(model->chosenDay(), day(13));
    EXPECT_TRUE(model->consumption().empty());
    EXPECT_EQ(cash::ConsumptionTotalText(model->dayLists()), " Total Consumo Interno :     0,00 €");
    EXPECT_EQ(cash::InvitationsTotalText(model->dayLists()), " Total Invitaciónes :     2,20 €");
    model->dayForward();
    EXPECT_EQ(model->invitations().total(), cash::Money::parse("6.00"));
    EXPECT_EQ(shownTicket(), second);

    // An impossible date is refused and the chosen day stays on day 14.
    EXPECT_FALSE(model->setDayText("31/02/2026"));
    EXPECT_EQ(messages.last().title, "Error de Fecha");
    EXPECT_EQ(model->chosenDay(), day(14));
    EXPECT_TRUE(model->setDayText("13/03/2026"));
    EXPECT_EQ(model->chosenDay(), day(13));
}

TEST_F(Consope, ADayListStepsThroughItsRows) {
    ticket(day(14), {invitation(2, "1", "1.50"), invitation(3, "1", "2.20")});
    open();
    cash::DayList& list = model->invitations();
    // The added ticket brings day 14 to three invitation rows; the cursor stops at 0 when stepping
    // back and at 2 when stepping forward.
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.current(), 0);
    list.prior();
    EXPECT_EQ(list.current(), 0);
    list.next();
    list.next();
    list.next();
    EXPECT_EQ(list.current(), 2);
}

TEST_F(Consope, AnotherYearsTicketWithItsSearchAndTheYearPutBack) {
    const std::int64_t old = ticket(day(20, 11, 2025), {sale(4, "4", "3.00"), sale(2, "1", "1.50")});
    ticket(day(21, 11, 2025), {sale(3, "1", "2.20")});
    ticket(day(22, 11, 2025), {sale(2, "7", "1.50")});
    useDay(day(14));
    // Opening with year 2025 switches the station's work_year until the window closes.
    open(std::to_string(old), 2025);
    EXPECT_EQ(model->shownYear(), 2025);
    EXPECT_EQ(station.s.work_year, 2025);
    EXPECT_EQ(shownTicket(), old);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"1.00 Articulo 8410001", "4.00 BOCADILLO DE JAMON IBERICO CON TOMATE"}));
    // The day lists stay on the working date.
    EXPECT_EQ(model->dayLists().consumption.rows().size(), 1u);

    // The search runs over the file shown: 2025's third ticket is 2025's, not 2026's.
    QString searchedFolder;
    // The viewer is replaced so that no dialog opens; it records the file the search opened and
    // picks its last record, which is the 2025 ticket of day 22 with 7 units.
    model->search().runViewer = [&](ui::RecordSearch& search, const QString&) {
        searchedFolder = QString::fromStdString(search.table().DbfFileName);
        search.table().Last();
        return true;
    };
    EXPECT_TRUE(model->searchTicket());
    EXPECT_TRUE(searchedFolder.contains(QStringLiteral("/2025/"))) << searchedFolder.toStdString();
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"7.00 Articulo 8410001"}));

    model->close();
    // Closing puts the working year back to 2026.
    EXPECT_EQ(station.s.work_year, 2026);
}

TEST_F(Consope, TheYearIsPutBackOnEveryWayOut) {
    const std::int64_t old = ticket(day(20, 11, 2025), {sale(4, "1", "3.00")});
    useDay(day(14));
    open(std::to_string(old), 2025);
    EXPECT_EQ(station.s.work_year, 2025);
    // Destroying the model without close must also put the year back.
    model.reset();   // destroyed without a close
    EXPECT_EQ(station.s.work_year, 2026);

    // A year with no folder leaves the working year and the shown ticket unchanged and creates no
    // folder.
    open("1", 2019);   // no such year folder
    EXPECT_EQ(messages.last().title, "Operación Incompleta.");
    EXPECT_EQ(station.s.work_year, 2026);
    EXPECT_EQ(shownTicket(), third);
    EXPECT_FALSE(std::filesystem::exists(state.dataFolder() / "2019"));
}

TEST_F(Consope, NeverChangesASaleFile) {
    const std::filesystem::path year = state.yearFolder();
    // Takes a byte snapshot of every file in the year folder before any operation runs.
    std::map<std::string, std::string> before;
    closeSales();
    for (const auto& entry : std::filesystem::directory_iterator(year))
        before[entry.path().filename().string()] = korban::testing::readAll(entry.path().string());
    open();
    model->priorHeader();
    model->dayBack();
    model->reprint();
    model->printDaySummary();
    model->search().runViewer = [](ui::RecordSearch& search, const QString&) {
        search.table().First();
        return true;
    };
    model->searchTicket();
    model->close();
    // The tables are released before the comparison, so anything written when they close would
    // also be caught.
    tables.reset();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(korban::testing::readAll((year / name).string()), bytes) << name;
}

}  // namespace
