// The pending collections window and its printouts: a payment of one sale through the panel
// (lists and commands disabled while it is open, the receipt afterwards), the client payment
// that removes the filter, the in-place edit of "Imp. Pte.", deletion, the empty-list
// messages; the list and receipt streams byte for byte (OEM text, the euro as code page 858
// writes it) and the receipt's roll report on paper through pdftotext, every line printed.
#include "pending_fixture.h"

#include "cash/pending_printouts.h"
#include "cash/pending_window.h"
#include "cash/rows_grid.h"

#include "app/shell_model.h"
#include "devices/device_set.h"
#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "reports/roll_layouts.h"
#include "ui/touch_button.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace korban;
using cash::PendingTab;
using korban::testing::m;
using ::testing::HasSubstr;

namespace {

// Every line the printer streams ends in carriage return and line feed.
const std::string CRLF = "\r\n";

// The workstation the window reads its state from.
class Station : public app::Workstation {
public:
    explicit Station(app::WorkstationState& s) : s_(s) {}
    const app::WorkstationState& state() const override { return s_; }
    app::WorkstationState& editState() override { return s_; }
    void stateChanged() override {}

private:
    app::WorkstationState& s_;
};

class PendingWindow : public korban::testing::PendingTest {
protected:
    // ANA owes 10 and 20 and LUIS owes 5, which gives the 35,00 totals the tests start from.
    void SetUp() override {
        PendingTest::SetUp();
        korban::testing::ensureGuiApp();
        item("1", "ANA", day(1), "10.00");
        item("2", "ANA", day(2), "20.00");
        item("3", "LUIS", day(3), "5.00");
        closeAll();
        devices = std::make_unique<devices::Devices>(station, boxes);
        window = std::make_unique<cash::Tf_impagados>(*dm, workstation, boxes, *devices);
        ASSERT_TRUE(window->created());
    }
    void TearDown() override {
        // The window works over dm, workstation, boxes and devices, so it is destroyed before the
        // fixture tears them down.
        window.reset();
        PendingTest::TearDown();
    }
    QString text(const char* label) { return window->label(QString::fromLatin1(label))->text(); }

    // Base-class members are built first, so station exists when this is made from it.
    Station workstation{station};
    std::unique_ptr<devices::Devices> devices;
    std::unique_ptr<cash::Tf_impagados> window;
};

TEST_F(PendingWindow, PaysOneSaleThroughThePanelAndOffersTheReceipt) {
    EXPECT_EQ(text("lb_total"), "Total Pendiente   :    35,00");
    EXPECT_EQ(text("lb_totalct"), "Total Tickets     :    35,00");
    EXPECT_EQ(text("statusp_1"), "Cobros Pendientes");
    EXPECT_EQ(text("statusp_0"), "Registro 1 de 3");
    EXPECT_EQ(window->grid(PendingTab::Pending)->cellText(0, 7), "10,00");

    window->bsSkinButton1Click();
    ASSERT_TRUE(window->paymentPanel()->isVisibleTo(window.get()));
    // Sale 1 owes 10; ANA's client total is 10 + 20 = 30.
    EXPECT_EQ(text("lb_pendiente"), "Pendiente de la Venta 1 :    10,00");
    EXPECT_EQ(text("lb_totalcl"), "Total Cliente     :    30,00");
    EXPECT_FALSE(window->grid(PendingTab::Pending)->isEnabled());
    EXPECT_FALSE(window->button("btn_borrar")->isEnabledTo(window.get()));

    window->amountBox()->setText("15");   // more than the sale owes
    window->fcImageBtn1Click();
    // 15 is over the 10 the sale owes, so the panel refuses it and stays open.
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("como máximo 10,00 €"));
    window->amountBox()->setText("4,5");
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    window->fcImageBtn1Click();
    EXPECT_EQ(boxes.last().text, "¿Aplicamos el pago Introducido?");
    EXPECT_FALSE(window->paymentPanel()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->grid(PendingTab::Pending)->isEnabled());
    EXPECT_TRUE(window->button("btn_recibo")->isVisibleTo(window.get()));
    // 35 − 4.50 = 30.50 remains pending; day 1 is not the working day, so the 4,50 shows as
    // collected.
    EXPECT_EQ(text("lb_total"), "Total Pendiente   :    30,50");
    EXPECT_EQ(text("lb_total1"), "Total Cobrado     :     4,50");
    const cash::PaymentReceipt& r = *window->ledger().receipt();
    // before is ANA's 30, not the sale's 10, and after is 30 − 4.50.
    EXPECT_EQ(r.before, m("30"));
    EXPECT_EQ(r.after(), m("25.5"));
}

TEST_F(PendingWindow, ClientPaymentFilterEditAndDelete) {
    window->btn_filtroClick();
    EXPECT_EQ(text("bsSkinShadowLabel1"), "Solo muestra el Cliente seleccionado");
    // The filter takes the current record's client, ANA, leaving her two rows.
    EXPECT_EQ(window->grid(PendingTab::Pending)->rowCount(), 2);
    window->btn_PAGOClick();
    EXPECT_EQ(text("lb_pagos"), "Confirmación de Pagos Pendientes del Cliente Actual");
    window->amountBox()->setText("30");
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    window->fcImageBtn1Click();
    EXPECT_EQ(text("bsSkinShadowLabel1"), "Todos los Registros");
    EXPECT_EQ(text("bsSkinShadowLabel2"), "Todos los Registros");
    // Paying 30 cleared both of ANA's items, leaving LUIS's ticket 3.
    EXPECT_EQ(window->grid(PendingTab::Pending)->rowCount(), 1);

    window->editPendingCell(0, "3,25");
    EXPECT_EQ(owed().at("3/2014"), "3.25");
    window->editPendingCell(0, "tres");
    EXPECT_EQ(boxes.last().title, "Importe incorrecto.");
    // The refused text left the 3.25 already written.
    EXPECT_EQ(owed().at("3/2014"), "3.25");

    window->showTab(PendingTab::Collected);
    EXPECT_EQ(text("statusp_1"), "Pendientes Cobrados");
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    window->btn_borrarClick();
    EXPECT_EQ(boxes.last().text, "Esta seguro de Borrar el Cobro de la Venta : 1/A");
    // ANA's two items each wrote a collection; deleting one leaves one.
    EXPECT_EQ(window->grid(PendingTab::Collected)->rowCount(), 1);
    window->showTab(PendingTab::Pending);
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    window->btn_borrarClick();
    EXPECT_EQ(boxes.last().text, "Esta seguro de Borrar el Pte. de Cobro de la Venta : 3/A");
    // Clearing the boxes means the next box comes from the empty list and not from the earlier
    // confirmation; no answer is scripted because none is asked.
    boxes.clear();
    window->btn_borrarClick();
    EXPECT_EQ(boxes.last().title, "Tabla Pendientes Vacia :");
    window->btn_buscaClick();
    EXPECT_EQ(boxes.last().text, "No hay registros que Buscas.");
}

TEST(PendingPrintouts, ListAndReceiptStreamsByteForByte) {
    cash::PendingList list;
    list.workDate = store::Date::fromYmd(2014, 3, 10);
    cash::PendingRow a;
    a.N_ALBARAN = "12";
    a.FECHA = store::Date::fromYmd(2014, 3, 1);
    a.PTE_EU = m("1234.5");
    list.rows = {a};
    list.total = a.PTE_EU;
    devices::PrinterStream out;
    cash::WritePendingListStream(out, list);
    // 1234.5 prints as 1.234,50, with a point for thousands and a comma for decimals. The ticket
    // is right-aligned in six columns and the date is day/month/year.
    EXPECT_EQ(out.bytes(), "\x1Bt\x13" "TODOS LOS CLIENTES" + CRLF + "Fecha Consulta : 10/03/2014" + CRLF + " " + CRLF +
                               "Ticket    Fecha    Importe" + CRLF + "    12 01/03/2014 1.234,50 \xD5" + CRLF + " " +
                               CRLF + "Total Pendiente :1.234,50 \xD5" + CRLF + " " + CRLF);

    cash::ReceiptText receipt;
    receipt.workDate = store::Date::fromYmd(2014, 3, 10);
    receipt.payment = {cash::PaymentKind::Client, "MUÑOZ", m("60"), m("35")};
    devices::PrinterStream r;
    cash::WriteReceiptStream(r, receipt);
    const std::string bytes = r.bytes();
    // rfind with position 0 only finds a match at the start, so the check is that bytes starts
    // with this header.
    EXPECT_EQ(bytes.rfind("\x1B@\x1Br\x01          JUSTIFICANTE DE PAGO\r\n", 0), 0u);
    EXPECT_THAT(bytes, HasSubstr(CRLF + "MU\xA5OZ" + CRLF));   // Ñ in code page 850
    EXPECT_THAT(bytes, HasSubstr("Fecha   : lunes, 10 de marzo de 2014" + CRLF));
    // The amounts are right-aligned and 60 − 35 = 25 remains.
    EXPECT_THAT(bytes, HasSubstr(" Pendiente Total..............    60,00" + CRLF +
                                 " Importe Abonado..............    35,00" + CRLF +
                                 " Pendiente Restante...........    25,00" + CRLF));
    // Checks the exact number of line ends the receipt gives after its last line of text.
    EXPECT_THAT(bytes, HasSubstr("             establecimiento." + CRLF + CRLF + CRLF + CRLF + CRLF + CRLF + CRLF));
}

TEST(PendingPrintouts, ReceiptRollPrintsEveryLine) {
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    // Without pdftotext the test is skipped rather than failed.
    if (status != 0) GTEST_SKIP() << "pdftotext is not installed";
    korban::testing::ensureGuiApp();
    cash::ReceiptText receipt;
    receipt.company = "BAR KORBAN";
    receipt.cif = "B12345678";
    receipt.workDate = store::Date::fromYmd(2014, 3, 10);
    receipt.payment = {cash::PaymentKind::Sale, "ANA", m("60"), m("35")};
    reports::TPRN_TICKET_VARIOS report;
    cash::FillReceiptRoll(report, receipt);
    korban::testing::TempFolder folder;
    const std::string pdf = folder.file("recibo.pdf");
    ASSERT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
    // -layout keeps the printed columns on their lines, so each label can be checked along with
    // its amount: 60,00, 35,00 and the remaining 25,00.
    const std::string text = korban::testing::run("pdftotext -layout '" + pdf + "' - 2>&1");
    for (const char* line : {"BAR KORBAN", "B12345678", "JUSTIFICANTE DE PAGO", "Fecha :10/03/2014", "Pendiente Total :",
                             "60,00", "Importe Abonado :", "35,00", "Pendiente Restante :", "25,00", "pago efectuado",
                             "GRACIAS POR SU VISITA!"})
        EXPECT_THAT(text, HasSubstr(line));
}

}  // namespace
