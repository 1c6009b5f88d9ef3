// Every catalogue listing as a PDF, read back with pdftotext and pdfinfo: the document title,
// the heading, the column headings, the issue date and page, masked numbers, the "*" of
// deleted records and the family totals exact to the cent.
#include "listing_fixture.h"

#include "reports/catalogue_layouts.h"
#include "reports/report_output.h"

#include <regex>

using namespace korban;
using namespace korban::reports;
using korban::testing::ListingTest;

namespace {

// Adds PDF output and text checks to the listing fixture's articles, families, clients and
// providers.
class CataloguePdfTest : public ListingTest {
protected:
    // The report's PDF as text; pdfinfo's title and page size go to the two strings.
    std::string pdfOf(BandedReport& report, std::string* info = nullptr) {
        // Every call rewrites the same listado.pdf. info receives pdfinfo's full output, and the
        // text comes from pdftotext in layout mode, empty if it fails.
        const std::string pdf = folder.file("listado.pdf");
        EXPECT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf)));
        if (info) *info = korban::testing::run("pdfinfo '" + pdf + "'");
        return korban::testing::pdfText(pdf);
    }
    // Reports each missing fragment together with the whole text, so a failure shows what the PDF
    // held.
    static void expectAll(const std::string& text, std::initializer_list<const char*> parts) {
        for (const char* part : parts) EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\n" << text;
    }
};

TEST_F(CataloguePdfTest, ArticleListings) {
    korban::testing::OpenForTest open(dm->TB_ARTICULOS);
    // Every article layout prints in the DATOS_A2 order. The metadata title may differ from the
    // printed heading, such as "Articulos" against "Artículos", so both are given per case.
    dm->TB_ARTICULOS.SetOrderToTag("DATOS_A2");
    struct Case {
        std::function<std::unique_ptr<BandedReport>()> make;
        const char* title;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {[&] { return std::make_unique<Tprn_Articulos>(dm->TB_ARTICULOS); }, "Relación de Articulos",
         {"Relación de Artículos", "Articulo", "Referencia", "Código", "CERVEZA CAÑA", "BOC01"}},
        {[&] { return std::make_unique<Tprn_Articulos1>(dm->TB_ARTICULOS); }, "Relación de Artículos",
         {"Relación de Artículos", "agua con gas", "8410008"}},
        {[&] { return std::make_unique<Tprn_Articulos2>(dm->TB_ARTICULOS); }, "Fichero de Articulos : Tarifas PVP",
         {"Fichero de Artículos - Tarifas PVP", "Artículo", "PVP", "7,27"}},
        {[&] { return std::make_unique<Tprn_Articulos3>(dm->TB_ARTICULOS); }, "Relación de Articulos bajo mínimos",
         {"Relación de Artículos bajo Minimos", "Existenc.", "Stock Min.", "13"}},   // 12.5 with no decimals
    };
    for (const Case& c : cases) {
        auto report = c.make();
        std::string info;
        const std::string text = pdfOf(*report, &info);
        // The title is matched between a blank and the following Creator line, so a prefix of a
        // longer title does not pass.
        EXPECT_NE(info.find(std::string(" ") + c.title + "\nCreator:"), std::string::npos) << info;
        // 612 x 792 points is portrait letter; the client list below expects 792 x 612, which is
        // landscape.
        EXPECT_NE(info.find(" 612 x 792 pts (letter)"), std::string::npos) << info;
        expectAll(text, {"Fecha Emision :13/12/2026", "Pagina 1"});
        for (const char* part : c.texts) EXPECT_NE(text.find(part), std::string::npos) << c.title << ": " << part;
    }
}

TEST_F(CataloguePdfTest, ValuedInventoryByFamilyWithItsTotals) {
    auto model = listing(ListingKind::Inventario);
    model->stockChoice = 1;
    model->chooseMode(2);
    auto report = model->preparePreview();
    const std::string text = pdfOf(*report);
    // Amounts print with a decimal comma. BEBIDAS cost is 30 + 9 + 0.6 + 9.6 - 0.99 = 48.21.
    // COCINA cost is 12.5 x 1.15 + 7 x 2.10 = 29.075, printed 29,08. COCINA sale is 39.75 + 50.89
    // = 90.64.
    expectAll(text, {"Relación de Artículos - Inventario Valorado", "Costo TT.", "Venta TT.", "1 BEBIDAS", "2 COCINA",
                     "48,21", "185,32", "29,08", "90,64", "-0,99", "-4,35"});   // 7UP: -3 x 0.33, -3 x 1.45
    // 78,28 is the grand cost total that the costs-only listing prints.
    EXPECT_EQ(text.find("78,28"), std::string::npos);   // no grand total
}

TEST_F(CataloguePdfTest, ValuedInventoryCostsOnly) {
    auto model = listing(ListingKind::Inventario);
    // Value choice 1 prints costs alone: CAFE SOLO shows 0,30 each and 100 x 0.30 = 30,00. No
    // "Venta" column appears anywhere.
    model->chooseValue(1);
    auto report = model->preparePreview();
    const std::string text = pdfOf(*report);
    expectAll(text, {"Costo", "Costo TT.", "0,30", "30,00", "78,28"});
    EXPECT_EQ(text.find("Venta"), std::string::npos);
}

TEST_F(CataloguePdfTest, ClientsAndProvidersInLandscape) {
    korban::testing::OpenForTest clients(dm->TB_CLIENTES);
    korban::testing::OpenForTest providers(dm->TB_PROVEEDORES);
    Tprn_clientes clientList(dm->TB_CLIENTES);
    std::string info;
    std::string text = pdfOf(clientList, &info);
    EXPECT_NE(info.find(" 792 x 612 pts (letter)"), std::string::npos) << info;
    // Fax is the phone plus one, so 923111222 gives 923111223. Postcode 8001 must print padded as
    // 08001.
    expectAll(text, {"LISTADO DE CLIENTES", "BAR LA ESQUINA SL", "B37111111", "Tlf.1 :", "923111222", "Fax :", "923111223",
                     "08001", "BARCELONA", "PZA. ESPAÑA 3"});
    Tprn_proveedores providerList(dm->TB_PROVEEDORES);
    text = pdfOf(providerList, &info);
    EXPECT_NE(info.find(" Relación de Proveedores\nCreator:"), std::string::npos);
    // pdftotext gives one blank where the heading has two.
    EXPECT_TRUE(std::regex_search(text, std::regex("LISTADO +DE PROVEEDORES")));
    // The heading element itself holds two blanks, checked apart from the PDF text.
    EXPECT_EQ(Tprn_proveedores(dm->TB_PROVEEDORES).element("lb_titulo").text, "LISTADO  DE PROVEEDORES");
    expectAll(text, {"CAFES DEL NORTE", "48001", "944000111"});
}

TEST_F(CataloguePdfTest, FamiliesAndPaymentMethodsMarkDeletedRecords) {
    {
        korban::testing::OpenForTest open(dm->TB_FAMILIAS);
        dm->TB_FAMILIAS.First();
        dm->TB_FAMILIAS.Delete();
    }
    korban::testing::OpenForTest families(dm->TB_FAMILIAS);
    Tprn_Familias familyList(dm->TB_FAMILIAS);
    std::string text = pdfOf(familyList);
    expectAll(text, {"Relación de Familias (Artículos)", "Descripción Larga", "Descripción Corta"});
    // The deleted record is still listed, with a "*" before it, while COCINA is listed without
    // one.
    EXPECT_TRUE(std::regex_search(text, std::regex("\\* +BEBIDAS")));
    EXPECT_FALSE(std::regex_search(text, std::regex("\\* +COCINA")));
    EXPECT_NE(text.find("COCINA"), std::string::npos);

    korban::testing::OpenForTest methods(dm->TB_FPAGOS);
    for (const char* name : {"CONTADO", "TARJETA"}) {
        dm->TB_FPAGOS.Append();
        dm->TB_FPAGOS.FieldByName("FPAGO").SetAsString(name);
        ASSERT_TRUE(dm->TB_FPAGOS.Post());
    }
    Tprn_Fpagos methodList(dm->TB_FPAGOS);
    text = pdfOf(methodList);
    expectAll(text, {"Relación de Formas de Pago", "Descripción de la Forma de Pago", "CONTADO", "TARJETA"});
}

}  // namespace
