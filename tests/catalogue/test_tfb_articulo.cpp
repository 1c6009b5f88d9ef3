// The price check of the budget form: a code found or not (and text that is no code), the
// line F11 prints (24 characters of description in the printer's code page, the price in 9),
// the five empty lines of F12, a port that is not set and a printer that fails.
#include "catalogue/tfb_articulo.h"

#include "devices/printer_channel.h"

#include "catalogue_fixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace korban;
using korban::testing::CatalogueTest;
using korban::testing::OpenForTest;

namespace {

// Keeps what would have gone to the port; fails when told to.
class RecordingWriter : public devices::PortWriter {
public:
    devices::WriteResult write(const devices::PortTarget&, std::string_view bytes) override {
        if (fail) return {false, "sin papel"};
        sent.emplace_back(bytes);
        return {true, {}};
    }
    std::vector<std::string> sent;
    bool fail = false;
};

class PriceCheckTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        OpenForTest open(dm->TB_ARTICULOS);
        for (const auto& [description, price] : std::vector<std::pair<const char*, const char*>>{
                 {"CAÑA DE CERVEZA DE BARRIL GRANDE", "2.20"}, {"CAFE", "1234.5"}}) {
            dm->TB_ARTICULOS.Append();
            dm->TB_ARTICULOS.FieldByName("DESCRIPCIO").SetAsString(description);
            dm->TB_ARTICULOS.FieldByName("PVP0_EU").SetAsString(price);
            ASSERT_TRUE(dm->TB_ARTICULOS.Post());
        }
    }
    devices::PortMap ports{folder.file("KORBAN.INI")};
    RecordingWriter writer;
    devices::PrinterChannel channel{ports, writer};
};

TEST_F(PriceCheckTest, LooksUpTheCodeAndPrintsTheLine) {
    OpenForTest open(dm->TEMP_ARTICULOS);
    dm->TEMP_ARTICULOS.SetOrderToTag("DATOS_A2");
    catalogue::PriceCheck check(dm->TEMP_ARTICULOS, channel, folder.file("ticket.prn"), messages);

    struct Case {
        const char* typed;
        bool found;
        const char* description;
        const char* price;
    } const cases[] = {
        {"1", true, "CAÑA DE CERVEZA DE BARRIL GRANDE", "    2,20"},
        {" 2 ", true, "CAFE", "1.234,50"},
        {"3", false, "NO EXISTE ESA REFERENCIA EN LA BASE DE DATOS", "!ERROR¡ "},
        {"CAFE", false, "NO EXISTE ESA REFERENCIA EN LA BASE DE DATOS", "!ERROR¡ "},
        {"", false, "NO EXISTE ESA REFERENCIA EN LA BASE DE DATOS", "!ERROR¡ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(check.lookUp(QString::fromUtf8(c.typed)), c.found);
        EXPECT_EQ(check.description(), QString::fromUtf8(c.description));
        EXPECT_EQ(check.priceText(), QString::fromUtf8(c.price));
    }
    EXPECT_EQ(dm->TEMP_ARTICULOS.ActiveTag(), "DATOS_A2") << "the caller's order is put back";

    check.lookUp(QStringLiteral("1"));
    EXPECT_TRUE(check.printLine());
    ASSERT_EQ(writer.sent.size(), 1u);
    // Ñ in the printer's code page (CP850 0xA5); the description cut to 24, the price in 9.
    EXPECT_NE(writer.sent[0].find("CA\xA5" "A DE CERVEZA DE BARRI     2.20"), std::string::npos) << writer.sent[0];
    EXPECT_TRUE(check.feed());
    ASSERT_EQ(writer.sent.size(), 2u);
    EXPECT_NE(writer.sent[1].find("\r\n\r\n\r\n\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(messages.shown().empty());

    writer.fail = true;
    EXPECT_FALSE(check.printLine());
    EXPECT_FALSE(check.feed());
    catalogue::PriceCheck nowhere(dm->TEMP_ARTICULOS, channel, "Nada", messages);
    EXPECT_FALSE(nowhere.feed());
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("Error de Impresora / No se puede imprimir el Ticket:\r\rCompruebe que la "
                                       "impresora de Ticket este \rconectada, encendida y que el puerto "
                                       "seleccionado\rsea el correcto."));
    EXPECT_EQ(shown[1], QStringLiteral("Error de Impresora / Se ha producido un error al Imprimir el Ticket"));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Puerto Impresora no definido / No ha definido el puerto de "
                                                   "Impresora:")))
        << shown[2].toStdString();
}

TEST_F(PriceCheckTest, TheWindowLooksUpOnEnterAndEmptiesTheBoxOnEntering) {
    catalogue::TFB_Articulo form(dm->TEMP_ARTICULOS, channel, folder.file("ticket.prn"), messages);
    form.show();
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Búsqueda Provisional de Artículos"));
    form.referenceEdit()->setFocus();
    QTest::keyClicks(form.referenceEdit(), QStringLiteral("2w"));
    EXPECT_EQ(form.referenceEdit()->text(), QStringLiteral("2")) << "W is refused";
    QTest::keyClick(form.referenceEdit(), Qt::Key_Return);
    EXPECT_EQ(form.descriptionLabel()->text(), QStringLiteral("CAFE"));
    EXPECT_EQ(form.priceLabel()->text(), QStringLiteral("1.234,50"));
    form.pressKey(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(dm->TEMP_ARTICULOS.Active()) << "opened for the form, closed with it";
}

}  // namespace
