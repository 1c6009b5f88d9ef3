// TF_FCDTO's model: states, messages and the edge cases of adding, removing, accepting,
// cancelling, modifying and annulling, without a window.
#include "invoice_fixture.h"

#include "invoicing/invoice_texts.h"
#include "ui/message_service.h"

#include <gmock/gmock.h>

using namespace korban;
using invoicing::InvoiceModel;
using korban::testing::InvoiceTest;
namespace texts = invoicing::texts;

namespace {

// The model is built without a window, after the tables have been closed. `open` must succeed for
// any of the tests to mean something.
class Model : public InvoiceTest {
protected:
    void SetUp() override {
        InvoiceTest::SetUp();
        a = chargedTicket(1, 0);
        b = chargedTicket(0, 1);
        closeAll();
        model = std::make_unique<InvoiceModel>(*dm, state, messages, fiscal);
        ASSERT_TRUE(model->open());
    }
    void TearDown() override {
        model.reset();
        InvoiceTest::TearDown();
    }
    // Runs a whole new invoice for `client` with the given tickets, expecting every add and the
    // accept to succeed. It returns the number of the accepted invoice.
    std::int64_t invoiceOf(std::vector<std::int64_t> tickets) {
        model->newInvoice();
        model->setClient(client);
        for (std::int64_t t : tickets) EXPECT_TRUE(model->addTicket(QString::number(t)));
        EXPECT_TRUE(model->accept());
        return model->current().number;
    }
    // Gathers the texts of all messages shown, used only to explain a failure.
    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages.shown()) out << m.text;
        return out;
    }

    std::int64_t a = 0, b = 0;
    ui::RecordingMessageService messages;
    std::unique_ptr<InvoiceModel> model;
};

TEST_F(Model, NewInvoiceFromTwoTicketsAddedOnceEach) {
    model->newInvoice();
    EXPECT_EQ(model->state(), InvoiceModel::State::Edicion);
    EXPECT_EQ(model->draft().date, state.work_date);
    model->setClient(client);
    EXPECT_EQ(model->draftNif(), "B12345678");
    // `addTicket` returns true for a repeated ticket and for an unknown number alike. Only the
    // empty box returns false.
    EXPECT_TRUE(model->addTicket(QString::number(a)));
    EXPECT_TRUE(model->addTicket(QString::number(a)));   // twice: one row, counted once
    EXPECT_TRUE(model->addTicket(QString::number(b)));
    EXPECT_TRUE(model->addTicket("9999"));                 // no such ticket: nothing but the box emptied
    EXPECT_FALSE(model->addTicket(""));
    ASSERT_EQ(model->tickets().size(), 2u);
    // The total is 11.00 + 12.10 = 23.10, with `a` counted only once although it was added twice.
    EXPECT_EQ(model->selectionAmounts().total(), data::Money::parse("23.10"));
    EXPECT_TRUE(model->accept());
    EXPECT_EQ(model->state(), InvoiceModel::State::Consulta);
    EXPECT_EQ(model->current().series, "2026/1");
    EXPECT_EQ(model->current().total, data::Money::parse("23.10"));
    // A clean invoice shows no message at all. On failure the texts are joined with "|" so they
    // can be read.
    EXPECT_TRUE(messages.shown().empty()) << texts().join("|").toStdString();
}

TEST_F(Model, TicketOnAnotherInvoiceIsRefusedAndChangesNothing) {
    // `a` is now on invoice 1, so its invoice mark reads "1".
    invoiceOf({a});
    model->newInvoice();
    EXPECT_FALSE(model->addTicket(QString::number(a)));
    EXPECT_EQ(messages.last().text, texts::kAlreadyInvoiced);
    EXPECT_EQ(messages.last().title, texts::kIncomplete);
    // The refusal leaves `a` on invoice 1.
    EXPECT_EQ(facturaOf(a), "1");
}

// While an existing invoice is being modified, a removed ticket keeps its invoice mark, and a
// newly added ticket gets a mark starting with "R". Cancelling removes `b`'s mark and puts `a`
// back in the ticket list.
TEST_F(Model, CancelGivesReservationsBackAndLeavesTheInvoiceAsItWas) {
    const std::int64_t n = invoiceOf({a});
    ASSERT_TRUE(model->modify());
    model->removeTicket(0);                    // taken off: still on the invoice until accept
    EXPECT_EQ(facturaOf(a), std::to_string(n));
    EXPECT_TRUE(model->addTicket(QString::number(b)));
    EXPECT_THAT(facturaOf(b), ::testing::StartsWith("R"));
    EXPECT_TRUE(model->cancel());
    EXPECT_EQ(facturaOf(a), std::to_string(n));
    EXPECT_EQ(facturaOf(b), "");
    ASSERT_EQ(model->tickets().size(), 1u);
    EXPECT_EQ(model->tickets()[0].number, a);
}

// Accepting an empty draft is refused with kNoTickets and the model returns to Consulta. The next
// real invoice is still numbered 1, so the discarded one used no number.
TEST_F(Model, AcceptingNothingDiscardsTheInvoiceWithoutANumber) {
    model->newInvoice();
    EXPECT_FALSE(model->accept());
    EXPECT_EQ(messages.last().text, texts::kNoTickets);
    EXPECT_EQ(model->state(), InvoiceModel::State::Consulta);
    EXPECT_EQ(invoiceOf({a}), 1);
}

TEST_F(Model, RefusesClosingWhileEditingAndAnUnchargedTicket) {
    model->newInvoice();
    // Closing is refused while a draft is open.
    EXPECT_FALSE(model->close());
    EXPECT_EQ(messages.last().text, texts::kCannotClose);
    model->cancel();
    // The model is dropped and rebuilt after a ticket with status "P" is created and the tables
    // are closed. Adding that ticket is then refused with a "no está cobrado" message.
    model.reset();
    const std::int64_t open = chargedTicket(1, 0, "P");
    closeAll();
    model = std::make_unique<InvoiceModel>(*dm, state, messages, fiscal);
    model->open();
    model->newInvoice();
    EXPECT_FALSE(model->addTicket(QString::number(open)));
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("no está cobrado"));
}

TEST_F(Model, AnnulAsksShowsAnuladaAndRefusesModify) {
    const std::int64_t n = invoiceOf({a, b});
    // Only this one answer is scripted as No, so the first annul is refused and changes nothing.
    // The second annul is accepted.
    messages.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(model->annul());
    EXPECT_FALSE(model->current().annulled);
    EXPECT_TRUE(model->annul());
    // The question ends with the series and number, "2026/" followed by `n`.
    EXPECT_EQ(messages.shown()[messages.shown().size() - 1].text, texts::kAnnulQuestion + "2026/" + QString::number(n));
    EXPECT_TRUE(model->current().annulled);
    // After annulment the invoice keeps no tickets, and modifying it is refused with a message
    // about the annulment.
    EXPECT_TRUE(model->tickets().empty());
    EXPECT_FALSE(model->modify());
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("anulada"));
}

TEST_F(Model, ModifyRefusedWhileAnotherWorkstationEditsTheInvoice) {
    invoiceOf({a});
    // A second set of tables stands for another workstation: it holds a record lock on the first
    // invoice record.
    data::TDM_TABLAS other(state);
    other.TB_FAC_CDTO.Open();
    other.TB_FAC_CDTO.First();
    ASSERT_TRUE(other.TB_FAC_CDTO.RLock());
    // While the lock is held, modify is refused with kRecordBusy. Once it is released, modify
    // succeeds, and cancel leaves edit mode again.
    EXPECT_FALSE(model->modify());
    EXPECT_EQ(messages.last().text, texts::kRecordBusy);
    other.TB_FAC_CDTO.UnLock();
    EXPECT_TRUE(model->modify());
    model->cancel();
}

// The labels are built from the class rates: class 0 gives "Iva 10%" and class 1 gives "Neto 21%".
// A class is hidden only when its rate is 0 % and it has no base.
TEST_F(Model, LabelsFollowTheRatesAndHideEmptyZeroClasses) {
    invoiceOf({a, b});
    EXPECT_EQ(model->taxLabel(0), "Iva 10%");
    EXPECT_EQ(model->baseLabel(1), "Neto 21%");
    EXPECT_TRUE(model->classShown(0));
    EXPECT_TRUE(model->classShown(1));
    EXPECT_TRUE(model->classShown(2));    // 4 %, no base: a real rate is shown
    EXPECT_FALSE(model->classShown(3));   // 0 % and no base
}

}  // namespace
