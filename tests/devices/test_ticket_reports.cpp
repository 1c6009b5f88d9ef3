// The page tickets of a "USB" ticket port, written as PDFs and read back with pdftotext: the
// roll ticket's fields, its dashes for invitations, the amount to pay after an advance, the
// client block; the A5 ticket without invitations, with the tax names of each regime and the
// zero rate hidden; and the ticket printer choosing them.
#include "devices/ticket_reports.h"

#include "reports/report_output.h"
#include "reports/report_test_util.h"

#include "device_test_util.h"

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::devices;
using data::Money;
using korban::testing::pdfText;

namespace {

// Shorthand for Money::parse, so amounts in the sale read as decimal text.
Money m(const char* text) { return Money::parse(text); }

// Forwards to the shared test helper; invitation defaults to "" (a paid line).
TicketLine row(std::int64_t code, const char* description, const char* quantity, const char* price,
               const char* amount, const char* invitation = "") {
    return korban::testing::ticketLine(code, description, quantity, price, amount, invitation);
}

// A sale whose numbers can be traced in the PDFs. The total 31.30 is 25.00 + 6.30, because the
// invited 3.00 line does not count. With the 10.00 advance, 21.30 is left to pay. Taxes 2.30 and
// 0.87 leave a base of 28.13.
SaleTicket sale() {
    SaleTicket s;
    s.company.EMPRESA = "MESÓN EL CRUCE";
    s.company.DOMICILIO = "Avenida de Europa, 12";
    s.company.POBLACION = "Toledo";
    s.company.COD_POSTAL = 45003;
    s.company.PROVINCIA = "Toledo";
    s.company.TELEFONO = 925123456;
    s.company.FAX = 925123457;
    s.company.CIF = "B45123456";
    s.company.CABECERA1 = "Cocina casera";
    s.company.FINAL = {"Gracias por su visita", "", "Vuelva pronto"};
    s.company.EMP[2] = "Rocío";
    s.header.N_ALBARAN = 1207;
    s.header.C_ALBARAN = "1207";
    s.header.ZONA = "B";
    s.header.MESA = 4;
    s.header.OPERADOR = 3;
    s.header.FECHA = store::Date::fromYmd(2026, 3, 5);
    s.header.TOTAL_EU = m("31.30");
    s.header.ANTICIPO = m("10.00");
    // Four tax classes: the 4 % class has amount 0.00 and the last has rate 0, so the A5 checks
    // can tell a shown zero amount from a hidden zero rate.
    s.header.IVA = {10, 21, 4, 0};
    s.header.IVA_EU = {m("2.30"), m("0.87"), m("0.00"), m("0.00")};
    s.zoneName = "TERRAZA";
    s.lines = {row(40, "Chupito de orujo", "2", "1.50", "3.00", "S"), row(31, "Menú del día", "2", "12.50", "25.00"),
               row(12, "Copa de vino tinto", "2.5", "2.52", "6.30")};
    s.client = TicketClient{"Peña Los Amigos", "G45000001", "", "Sonseca", "Toledo", 45100, 925777888};
    return s;
}

// Regime defaults to "P". The print time "13:45" is what the roll ticket's date line shows.
PageTicketSetup setup(const char* regime = "P") {
    PageTicketSetup s;
    s.taxRegime = regime;
    s.printTime = "13:45";
    return s;
}

// Every call writes the same "ticket.pdf", so each report overwrites the previous one, and the
// text is extracted right after writing.
std::string pdfOf(reports::BandedReport& report, korban::testing::TempFolder& folder) {
    const std::string path = folder.file("ticket.pdf");
    EXPECT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(path)));
    return pdfText(path);
}

// Collapses runs of blanks, so that checks do not depend on pdftotext's column spacing.
std::string squeezed(const std::string& text) {
    // A blank is kept only if the output is not empty and does not already end in a blank: "  2
    // Menú" becomes "2 Menú". Leading blanks are dropped, while newlines and other characters pass
    // through unchanged.
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out;
}

class TicketReports : public ::testing::Test {
protected:
    // The reports draw with Qt painting, so a GUI application must exist before any report is
    // built.
    void SetUp() override { korban::testing::ensureGuiApp(); }
    korban::testing::TempFolder folder;
};

TEST_F(TicketReports, RollTicketFields) {
    // The rows passed are the sale's own lines, ungrouped. With quantityDecimals left off, the 2.5
    // quantity prints as "3".
    TicketRollReport report(sale(), sale().lines, setup());
    const std::string text = pdfOf(report, folder);
    const std::string flat = squeezed(text);
    for (const char* expected :
         {"MESÓN EL CRUCE", "Avenida de Europa, 12", "45003 Toledo", "Tlf.: 925123456 Fax: 925123457", "CIF: B45123456",
          "Cocina casera", "Fact. Simp. : 1207", "Mesa : TERRAZA/4", "Oper. : 3 Rocío", "Fecha : 05/03/2026 13:45",
          "Uds. Artículo PVP Total", "2 Menú del día 12,50 25,00", "3 Copa de vino tinto 2,52 6,30",
          "Total Factura : 31,30", "Importe a Abonar : 21,30", "Gracias por su visita", "Vuelva pronto",
          "Cliente : Peña Los Amigos", "G45000001", "Sonseca", "45100", "Tlf. : 925777888"})
        EXPECT_NE(flat.find(expected), std::string::npos) << expected << "\n" << text;
    // The invitation keeps its quantity and name; dashes stand for its price and amount.
    EXPECT_NE(flat.find("2 Chupito de orujo - -"), std::string::npos) << text;
    // No "3,00" anywhere means the invitation's amount is never printed, not even in a total.
    EXPECT_EQ(flat.find("3,00"), std::string::npos);
    // No "Entrega" line is printed for this sale.
    EXPECT_EQ(flat.find("Entrega"), std::string::npos);
}

TEST_F(TicketReports, RollTicketWithoutAdvanceOrClient) {
    SaleTicket s = sale();
    s.header.ANTICIPO = Money();
    s.client.reset();
    // Table 0 prints "Venta Directa" in place of zone/table.
    s.header.MESA = 0;
    PageTicketSetup decimals = setup();
    // With decimals on, the same 2.5 quantity prints as "2,50".
    decimals.quantityDecimals = true;
    TicketRollReport report(s, s.lines, decimals);
    const std::string flat = squeezed(pdfOf(report, folder));
    EXPECT_NE(flat.find("Mesa : Venta Directa"), std::string::npos) << flat;
    EXPECT_NE(flat.find("2,50 Copa de vino tinto"), std::string::npos) << flat;
    // Without an advance there is no amount-to-pay line; without a client there is no client
    // block.
    EXPECT_EQ(flat.find("Importe a Abonar"), std::string::npos);
    EXPECT_EQ(flat.find("Cliente"), std::string::npos);
}

// The A5 ticket is built once per tax regime. Only the tax captions change: "P" gives "Iva", "C"
// gives "IPSI" and "I" gives "IGIC". The shared lines are checked in every case.
TEST_F(TicketReports, A5TicketTaxesByRegime) {
    struct {
        const char* regime;
        const char* first;
        const char* second;
    } const cases[] = {{"P", "Iva 10% 2,30", "Iva 21% 0,87"},
                       {"C", "IPSI 10% 2,30", "IPSI 21% 0,87"},
                       {"I", "IGIC 10% 2,30", "IGIC 21% 0,87"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regime);
        TicketA5Report report(sale(), sale().lines, setup(c.regime));
        const std::string text = pdfOf(report, folder);
        const std::string flat = squeezed(text);
        // The base 28,13 is the total 31,30 less the shown taxes 2,30 and 0,87.
        for (const char* expected : {"Fecha : jueves, 5 de marzo de 2026", "Ticket : 1207", "Mesa : TERRAZA/4",
                                     "Unidades Producto Precio Total", "2 Menú del día 12,50 25,00",
                                     "3 Copa de vino tinto 2,52 6,30", "Base : 28,13", "Total Operación : 31,30"})
            EXPECT_NE(flat.find(expected), std::string::npos) << expected << "\n" << text;
        EXPECT_NE(flat.find(c.first), std::string::npos) << text;
        EXPECT_NE(flat.find(c.second), std::string::npos) << text;
        // The 4 % class has an amount of 0 and is shown; the class with rate 0 is not.
        EXPECT_NE(flat.find(" 4% 0,00"), std::string::npos) << text;
        EXPECT_EQ(flat.find(" 0%"), std::string::npos) << text;
        // Invitations are left out of the A5 ticket.
        EXPECT_EQ(flat.find("Chupito"), std::string::npos);
    }
    // A5Date pads the words with extra blanks; squeezed collapses them in the PDF checks above.
    EXPECT_EQ(A5Date(store::Date::fromYmd(2026, 3, 5)), QStringLiteral(" jueves, 5 de marzo   de  2026"));
    EXPECT_EQ(TaxCaption("P", 21), QStringLiteral("Iva 21%"));
}

TEST_F(TicketReports, A5TicketShowsTheLogoBesideTheProgram) {
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    ASSERT_TRUE(logo.save(QString::fromStdString(folder.file("korban.jpg"))));
    app::WorkstationState state;
    state.program_folder = folder.folder();
    // PageTicketSetup::of finds "korban.jpg" in the program folder and fills logoFile with its
    // full path, which puts a "logo" element in the A5 layout.
    const PageTicketSetup withLogo = PageTicketSetup::of(state, "10:00");
    EXPECT_EQ(withLogo.logoFile.toStdString(), folder.file("korban.jpg"));
    TicketA5Report report(sale(), sale().lines, withLogo);
    ASSERT_NE(report.layout().element(QStringLiteral("logo")), nullptr);

    // A program folder without the image gives an empty logoFile.
    state.program_folder = folder.folder() + "otra/";
    EXPECT_TRUE(PageTicketSetup::of(state, "10:00").logoFile.isEmpty());
}

// With pdfFile set, each print writes that PDF. Both calls write the same file, so each check
// reads only the report just printed.
TEST_F(TicketReports, EngineWritesThePdfInPlaceOfThePrinter) {
    EngineTicketReports engine(std::vector<std::string>{});
    engine.pdfFile = QString::fromStdString(folder.file("salida.pdf"));
    app::WorkstationState state;
    state.program_folder = folder.folder();
    EXPECT_TRUE(engine.printRoll(sale(), sale().lines, state, "13:45"));
    EXPECT_NE(squeezed(pdfText(folder.file("salida.pdf"))).find("Total Factura : 31,30"), std::string::npos);
    EXPECT_TRUE(engine.printA5(sale(), sale().lines, state, "13:45"));
    EXPECT_NE(squeezed(pdfText(folder.file("salida.pdf"))).find("Total Operación : 31,30"), std::string::npos);
}

}  // namespace
