// The fiscal QR code on tickets, decoded back with zbarimg: the picture of the symbol, the
// raster stream for printers without a QR command, the roll ticket's PDF; the bytes of the
// printer's own QR command; the printed size within 30 to 40 mm.
#include "devices/sale_ticket.h"
#include "devices/ticket_reports.h"

#include "reports/report_output.h"
#include "reports/report_test_util.h"

#include "device_test_util.h"

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::devices;

namespace {

// Every test encodes this address and expects it back from the decoder. Its amount matches the
// total of sale().
const std::string kUrl =
    "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B12345678&numserie=T2026-000123&fecha=14-03-2026"
    "&importe=45.10";

// Decodes the QR in an image file with zbarimg and strips the trailing line ends. The exit status
// is not checked, so a failed decode shows up only as a mismatching string.
std::string zbar(const std::string& image) {
    int status = -1;
    std::string out = korban::testing::run("zbarimg --quiet --raw '" + image + "' 2>/dev/null", &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The GS v 0 image inside a byte stream, as the printer would print it.
QImage rasterOf(const std::string& bytes) {
    // Looks for the raster command; without one the result is a null image, which the callers
    // check.
    const std::size_t at = bytes.find(std::string("\x1D\x76\x30\x00", 4));
    if (at == std::string::npos) return {};
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    // After the four command bytes, two bytes low first give the row width in bytes and two more
    // give the row count. For example, 0x05 0x00 means five bytes, which is 40 pixels per row.
    const int rowBytes = u(4) | (u(5) << 8), rows = u(6) | (u(7) << 8);
    QImage image(rowBytes * 8, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rowBytes * 8; ++x) {
            // Each row takes rowBytes bytes, pixels run from the high bit down, and a set bit is
            // black.
            const unsigned char b = u(8 + static_cast<std::size_t>(y * rowBytes + x / 8));
            image.setPixel(x, y, (b & (0x80 >> (x % 8))) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return image;
}

// A one-line sale of 45.10 with a fiscal record, so its ticket carries the QR and the invoice
// number.
SaleTicket sale() {
    SaleTicket s;
    s.company.EMPRESA = "BAR PEPE";
    s.header.N_ALBARAN = 123;
    s.header.C_ALBARAN = "123";
    s.header.FECHA = store::Date::fromYmd(2026, 3, 14);
    s.header.TOTAL_EU = data::Money::parse("45.10");
    s.lines = {korban::testing::ticketLine(31, "Menú del día", "2", "12.50", "25.00")};
    s.fiscalQr = kUrl;
    s.fiscalNumber = "T2026-000123";
    return s;
}

class FiscalQr : public ::testing::Test {
protected:
    // Painting a QImage and writing a PDF need a GUI application.
    void SetUp() override { korban::testing::ensureGuiApp(); }
    korban::testing::TempFolder folder;
};

}  // namespace

TEST_F(FiscalQr, PictureDecodesToTheAddress) {
    const auto symbol = EncodeQr(kUrl);
    ASSERT_TRUE(symbol);
    const std::string png = folder.file("qr.png");
    // The symbol's picture is saved as a PNG, and zbarimg must decode it back to the address.
    ASSERT_TRUE(QrImage(*symbol, 6).save(QString::fromStdString(png)));
    EXPECT_EQ(zbar(png), kUrl);
}

// In raster mode the QR prints as an image ahead of the ticket. Its caption, the VERI*FACTU line
// and the invoice number follow in that order.
TEST_F(FiscalQr, RasterTicketPrintsTheQrFirstAndDecodes) {
    TicketLayout layout;
    layout.qr = QrMode::Raster;
    PrinterStream out;
    WriteSaleTicket(out, sale(), layout);
    const std::string bytes = out.bytes();
    // Nothing of the ticket comes before the QR's caption.
    EXPECT_EQ(bytes.find("QR tributario:"), bytes.find_first_not_of(' ', 3 + (layout.on(21) ? 4 : 0)));
    EXPECT_LT(bytes.find("QR tributario:"), bytes.find("BAR PEPE"));
    EXPECT_LT(bytes.find("\x1D\x76\x30"), bytes.find("VERI*FACTU"));
    EXPECT_LT(bytes.find("VERI*FACTU"), bytes.find("Factura simplificada T2026-000123"));
    // The raster inside the stream is rebuilt as a picture, so the decode checks the very bytes
    // the printer would print.
    const QImage printed = rasterOf(bytes);
    ASSERT_FALSE(printed.isNull());
    const std::string png = folder.file("raster.png");
    ASSERT_TRUE(printed.save(QString::fromStdString(png)));
    EXPECT_EQ(zbar(png), kUrl);
}

// The default layout uses the printer's own QR command: the address is stored with a two-byte
// length, low byte first, then printed. The length is the address size plus the three bytes after
// it, so a 100-character address would give 103, sent as 103 and 0.
TEST_F(FiscalQr, NativeCommandCarriesTheAddressAtLevelM) {
    PrinterStream out;
    WriteSaleTicket(out, sale(), TicketLayout{});
    const std::string bytes = out.bytes();
    const std::string store = std::string("\x1D\x28\x6B", 3);
    const std::size_t length = kUrl.size() + 3;
    const std::string expected = store + static_cast<char>(length & 0xFF) + static_cast<char>(length >> 8) +
                                 "\x31\x50\x30" + kUrl + store + std::string("\x03\x00\x31\x51\x30", 5);
    EXPECT_NE(bytes.find(expected), std::string::npos);
    EXPECT_NE(bytes.find(store + std::string("\x03\x00\x31\x45\x31", 5)), std::string::npos);   // level M
    EXPECT_EQ(bytes.find("\x1D\x76\x30"), std::string::npos);
}

// Without a fiscal record, neither the caption nor the QR command appears in the stream.
TEST_F(FiscalQr, TicketWithoutRecordHasNoQr) {
    SaleTicket s = sale();
    s.fiscalQr.clear();
    PrinterStream out;
    WriteSaleTicket(out, s, TicketLayout{});
    EXPECT_EQ(out.bytes().find("QR tributario"), std::string::npos);
    EXPECT_EQ(out.bytes().find("\x1D\x28\x6B"), std::string::npos);
}

// The side in millimetres is dots per module times modules across, divided by eight dots per
// millimetre. For instance, 41 modules at 7 dots give 287 dots, about 35.9 mm. Texts from one
// letter to 300 letters must all land in range.
TEST_F(FiscalQr, PrintedSideStaysBetween30And40Millimetres) {
    for (const std::string& text : {std::string("x"), kUrl, kUrl + kUrl, std::string(300, 'A')}) {
        const auto symbol = EncodeQr(text);
        ASSERT_TRUE(symbol);
        const double mm = QrModuleDots(*symbol) * symbol->width / 8.0;
        EXPECT_GE(mm, 30.0) << symbol->width;
        EXPECT_LE(mm, 40.0) << symbol->width;
    }
}

TEST_F(FiscalQr, PageTicketsCarryTheQrAtTheTop) {
    const SaleTicket s = sale();
    PageTicketSetup setup;
    setup.printTime = "13:45";
    TicketRollReport roll(s, s.lines, setup);
    TicketA5Report a5(s, s.lines, setup);
    // Each report is paired with the text that must follow the fiscal block: the company name on
    // the roll and the date label on A5.
    for (auto [report, first] : {std::pair<reports::BandedReport*, const char*>{&roll, "BAR PEPE"}, {&a5, "Fecha :"}}) {
        const std::string pdf = folder.file("ticket.pdf");
        // The same PDF path is rewritten for each report.
        ASSERT_TRUE(reports::WriteReportPdf(*report, QString::fromStdString(pdf)));
        const std::string text = korban::testing::pdfText(pdf);
        EXPECT_LT(text.find("QR tributario:"), text.find("VERI*FACTU")) << first;
        EXPECT_LT(text.find("VERI*FACTU"), text.find(first)) << first;
        EXPECT_NE(text.find("Factura simplificada T2026-000123"), std::string::npos) << first;
        // pdftoppm renders the page at 200 dpi into ticket.png, which zbar then decodes.
        korban::testing::run("pdftoppm -r 200 -png -singlefile '" + pdf + "' '" + folder.file("ticket") + "'");
        EXPECT_EQ(zbar(folder.file("ticket.png")), kUrl) << first;
    }
}

// A ticket long enough for several A5 pages: the QR once, on the first page, above the header
// that every page repeats.
TEST_F(FiscalQr, ALongA5TicketCarriesTheQrOnceOnItsFirstPage) {
    SaleTicket s = sale();
    const TicketLine line = s.lines.front();
    // Sixty copies of the one line spread the ticket over several A5 pages.
    s.lines.assign(60, line);
    PageTicketSetup setup;
    setup.printTime = "13:45";
    TicketA5Report a5(s, s.lines, setup);
    const std::string pdf = folder.file("long.pdf");
    ASSERT_TRUE(reports::WriteReportPdf(a5, QString::fromStdString(pdf)));
    const std::string text = korban::testing::pdfText(pdf);
    // Counts hits by restarting the search one byte after each match.
    const auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_GE(count("Fecha :"), 2) << "several pages, each with the ticket's header";
    EXPECT_EQ(count("QR tributario:"), 1);
    EXPECT_EQ(count("Factura simplificada T2026-000123"), 1);
    // The only QR caption comes before the first page's header.
    EXPECT_LT(text.find("QR tributario:"), text.find("Fecha :"));
}
