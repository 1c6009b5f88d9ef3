// The listing dialogs' models: bounds and their defaults, the checks, the filters each mode
// and listing sets, the valued inventory's choices, the article selection with its
// temporary table, the searches, and what each listing prints.
#include "listing_fixture.h"

#include "reports/catalogue_layouts.h"

using namespace korban;
using namespace korban::reports;
using korban::testing::ListingTest;

namespace {

// Each case leaves both bounds empty, so preparePreview fills them with the mode's widest range:
// codes 0 to 9999999, descriptions "A" to fifty Z's, families 0 to 9999999, and references from
// empty to fifteen nines.
TEST_F(ListingTest, EmptyBoundsTakeTheModesDefaults) {
    struct Case {
        int mode;
        const char* from;
        QString to;
        int listed;
    };
    const Case cases[] = {
        {0, "0", "9999999", 8},               // every article
        {1, "A", QString(50, 'Z'), 6},        // "agua con gas" and "7UP LATA" sort outside
        {2, "0", "9999999", 8},
        {3, "", QString(15, '9'), 7},         // "BOC01" sorts after fifteen nines
    };
    // Modes 1 and 3 compare their bounds as text, so descriptions in lower case or starting with a
    // digit fall outside "A" to the Z's, and a reference starting with a letter sorts after the
    // nines.
    for (const Case& c : cases) {
        auto model = listing(ListingKind::Articulos);
        model->chooseMode(c.mode);
        auto report = model->preparePreview();
        ASSERT_TRUE(report) << c.mode;
        EXPECT_EQ(model->from, c.from);
        EXPECT_EQ(model->to, c.to);
        const QStringList names = listed(*report);
        EXPECT_EQ(names.size(), c.listed) << "mode " << c.mode << ": " << names.join(", ").toStdString();
        if (c.mode == 1) {
            EXPECT_FALSE(names.contains("agua con gas"));
            EXPECT_FALSE(names.contains("7UP LATA"));
            EXPECT_EQ(names.front(), "AGUA MINERAL");   // description order
        }
        if (c.mode == 3) EXPECT_FALSE(names.contains("BOCADILLO JAMON"));
    }
    // No defaulted bound raises a message in any mode.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ListingTest, ModesSetTheOrderAndTheBoxes) {
    auto model = listing(ListingKind::Inventario);
    const struct {
        int mode;
        const char* tag;
        int length;
        int width;
    } cases[] = {{0, "DATOS_A1", 7, 87}, {1, "DATOS_A2", 50, 416}, {2, "DATOS_A5", 7, 87}, {3, "DATOS_A4", 15, 120}};
    // Setting from before each chooseMode shows that every mode change empties it. The table's
    // active index tag, the box length and the box width follow the mode.
    for (const auto& c : cases) {
        model->from = "12";
        model->chooseMode(c.mode);
        EXPECT_EQ(model->table().ActiveTag(), c.tag);
        EXPECT_EQ(model->currentMode().maxLength, c.length);
        EXPECT_EQ(model->currentMode().width, c.width);
        EXPECT_TRUE(model->from.isEmpty());
    }
    // Articulos has five modes, counting the selection mode 4, and Minimos has four; the tag's
    // spelling is compared exactly.
    EXPECT_EQ(listing(ListingKind::Articulos)->modes().size(), 5u);
    EXPECT_EQ(listing(ListingKind::Minimos)->modes().size(), 4u);
    EXPECT_EQ(listing(ListingKind::Articulos)->modes()[2].tag, "Datos_A1");
}

TEST_F(ListingTest, BoundsAboveEachOtherOrNotNumbersAreRefused) {
    struct Case {
        ListingKind kind;
        int mode;
        const char* from;
        const char* to;
        const char* message;
    };
    // Code and family bounds compare as numbers and must parse as integers. Description and
    // reference bounds compare as text, so "9" above "10" is refused as a reference.
    const Case cases[] = {
        {ListingKind::Articulos, 0, "9", "10", nullptr},   // numbers, not text: 9 < 10
        {ListingKind::Articulos, 0, "10", "9", "El Codigo Inicial no puede ser mayor que el final"},
        {ListingKind::Articulos, 1, "B", "A", "El Articulo Inicial no puede ser mayor que el Final"},
        {ListingKind::Articulos, 2, "3", "1", "La Familia Inicial no puede ser mayor que la final"},
        {ListingKind::Articulos, 2, "uno", "2", "'uno' no es un valor entero válido."},
        {ListingKind::Tarifas, 3, "9", "10", "La Referencia Inicial no puede ser mayor que la Final"},   // as text
        {ListingKind::Clientes, 1, "Z", "A", "El Cliente Inicial no puede ser mayor que el Final"},
        {ListingKind::Proveedores, 1, "Z", "A", "El Proveedor Inicial no puede ser mayor que el Final"},
        {ListingKind::Proveedores, 0, "5", "1", "El Codigo Inicial no puede ser mayor que el final"},
    };
    // The bounds are set after chooseMode because choosing a mode empties them, and boxes is
    // cleared so each case counts only its own message.
    for (const Case& c : cases) {
        boxes.clear();
        auto model = listing(c.kind);
        model->chooseMode(c.mode);
        model->from = c.from;
        model->to = c.to;
        auto report = model->preparePreview();
        if (!c.message) {
            EXPECT_TRUE(report);
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        EXPECT_FALSE(report) << c.message;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
        EXPECT_EQ(boxes.last().text.toStdString(), c.message);
        // Each refusal returns no report and shows exactly one message, with only an Ok button.
        EXPECT_EQ(boxes.last().buttons, ui::MessageButtons::Ok);
    }
}

TEST_F(ListingTest, MinimumsAreStrictInCodeModeOnly) {
    // In mode 0 the filter uses a strict "<", and in the other modes "<=", so articles whose
    // existence equals their minimum are listed in modes 1 to 3 only.
    for (int mode = 0; mode < 4; ++mode) {
        auto model = listing(ListingKind::Minimos);
        model->chooseMode(mode);
        auto report = model->preparePreview();
        ASSERT_TRUE(report);
        const QStringList names = listed(*report);
        EXPECT_TRUE(names.contains("AGUA MINERAL")) << mode;
        EXPECT_EQ(names.contains("CERVEZA CAÑA"), mode != 0) << mode;   // existence equals minimum
        EXPECT_EQ(names.contains("TORTILLA PINCHO"), mode != 0) << mode;
        EXPECT_FALSE(names.contains("CAFE SOLO"));
        EXPECT_TRUE(model->filterText().contains(mode == 0 ? "EXISTENCIA < STOCK_M" : "EXISTENCIA <= STOCK_M"));
    }
}

TEST_F(ListingTest, MinimumsAndInventoryShowQuantitiesByTheDecimalsSetting) {
    // The decimals flag given to the fixture sets the quantity mask: two decimals after a comma,
    // or none.
    for (bool decimals : {false, true}) {
        auto model = listing(ListingKind::Minimos, decimals);
        model->chooseMode(1);
        auto report = model->preparePreview();
        const std::vector<QStringList> rows = detailRows(*report);
        const auto bocadillo = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == "CALAMARES RACION"; });
        ASSERT_NE(bocadillo, rows.end());
        // Columns 2 and 3 of this article's detail row hold its two quantities, 7 and 8.
        EXPECT_EQ((*bocadillo)[2], decimals ? "7,00" : "7");
        EXPECT_EQ((*bocadillo)[3], decimals ? "8,00" : "8");
    }
}

TEST_F(ListingTest, ValuedInventoryByFamilyTotalsEachFamilyAndHasNoGrandTotal) {
    auto model = listing(ListingKind::Inventario);
    // stockChoice 1 lists every article whatever its stock, and mode 2 groups the articles by
    // family.
    model->stockChoice = 1;   // every article
    model->chooseMode(2);
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title(), "Relación de Artículos : Inventario Valorado");
    // Two families give two group headers, each with the family's code and name, and two footers,
    // each with a cost total and a sale total.
    const auto groups = detailRows(*report, BandKind::GroupHeader);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], QStringList({"1", "BEBIDAS"}));
    EXPECT_EQ(groups[1], QStringList({"2", "COCINA"}));
    const auto totals = detailRows(*report, BandKind::GroupFooter);
    ASSERT_EQ(totals.size(), 2u);
    // Drinks: 100*0.30 + 20*0.45 + 5*0.12 + 48*0.20 - 3*0.33 = 48.21 at cost;
    // 100*1 + 20*1.64 + 5*0.91 + 48*1.09 - 3*1.45 = 185.32 at net sale price.
    EXPECT_EQ(totals[0], QStringList({"48,21", "185,32"}));
    // Kitchen: 12.5*1.15 + 0 + 7*2.10 = 29.075 -> cent rounding of the shown total; sale 12.5*3.18 + 7*7.27 = 90.64.
    EXPECT_EQ(totals[1], QStringList({"29,08", "90,64"}));
    // No summary band prints when the listing groups by family.
    EXPECT_TRUE(detailRows(*report, BandKind::Summary).empty());
    // Within a family the articles follow their description.
    const QStringList names = listed(*report);
    // The lower-case "agua con gas" sorts after the upper-case names, so description order here is
    // plain character order.
    EXPECT_EQ(names.mid(0, 5), QStringList({"7UP LATA", "AGUA MINERAL", "CAFE SOLO", "CERVEZA CAÑA", "agua con gas"}));
}

TEST_F(ListingTest, ValuedInventoryInOtherModesTotalsOnceAtTheEnd) {
    auto model = listing(ListingKind::Inventario);
    // Mode 0 with the default stock choice leaves out articles without stock above zero, among
    // them 7UP LATA, whose stock is negative.
    model->chooseMode(0);   // stock above zero by default
    auto report = model->preparePreview();
    EXPECT_TRUE(detailRows(*report, BandKind::GroupFooter).empty());
    const auto summary = detailRows(*report, BandKind::Summary);
    ASSERT_EQ(summary.size(), 1u);
    // Every article with stock above zero: 30 + 9 + 0.6 + 9.6 + 14.375 + 14.7 at cost.
    EXPECT_EQ(summary[0], QStringList({"78,28", "280,31"}));
    EXPECT_FALSE(listed(*report).contains("7UP LATA"));
    EXPECT_FALSE(listed(*report).contains("TORTILLA PINCHO"));

    // Choice 2 keeps only the articles whose stock is below zero.
    model->stockChoice = 2;   // below zero only
    model->chooseMode(0);
    auto negative = model->preparePreview();
    EXPECT_EQ(listed(*negative), QStringList({"7UP LATA"}));
}

TEST_F(ListingTest, CostsOrSalesHideTheFirstTotal) {
    struct Case {
        int choice;
        const char* heading1;
        const char* heading2;
        QStringList firstRow;   // CAFE SOLO: description, code, existence, value 1, value 2
        QStringList totals;
    };
    const Case cases[] = {
        {0, "Costo TT.", "Venta TT.", {"CAFE SOLO", "1", "100", "30,00", "100,00"}, {"78,28", "280,31"}},
        {1, "Costo", "Costo TT.", {"CAFE SOLO", "1", "100", "0,30", "30,00"}, {"78,28"}},
        {2, "Venta", "Venta TT.", {"CAFE SOLO", "1", "100", "1,00", "100,00"}, {"280,31"}},
    };
    // chooseValue 0 shows the cost total and the sale total per line, 1 shows the unit cost and
    // the cost total, and 2 shows the unit sale price and the sale total; only choice 0 keeps both
    // summary totals. For CAFE SOLO, 100 units at 0.30 give 30,00, and at 1.00 they give 100,00.
    for (const Case& c : cases) {
        auto model = listing(ListingKind::Inventario);
        model->chooseValue(c.choice);
        auto report = model->preparePreview();
        EXPECT_EQ(report->element("lb_valor1").text, c.heading1);
        EXPECT_EQ(report->element("lb_valor2").text, c.heading2);
        EXPECT_EQ(detailRows(*report)[0], c.firstRow) << c.choice;
        EXPECT_EQ(detailRows(*report, BandKind::Summary)[0], c.totals) << c.choice;
    }
}

TEST_F(ListingTest, AValueChoiceEmptiesTypedBounds) {
    auto model = listing(ListingKind::Inventario);
    model->from = "3";
    model->to = "4";
    // Choosing a value empties both typed bounds, so the preview falls back to the defaults.
    model->chooseValue(1);
    EXPECT_TRUE(model->from.isEmpty());
    EXPECT_TRUE(model->to.isEmpty());
    auto report = model->preparePreview();
    EXPECT_EQ(listed(*report).size(), 6);   // the whole file with stock above zero
}

TEST_F(ListingTest, TypedQuotesStayInsideTheBound) {
    auto model = listing(ListingKind::Articulos);
    model->chooseMode(1);
    model->from = "C";
    // The typed quote stays part of the bound's text. "CAFE SOLO" sorts between "C" and "CAFE'..."
    // because a space sorts before an apostrophe, while CERVEZA sorts after the bound.
    model->to = "CAFE' .OR. .T. .OR. 'X";
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    EXPECT_EQ(listed(*report), QStringList({"CAFE SOLO"}));
    // XbaseLiteral uses double quotes when the text holds only apostrophes, and square brackets
    // when it holds both kinds of quote. A closing bracket inside is dropped, so the literal still
    // ends at its own bracket.
    EXPECT_EQ(XbaseLiteral("a'b\"c"), "[a'b\"c]");
    EXPECT_EQ(XbaseLiteral("a'b\"c]"), "[a'b\"c]");
    EXPECT_EQ(XbaseLiteral("it's"), "\"it's\"");
}

TEST_F(ListingTest, TheSelectionListsItsArticlesInListOrder) {
    auto model = listing(ListingKind::Articulos);
    model->chooseMode(4);
    // addSelected keeps the order in which codes were first added and ignores a repeated code.
    for (const char* code : {"8", "10", "2", "8", "9"}) model->addSelected(code);
    EXPECT_EQ(model->selected(), QStringList({"8", "10", "2", "9"}));   // "8" once
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    // "10" and "9" are no articles: left out without a message.
    EXPECT_EQ(listed(*report), QStringList({"CALAMARES RACION", "CERVEZA CAÑA"}));
    EXPECT_TRUE(boxes.shown().empty());
    // The preview writes the chosen articles to datos_tmp.dbf in the data folder. Reading it back
    // with dbfread in code page 850 shows the rows in list order, code 8 and then code 2.
    const std::string text = korban::testing::run("/usr/bin/python3 -c \"import dbfread; print([r['DESCRIPCIO'] for r in "
                                                  "dbfread.DBF('" + (state.dataFolder() / "datos_tmp.dbf").string() +
                                                  "', encoding='cp850')])\" 2>&1");
    EXPECT_EQ(text, "['CALAMARES RACION', 'CERVEZA CAÑA']\n");
    model->close();

    auto sorted = listing(ListingKind::Articulos);
    sorted->chooseMode(4);
    for (const char* code : {"3", "10", "2"}) sorted->addSelected(code);
    // setOrdered sorts the codes as text, so "10" comes before "2", and codes added later go
    // straight to their sorted place.
    sorted->setOrdered(true);
    EXPECT_EQ(sorted->selected(), QStringList({"10", "2", "3"}));   // text order
    sorted->addSelected("1");
    EXPECT_EQ(sorted->selected(), QStringList({"1", "10", "2", "3"}));
    // removeSelected takes a list position; position 1 holds "10" here.
    sorted->removeSelected(1);
    EXPECT_EQ(sorted->selected(), QStringList({"1", "2", "3"}));
    auto report2 = sorted->preparePreview();
    // The listing follows the list order 1, 2, 3, not description order.
    EXPECT_EQ(listed(*report2), QStringList({"CAFE SOLO", "CERVEZA CAÑA", "AGUA MINERAL"}));
    // Choosing the mode again empties the list; every use starts from an empty table.
    sorted->chooseMode(4);
    EXPECT_TRUE(sorted->selected().isEmpty());
}

TEST_F(ListingTest, SelectionBoxesMoveTheGridOnlyToAnArticleThatMatches) {
    auto model = listing(ListingKind::Articulos);
    model->chooseMode(4);
    // seekCode moves the table only on an exact match; a failed seek leaves it on the article
    // found last.
    EXPECT_TRUE(model->seekCode("3"));
    EXPECT_EQ(model->table().FieldByName("DESCRIPCIO").AsString(), "AGUA MINERAL");
    EXPECT_FALSE(model->seekCode("77"));
    EXPECT_EQ(model->table().FieldByName("DESCRIPCIO").AsString(), "AGUA MINERAL");
    EXPECT_TRUE(model->seekReference("BOC01"));
    EXPECT_EQ(model->table().FieldByName("CODIGO").AsInteger(), 6);
    // seekReference matches the whole reference, so "BOC" fails even though it begins "BOC01".
    EXPECT_FALSE(model->seekReference("BOC"));   // the whole reference, not its beginning
    EXPECT_EQ(model->table().FieldByName("CODIGO").AsInteger(), 6);
}

TEST_F(ListingTest, SearchesOfferTheModesColumnFirstAndFillTheBox) {
    auto model = listing(ListingKind::Articulos);
    const QStringList expectedFirst = {"Código", "Descripción", "Familia", "Referencia"};
    // Each mode puts its own column first in the search request, while the table and the title
    // stay the same.
    for (int mode = 0; mode < 4; ++mode) {
        model->chooseMode(mode);
        auto request = model->searchRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->title, "Busqueda en el Fichero de Articulos");
        EXPECT_EQ(request->table, "DATOS_A.DBF");
        ASSERT_EQ(request->columns.size(), 4u);
        EXPECT_EQ(request->columns[0].title, expectedFirst[mode]);
    }
    model->chooseMode(1);
    // acceptSearch fills the lower bound with false and the upper bound with true, using the
    // mode's field of the chosen article: the description in mode 1, the reference in mode 3.
    model->acceptSearch("6", false);
    EXPECT_EQ(model->from, "BOCADILLO JAMON");
    model->chooseMode(3);
    model->acceptSearch("6", true);
    EXPECT_EQ(model->to, "BOC01");
    model->acceptSearch("", true);   // cancelled: nothing changes
    EXPECT_EQ(model->to, "BOC01");

    auto providers = listing(ListingKind::Proveedores);
    providers->chooseMode(1);
    EXPECT_EQ(providers->caption(), "Consultas Impresas \"Fichero de Proveedores\" - Ordenados por Nombres");
    auto request = providers->searchRequest();
    ASSERT_EQ(request->columns.size(), 2u);
    EXPECT_EQ(request->columns[0].title, "Proveedor");
    // Column widths are held as strings.
    EXPECT_EQ(request->columns[0].width, "450");
    EXPECT_EQ(request->columns[1].tag, "Datos_p1");
}

TEST_F(ListingTest, SearchingAnEmptyTableSaysSo) {
    {
        // The block ends the OpenForTest object before the model touches the clients table; Zap
        // runs with exclusive use switched on before it and off after it.
        korban::testing::OpenForTest open(dm->TB_CLIENTES);
        dm->TB_CLIENTES.SetExclusive(true);
        dm->TB_CLIENTES.Zap();
        dm->TB_CLIENTES.SetExclusive(false);
    }
    auto model = listing(ListingKind::Clientes);
    // With no clients, searchRequest returns nothing and shows one message that names the empty
    // table.
    EXPECT_FALSE(model->searchRequest());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "No hay registros que buscar.");
    EXPECT_EQ(boxes.last().text, "Tabla de Clientes Vacia.");
}

TEST_F(ListingTest, ClosingClearsTheFilterAndClosesWhatItOpened) {
    auto model = listing(ListingKind::Tarifas);
    // Preparing the Tarifas preview leaves a filter on the articles table; after close(), both the
    // articles table and the families table are inactive.
    model->preparePreview();
    EXPECT_FALSE(dm->TB_ARTICULOS.Filter().empty());
    model->close();
    EXPECT_FALSE(dm->TB_ARTICULOS.Active());
    EXPECT_FALSE(dm->TB_FAMILIAS.Active());
}

}  // namespace
