// TF_FCDTO's wiring: keys and boxes reach the model, the panels follow the state, the
// annulled mark shows, and every control carries an accessible name and a finger's size.
#include "invoice_fixture.h"

#include "invoicing/invoice_form.h"
#include "ui/message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gmock/gmock.h>

using namespace korban;
using invoicing::InvoiceModel;
using invoicing::TF_FCDTO;
using korban::testing::InvoiceTest;

namespace {

// Ticket `a` is 11.00 (one unit at the 10 % class) and `b` is 12.10 (one unit at the 21 % class).
// Both are charged before the tables are closed and the form is built.
class Form : public InvoiceTest {
protected:
    void SetUp() override {
        korban::testing::TestApplication();
        InvoiceTest::SetUp();
        a = chargedTicket(1, 0);
        b = chargedTicket(0, 1);
        closeAll();
        app.data_folder = state.dataFolder().string();
        // The workstation takes the fixture's data folder and work date, so the form's new
        // invoices are dated on the fixture's work date.
        app.setWorkDate(state.work_date);
        form = std::make_unique<TF_FCDTO>(*dm, state, app, messages, fiscal);
        // If the form could not open its tables, every later step would be meaningless, so the
        // test stops here.
        ASSERT_TRUE(form->created());
        form->show();
    }
    // The form holds references to `dm`, `state`, `app`, `messages` and `fiscal`. It is destroyed
    // first so it never outlives the data the base TearDown releases.
    void TearDown() override {
        form.reset();
        InvoiceTest::TearDown();
    }
    template <typename T>
    T* child(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // With `enter` the box gets a Return key. Without it, editingFinished is emitted directly, so
    // the box's handler runs without focus moving to another control.
    void type(const char* box, const QString& text, bool enter) {
        QLineEdit* e = child<QLineEdit>(box);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
        if (enter) QTest::keyClick(e, Qt::Key_Return);
        else emit e->editingFinished();
    }

    std::int64_t a = 0, b = 0;
    app::WorkstationState app;
    ui::RecordingMessageService messages;
    std::unique_ptr<TF_FCDTO> form;
};

// F2 opens a new invoice: the ticket selection list appears and the insert button is hidden while
// editing.
TEST_F(Form, KeysMakeAnInvoiceAndAnnulIt) {
    EXPECT_EQ(form->windowTitle(), " Facturación de  Ventas ");
    QTest::keyClick(form.get(), Qt::Key_F2);
    ASSERT_EQ(form->model().state(), InvoiceModel::State::Edicion);
    EXPECT_TRUE(child<QListWidget>("seleccion")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("btn_insert")->isVisible());
    // The client number is committed without Enter, and the client's name is filled in from it.
    type("CLIENTE", QString::number(client), false);
    EXPECT_EQ(child<QLineEdit>("NOMBRE")->text(), "CLIENTE S.L.");
    // Each ticket number typed with Return joins the selection, and the box is emptied for the
    // next one.
    type("N_Albaran", QString::number(a), true);
    type("N_Albaran", QString::number(b), true);
    EXPECT_EQ(child<QListWidget>("seleccion")->count(), 2);
    EXPECT_TRUE(child<QLineEdit>("N_Albaran")->text().isEmpty());
    // The running total is 11.00 + 12.10 = 23,10.
    EXPECT_EQ(child<QLabel>("TOTAL_EU")->text().trimmed(), "23,10");
    // F5 accepts the invoice. If the state check fails, the number of messages shown is printed to
    // help explain why.
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_EQ(form->model().state(), InvoiceModel::State::Consulta) << messages.shown().size();
    EXPECT_EQ(child<QLineEdit>("FACTURA")->text(), "2026/1");
    EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), 2);
    EXPECT_FALSE(child<QListWidget>("seleccion")->isVisible());
    EXPECT_FALSE(child<QLabel>("lb_anulada")->isVisible());

    // F3 annuls the invoice. The grid is then empty because an annulled invoice keeps no tickets,
    // and editing is disabled.
    QTest::keyClick(form.get(), Qt::Key_F3);   // the recording service answers Yes
    EXPECT_TRUE(child<QLabel>("lb_anulada")->isVisible());
    EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), 0);
    EXPECT_FALSE(child<QAbstractButton>("btn_edit")->isEnabled());
}

// Escape shown while editing gives the refusal message and leaves the window open. After F6
// cancels, ticket `a` has no invoice mark left, and Escape closes the window.
TEST_F(Form, EscapeIsRefusedWhileEditingAndF6Cancels) {
    QTest::keyClick(form.get(), Qt::Key_F2);
    type("N_Albaran", QString::number(a), true);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.last().text, "No se puede cerrar la ventana. Se está insertando/editando un registro.");
    QTest::keyClick(form.get(), Qt::Key_F6);
    EXPECT_EQ(form->model().state(), InvoiceModel::State::Consulta);
    EXPECT_EQ(facturaOf(a), "");
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Form, InsInTheClientBoxOpensTheClientFormNested) {
    // Insert in the client box takes the client number from `nestedClients`, puts it in the box
    // and sets it in the draft.
    form->nestedClients = [this] { return QString::number(client); };
    QTest::keyClick(form.get(), Qt::Key_F2);
    QLineEdit* box = child<QLineEdit>("CLIENTE");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_EQ(box->text(), QString::number(client));
    EXPECT_EQ(form->model().draft().client, client);
}

// F2 comes first so the editing controls are visible and get checked too. Check boxes are exempt
// from the 48 px height rule.
TEST_F(Form, EveryControlHasANameAndAFingersSize) {
    QTest::keyClick(form.get(), Qt::Key_F2);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QTableWidget*>(w) || qobject_cast<QListWidget*>(w);
        if (!control || !w->isVisible()) continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(w->objectName().isEmpty()) << w->accessibleName().toStdString();
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w))
            EXPECT_GE(w->height(), 48) << w->objectName().toStdString();
    }
    // F6 cancels the draft begun by F2, so the form is no longer editing when it is torn down.
    QTest::keyClick(form.get(), Qt::Key_F6);
}

}  // namespace
