// The manager's till window's model (TF_resultado): the list of tills, opening in place,
// closing and reopening from the list, the float typed in the list, the refresh with the
// payment methods, the count with vouchers, and the list of tills between two dates, read back
// from its PDF with pdftotext.
#include "cash_test_util.h"

#include "cash/till_manager.h"
#include "cash/tprn_r_cajas.h"
#include "reports/report_output.h"
#include "reports/report_test_util.h"

#include <gmock/gmock.h>

using namespace korban;
using cash::Money;
using korban::testing::CashTest;
using korban::testing::box;
using korban::testing::m;
using ::testing::HasSubstr;

namespace {

class Manager : public CashTest {
protected:
    // Tills of several days, two shifts on the 10th, stored as the windows leave them.
    void storeTills() {
        cash::TillTable table(*dm, [] { return std::string("22:00:00"); });
        ASSERT_TRUE(table.open());
        for (auto [d, shift, fund] : std::vector<std::tuple<int, const char*, const char*>>{
                 {8, "U", "100"}, {9, "U", "120"}, {10, "M", "150"}, {10, "T", "150"}})
            ASSERT_TRUE(table.openTill(day(d), shift, m(fund)).created);
    }
};

TEST_F(Manager, ListsEveryTillAndOpensTheWorkingDaysInPlace) {
    storeTills();
    closeAll();
    cash::TillManager manager(context());
    ASSERT_TRUE(manager.start());
    ASSERT_EQ(manager.tills().size(), 4u);
    EXPECT_EQ(manager.current()->CLAVE, "10/03/2014T");   // the last one
    // The working date and shift already have a till: it is only selected.
    EXPECT_EQ(manager.openTill(), 2);
    EXPECT_EQ(manager.current()->CLAVE, "10/03/2014M");
    EXPECT_EQ(manager.tills().size(), 4u);
    // A new day: stored at once with no float, then typed in the list.
    station.setWorkDate(day(11));
    station.shift_code = "N";
    const int row = manager.openTill();
    ASSERT_EQ(row, 4);
    EXPECT_EQ(manager.current()->CLAVE, "11/03/2014N");
    EXPECT_EQ(manager.current()->CAMBIO_EU, m("0"));
    ASSERT_TRUE(manager.editFloat(row, "85.5"));
    EXPECT_EQ(manager.tills()[4].CAMBIO_EU, m("85.50"));
    EXPECT_EQ(manager.tills()[4].EFECTIVO_EU(), m("85.50"));
    for (const char* bad : {"8,555", "x", "1000000"}) {
        boxes.clear();
        EXPECT_FALSE(manager.editFloat(row, bad));
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
    EXPECT_EQ(manager.tills()[4].CAMBIO_EU, m("85.50"));
}

TEST_F(Manager, ClosesTheSelectedTillRefreshingItAndTheMarkReopensIt) {
    storeTills();
    sale(day(9), "U", 1, "C", "12.30");
    sale(day(10), "M", 1, "C", "99.99");
    closeAll();
    cash::TillManager manager(context());
    ASSERT_TRUE(manager.start());
    manager.select(1);   // 09/03/2014U
    boxes.clear();
    ASSERT_TRUE(manager.closeSelected());
    EXPECT_EQ(boxes.last().text, "Cerramos definitivamente la caja del día seleccionado : \r09/03/2014 Turno : U");
    EXPECT_EQ(manager.current()->CLAVE, "09/03/2014U");   // the one selected, nothing else
    EXPECT_EQ(manager.current()->CERRADA, "S");
    EXPECT_EQ(manager.current()->totals.CREDITO_EU, m("12.30"));
    EXPECT_EQ(manager.tills()[2].CERRADA, "N");
    EXPECT_EQ(manager.tills()[2].totals.CREDITO_EU, m("0"));

    // "s" in the "?" column closes without a question, refreshed; "n" opens it again.
    boxes.clear();
    ASSERT_TRUE(manager.editClosed(2, "s"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(manager.tills()[2].CERRADA, "S");
    EXPECT_EQ(manager.tills()[2].totals.CREDITO_EU, m("99.99"));
    ASSERT_TRUE(manager.editClosed(2, "n"));
    EXPECT_EQ(manager.tills()[2].CERRADA, "N");
    EXPECT_EQ(manager.tills()[2].totals.CREDITO_EU, m("99.99"));
    EXPECT_FALSE(manager.editClosed(2, "x"));
    EXPECT_EQ(boxes.last().text, "Escriba S (cerrada) o N (abierta).");
}

TEST_F(Manager, RefreshShowsEveryPaymentMethodAndPrintsTheSummary) {
    storeTills();
    method(1, "EFECTIVO", "S");
    method(25, "CHEQUE RESTAURANTE", "N");
    sale(day(10), "T", 1, "C", "10.00");
    sale(day(10), "T", 25, "C", "7.50");
    sale(day(10), "T", 0, "P", "3.00");
    closeAll();
    cash::TillManager manager(context());
    ASSERT_TRUE(manager.start());
    EXPECT_FALSE(manager.methodsShown());
    ASSERT_TRUE(manager.refreshSelected());
    ASSERT_TRUE(manager.methodsShown());
    std::vector<std::string> shown;
    for (const auto& method : manager.methods()) shown.push_back(method.name + " : " + cash::FormatN(method.total));
    EXPECT_THAT(shown, ::testing::ElementsAre("Contado :     3,00", "EFECTIVO :    10,00", "CHEQUE RESTAURANTE :     7,50"));
    EXPECT_EQ(manager.current()->totals.TARJETA_EU, m("7.50"));

    // 20,00 in notes and 15,00 in vouchers: the manager's total is 35,00.
    manager.setCountText(5, "2");
    manager.setCountText(cash::kVoucherBox, "15");
    EXPECT_EQ(manager.count().total(), m("35"));
    EXPECT_EQ(manager.countLabel(), "35 €");
    ASSERT_TRUE(manager.printSelected());
    EXPECT_THAT(lastPrintout(), HasSubstr("     RESUMEN CAJA\r\n10/03/2014T a las [23:59:10]\r\n"));
    EXPECT_THAT(lastPrintout(), HasSubstr("      CHEQUE RESTAURANTE :      7,50 \xD5\r\n"));
    EXPECT_THAT(lastPrintout(), HasSubstr("      Tarjetas :  15\r\n"));
    EXPECT_THAT(lastPrintout(), HasSubstr("RECUENTO MONEDAS :     20,00 \xD5\r\n"));
    // Expected cash: 20,50 of sales, less 7,50 of vouchers, plus the float of 150.
    EXPECT_THAT(lastPrintout(), HasSubstr("EFECTIVO EN CAJA :    163,00 \xD5\r\n"));
    EXPECT_THAT(lastPrintout(), HasSubstr("ARQUEO DE CAJA :   -143,00 \xD5\r\n"));
}

TEST_F(Manager, TheListOfTillsChecksItsDates) {
    closeAll();
    {
        cash::TillManager empty(context());
        ASSERT_TRUE(empty.start());
        EXPECT_FALSE(empty.canListTills());
        EXPECT_EQ(boxes.last().text, "Tabla de Resumenes de Cajas Vacia :\rNo hay registros que Imprimir.");
    }
    storeTills();
    closeAll();
    cash::TillManager manager(context());
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(manager.canListTills());
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } refused[] = {
        {"31/02/2014", "10/03/2014", "La fecha «31/02/2014» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."},
        {"10/03/2014", "  /  /    ", "La fecha «/  /» no existe.\rEscriba el día, el mes y el año como dd/mm/aaaa."},
        {"10/03/2014", "09/03/2014", "La fecha Inicial no puede ser mayor que la final."},
        {"01/12/2013", "10/03/2014", "Las cajas de cada año están en la carpeta de ese año: elija fechas de 2014."},
        {"01/01/2014", "07/03/2014", "No hay cajas entre esas fechas."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.from);
        boxes.clear();
        EXPECT_FALSE(manager.tillsBetween(r.from, r.to));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text.toStdString(), r.message);
    }
    const auto range = manager.tillsBetween("09/03/2014", "10/03/2014");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->tills.size(), 3u);
}

TEST_F(Manager, TheListOfTillsOnPaperHasBothShiftsBothEndsAndSumsToTheCent) {
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "pdftotext is not installed";
    korban::testing::ensureGuiApp();
    storeTills();
    // Sales of a few cents that add up exactly: 3 x 0,10 + 0,20 on the 10th, morning.
    for (const char* amount : {"0.10", "0.10", "0.10", "0.20"}) sale(day(10), "M", 1, "C", amount);
    sale(day(10), "T", 1, "C", "1234.56");
    sale(day(8), "U", 1, "C", "0.01");
    payment(day(10), "T", "4.56");
    sale(day(11), "U", 1, "C", "500");   // past the range
    closeAll();
    cash::TillManager manager(context());
    ASSERT_TRUE(manager.start());
    for (int row = 0; row < 4; ++row) {
        manager.select(row);
        ASSERT_TRUE(manager.refreshSelected());
    }
    const auto range = manager.tillsBetween("08/03/2014", "10/03/2014");
    ASSERT_TRUE(range);
    cash::Tprn_r_Cajas report(range->tills, range->from, range->to);
    const std::string pdf = folder.file("cajas.pdf");
    ASSERT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
    const std::string text = korban::testing::run("pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_THAT(text, HasSubstr("Resumenes de Cajas"));
    EXPECT_THAT(text, HasSubstr("Desde 08/03/2014 hasta 10/03/2014"));
    EXPECT_THAT(text, ::testing::ContainsRegex("08/03/2014 +U +0,01 +0,00 +0,00 +0,00 +100,00 +0,01 +N"));
    EXPECT_THAT(text, ::testing::ContainsRegex("09/03/2014 +U +0,00 +0,00 +0,00 +0,00 +120,00 +0,00 +N"));
    EXPECT_THAT(text, ::testing::ContainsRegex("10/03/2014 +M +0,50 +0,00 +0,00 +0,00 +150,00 +0,50 +N"));
    EXPECT_THAT(text, ::testing::ContainsRegex("10/03/2014 +T +1.234,56 +4,56 +0,00 +0,00 +150,00 +1.230,00 +N"));
    // Sales, payments, pending, collected and till: the float is not summed.
    EXPECT_THAT(text, ::testing::ContainsRegex("Totales : +1.235,07 +4,56 +0,00 +0,00 +1.230,51"));
    EXPECT_EQ(text.find("500,00"), std::string::npos);
}

}  // namespace
