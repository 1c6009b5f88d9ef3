// Two workstations (two processes) collecting on one pending file at once: both paying every
// sale of a list, both paying the same clients, and a till movement one workstation is
// modifying while the other tries to modify and delete it. Every amount lands in exactly one
// collection; what was refused wrote nothing.
#include "cash_processes.h"
#include "pending_fixture.h"

#include "ui/maintenance_form.h"

#include <gmock/gmock.h>

#include <set>

using namespace korban;
using cash::PaymentKind;
using cash::PendingTab;
using korban::testing::m;
using korban::testing::together;

namespace {

// The sales are split between the two workers from opposite ends, so 60 tickets give each side
// room to collide in the middle.
constexpr int kSales = 60;
// 12 clients with 5 items each make 60 items, and each item must end in exactly one collection.
constexpr int kClients = 12;
constexpr int kItemsPerClient = 5;

using TwoWorkstations = korban::testing::PendingTest;

// A ledger of this workstation's own, as another process opens it.
int collectEverySale(const data::PlainWorkstationState& state, const app::WorkstationState& station, int w) {
    // A copy of the shared state with its own workstation_tag, so each process opens the tables as
    // a separate workstation.
    data::PlainWorkstationState mine = state;
    mine.workstation_tag = "W" + std::to_string(w);
    data::TDM_TABLAS dm(mine);
    cash::PendingLedger ledger(dm, station);
    // 100 is more than any real count, so a ledger that fails to open makes the sum check below
    // fail instead of passing quietly.
    if (!ledger.open()) return 100;
    int paid = 0;
    for (int i = 1; i <= kSales; ++i) {
        // Reloading before each search brings in what the other process has written since, so
        // tickets it finished drop out of the list.
        ledger.reload();
        // Worker 0 walks tickets 1 to 60 and worker 1 walks 60 down to 1; at i = 1, worker 1 looks
        // for ticket 60.
        const int ticket = w ? kSales + 1 - i : i;   // one from each end: they meet in the middle
        bool found = false;
        for (const cash::PendingRow& r : ledger.rows(PendingTab::Pending))
            if (r.N_ALBARAN == std::to_string(ticket)) found = ledger.goToRecord(PendingTab::Pending, r.recno);
        // A ticket no longer in the pending list was settled by the other side and is skipped.
        if (!found) continue;
        const auto offer = ledger.offer(PaymentKind::Sale);
        // A payment that is refused is not counted. The sum check needs each ticket to be counted
        // by exactly one worker.
        if (offer && ledger.pay(*offer, offer->owed).ok) ++paid;
    }
    return paid;
}

TEST_F(TwoWorkstations, BothCollectingEverySaleLeaveOneCollectionEach) {
    for (int i = 1; i <= kSales; ++i) item(std::to_string(i), "CLIENTE " + std::to_string(i % 7), day(1), "10.00");
    closeAll();
    // together runs the lambda once per worker number and returns the results, which the size
    // check below expects to be one per worker.
    const std::vector<int> paid = together(2, [this](int w) { return collectEverySale(state, station, w); });
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0] + paid[1], kSales);
    const std::vector<std::string> made = collections();
    EXPECT_EQ(made.size(), static_cast<std::size_t>(kSales));
    std::set<std::string> tickets;
    // The ticket is the text before the first space of each collection line; 60 distinct tickets
    // mean no sale was collected twice.
    for (const std::string& c : made) tickets.insert(c.substr(0, c.find(' ')));
    EXPECT_EQ(tickets.size(), static_cast<std::size_t>(kSales));
    EXPECT_TRUE(owed().empty());
}

TEST_F(TwoWorkstations, BothPayingOneClientCollectItOnce) {
    for (int c = 0; c < kClients; ++c)
        for (int i = 0; i < kItemsPerClient; ++i)
            item(std::to_string(c * 10 + i), "CLIENTE " + std::to_string(c), day(1 + i), "3.00");
    closeAll();
    const std::vector<int> paid = together(2, [this](int w) {
        data::PlainWorkstationState mine = state;
        mine.workstation_tag = "W" + std::to_string(w);
        data::TDM_TABLAS dm(mine);
        cash::PendingLedger ledger(dm, station);
        if (!ledger.open()) return 100;
        int clients = 0;
        for (int c = 0; c < kClients; ++c) {
            ledger.reload();
            for (const cash::PendingRow& r : ledger.rows(PendingTab::Pending))
                if (r.CLIENTE == "CLIENTE " + std::to_string(c)) {
                    ledger.goToRecord(PendingTab::Pending, r.recno);
                    const auto offer = ledger.offer(PaymentKind::Client);
                    if (ledger.pay(*offer, offer->owed).ok) ++clients;
                    // One client payment covers all of that client's items, so the search stops at
                    // the first row of the client.
                    break;
                }
        }
        return clients;
    });
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0] + paid[1], kClients);
    // Both workers tried every client, yet there is one collection per item, which is 12 × 5 = 60.
    EXPECT_EQ(collections().size(), static_cast<std::size_t>(kClients * kItemsPerClient));
    EXPECT_TRUE(owed().empty());
}

TEST_F(TwoWorkstations, AMovementBeingModifiedIsNeitherModifiedNorDeletedElsewhere) {
    payment(day(10), "M", "25.00");
    closeAll();
    // held carries the child's signal that it holds the record in edit; done carries the parent's
    // signal that its own attempts are over.
    int held[2], done[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(done), 0);
    ui::MaintenanceTexts texts;
    texts.lockedTitle = "Registro Bloqueado.";
    texts.lockedEdit = "Este Registro esta siendo editado por otro usuario.";
    texts.lockedDelete = "Este Registro esta siendo editado por otro usuario";
    // The child acts as workstation W1. Its exit codes 1 to 4 say which step failed, and it exits
    // with 0 only when accept succeeded.
    const pid_t child = fork();
    if (child == 0) {
        data::PlainWorkstationState mine = state;
        mine.workstation_tag = "W1";
        data::TDM_TABLAS other(mine);
        ui::RecordingMessageService quiet;
        ui::MaintenanceModel model(other.TB_PAGOS, quiet, texts, false);
        if (!model.open() || !model.edit()) _exit(1);
        char c = 'H';
        if (write(held[1], &c, 1) != 1) _exit(2);
        if (read(done[0], &c, 1) != 1) _exit(3);
        // The child changes the amount while it still holds the edit; accept writes it only after
        // the parent has been refused.
        other.TB_PAGOS.FieldByName("IMPORTE_EU").SetAsString("30.00");
        _exit(model.accept() ? 0 : 4);
    }
    char c;
    // The parent blocks here until the child holds the record, so the refusals below cannot race
    // with the child's edit.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    ui::MaintenanceModel model(dm->TB_PAGOS, boxes, texts, false);
    ASSERT_TRUE(model.open());
    EXPECT_FALSE(model.edit());
    // The edit and delete refusal texts differ only by the trailing period, so each assertion
    // tells which refusal was shown.
    EXPECT_EQ(boxes.last().text, "Este Registro esta siendo editado por otro usuario.");
    // Yes answers the delete confirmation, so the refusal that follows comes from the lock and not
    // from the question.
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    model.remove();
    EXPECT_EQ(boxes.last().text, "Este Registro esta siendo editado por otro usuario");
    ASSERT_EQ(write(done[1], "D", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Once the child has exited, edit succeeds here and shows the child's 30.00. That means the
    // lock was released and the child's accept was written.
    ASSERT_TRUE(model.edit());   // free again, and as the other workstation left it
    EXPECT_EQ(cash::Money::parse(dm->TB_PAGOS.FieldByName("IMPORTE_EU").AsString()), m("30"));
    model.cancel();
    // The record is still there, so the refused delete removed nothing.
    EXPECT_FALSE(dm->TB_PAGOS.IsEmpty());
}

}  // namespace
