// Master files and the other documents through the data module: code counters and the
// duplicate-code check, budgets, goods receipts and their stock, invoice numbers, the till,
// transfers, links and the calculated fields.
#include "data_test_util.h"

#include <gmock/gmock.h>

using namespace korban;
using korban::testing::DataTest;
using store::AbortOperation;
using store::DataSetState;
using store::TTzDbf;

namespace {

class Documents : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        makeControl();
    }
    std::int64_t addParty(TTzDbf& t, const std::string& name) {
        if (!t.Active()) t.Open();
        t.Append();
        t.FieldByName("NOMBRE").SetAsString(name);
        t.FieldByName("NIF").SetAsString("B" + name.substr(0, 3));
        t.FieldByName("LOCALIDAD").SetAsString("Cádiz");
        t.FieldByName("CODPOSTAL").SetAsInteger(11001);
        EXPECT_TRUE(t.Post());
        return t.FieldByName("CODIGO").AsInteger();
    }
};

TEST_F(Documents, MasterCodesComeFromTheirCountersAndACancelLeavesAGap) {
    setCounter("N_CLIENTES", 56);
    TTzDbf& clients = dm->TB_CLIENTES;
    clients.Open();
    clients.Append();
    EXPECT_EQ(clients.FieldByName("CODIGO").AsInteger(), 57);
    clients.Cancel();
    EXPECT_EQ(addParty(clients, "Segundo"), 58);

    struct Case {
        const char* handle;
        const char* counter;
        const char* codeField;
    } cases[] = {{"TB_FAMILIAS", "N_FAMILIAS", "CODIGO_F"},
                 {"TB_PROVEEDORES", "N_PROVEEDO", "CODIGO"},
                 {"TB_FPAGOS", "N_FPAGO", "CODIGO"},
                 {"TB_ARTICULOS", "N_ARTICULO", "CODIGO"}};
    for (const auto& c : cases) {
        setCounter(c.counter, 8);
        TTzDbf& t = dm->Handle(c.handle);
        t.Open();
        t.Append();
        EXPECT_EQ(t.FieldByName(c.codeField).AsString(), "9") << c.handle;
        ASSERT_TRUE(t.Post());
        EXPECT_EQ(counter(c.counter), 9) << c.handle;
    }
    EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("R_CODIGO").AsString(), "9");
}

TEST_F(Documents, DuplicateCodesAreRefusedWithTheirKeyText) {
    const std::int64_t first = addArticle("A", "1.00");
    addArticle("B", "1.00");
    TTzDbf& articles = dm->TB_ARTICULOS;
    const std::string message = "Registro duplicado. El valor: " + std::string(5, ' ') + std::to_string(first) +
                                " ya existe en la tabla!!!";

    articles.Append();
    articles.FieldByName("CODIGO").SetAsInteger(first);
    try {
        articles.Post();
        ADD_FAILURE() << "a new article took an existing code";
    } catch (const data::DuplicateRecord& e) {
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(articles.State(), DataSetState::Insert);
    articles.Cancel();

    // Editing a record keeps its own code; taking another record's code is refused.
    articles.Last();
    articles.Edit();
    articles.FieldByName("DESCRIPCIO").SetAsString("renamed");
    EXPECT_TRUE(articles.Post());
    articles.Edit();
    articles.FieldByName("CODIGO").SetAsInteger(first);
    EXPECT_THROW(articles.Post(), data::DuplicateRecord);
    articles.Cancel();

    TTzDbf& families = dm->TB_FAMILIAS;
    families.Open();
    families.Append();
    families.Post();
    families.Append();
    families.FieldByName("CODIGO_F").SetAsString("1");
    EXPECT_THROW(families.Post(), data::DuplicateRecord);
    families.Cancel();

    TTzDbf& control = dm->TB_CONTROL;
    control.Open();
    control.Append();
    control.FieldByName("REFERENCIA").SetAsString("2026");
    EXPECT_THROW(control.Post(), data::DuplicateRecord);
}

TEST_F(Documents, BudgetsNumberTheirLinesAndKeepTypedPricesOnHashReferences) {
    const std::int64_t wine = addArticle("VINO", "2.50", 2, "10", "1.00");
    TTzDbf& header = dm->TB_PRE_CAB;
    TTzDbf& lines = dm->TB_PRE_DET;
    header.Open();
    lines.Open();
    header.Append();
    header.Post();
    EXPECT_EQ(header.FieldByName("C_ALBARAN").AsString(), "1");
    EXPECT_EQ(counter("N_PRESUP"), 1);

    auto addLine = [&](const std::string& reference, const std::string& description, const std::string& price) {
        lines.Append();
        lines.FieldByName("CODIGO").SetAsInteger(wine);
        lines.FieldByName("REFERENCIA").SetAsString(reference);
        lines.FieldByName("DESCRIPCIO").SetAsString(description);
        lines.FieldByName("CANTIDAD").SetAsString("2");
        lines.FieldByName("PVP_EU").SetAsString(price);
        ASSERT_TRUE(lines.Post());
    };
    addLine("VINO", "typed", "9.99");
    EXPECT_EQ(lines.FieldByName("N_LINEA").AsInteger(), 1);
    EXPECT_EQ(lines.FieldByName("DESCRIPCIO").AsString(), "Articulo VINO");
    EXPECT_EQ(lines.FieldByName("PVP_EU").AsString(), "2.50");
    EXPECT_EQ(lines.FieldByName("IMPORTE_EU").AsString(), "5.00");
    EXPECT_EQ(lines.FieldByName("IVA").AsInteger(), 21);
    EXPECT_EQ(lines.FieldByName("COSTO_EU").AsString(), "1.00");
    addLine("#ESPECIAL", "Botella reserva", "6.05");
    EXPECT_EQ(lines.FieldByName("DESCRIPCIO").AsString(), "Botella reserva");
    EXPECT_EQ(lines.FieldByName("PVP_EU").AsString(), "6.05");
    EXPECT_EQ(lines.FieldByName("IMPORTE_EU").AsString(), "12.10");
    EXPECT_EQ(stockOf(wine), "10.00");   // budgets move no stock

    header.Edit();
    dm->RecalcBudgetTotals();
    EXPECT_EQ(dm->next_line, 2);
    header.FieldByName("DTO").SetAsInteger(10);
    header.Post();
    EXPECT_EQ(header.FieldByName("NETO2_EU").AsString(), "17.10");
    EXPECT_EQ(header.FieldByName("IVA2_EU").AsString(), "2.97");
    EXPECT_EQ(header.FieldByName("TTBASE_EU").AsString(), "17.10");
    EXPECT_EQ(header.FieldByName("TOTAL_EU").AsString(), "15.39");

    header.Delete();
    lines.SetWhileTo("");
    for (lines.First(); !lines.Eof(); lines.Next()) EXPECT_TRUE(lines.Deleted());
}

TEST_F(Documents, GoodsReceiptMovesStockByTheDifferenceOfAnEdit) {
    const std::int64_t beer = addArticle("CERVEZA", "1.80", 1, "20", "0.60");
    const std::int64_t provider = addParty(dm->TB_PROVEEDORES, "Distribuciones");
    TTzDbf& header = dm->TB_COMPRAS_CAB;
    TTzDbf& lines = dm->TB_COMPRAS_DET;
    header.Open();
    lines.Open();
    header.Append();
    header.FieldByName("N_ALBARAN").SetAsString("AB-77");
    header.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 3, 10));
    header.FieldByName("PROVEEDOR").SetAsInteger(provider);
    header.Post();
    EXPECT_EQ(header.FieldByName("C_PROVEEDO").AsString(), std::to_string(provider));
    EXPECT_EQ(header.FieldByName("NOMBRE").AsString(), "Distribuciones");
    ASSERT_TRUE(dm->TB_PROVEEDORES.FindExact(std::to_string(provider)));
    EXPECT_EQ(dm->TB_PROVEEDORES.FieldByName("ULT_COMPRA").AsString(), "10/03/2026");

    lines.Append();
    EXPECT_EQ(lines.FieldByName("N_ALBARAN").AsString(), "AB-77");
    lines.FieldByName("CODIGO").SetAsInteger(beer);
    lines.FieldByName("REFERENCIA").SetAsString("CERVEZA");
    lines.FieldByName("CANTIDAD").SetAsString("5");
    lines.FieldByName("COSTO_EU").SetAsString("0.55");
    lines.FieldByName("COSTOI_EU").SetAsString("0.61");
    lines.FieldByName("VENTAF_EU").SetAsString("1.64");
    lines.FieldByName("VENTAFI_EU").SetAsString("1.80");
    ASSERT_TRUE(lines.Post());
    EXPECT_EQ(lines.FieldByName("LINEA").AsInteger(), 1);
    dm->NextPurchaseLine();
    EXPECT_EQ(dm->next_line, 2);
    EXPECT_EQ(lines.FieldByName("DESCRIPCIO").AsString(), "Articulo CERVEZA");
    EXPECT_EQ(lines.FieldByName("VENTAO_EU").AsString(), "1.80");
    EXPECT_EQ(lines.FieldByName("COSTO_TT_EU").AsString(), "3.05");
    EXPECT_EQ(stockOf(beer), "25.00");
    TTzDbf& article = dm->TB_ARTICULOS;
    EXPECT_EQ(article.FieldByName("ULT_C").AsString(), "10/03/2026");
    EXPECT_EQ(article.FieldByName("COSTO_EU").AsString(), "0.55");
    EXPECT_EQ(article.FieldByName("COSTOI_EU").AsString(), "0.61");
    EXPECT_EQ(article.FieldByName("PVP_EU").AsString(), "1.64");
    EXPECT_EQ(article.FieldByName("PVP0_EU").AsString(), "1.80");

    lines.Edit();
    lines.FieldByName("CANTIDAD").SetAsString("9");
    EXPECT_EQ(stockOf(beer), "25.00") << "a line being edited still counts for the other workstations";
    lines.Cancel();
    EXPECT_EQ(stockOf(beer), "25.00");
    lines.Edit();
    lines.FieldByName("CANTIDAD").SetAsString("3");
    ASSERT_TRUE(lines.Post());
    EXPECT_EQ(stockOf(beer), "23.00");
    lines.Edit();   // closing mid-edit is a cancel for stock
    lines.Close();
    EXPECT_EQ(stockOf(beer), "23.00");

    lines.Open();
    lines.First();
    header.Delete();
    EXPECT_EQ(stockOf(beer), "20.00");
}

// Correcting an old line's quantity moves only the difference and leaves the cost, prices and
// last purchase date that a later receipt wrote; changing its cost writes it.
TEST_F(Documents, GoodsReceiptRepostsNeverPutOldCostsOrDatesBack) {
    const std::int64_t beer = addArticle("CERVEZA", "1.80", 1, "20", "0.60");
    TTzDbf& header = dm->TB_COMPRAS_CAB;
    TTzDbf& lines = dm->TB_COMPRAS_DET;
    header.Open();
    lines.Open();
    const auto receive = [&](const char* number, int day, const char* quantity, const char* cost, const char* price) {
        header.Append();
        header.FieldByName("N_ALBARAN").SetAsString(number);
        header.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 3, day));
        ASSERT_TRUE(header.Post());
        lines.Append();
        lines.FieldByName("CODIGO").SetAsInteger(beer);
        lines.FieldByName("REFERENCIA").SetAsString("CERVEZA");
        lines.FieldByName("CANTIDAD").SetAsString(quantity);
        lines.FieldByName("COSTOI_EU").SetAsString(cost);
        lines.FieldByName("VENTAFI_EU").SetAsString(price);
        ASSERT_TRUE(lines.Post());
    };
    receive("AB-1", 10, "5", "0.61", "1.80");
    receive("AB-2", 12, "2", "0.70", "1.90");
    EXPECT_EQ(stockOf(beer), "27.00");
    TTzDbf& article = dm->TB_ARTICULOS;
    const auto bought = [&] {
        stockOf(beer);
        return article.FieldByName("COSTOI_EU").AsString() + " " + article.FieldByName("PVP0_EU").AsString() + " " +
               article.FieldByName("ULT_C").AsString();
    };
    EXPECT_EQ(bought(), "0.70 1.90 12/03/2026");

    header.First();   // AB-1, on the number tag
    ASSERT_EQ(header.FieldByName("N_ALBARAN").AsString(), "AB-1");
    for (lines.First(); !lines.Eof() && lines.FieldByName("N_ALBARAN").AsString() != "AB-1";) lines.Next();
    ASSERT_FALSE(lines.Eof());
    lines.Edit();
    lines.FieldByName("CANTIDAD").SetAsString("3");
    ASSERT_TRUE(lines.Post());
    EXPECT_EQ(stockOf(beer), "25.00");
    EXPECT_EQ(bought(), "0.70 1.90 12/03/2026") << "the later receipt's cost, price and date stay";
    lines.Edit();
    lines.FieldByName("COSTOI_EU").SetAsString("0.65");
    ASSERT_TRUE(lines.Post());
    EXPECT_EQ(stockOf(beer), "25.00");
    EXPECT_EQ(bought(), "0.65 1.80 12/03/2026") << "a changed cost is written, the date still never goes back";
}

// The reset writes only the stock of each live article, read again under its lock: a price
// another workstation stored after this one read the article survives it.
TEST_F(Documents, StockResetTouchesOnlyTheStockOfLiveArticles) {
    const std::int64_t beer = addArticle("CERVEZA", "1.80", 1, "20");
    const std::int64_t wine = addArticle("VINO", "2.50", 1, "-3");
    const std::int64_t gone = addArticle("BORRADO", "1.00", 1, "7");
    TTzDbf& a = dm->TB_ARTICULOS;
    for (a.First(); !a.Eof(); a.Next()) {
        a.Edit();
        a.FieldByName("STOCK_I").SetAsString("12");
        a.Post();
    }
    ASSERT_TRUE(a.FindExact(std::to_string(gone)));
    a.Delete();
    ASSERT_TRUE(a.FindExact(std::to_string(beer)));   // the form's handle shows the beer
    {
        data::TDM_TABLAS other(state);   // another workstation raises the beer's price
        other.TB_ARTICULOS.Open();
        ASSERT_TRUE(other.TB_ARTICULOS.FindExact(std::to_string(beer)));
        other.TB_ARTICULOS.Edit();
        other.TB_ARTICULOS.FieldByName("PVP0_EU").SetAsString("1.90");
        other.TB_ARTICULOS.Post();
    }
    std::vector<int> steps;
    EXPECT_EQ(dm->ResetStock(false, [&](int done) { steps.push_back(done); }), 2);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.FieldByName("EXISTENCIA").AsString(), "0.00") << "the shown article is read again";
    EXPECT_EQ(a.FieldByName("PVP0_EU").AsString(), "1.90");
    EXPECT_EQ(a.FieldByName("STOCK_I").AsString(), "12.00");
    EXPECT_EQ(stockOf(wine), "0.00");
    dm->ResetStock(true);
    EXPECT_EQ(a.FieldByName("STOCK_I").AsString(), "0.00");
    a.Close();
    a.HideDeletedRecs = false;
    a.Open();
    ASSERT_TRUE(a.FindExact(std::to_string(gone)));
    EXPECT_EQ(a.FieldByName("EXISTENCIA").AsString(), "7.00") << "a deleted article keeps its stock";
    EXPECT_EQ(a.FieldByName("STOCK_I").AsString(), "12.00");
}

TEST_F(Documents, GoodsReceiptLineOfAnUnknownArticleShowsTheArticleNear) {
    addArticle("CERVEZA", "1.80");
    TTzDbf& lines = dm->TB_COMPRAS_DET;
    lines.Open();
    lines.Append();
    lines.FieldByName("CODIGO").SetAsInteger(555);
    lines.FieldByName("REFERENCIA").SetAsString("X");
    lines.FieldByName("CANTIDAD").SetAsString("1");
    EXPECT_THROW(lines.Post(), AbortOperation);
    EXPECT_THAT(infos, ::testing::ElementsAre(data::kUnknownArticleText));
    EXPECT_EQ(lines.FieldByName("REFERENCIA").AsString(), "");
    EXPECT_EQ(lines.FieldByName("DESCRIPCIO").AsString(), "Articulo CERVEZA");
    EXPECT_EQ(lines.State(), DataSetState::Insert);
}

TEST_F(Documents, InvoiceNumbersAreGivenOnlyWhenAnInvoiceIsStored) {
    setCounter("N_FACT_CR", 11);
    TTzDbf& invoices = dm->TB_FAC_CDTO;
    invoices.Open();
    invoices.Append();
    EXPECT_EQ(invoices.FieldByName("FACTURA").AsInteger(), 12);
    EXPECT_FALSE(invoices.FieldByName("PAGADA").AsBoolean());
    invoices.Cancel();
    EXPECT_EQ(counter("N_FACT_CR"), 11);

    invoices.Append();
    setCounter("N_FACT_CR", 20);   // another workstation stored invoices meanwhile
    ASSERT_TRUE(invoices.Post());
    EXPECT_EQ(invoices.FieldByName("FACTURA").AsInteger(), 21);
    EXPECT_EQ(invoices.FieldByName("C_FACTURA").AsString(), "21");
    EXPECT_EQ(counter("N_FACT_CR"), 21);
    invoices.Edit();
    invoices.FieldByName("PAGADA").SetAsBoolean(true);
    ASSERT_TRUE(invoices.Post());
    EXPECT_EQ(counter("N_FACT_CR"), 21);
}

TEST_F(Documents, TillTransfersAndLinks) {
    TTzDbf& till = dm->TB_CAJA;
    till.Open();
    till.Append();
    for (auto [field, value] : {std::pair{"CREDITO_EU", "500.00"}, {"P_COBRO_EU", "40.00"}, {"PAGOS_EU", "25.50"},
                                {"COBRADO_EU", "10.25"}, {"CAMBIO_EU", "100.00"}, {"TARJETA_EU", "120.00"}})
        till.FieldByName(field).SetAsString(value);
    till.FieldByName("CERRADA").SetAsString("s");
    ASSERT_TRUE(till.Post());
    EXPECT_EQ(till.FieldByName("CERRADA").AsString(), "S");
    EXPECT_EQ(till.FieldByName("CAJA_EU").AsString(), "444.75");
    EXPECT_EQ(till.FieldByName("EFECTIVO_EU").AsString(), "424.75");

    dm->TB_TRASPASO.Open();
    dm->TB_TRASPASO.Append();
    EXPECT_EQ(dm->TB_TRASPASO.FieldByName("DISCO").AsString(), "N");
    dm->TB_TRASPASO.Cancel();

    const std::int64_t compound = addArticle("MENU", "9.00");
    const std::int64_t part = addArticle("CAFE", "1.20");
    dm->TB_ARTICULOS.FindExact(std::to_string(compound));
    dm->TEMP_ARTICULOS.Open();
    TTzDbf& links = dm->TB_ENLACES;
    links.Open();
    links.Append();
    links.FieldByName("ENLAZADO").SetAsInteger(part);
    links.FieldByName("CANTIDAD").SetAsString("1");
    ASSERT_TRUE(links.Post());
    EXPECT_EQ(links.FieldByName("CODIGO").AsString(), std::to_string(compound));
    EXPECT_EQ(links.FieldByName("DESCRIPCIO").AsString(), "Articulo CAFE");
}

TEST_F(Documents, CalculatedFieldsLookUpOtherTablesWithoutMovingThem) {
    const std::int64_t provider = addParty(dm->TB_PROVEEDORES, "Bodegas");
    addParty(dm->TB_PROVEEDORES, "Otro");
    TTzDbf& payments = dm->TB_PAGOS;
    payments.Open();
    auto pay = [&](std::int64_t code) {
        payments.Append();
        payments.FieldByName("PROVEEDOR").SetAsInteger(code);
        payments.Post();
        return payments.FieldByName("N_PROVEEDOR").AsString();
    };
    dm->TB_PROVEEDORES.Last();
    const auto providerAt = dm->TB_PROVEEDORES.RecNo();
    EXPECT_EQ(pay(provider), "Bodegas");
    EXPECT_EQ(dm->TB_PROVEEDORES.RecNo(), providerAt);
    EXPECT_EQ(pay(77), "PROVEEDOR INEXISTENTE");
    dm->TB_PROVEEDORES.Close();
    EXPECT_EQ(pay(provider), "Tabla Cerrada");

    TTzDbf& families = dm->TB_FAMILIAS;
    families.Open();
    families.Append();
    families.FieldByName("FAMILIA").SetAsString("Bebidas");
    families.Post();
    const std::int64_t code = addArticle("GIN", "6.00", 1, "4", "4.00");
    TTzDbf& articles = dm->TB_ARTICULOS;
    ASSERT_TRUE(articles.FindExact(std::to_string(code)));
    EXPECT_EQ(articles.FieldByName("D_FAMILIA").AsString(), "Bebidas");
    EXPECT_EQ(articles.FieldByName("DPROVEEDOR").AsString(), "");
    EXPECT_EQ(articles.FieldByName("MARGEN").AsInteger(), 50);
    EXPECT_EQ(articles.FieldByName("VALOR_EU").AsString(), "16.00");
    EXPECT_EQ(articles.FieldByName("VALOR_V_EU").AsString(), "24.00");

    const std::int64_t client = addParty(dm->TB_CLIENTES, "Maria");
    TTzDbf& invoices = dm->TB_FAC_CDTO;
    invoices.Open();
    invoices.Append();
    invoices.FieldByName("CLIENTE").SetAsInteger(client);
    invoices.Post();
    EXPECT_EQ(invoices.FieldByName("NOMBRE").AsString(), "Maria");
    EXPECT_EQ(invoices.FieldByName("CIF").AsString(), "BMar");
    EXPECT_EQ(invoices.FieldByName("LOCALIDAD").AsString(), "Cádiz");
    EXPECT_EQ(invoices.FieldByName("CODPOS").AsInteger(), 11001);
}

}  // namespace
