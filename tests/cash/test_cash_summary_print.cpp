// The cash summaries on the ticket printer and on paper: golden bytes of every stream print
// (the day with and without its payment methods, month, year, range, waiters, taxes with one-
// and two-digit rates), the 24-line roll report and the family page report read back with
// pdftotext, every port's message, and the till file untouched by a day summary.
#include "cash_summary_fixture.h"

#include "cash/cash_summary_print.h"

#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "reports/roll_layouts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace korban;
using korban::testing::Head;
using korban::testing::Line;
using store::Date;

// Every printed line ends in a carriage return plus a line feed.
const std::string CRLF = "\r\n";
const std::string kRule(40, '-');
// These are the control bytes each stream print starts with, before the header lines. kFigures
// sits between the header and the figures.
const std::string kHead = "\x1B@\x1B" "E\r\n\x1B" "4";
const std::string kFigures = "\x1B" "5\x1B" "M";
// Eight blank lines and a closing control sequence end every print.
const std::string kEnd = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x1B" "i";

Date d(int day, int month = 3, int year = 2026) { return Date::fromYmd(year, month, day); }

// Each text gets a CRLF, the last one too. The pieces then join with kHead, kFigures and kEnd into
// the exact stream.
std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + CRLF;
    return out;
}

// What pdftotext reads from a report written as PDF, blanks squeezed.
std::string paperText(reports::BandedReport& report) {
    korban::testing::ensureGuiApp();
    korban::testing::TempFolder folder;
    const std::string pdf = folder.file("report.pdf");
    EXPECT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
    std::string squeezed;
    for (char c : korban::testing::pdfText(pdf))
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    return squeezed;
}

// Exit status 0 from "pdftotext -v" counts as installed; the paper tests skip otherwise.
bool havePdftotext() {
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    return status == 0;
}

// The file is read in binary, so the before and after comparison is byte for byte.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SummaryPrint : public korban::testing::SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        // Sales of the 14th are 12,10 + 1.234,50 = 1.246,60. Adding the 15th's 100,00, the period
        // prints reach 1.346,60.
        head(d(14), {"M", "A", 5, 1, 0, "12.10", "11.00", "1.10"});
        head(d(14), {"T", "B", 0, 10, 3, "1234.50", "0", "0", "1020.25", "214.25"});
        head(d(15), {"U", "C", 7, 3, 0, "100.00", "90.91", "9.09"});
        payment(d(14), "M", "30.00");
        pending(d(14), "T", "3.30");
        collected(d(14), "M", "8.80");
        // Names are given for methods 1 and 3, while the headers use methods 0 and 3.
        method(1, "EFECTIVO", "S");
        method(3, "TARJETA VISA ORO", "N");
        // With LPT1 the prints reach the writer as bytes; with USB they go to the roll report
        // instead.
        station.ticket_port = "LPT1";
    }

    // The bytes the printer received for the window's print.
    std::string printed(const char* form, const char* first = "14/03/2026", const char* last = "15/03/2026",
                        bool methods = false) {
        // printMethods is set before the run and print, and adds the method lines after the
        // figures.
        auto q = query(form);
        q->printMethods = methods;
        EXPECT_EQ(q->run(first, last), 0);
        // Earlier writes are dropped so that lastPrintout holds only this print.
        writer.writes.clear();
        EXPECT_EQ(q->print(), cash::PrintOutcome::Printed) << form;
        return lastPrintout();
    }
};

// This is the date line for 14 March 2026 in the printer's character set, shared by the day
// prints.
const std::string kSaturday = "Fecha   : s\xA0" "bado, 14 de marzo de 2026";

TEST_F(SummaryPrint, DayWithAndWithoutItsPaymentMethods) {
    // The figures are the 14th's sales of 1.246,60, pending 3,30, collections 8,80 and payments
    // out 30,00.
    const std::string top = kHead +
                            lines({"             Resumen de Caja", "             ---------------", kSaturday,
                                   "Turno   : T. de Ma\xA4" "ana", kRule}) +
                            kFigures +
                            lines({" Ventas realizadas............ 1.246,60", " Pendientes de Pago...........     3,30",
                                   " Pendientes Cobrados..........     8,80", " Pagos por Caja...............    30,00"});
    // Without methods, nothing comes between the figures and kEnd.
    EXPECT_EQ(printed("Tf_caja"), top + kEnd);
    // Code 0 is always "EFECTIVO"; code 3 takes 13 characters of its name; each amount twice.
    EXPECT_EQ(printed("Tf_caja", "14/03/2026", "", true),
              top + lines({kRule, "EFECTIVO    :   12,10 =   12,10", "TARJETA VISA :1.234,50 =1.234,50"}) + kEnd);
}

// One window's expected print: the form, the month to select (0 for none), the header lines before
// kFigures and the body lines after.
struct TextCase {
    const char* form;
    int month;
    std::vector<std::string> head;
    std::vector<std::string> body;
};

TEST_F(SummaryPrint, PeriodWaiterAndTaxPrints) {
    // The month, year and range prints add both days and print no collections line.
    const TextCase cases[] = {
        {"Tf_cajam", 3,
         {"             Resumen del Mes", "             ---------------", "Mes   : Marzo / 2026", kRule},
         {" Ventas Realizadas............ 1.346,60", " Pendientes de Pago...........     3,30",
          " Pagos por Caja...............    30,00"}},
        {"Tf_cajaa", 0,
         {"             Resumen del A\xA4o", "             ---------------", "A\xA4o   : 2026", kRule},
         {" Ventas Realizadas............ 1.346,60", " Pendientes de Pago...........     3,30",
          " Pagos por Caja...............    30,00"}},
        {"Tf_cajaf", 0,
         {"           Resumen entre fechas", "           --------------------", "Inicio  : s\xA0" "bado, 14 de marzo de 2026",
          "Final   : domingo, 15 de marzo de 2026", kRule},
         {" Ventas de Realizadas......... 1.346,60", " Pendientes de Pago...........     3,30",
          " Pagos por Caja...............    30,00"}},
        {"Tf_cajav", 0,
         {"             Resumen de Caja", "               VENDEDORES", "             ---------------", kSaturday, kRule},
         {"Vend. 01 :   12,10", "Vend. 02 :    0,00", "Vend. 03 :    0,00", "Vend. 04 :    0,00", "Vend. 05 :    0,00",
          "Vend. 06 :    0,00", "Vend. 07 :    0,00", "Vend. 08 :    0,00", "Vend. 09 :    0,00", "Vend. 10 :1.234,50",
          "Total....:1.246,60"}},
        {"Tf_cajava", 0,
         {"             Resumen de Caja", "               VENDEDORES", "             ---------------", "A\xA4o   : 2026", kRule},
         {"Vend. 01 :   12,10", "Vend. 02 :    0,00", "Vend. 03 :  100,00", "Vend. 04 :    0,00", "Vend. 05 :    0,00",
          "Vend. 06 :    0,00", "Vend. 07 :    0,00", "Vend. 08 :    0,00", "Vend. 09 :    0,00", "Vend. 10 :1.234,50",
          "Total....:1.346,60"}},
        // The amounts line up under the total's whatever the rate's digits.
        {"Tf_cajai", 0,
         {"             Resumen de Caja", "             ---------------", kSaturday, kRule},
         {" Neto 10....................   11,00", " Neto 21....................1.020,25",
          " Neto 4.....................    0,00", " Neto 0.....................    0,00",
          " Iva  10....................    1,10", " Iva  21....................  214,25",
          " Iva  4.....................    0,00", " Iva  0.....................    0,00",
          " Total Caja del Dia.........1.246,60"}},
    };
    for (const TextCase& c : cases) {
        auto q = query(c.form);
        if (c.month) q->setMonth(c.month);
        // Every window gets the range 14..15, yet the day windows' figures show only the 14th
        // (1.246,60).
        ASSERT_EQ(q->run("14/03/2026", "15/03/2026"), 0) << c.form;
        writer.writes.clear();
        ASSERT_EQ(q->print(), cash::PrintOutcome::Printed) << c.form;
        EXPECT_EQ(lastPrintout(), kHead + lines(c.head) + kFigures + lines(c.body) + kEnd) << c.form;
    }
}

TEST_F(SummaryPrint, EveryPortAndItsMessage) {
    auto q = query("Tf_cajai");
    // Before any run, print returns Nothing.
    EXPECT_EQ(q->print(), cash::PrintOutcome::Nothing);   // no query yet: F12 does nothing
    ASSERT_EQ(q->run("14/03/2026"), 0);

    // "Nada" and an empty port both count as undefined.
    station.ticket_port = "Nada";
    EXPECT_EQ(q->print(), cash::PrintOutcome::PortNotDefined);
    EXPECT_EQ(boxes.last().title, "Error de Impresora");
    EXPECT_EQ(boxes.last().text,
              "No ha definido el puerto de Impresora:\r\rVaya  a la opción del menu utilidades/parametros \ry seleccione "
              "el puerto por el que opera la Impresora de Ticket.");
    station.ticket_port = "";
    EXPECT_EQ(q->print(), cash::PrintOutcome::PortNotDefined);

    station.ticket_port = "LPT2";
    // When the port is not ready, print answers NotReady before any byte is written.
    channel->readyCheck = [](const devices::PortTarget&) { return false; };
    writer.writes.clear();
    EXPECT_EQ(q->print(), cash::PrintOutcome::NotReady);
    EXPECT_TRUE(writer.writes.empty());
    channel->readyCheck = [](const devices::PortTarget&) { return true; };

    station.ticket_port = "COM2";
    // A failing writer gives WriteFailed, and the box shows kSummaryWriteError.
    writer.fail = true;
    EXPECT_EQ(q->print(), cash::PrintOutcome::WriteFailed);
    EXPECT_EQ(boxes.last().title, "Error de Impresora");
    EXPECT_EQ(boxes.last().text, cash::kSummaryWriteError);
    writer.fail = false;

    // "USB": the roll report, also for the prints that were text only.
    station.ticket_port = "USB";
    EXPECT_EQ(q->print(), cash::PrintOutcome::Printed);
    // rolls counts the roll reports. Turning rollPrints off below makes the roll fail, and print
    // reports WriteFailed.
    EXPECT_EQ(rolls, 1);
    rollPrints = false;
    EXPECT_EQ(q->print(), cash::PrintOutcome::WriteFailed);

    // The tables' windows have no print.
    auto tables = query("Tf_cajams");
    ASSERT_EQ(tables->run("14/03/2026"), 0);
    // The table windows answer Nothing even after a successful run.
    EXPECT_EQ(tables->print(), cash::PrintOutcome::Nothing);
}

TEST_F(SummaryPrint, RollReportsOnUsb) {
    if (!havePdftotext()) GTEST_SKIP() << "pdftotext is not installed";
    station.ticket_port = "USB";
    std::string day, dayWithMethods, waiters;
    double band = 0;
    // Each pass's string pointer picks the form (waiters or day) and whether methods print. onRoll
    // is replaced on each pass so it fills the current string and band height.
    for (auto* text : {&day, &dayWithMethods, &waiters}) {
        auto q = query(text == &waiters ? "Tf_cajav" : "Tf_caja");
        q->printMethods = text == &dayWithMethods;
        ASSERT_EQ(q->run("14/03/2026"), 0);
        onRoll = [&](reports::BandedReport& report) {
            *text = paperText(report);
            band = report.layout().bands.front().heightMm;
        };
        ASSERT_EQ(q->print(), cash::PrintOutcome::Printed);
        if (text == &day) EXPECT_DOUBLE_EQ(band, 34.8);
        if (text == &dayWithMethods) EXPECT_GE(band, 46.3 + 4.5);   // line 12, the second method
    }
    // On paper the title is upper case under a row of equals signs, unlike the stream's mixed case
    // and dashes.
    for (const char* expected : {"RESUMEN DE CAJA", "===============", "Fecha : sábado, 14 de marzo de 2026",
                                 "Turno : T. de Mañana", "Ventas realizadas............ 1.246,60",
                                 "Pendientes Cobrados.......... 8,80", "Pagos por Caja............... 30,00"})
        EXPECT_NE(day.find(expected), std::string::npos) << expected << "\n" << day;
    // Without printMethods, no method name reaches the paper.
    EXPECT_EQ(day.find("EFECTIVO"), std::string::npos);
    for (const char* expected : {"EFECTIVO : 12,10", "TARJETA VISA : 1.234,50"})
        EXPECT_NE(dayWithMethods.find(expected), std::string::npos) << expected << "\n" << dayWithMethods;
    for (const char* expected : {"Resumen de Caja", "VENDEDORES", "Vend. 10 :1.234,50", "Total....:1.246,60"})
        EXPECT_NE(waiters.find(expected), std::string::npos) << expected << "\n" << waiters;
    EXPECT_EQ(waiters.find(std::string(20, '-')), std::string::npos);   // the rules are left blank on paper
}

TEST(DayCashRoll, EveryMethodHasALineAndTheBandEndsBelowTheLast) {
    cash::CashSummary s;
    s.period = cash::DayPeriod(d(14));
    // Codes 0..15 carry amounts 1..16, and code 40 carries 100, making seventeen methods.
    for (int code = 0; code < 16; ++code) s.methods[code] = cash::Money::whole(code + 1);
    s.methods[40] = cash::Money::whole(100);
    // Only code 40 is given a name here.
    cash::DayCashPrint print{s, "U", true, {{40, "CHEQUE RESTAURANTE"}}};
    reports::TPRN_TICKET_VARIOS roll;
    cash::FillDayCashRoll(roll, print);
    // Seventeen methods, fourteen lines: thirteen one after another and the rest summed.
    EXPECT_EQ(roll.line(11).text, "EFECTIVO     :     1,00");
    // Code 12, with 13,00, has no name, so its name field is left blank.
    EXPECT_EQ(roll.line(23).text, "             :    13,00");
    // 14 + 15 + 16 + 100 = 145; code 40 is summed here even though it has a name.
    EXPECT_EQ(roll.line(24).text, "Otras formas :   145,00");   // codes 13, 14, 15 and 40
    EXPECT_GE(roll.layout().bands.front().heightMm, 96.4 + 4.5);
    // 34,8 mm is also the first band of the day print without methods in RollReportsOnUsb.
    EXPECT_DOUBLE_EQ(cash::DayCashBandHeight(9), 34.8);
}

TEST_F(SummaryPrint, FamilyPageReport) {
    if (!havePdftotext()) GTEST_SKIP() << "pdftotext is not installed";
    family("3", "BEBIDAS");
    // Family 3 costs 3,00 and sells 6,00. Family 9 has no record: its cost is 4 x 1,10 = 4,40, its
    // sales 1.234,00 and its profit 1.229,60.
    line(d(14), {3, "2", "1.00", "6.00"});
    line(d(14), {3, "1", "1.00", "3.00", "", "S"});
    line(d(14), {9, "4", "1.10", "1234.00"});
    auto q = query("Tf_cajafm");
    std::string text;
    // preview receives the page report; the callback checks its title and landscape page and keeps
    // its text.
    q->preview = [&](reports::BandedReport& report) {
        EXPECT_EQ(report.title(), "Resumen por Familias");
        EXPECT_TRUE(report.layout().page.landscape);
        text = paperText(report);
    };
    // Before a run, print returns Nothing.
    EXPECT_EQ(q->print(), cash::PrintOutcome::Nothing);
    ASSERT_EQ(q->run("14/03/2026"), 0);
    EXPECT_EQ(q->print(), cash::PrintOutcome::Printed);
    // The totals row is 3,00 + 4,40 = 7,40, 6,00 + 1.234,00 = 1.240,00, and profit 1.232,60.
    for (const char* expected : {"RESUMEN DE CAJAS POR FAMILIAS", "Fam. Descripción Familia Costo Venta Benef.",
                                 "3 BEBIDAS 3,00 6,00 3,00", "9 4,40 1.234,00 1.229,60", "7,40 1.240,00 1.232,60",
                                 "Fecha Emision :", "Pagina 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A day without lines prints nothing and shows a box titled like the report.
    auto empty = query("Tf_cajafm");
    ASSERT_EQ(empty->run("01/03/2026"), 0);
    EXPECT_EQ(empty->print(), cash::PrintOutcome::Nothing);
    EXPECT_EQ(boxes.last().title, "Resumen por Familias");
}

TEST_F(SummaryPrint, TheDaySummaryLeavesTheTillFileAsItWas) {
    // Appends a till record for the morning shift of the 14th, marked not closed.
    store::TTzDbf& till = open(dm->TB_CAJA);
    till.Append();
    till.FieldByName("FECHA").SetAsDate(d(14));
    till.FieldByName("TURNO").SetAsString("M");
    till.FieldByName("CERRADA").SetAsString("N");
    ASSERT_TRUE(till.Post());
    // The tables are closed before each read of the file, and again after the print.
    closeAll();
    const std::filesystem::path file = std::filesystem::path(state.yearFolder()) / "datos_cd.dbf";
    const std::string before = fileBytes(file);
    ASSERT_FALSE(before.empty());
    // This is the day print with its methods; the file must come back byte for byte.
    printed("Tf_caja", "14/03/2026", "", true);
    closeAll();
    EXPECT_EQ(fileBytes(file), before);
}

}  // namespace
