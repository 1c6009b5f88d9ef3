// The sale ticket stream, byte for byte: every case below spells out the whole stream a
// receipt printer receives (codes, CP850 letters, blanks of the centring, widths of the
// numbers). Also the centring rule, the number formats and the euro sign of the stream.
#include "devices/printer_stream.h"
#include "devices/sale_ticket.h"
#include "devices/ticket_text.h"

#include "device_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korban::devices;
using korban::data::Money;
using korban::store::Date;

namespace {

// Parses decimal text into Money.
Money m(const char* text) { return Money::parse(text); }

// The company has an accented town, a CIF with trailing blanks that the ticket trims, and an empty
// middle footer line that does not print. EMP is indexed by operator, so operator 2 prints María
// and operator 10 prints Luis.
TicketCompany plaza() {
    TicketCompany c;
    c.EMPRESA = "CAFETERIA LA PLAZA";
    c.DOMICILIO = "Calle Mayor, 7";
    c.POBLACION = "Alcalá de Henares";
    c.COD_POSTAL = 28801;
    c.PROVINCIA = "Madrid";
    c.TELEFONO = 918765432;
    c.CIF = "B12345678    ";
    c.CABECERA1 = "IVA INCLUIDO";
    c.FINAL = {"Gracias por su visita", "", "Vuelva pronto"};
    c.EMP = {"Juan", "María", "", "", "", "", "", "", "", "Luis"};
    return c;
}

// Builds a line. An invitation mark of S keeps the line off the ticket; A marks the advance line,
// which prints.
TicketLine line(std::int64_t code, const char* description, const char* quantity, const char* price,
               const char* amount, const char* invitation = "") {
    return korban::testing::ticketLine(code, description, quantity, price, amount, invitation);
}

// A table sale: two lines and an invitation (newest first), 5.10 in all.
SaleTicket tableSale() {
    // The invitation line is neither printed nor summed, so the total of 5.10 is 3.60 plus 1.50.
    SaleTicket s;
    s.company = plaza();
    s.header.N_ALBARAN = 1234;
    s.header.C_ALBARAN = "1234";
    s.header.ZONA = "A";
    s.header.MESA = 12;
    s.header.OPERADOR = 2;
    s.header.FECHA = Date::fromYmd(2026, 3, 5);
    s.header.TOTAL_EU = m("5.10");
    s.lines = {line(31, "Caña de cerveza", "2", "1.80", "3.60"), line(40, "Tapa de tortilla", "1", "2.00", "2.00", "S"),
               line(22, "Café con leche", "1", "1.50", "1.50")};
    return s;
}

// By default positions 1 to 18 are on, 19 is off and 20 is on. The 5 in position 21 becomes the
// five feed lines before the cut.
TicketLayout layout(const char* flags = "SSSSSSSSSSSSSSSSSSNS5", bool decimals = false, const char* mode = "I") {
    TicketLayout l;
    l.flags = flags;
    l.quantityDecimals = decimals;
    l.priceMode = mode;
    // A fixed time keeps the printed hour independent of the clock.
    l.printTime = "13:45";
    return l;
}

// The blocks of the default layout that most cases share, spelled out once.
const std::string kCompany =
    "           CAFETERIA LA PLAZA\r\n"
    "             Calle Mayor, 7\r\n"
    "            Alcal\xA0 de Henares\r\n"
    "              28801 Madrid\r\n"
    "             Tlf:  918765432\r\n"
    "             CIF:  B12345678\r\n"
    " \r\n"
    "              IVA INCLUIDO\r\n";
// Twelve dashes centred in the 40 columns; kFull spans all 40.
const std::string kShort = "              ------------              \r\n";
const std::string kFull = "----------------------------------------\r\n";
const std::string kFooter =
    "          Gracias por su visita\r\n"
    "              Vuelva pronto\r\n";
// The five line ends produced by a feed digit of 5.
const std::string kFeed5 = "\r\n\r\n\r\n\r\n\r\n";
// The two printed lines of tableSale() with whole quantities, and its total.
const std::string kTableLines =
    "     2 Ca\xA4"
    "a de cerveza         \r\n"
    "           2 x      1.80 ......     3.60\r\n"
    "     1 Caf\x82 con leche          \r\n"
    "           1 x      1.50 ......     1.50\r\n";
const std::string kTableTotal = "      Importe Total (Euros)..       5.10\r\n";

// One golden stream. The sale is built by a function each time, and end is what WriteSaleTicket
// must return, Cut unless stated.
struct StreamCase {
    const char* name;
    std::function<SaleTicket()> sale;
    TicketLayout layout;
    std::string expected;
    TicketEnd end = TicketEnd::Cut;
};

// Writes the ticket into a fresh stream and returns its bytes, storing how the ticket ended when
// end is given.
std::string write(const SaleTicket& sale, const TicketLayout& l, TicketEnd* end = nullptr) {
    PrinterStream out;
    const TicketEnd e = WriteSaleTicket(out, sale, l);
    if (end) *end = e;
    return out.bytes();
}

// Each expected value is the whole byte stream. Blocks come and go with the flags, the quantity
// decimals and the price mode of the layout.
const StreamCase kCases[] = {
    {"table sale, default layout, whole quantities", tableSale, layout(),
     "\x1B@" + kCompany + kShort +
         "Fact.Simp.: 1234\r\n"
         "Operador: 2\r\n" +
         kShort +
         "Mesa : A/12\r\n"
         "jueves, 5 de marzo de 2026\r\n"
         "13:45\r\n" +
         kFull +
         "\x1BM"
         "     2 Ca\xA4"
         "a de cerveza         \r\n"
         "           2 x      1.80 ......     3.60\r\n"
         "     1 Caf\x82 con leche          \r\n"
         "           1 x      1.50 ......     1.50\r\n" +
         kFull +
         "      Importe Total (Euros)..       5.10\r\n" + kFooter +
         " LE ATENDIO Mar\xA1"
         "a\r\n" +
         kFeed5 + "\x1Bi"},

    {"counter sale with quantity decimals",
     [] {
         // With MESA 0 the table prints as Venta Directa. With quantity decimals and feed 2, the
         // one-unit line fits on one row with its amount, while the 2.5 line takes two rows.
         SaleTicket s = tableSale();
         s.header.MESA = 0;
         s.header.FECHA = Date::fromYmd(2026, 3, 4);
         s.lines = {line(22, "Café con leche", "1", "1.50", "1.50"), line(31, "Caña de cerveza", "2.5", "1.80", "4.50")};
         return s;
     },
     layout("SSSSSSSSSSSSSSSSSSNS2", true),
     "\x1B@" + kCompany + kShort + "Fact.Simp.: 1234\r\nOperador: 2\r\n" + kShort +
         "Mesa : Venta Directa\r\n"
         "mi\x82rcoles, 4 de marzo de 2026\r\n"
         "13:45\r\n" +
         kFull +
         "\x1BM"
         "  1.00 Caf\x82 con leche               1.50\r\n"
         "  2.50     Ca\xA4"
         "a de cerveza         \r\n"
         "        2.50 x      1.80 ......     4.50\r\n" +
         kFull + "      Importe Total (Euros)..       5.10\r\n" + kFooter + " LE ATENDIO Mar\xA1" "a\r\n" +
         "\r\n\r\n\x1Bi"},

    {"sale with a client",
     [] {
         // Only the first line is kept. The client block prints after the company and is followed
         // by two short separators.
         SaleTicket s = tableSale();
         s.lines.resize(1);
         s.client = TicketClient{"Peña El Olivo", "G28123456", "Plaza Mayor 1", "Toledo", "Toledo", 45001, 925111222};
         return s;
     },
     layout(),
     "\x1B@" + kCompany + kShort +
         "Cliente: \r\n"
         "Pe\xA4"
         "a El Olivo\r\n"
         "G28123456\r\n"
         "Plaza Mayor 1\r\n"
         "45001 Toledo\r\n"
         "Toledo\r\n"
         "Tlf.: 925111222\r\n" +
         kShort + kShort + "Fact.Simp.: 1234\r\nOperador: 2\r\n" + kShort +
         "Mesa : A/12\r\njueves, 5 de marzo de 2026\r\n13:45\r\n" + kFull +
         "\x1BM"
         "     2 Ca\xA4"
         "a de cerveza         \r\n"
         "           2 x      1.80 ......     3.60\r\n" +
         kFull + "      Importe Total (Euros)..       5.10\r\n" + kFooter + " LE ATENDIO Mar\xA1" "a\r\n" + kFeed5 +
         "\x1Bi"},

    {"advance payment and cash loan; the advance line prints, the total stays TOTAL_EU",
     [] {
         // The advance line marked A prints with its negative amount, and the total stays 30.00
         // rather than 30 less 10. The advance and the cash loan print as lines of their own, and
         // operator 10 names the tenth waiter.
         SaleTicket s = tableSale();
         s.header.TOTAL_EU = m("30.00");
         s.header.ANTICIPO = m("10.00");
         s.header.PRESTAMO = m("5.00");
         s.header.OPERADOR = 10;
         s.lines = {line(1, "Anticipo", "1", "-10.00", "-10.00", "A"), line(31, "Menú del día", "2", "15.00", "30.00")};
         return s;
     },
     layout(),
     "\x1B@" + kCompany + kShort + "Fact.Simp.: 1234\r\nOperador: 10\r\n" + kShort +
         "Mesa : A/12\r\njueves, 5 de marzo de 2026\r\n13:45\r\n" + kFull +
         "\x1BM"
         "     1 Anticipo                \r\n"
         "           1 x    -10.00 ......   -10.00\r\n"
         "     2 Men\xA3 del d\xA1"
         "a            \r\n"
         "           2 x     15.00 ......    30.00\r\n" +
         kFull +
         "      Importe Total (Euros)..      30.00\r\n"
         "      Pago Anticip. (Euros)..      10.00\r\n"
         "      Prestamo Caja (Euros)..       5.00\r\n" +
         kFooter + " LE ATENDIO Luis\r\n" + kFeed5 + "\x1Bi"},

    {"every flag N, feed 0: initialise, table, lines, total, footer, cut",
     [] {
         // With every flag off and feed 0, no blank lines come before the cut.
         SaleTicket s = tableSale();
         s.company.CABECERA1.clear();
         return s;
     },
     layout("NNNNNNNNNNNNNNNNNNNN0"),
     "\x1B@"
     "Mesa : A/12\r\n"
     "\x1BM" + kTableLines + kTableTotal + kFooter + "\x1Bi"},

    {"second colour around the sale data, net prices with a discount",
     [] {
         // The net price is the net unit price less its net discount, 2.00 minus 0.18 giving 1.82,
         // and the amount is IMPORTEN_E, 5.46 rather than 6.00. The description is cut to 24
         // characters, and the colour codes come from position 19, the only flag that differs from
         // the default.
         SaleTicket s = tableSale();
         s.header.FECHA = Date::fromYmd(2026, 3, 7);
         TicketLine l = line(31, "Vino tinto nº 3 Ribera del Duero", "3", "2.20", "6.00");
         l.DTO_EU = m("0.20");
         l.PVPN_EU = m("2.00");
         l.DTON_EU = m("0.18");
         l.IMPORTEN_E = m("5.46");
         s.lines = {l};
         return s;
     },
     layout("SSSSSSSSSSSSSSSSSSSS1", false, "N"),
     "\x1B@" + kCompany + kShort + "\x1B" "4" "Fact.Simp.: 1234\r\nOperador: 2\r\n" + kShort +
         "Mesa : A/12\r\ns\xA0"
         "bado, 7 de marzo de 2026\r\n13:45\r\n"
         "\x1B" "5" +
         kFull +
         "\x1BM"
         "     3 Vino tinto n\xA7 3 Ribera d\r\n"
         "           3 x      1.82 ......     5.46\r\n" +
         kFull + "      Importe Total (Euros)..       5.10\r\n" + kFooter + " LE ATENDIO Mar\xA1" "a\r\n" +
         "\r\n\x1Bi"},

    {"a non-digit in position 21: emphasized start, stops after the waiter line, no cut", tableSale,
     layout("NNNNNNNNNNNNNNNNNSNNS"),
     "\x1B@\x1B" "E\r\n" + kCompany.substr(kCompany.find(" \r\n")) +
         "Mesa : A/12\r\n"
         "\x1BM" + kTableLines + kTableTotal + kFooter + " LE ATENDIO Mar\xA1" "a\r\n",
     TicketEnd::FeedInvalid},
};

// The last case has a letter in position 21, so the feed is invalid and the ticket gets neither
// feed lines nor the cut.
TEST(SaleTicketStream, GoldenStreams) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TicketEnd end{};
        const std::string bytes = write(c.sale(), c.layout, &end);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(bytes, c.expected);
    }
}

// Centring in 40 columns halves the spare room and rounds halves to even. 37 leaves 3, half 1.5,
// so 2 blanks; 33 leaves 7, half 3.5, so 4 blanks; 39 gives 0.5, so none. 45 has no room and gets
// no blanks, and an empty name prints no line at all.
TEST(SaleTicketStream, CompanyNamesAreCentredWithHalvesToEven) {
    struct {
        int length;
        int blanks;
    } const cases[] = {{38, 1}, {37, 2}, {35, 2}, {40, 0}, {39, 0}, {33, 4}, {45, 0}, {0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SaleTicket s = tableSale();
        s.company.EMPRESA = std::string(static_cast<std::size_t>(c.length), 'X');
        s.company.CABECERA1.clear();
        // Only flag 1 is on and CABECERA1 is cleared, so the name line comes right after the two
        // initialisation bytes.
        const std::string bytes = write(s, layout("SNNNNNNNNNNNNNNNNNNN0"));
        const std::string expected =
            c.length == 0 ? "Mesa" : std::string(static_cast<std::size_t>(c.blanks), ' ') + s.company.EMPRESA + "\r\n";
        EXPECT_EQ(bytes.substr(2, expected.size()), expected);
    }
    // Blanks around the stored name do not count, accented letters count once.
    EXPECT_EQ(Centred("  Cañas y Tapas  "), std::string(14, ' ') + "Cañas y Tapas");
    EXPECT_EQ(HalfRoom(5), 2);
    EXPECT_EQ(HalfRoom(7), 4);
    EXPECT_EQ(HalfRoom(-3), 0);
}

// Numbers use a point and are padded on the left to the width. -0.004 becomes 0.00 with no sign,
// and a number wider than the width is kept whole, 1234567.89 taking ten places where nine were
// asked. Quantities without decimals are rounded, 1.5 to 2, in six places. FitText pads or cuts to
// the exact width.
TEST(SaleTicketStream, NumbersUseAPointAndKeepTheirWidth) {
    EXPECT_EQ(StreamNumber(m("1234.5"), 11, 2), "    1234.50");
    EXPECT_EQ(StreamNumber(m("-0.004"), 9, 2), "     0.00");
    EXPECT_EQ(StreamNumber(m("1234567.891"), 9, 2), "1234567.89");
    EXPECT_EQ(StreamQuantity(m("1.5"), false), "     2");
    EXPECT_EQ(StreamQuantity(m("-2"), true), " -2.00");
    EXPECT_EQ(FitText("Caña", 6), "Caña  ");
    EXPECT_EQ(FitText("Tortilla de patatas con cebolla", 24), "Tortilla de patatas con ");
}

// An empty flag string reads every flag as off and the feed digit as invalid. The stream still
// starts with the initialisation but ends without the cut.
TEST(SaleTicketStream, ShortOrBrokenLayoutsNeverReadPastTheFlags) {
    const TicketLayout empty = layout("");
    EXPECT_FALSE(empty.on(1));
    EXPECT_FALSE(empty.feedLines());
    TicketEnd end{};
    const std::string bytes = write(tableSale(), empty, &end);
    EXPECT_EQ(end, TicketEnd::FeedInvalid);
    EXPECT_EQ(bytes.substr(0, 2), "\x1B@");
    EXPECT_EQ(bytes.find("\x1Bi"), std::string::npos);
}

// The euro sign: every mode leaves a printout without one untouched.
TEST(PrinterStreamEuro, EachModeWritesTheSignItsWay) {
    struct {
        EuroMode mode;
        std::string expected;
    } const cases[] = {
        {EuroMode::CodePage858, "\x1B@\x1Bt\x13Total:   12,50 \xD5\r\n\x1Bi"},
        {EuroMode::Letters, "\x1B@Total:   12,50 EUR\r\n\x1Bi"},
        {EuroMode::Byte80, "\x1B@Total:   12,50 \x80\r\n\x1Bi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EuroModeName(c.mode));
        PrinterStream out(c.mode);
        out.code("\x1B@");
        out.line("Total:   12,50 €");
        out.code("\x1Bi");
        EXPECT_EQ(out.bytes(), c.expected);

        PrinterStream ticket(c.mode);
        WriteSaleTicket(ticket, tableSale(), layout());
        PrinterStream reference;
        WriteSaleTicket(reference, tableSale(), layout());
        EXPECT_EQ(ticket.bytes(), reference.bytes());
    }
    // Without an initialisation, the stream still selects the code page before the first euro
    // sign.
    PrinterStream pulse;
    pulse.line("€ sin inicializar");
    EXPECT_EQ(pulse.bytes(), "\x1Bt\x13\xD5 sin inicializar\r\n");
    // Blanks around the name are ignored, 0x80 picks Byte80, and any unknown text falls back to
    // code page 858.
    EXPECT_EQ(ParseEuroMode(" eur "), EuroMode::Letters);
    EXPECT_EQ(ParseEuroMode("0x80"), EuroMode::Byte80);
    EXPECT_EQ(ParseEuroMode("otra cosa"), EuroMode::CodePage858);
}

}  // namespace
