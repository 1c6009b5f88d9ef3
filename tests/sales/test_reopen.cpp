// Re-opening a closed table (Tf_recupera's model): the administrator's password panel, the
// choice of table and zone, the latest sale of the work date and shift put back on its table,
// and the refusals that keep another sale on its table: a table being opened, served or
// charged elsewhere, or holding another open sale.
#include "table_ops_fixture.h"

#include "sales/recupera_model.h"
#include "sales/table_ops_texts.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::TableOpsTest;
using sales::RecuperaModel;
using ::testing::ElementsAre;

namespace {

// Fixture helpers: a full charge of one table that must end back on the tables screen with the
// table free ("N"), and a re-open attempt that sets number and zone on a RecuperaModel and returns
// what accept() reports.
class Reopen : public TableOpsTest {
protected:
    // Charges table n of `zone` in full on the terminal.
    void charge(int zone, int n) {
        // The zone is selected before closeClick and touchTable so the touch opens table n of that
        // zone; with 100 as the amount the final key charges in full, which the two assertions
        // check before any test relies on it.
        terminal->selectZone(zone);
        terminal->closeClick();
        terminal->touchTable(zone, n);
        terminal->setFieldText(sales::Field::Entrega, QStringLiteral("100"));
        terminal->key(sales::Key::Final);
        ASSERT_EQ(terminal->screen(), sales::TerminalModel::Screen::Tables);
        ASSERT_EQ(letter(zone, n), "N");
    }
    // Number first, then zone, as the form takes them; the result is accept()'s, true only when
    // the sale was put back on its table.
    bool reopen(RecuperaModel& r, const char* number, int zone) {
        r.setNumber(number);
        r.chooseZone(zone);
        return r.accept();
    }
};

// Table 4 of zone 2 is charged twice, so two sales of this date and shift belong to it; only the
// later one, `latest`, must come back.
TEST_F(Reopen, PutsTheLatestSaleOfTheShiftBackOnItsTableWithItsNumber) {
    open();
    serve(2, 4, {cana});
    charge(2, 4);
    const std::int64_t latest = serve(2, 4, {tortilla, cana});
    serve(1, 4, {bravas});   // the same number in another zone is another table
    charge(2, 4);
    EXPECT_EQ(saleField(latest, "SITUACION"), "C");
    messages.clear();

    // With no master password set, activate() leaves the form open with no password panel.
    RecuperaModel r(*terminal);
    r.activate();
    EXPECT_FALSE(r.passwordPanel()) << "no master password";
    EXPECT_EQ(r.label(), QStringLiteral("No ha seleccionado Mesa a re-abrir"));
    EXPECT_TRUE(reopen(r, "4", 2));
    EXPECT_EQ(r.label(), QStringLiteral("Ha seleccionado la Mesa 4 de la Zona :TERRAZA"));
    EXPECT_THAT(shown(), ElementsAre("Mesas Re-Abierta / Proceso Completado."));
    EXPECT_FALSE(r.acceptShown());
    // Re-opening only changes the table's state: letter "S" and its ticket set to the sale, while
    // the sale header keeps "C".
    EXPECT_EQ(letter(2, 4), "S");
    EXPECT_EQ(ticketOn(2, 4), latest);
    EXPECT_EQ(saleField(latest, "SITUACION"), "C") << "the sale is not changed";
    // zoneButtons(2) is indexed from zero, so [3] is table 4; refresh() runs first so the buttons
    // read the new state.
    terminal->refresh();
    EXPECT_EQ(terminal->zoneButtons(2)[3].letter, "S") << "red on the tables screen";

    // Charged again, it is charged once more from its lines.
    charge(2, 4);
    EXPECT_EQ(saleField(latest, "SITUACION"), "C");
}

// The sale is marked invoiced by hand: its header is found by number under tag Datos_1 and given
// FACTURA and FACTURADO before the attempt.
TEST_F(Reopen, AnInvoicedSaleIsNotReopened) {
    open();
    const std::int64_t sale = serve(1, 5, {cana});
    charge(1, 5);
    store::TTzDbf& headers = dm->TB_CDTO_CAB;
    headers.SetOrderToTag("Datos_1");
    ASSERT_TRUE(headers.FindExact(std::to_string(sale)));
    headers.Edit();
    headers.FieldByName("FACTURA").SetAsString("1");
    headers.FieldByName("FACTURADO").SetAsString("S");
    ASSERT_TRUE(headers.Post());
    messages.clear();
    RecuperaModel r(*terminal);
    r.activate();
    EXPECT_FALSE(reopen(r, "5", 1));
    EXPECT_THAT(shown(), ElementsAre("Mesas no Abierta / " + sales::texts::kSaleInvoiced));
    EXPECT_EQ(letter(1, 5), "N");
}

// A sale charged under shift U is not found once the terminal runs under shift T; table 6 then
// shows an empty letter in that shift's states.
TEST_F(Reopen, ASaleOfAnotherShiftOrDateIsNotFound) {
    open();
    serve(1, 6, {cana});
    charge(1, 6);
    terminal->close();
    terminal.reset();
    workstation.state_.shift_code = "T";
    open();
    messages.clear();
    RecuperaModel r(*terminal);
    EXPECT_FALSE(reopen(r, "6", 1));
    EXPECT_THAT(shown(), ElementsAre("Mesas no Encontrada / Proceso Incompleto."));
    EXPECT_EQ(letter(1, 6), "");

    // A later date: the walk stops at the first sale of another date.
    terminal->close();
    terminal.reset();
    // Shift U again but on the 15th: the shift matches and the date does not, so the search still
    // finds nothing.
    workstation.state_.shift_code = "U";
    workstation.state_.setWorkDate(store::Date::fromYmd(2026, 3, 15));
    open();
    messages.clear();
    RecuperaModel next(*terminal);
    EXPECT_FALSE(reopen(next, "6", 1));
    EXPECT_THAT(shown(), ElementsAre("Mesas no Encontrada / Proceso Incompleto."));
}

// Table 8 holds a charged sale; each case puts a competing state on it and expects a refusal that
// leaves that state as it was.
TEST_F(Reopen, RefusesATableInUseChargingOrHoldingAnotherSale) {
    open();
    const std::int64_t first = serve(1, 8, {cana});
    charge(1, 8);
    sales::TableStates& states = terminal->states();
    const QString salon = QStringLiteral("SALON");
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        QString expected;
        std::string letterAfter;
    };
    std::int64_t second = 0;
    const std::vector<Case> cases = {
        {"being opened elsewhere", [&] { states.take(1, 8); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(8, salon).replace('\r', '|'), "I"},
        {"being served elsewhere", [&] { states.storeSale(1, 8, first); states.take(1, 8); },
         "MESA BLOQUEADA / " + sales::texts::tableBusy(8, salon).replace('\r', '|'), "A"},
        {"being charged elsewhere", [&] { states.storeSale(1, 8, first); states.markCharge(1, 8, first, "D"); },
         "MESA BLOQUEADA / " + sales::texts::tableCharging(8, salon).replace('\r', '|'), "D"},
        {"already open with that very sale", [&] { states.storeSale(1, 8, first); },
         "Mesas Re-Abierta / " + sales::texts::saleAlreadyOpen(8, salon, first), "S"},
    };
    // Freeing the table first keeps one case's state from carrying into the next; only take()
    // alone leaves no ticket, hence 0 for "I".
    for (const Case& c : cases) {
        states.free(1, 8);
        c.meanwhile();
        RecuperaModel r(*terminal);
        EXPECT_FALSE(reopen(r, "8", 1)) << c.what;
        EXPECT_THAT(shown(), ElementsAre(c.expected)) << c.what;
        EXPECT_EQ(letter(1, 8), c.letterAfter) << c.what;
        EXPECT_EQ(ticketOn(1, 8), c.letterAfter == "I" ? 0 : first) << c.what;
    }
    // A new sale on the table since: re-opening would leave it on no table.
    states.free(1, 8);
    // A second sale charged and a third left open: the latest sale of table 8 is now the open one,
    // so the refusal names `third`, not `first`.
    second = serve(1, 8, {tortilla});
    charge(1, 8);
    const std::int64_t third = serve(1, 8, {bravas});
    RecuperaModel r(*terminal);
    EXPECT_FALSE(reopen(r, "8", 1)) << "the latest sale of the table is the open one";
    EXPECT_THAT(shown(), ElementsAre("Mesas Re-Abierta / " + sales::texts::saleAlreadyOpen(8, salon, third)));
    (void)second;
    EXPECT_EQ(ticketOn(1, 8), third);
}

// Table 9's own sale is charged, then its state is pointed at `other`, whose header still says
// table 10.
TEST_F(Reopen, ATableHoldingAnotherOpenSaleKeepsIt) {
    open();
    const std::int64_t closed = serve(1, 9, {cana});
    charge(1, 9);
    const std::int64_t other = serve(1, 10, {tortilla});
    // Another sale put on table 9 without a header saying so (a move in progress elsewhere).
    terminal->states().storeSale(1, 9, other);
    RecuperaModel r(*terminal);
    EXPECT_FALSE(reopen(r, "9", 1));
    EXPECT_THAT(shown(), ElementsAre("Mesa ocupada / " +
                                     sales::texts::tableHoldsSale(9, QStringLiteral("SALON"), other).replace('\r', '|')));
    EXPECT_EQ(ticketOn(1, 9), other);
    (void)closed;
}

// The stored password carries spaces around it; "1234 " is accepted while "12345" is refused, and
// accept() does nothing while the panel shows.
TEST_F(Reopen, ChoicesAndPassword) {
    workstation.state_.master_password = "  1234 ";
    open();
    RecuperaModel r(*terminal);
    r.activate();
    EXPECT_TRUE(r.passwordPanel());
    EXPECT_FALSE(r.accept()) << "nothing while the password panel covers the form";
    EXPECT_FALSE(r.acceptPassword(QStringLiteral("12345")));
    EXPECT_TRUE(r.passwordPanel());
    EXPECT_TRUE(r.acceptPassword(QStringLiteral("1234 ")));
    EXPECT_FALSE(r.passwordPanel());

    struct Case {
        const char* number;
        int zone;
        std::vector<QString> expected;
    };
    // Some inputs raise two messages: "0" gives the table error twice, and "21" gives the zone's
    // limit of 20 followed by the zone error.
    const std::vector<Case> cases = {
        {"", 0, {"Error nº Mesa / Debe seleccionar primero la Mesa."}},
        {"3", 0, {"Error de Zona / Debe seleccionar la Zona."}},
        {"0", 1, {"Error nº Mesa / Debe seleccionar primero la Mesa.", "Error nº Mesa / Debe seleccionar primero la Mesa."}},
        {"21", 1, {"Error nº Mesa / El numero de Mesas para esta zona es de 20", "Error de Zona / Debe seleccionar la Zona."}},
    };
    for (const Case& c : cases) {
        RecuperaModel m(*terminal);
        m.setNumber(c.number);
        if (c.zone) m.chooseZone(c.zone);
        EXPECT_FALSE(m.accept()) << c.number;
        EXPECT_EQ(shown(), QStringList(c.expected.begin(), c.expected.end())) << c.number;
    }
    // Clearing the number after choosing a zone also clears the zone (back to 0) and the label's
    // table part.
    RecuperaModel m(*terminal);
    m.setNumber("5");
    m.chooseZone(1);
    m.setNumber("");
    EXPECT_EQ(m.label(), QStringLiteral("No ha seleccionado Mesa "));
    EXPECT_EQ(m.zone(), 0);
}

}  // namespace
