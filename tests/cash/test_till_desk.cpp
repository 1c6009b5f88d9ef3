// The waiter's till (TF_resultado1's model) from opening to closing, as whoever closes the bar
// walks it, and every way it refuses bad input. The till file is read back by python3-dbfread.
#include "cash_test_util.h"

#include "cash/till_desk.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::box;
using korban::testing::m;
using ::testing::HasSubstr;

namespace {

using Desk = CashTest;

// Walks one shift from opening to the next day's collection. Method 2 is the one whose sale later
// lands in TARJETA_EU.
TEST_F(Desk, OpenSellPayCashInChargeShortPrintCountCloseThenCollectTheNextDay) {
    method(1, "EFECTIVO", "S");
    method(2, "TARJETA", "N");
    closeAll();
    {
        // Before a till exists for the working date and shift, only opening is offered and the
        // float shows 0.
        cash::TillDesk desk(context());
        ASSERT_TRUE(desk.start());
        EXPECT_EQ(desk.shiftName(), "Turno de Mañana");
        EXPECT_TRUE(desk.openOffered());
        EXPECT_FALSE(desk.closeOffered());
        EXPECT_FALSE(desk.countStoredShown());
        EXPECT_EQ(desk.dateText(), "10/03/2014");
        EXPECT_EQ(desk.floatText(), "0");

        desk.beginOpening();
        EXPECT_TRUE(desk.acceptShown());
        EXPECT_FALSE(desk.openOffered());
        // The typed float 150,00 creates the till keyed by date plus shift letter. Its expected
        // cash EFECTIVO_EU is then just the float, 150 + 0.
        ASSERT_TRUE(desk.acceptOpening("150,00"));
        EXPECT_FALSE(desk.acceptShown());
        EXPECT_TRUE(desk.closeOffered());
        const cash::Till& opened = *desk.till();
        EXPECT_EQ(opened.CLAVE, "10/03/2014M");
        EXPECT_EQ(opened.CAMBIO_EU, m("150"));
        EXPECT_EQ(opened.CAJA_EU, m("0"));
        EXPECT_EQ(opened.CERRADA, "N");
        EXPECT_EQ(opened.RECUENTO, m("0"));
        EXPECT_EQ(opened.EFECTIVO_EU(), m("150"));
        EXPECT_EQ(desk.floatText(), "150,00");

        // The shift's business: two sales, one by card, a payment out, change brought in, and a
        // table charged short to a client.
        sale(day(10), "M", 1, "C", "40.00");
        sale(day(10), "M", 2, "C", "25.00");
        payment(day(10), "M", "15.00");
        payment(day(10), "M", "-50.00");
        sale(day(10), "M", 1, "I", "30.00");
        pending(day(10), "M", "30.00");

        // Printing refreshes the totals first: CREDITO 40 + 25 + 30 = 95, PAGOS 15 − 50 = −35,
        // CAJA = 95 − 30 pending − (−35) = 100, and expected cash 150 + 100 − 25 by card = 225.
        // With no count typed, the printout has no RECUENTO line.
        ASSERT_TRUE(desk.print());
        const cash::Till& printed = *desk.till();
        EXPECT_EQ(printed.totals.CREDITO_EU, m("95"));
        EXPECT_EQ(printed.totals.P_COBRO_EU, m("30"));
        EXPECT_EQ(printed.totals.PAGOS_EU, m("-35"));
        EXPECT_EQ(printed.CAJA_EU, m("100"));
        EXPECT_EQ(printed.totals.TARJETA_EU, m("25"));
        EXPECT_EQ(printed.EFECTIVO_EU(), m("225"));
        EXPECT_THAT(lastPrintout(), HasSubstr("Efectivo en Caja :    225,00 \xD5\r\n"));
        EXPECT_EQ(lastPrintout().find("RECUENTO"), std::string::npos);

        // The drawer holds a euro less than expected.
        desk.setCountText(box('K'), "10");
        desk.setCountText(box('J'), "2");
        desk.setCountText(box('G'), "4");
        EXPECT_EQ(desk.countLabel(), "224 €");
        ASSERT_TRUE(desk.print());
        EXPECT_THAT(lastPrintout(), HasSubstr("RECUENTO DE CAJA :    224,00 \xD5\r\n"));
        EXPECT_THAT(lastPrintout(), HasSubstr("ARQUEO DE CAJA :     -1,00 \xD5\r\n"));

        // Clearing the message boxes makes last() the close confirmation, which names the date and
        // shift. The count 224 is stored with the close, and closing is no longer offered.
        boxes.clear();
        ASSERT_TRUE(desk.closeTill());
        EXPECT_EQ(boxes.last().title, "Cierre de Caja");
        EXPECT_EQ(boxes.last().text, "Cerramos definitivamente la caja del día seleccionado : \r10/03/2014 Turno : M");
        EXPECT_EQ(boxes.last().buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(desk.till()->CERRADA, "S");
        EXPECT_EQ(desk.till()->RECUENTO, m("224"));
        EXPECT_EQ(desk.storedCountText(), "224,00");
        EXPECT_FALSE(desk.closeOffered());
    }
    // The next morning the client pays: the pending item goes, a collection is written.
    store::TTzDbf& pendingItems = open(dm->TB_IMPAGADOS);
    pendingItems.First();
    pendingItems.Delete();
    collected(day(11), "M", "30.00", day(10));
    closeAll();
    {
        cash::TillDesk yesterday(context());
        ASSERT_TRUE(yesterday.start());
        ASSERT_TRUE(yesterday.print());
        EXPECT_EQ(yesterday.till()->totals.P_COBRO_EU, m("30"));
        EXPECT_EQ(yesterday.till()->CAJA_EU, m("100"));
        EXPECT_EQ(yesterday.till()->RECUENTO, m("224"));
        EXPECT_TRUE(yesterday.closeOffered());   // a closed till can be closed again
    }
    // On the 11th the previous count, 224, is typed as the float, and the collection counts in
    // both COBRADO and CAJA of the new till.
    station.setWorkDate(day(11));
    {
        cash::TillDesk today(context());
        ASSERT_TRUE(today.start());
        today.beginOpening();
        ASSERT_TRUE(today.acceptOpening("224"));
        ASSERT_TRUE(today.print());
        EXPECT_EQ(today.till()->totals.COBRADO_EU, m("30"));
        EXPECT_EQ(today.till()->CAJA_EU, m("30"));
    }

    // An independent reader sees the two tills as stored.
    int status = 0;
    // The test is skipped rather than failed when the dbfread module cannot be imported.
    korban::testing::run("/usr/bin/python3 -c 'import dbfread' 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
    const std::string script = folder.file("tills.py");
    std::ofstream(script) << "import sys, dbfread\n"
                             "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                             "    print(r['CLAVE'], r['FECHA'].strftime('%d/%m/%Y'), r['TURNO'], '%.2f' % r['CREDITO_EU'],\n"
                             "          '%.2f' % r['P_COBRO_EU'], '%.2f' % r['COBRADO_EU'], '%.2f' % r['PAGOS_EU'],\n"
                             "          '%.2f' % r['CAMBIO_EU'], '%.2f' % r['TARJETA_EU'], '%.2f' % r['CAJA_EU'],\n"
                             "          r['CERRADA'], int(r['N_OP']), int(r['N_OP_C']), int(r['N_OP_I']), int(r['N_OP_P']),\n"
                             "          '%.2f' % r['RECUENTO'], r['HORA'])\n";
    // The script prints each record's fields in a fixed order, so the expected text checks both
    // tills field by field. This includes N_OP 3, split as 2 sales of kind C and 1 of kind I.
    const std::string read =
        korban::testing::run("/usr/bin/python3 '" + script + "' '" + (state.yearFolder() / "datos_cd.dbf").string() + "' 2>&1",
                             &status);
    ASSERT_EQ(status, 0) << read;
    EXPECT_EQ(read,
              "10/03/2014M 10/03/2014 M 95.00 30.00 0.00 -35.00 150.00 25.00 100.00 S 3 2 1 0 224.00 23:59:10\n"
              "11/03/2014M 11/03/2014 M 0.00 0.00 30.00 0.00 224.00 0.00 30.00 N 0 0 0 0 0.00 23:59:10\n");
}

// Printing or closing with no till shows the reason and writes nothing to the printer writer.
TEST_F(Desk, BadInputIsRefusedAndNothingIsStored) {
    closeAll();
    cash::TillDesk desk(context());
    ASSERT_TRUE(desk.start());
    // Printing and closing without a till.
    EXPECT_FALSE(desk.print());
    EXPECT_EQ(boxes.last().text.toStdString(), "No hay caja abierta para el día y turno de trabajo.\rÁbrala antes de imprimirla.");
    EXPECT_FALSE(desk.closeTill());
    EXPECT_TRUE(writer.writes.empty());

    desk.beginOpening();
    // Each bad float shows exactly one message titled Cambio día Anterior, keeps the accept button
    // shown and stores no till. Cancelling returns to the offer to open.
    for (const char* typed : {"abc", "12,345", "1000000", "-", "1.000,00"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        EXPECT_FALSE(desk.acceptOpening(typed));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, "Cambio día Anterior");
        EXPECT_TRUE(desk.acceptShown());   // still opening
    }
    EXPECT_TRUE(cash::TillTable(*dm, [] { return std::string(); }).all().empty());
    desk.cancelOpening();
    EXPECT_TRUE(desk.openOffered());
    EXPECT_FALSE(desk.till());

    desk.beginOpening();
    ASSERT_TRUE(desk.acceptOpening(""));   // a blank float is no float
    EXPECT_EQ(desk.till()->CAMBIO_EU, m("0"));

    // A count box that is not a number stops the close and the printout, and leaving it says so.
    desk.setCountText(box('L'), "2x");
    boxes.clear();
    // Leaving the box reports the refusal, and while it stands neither close nor print goes ahead
    // and the till stays open. Typing a valid 2 lets the box be left.
    EXPECT_FALSE(desk.leaveCountBox(box('L')));
    EXPECT_EQ(boxes.last().text.toStdString(), "Billetes 50 €: '2x' no es un número de piezas válido.");
    EXPECT_FALSE(desk.closeTill());
    EXPECT_FALSE(desk.print());
    EXPECT_TRUE(writer.writes.empty());
    EXPECT_EQ(desk.till()->CERRADA, "N");
    desk.setCountText(box('L'), "2");
    EXPECT_TRUE(desk.leaveCountBox(box('L')));
}

TEST_F(Desk, ClosingWithoutACountAsksSoAndKeepsTheStoredCount) {
    closeAll();
    cash::TillDesk desk(context());
    ASSERT_TRUE(desk.start());
    desk.beginOpening();
    ASSERT_TRUE(desk.acceptOpening("100"));
    // Answering No to the close question, which is prefixed by the missing-count warning, leaves
    // the till open.
    boxes.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(desk.closeTill());
    EXPECT_EQ(boxes.last().text,
              "No ha realizado recuento de caja!\r\rCerramos definitivamente la caja del día seleccionado : \r10/03/2014 "
              "Turno : M");
    EXPECT_EQ(desk.till()->CERRADA, "N");
    // M is 100 € notes, so one piece stores a count of 100.
    desk.setCountText(box('M'), "1");
    ASSERT_TRUE(desk.closeTill());
    EXPECT_EQ(desk.till()->RECUENTO, m("100"));
    closeAll();
    // A fresh desk on the already closed till closes it again without a new count and keeps the
    // stored 100.
    cash::TillDesk again(context());
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.closeTill());   // closed again, no new count
    EXPECT_EQ(again.till()->RECUENTO, m("100"));
    EXPECT_EQ(again.storedCountText(), "100,00");
}

TEST_F(Desk, AFailedRefreshSaysSoAndPrintsNothing) {
    closeAll();
    cash::TillDesk desk(context());
    ASSERT_TRUE(desk.start());
    desk.beginOpening();
    ASSERT_TRUE(desk.acceptOpening("100"));
    // The sale headers cannot be read any more (a damaged file).
    dm->TB_CDTO_CAB.Close();
    // The sale headers table is closed, its file overwritten and its .mdx removed, so the refresh
    // before printing cannot read it and exactly one message says so.
    korban::testing::writeAll((state.yearFolder() / "datos_dc.dbf").string(), "not a table");
    std::filesystem::remove(state.yearFolder() / "datos_dc.mdx");
    boxes.clear();
    EXPECT_FALSE(desk.print());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "Operación Incompleta.");
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("No se han podido actualizar los totales de la caja:"));
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("No se imprime nada"));
    EXPECT_TRUE(writer.writes.empty());
}

TEST_F(Desk, AnotherWorkstationOpeningFirstIsSaidAndShown) {
    closeAll();
    cash::TillDesk mine(context());
    ASSERT_TRUE(mine.start());
    mine.beginOpening();
    {
        // Another TillTable stores the same date and shift with an 80 float between beginOpening
        // and acceptOpening. Accepting 150 then shows that till, keeps 80 and leaves a single
        // record.
        cash::TillTable theirs(*dm, [] { return std::string("20:00:00"); });
        ASSERT_TRUE(theirs.open());
        ASSERT_TRUE(theirs.openTill(day(10), "M", m("80")).created);
    }
    ASSERT_TRUE(mine.acceptOpening("150"));
    EXPECT_EQ(boxes.last().text.toStdString(),
              "La caja de este día y turno ya la ha abierto otro puesto.\rSe muestra la caja abierta.");
    EXPECT_EQ(mine.till()->CAMBIO_EU, m("80"));
    EXPECT_EQ(cash::TillTable(*dm, [] { return std::string(); }).all().size(), 1u);
}

TEST_F(Desk, TheTillTableThatCannotBeOpenedIsSaid) {
    // Overwriting the till file makes start() fail with its message and leaves no till.
    korban::testing::writeAll((state.yearFolder() / "datos_cd.dbf").string(), "garbage");
    closeAll();
    cash::TillDesk desk(context());
    EXPECT_FALSE(desk.start());
    EXPECT_EQ(boxes.last().title, "Operación Incompleta.");
    EXPECT_EQ(boxes.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Cajas.");
    EXPECT_FALSE(desk.till());
}

}  // namespace
