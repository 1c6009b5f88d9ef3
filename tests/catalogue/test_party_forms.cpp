// The families, clients and providers forms and the purchase statistics: family codes in
// numeric order, the short description, renaming or deleting a family as the articles see it,
// the family button designer; the client's payment method box (a method that does not exist,
// F10); the statistics of a client (its own sales only, month by month, the total's text, a
// client without sales) and of a provider (its receipts' lines), and a sale stamping the
// client's last purchase.
#include "catalogue/nested_forms.h"
#include "catalogue/party_forms.h"
#include "catalogue/party_statistics.h"
#include "catalogue/picture_panel.h"
#include "catalogue/purchase_chart.h"
#include "catalogue/tf_familias.h"
#include "catalogue/tfe_estadisticas.h"
#include "catalogue/tudiseno.h"
#include "ui/db_edit.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"

#include "catalogue_fixture.h"

#include <QLabel>

using namespace korban;
using korban::testing::CatalogueTest;
using korban::testing::OpenForTest;
using korban::testing::typeKeys;
using ui::MessageAnswer;

namespace {

// Opens real forms on the shared data module and drives them with key presses and typed text,
// checking the tables behind them.
class PartyForms : public CatalogueTest {
protected:
    template <typename Form>
    std::unique_ptr<Form> open() {
        auto form = std::make_unique<Form>(*dm, settings, messages, false);
        form->show();
        form->activateWindow();
        // The key presses below go to the focused widget, so the window must be active before they
        // are sent.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Types into a box and leaves it, as the user does.
    void type(ui::DbEdit* box, const QString& text) {
        // Selecting everything first makes the typed text replace what the box held, and the Tab
        // afterwards runs the box's leave check.
        box->setFocus();
        box->selectAll();
        typeKeys(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Reads the family name the article table shows for an article, looked up by exact code.
    std::string articleFamilyName(std::int64_t code) {
        OpenForTest open(dm->TB_ARTICULOS);
        EXPECT_TRUE(dm->TB_ARTICULOS.FindExact(std::to_string(code)));
        return dm->TB_ARTICULOS.FieldByName("D_FAMILIA").AsString();
    }
    // Stores an article in the given family and returns the code the table assigned it.
    std::int64_t articleOfFamily(std::int64_t family) {
        OpenForTest open(dm->TB_ARTICULOS);
        dm->TB_ARTICULOS.Append();
        dm->TB_ARTICULOS.FieldByName("DESCRIPCIO").SetAsString("PINCHO");
        dm->TB_ARTICULOS.FieldByName("FAMILIA").SetAsInteger(family);
        EXPECT_TRUE(dm->TB_ARTICULOS.Post());
        return dm->TB_ARTICULOS.FieldByName("CODIGO").AsInteger();
    }
};

TEST_F(PartyForms, FamilyCodesShortDescriptionAndTheArticlesView) {
    // With the counter at 8, the three families added below get codes 9, 10 and 11, and the
    // counter ends at 11.
    setCounter("N_FAMILIAS", 8);
    {
        OpenForTest families(dm->TB_FAMILIAS);   // keep the table open so the articles see the names
        auto f = open<catalogue::TF_Familias>();
        for (const char* name : {"BEBIDAS", "tapas frias y calientes 25", "POSTRES"}) {
            // F2 starts a new family and must put the focus in the name box; F5 then stores it.
            f->pressKey(Qt::Key_F2);
            EXPECT_EQ(f->focusWidget(), f->nameEdit());
            type(f->nameEdit(), QString::fromLatin1(name));
            f->pressKey(Qt::Key_F5);
        }
        EXPECT_EQ(counter("N_FAMILIAS"), 11);
        // The code tag orders by the code's number: "10" after "9".
        std::vector<QString> codes;
        // Reads the first grid column for every row, trimmed, to see the order the code tag gives.
        for (int row = 0; row < f->grid()->rowCount(); ++row) codes.push_back(f->grid()->cellText(row, 0).trimmed());
        EXPECT_EQ(codes, (std::vector<QString>{"9", "10", "11"}));
        ASSERT_TRUE(dm->TB_FAMILIAS.FindExact("10"));
        // The name was typed in lower case and is stored in upper case.
        EXPECT_EQ(dm->TB_FAMILIAS.FieldByName("FAMILIA").AsString(), "TAPAS FRIAS Y CALIENTES 25");
        EXPECT_EQ(dm->TB_FAMILIAS.FieldByName("FAM_CTA").AsString(), "TAPAS FRIAS Y")
            << "the name's first 14 (read back without the trailing blank)";

        // An article of family 10 shows that family's current name, before and after the rename.
        const std::int64_t tapa = articleOfFamily(10);
        EXPECT_EQ(articleFamilyName(tapa), "TAPAS FRIAS Y CALIENTES 25");
        // F4 edits the current family, here 10; both the name and the short description are
        // retyped before F5 stores them.
        f->pressKey(Qt::Key_F4);
        type(f->nameEdit(), QStringLiteral("RACIONES"));
        type(f->shortEdit(), QStringLiteral("RACIONES"));
        f->pressKey(Qt::Key_F5);
        EXPECT_EQ(articleFamilyName(tapa), "RACIONES") << "renaming shows at once; nothing is copied";

        // The designer paints the short description on a 334 x 124 sample in 32 points.
        f->pressKey(Qt::Key_F4);
        // The hook replaces the designer dialog: it checks the sample it was given, accepts and
        // returns true as the user's answer.
        f->picture()->runDesigner = [](catalogue::TUDiseno& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Carteleria / Botones de Familias - Diseño Libre"));
            EXPECT_EQ(d.Panel4->size(), QSize(334, 124));
            EXPECT_EQ(d.Label4->text(), QStringLiteral("RACIONES"));
            EXPECT_EQ(d.Label4->font().pointSize(), 32);
            d.accept();
            return true;
        };
        // The button opens the designer for the family being edited; F5 then stores the picture it
        // produced.
        f->buttonNamed("btn_1")->click();
        f->pressKey(Qt::Key_F5);
        // Only the first three bytes of the stored picture are compared.
        EXPECT_EQ(dm->TB_FAMILIAS.FieldByName("PICTURE").AsBytes().substr(0, 3), std::string("\xFF\xD8\xFF"));

        // The scripted Yes answers the delete question that F3 asks.
        messages.scriptAnswer(MessageAnswer::Yes);
        f->pressKey(Qt::Key_F3);
        EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar la familia : RACIONES"});
        EXPECT_EQ(articleFamilyName(tapa), "") << "its articles stay, with no family name";
    }
}

// Payment method 1 is METALICO and 2 is TARJETA, in the order they are appended here.
TEST_F(PartyForms, ClientPaymentMethodMustExist) {
    {
        // The methods table is opened only for this block and closed again at its brace.
        OpenForTest methods(dm->TB_FPAGOS);
        for (const char* name : {"METALICO", "TARJETA"}) {
            dm->TB_FPAGOS.Append();
            dm->TB_FPAGOS.FieldByName("FPAGO").SetAsString(name);
            dm->TB_FPAGOS.Post();
        }
    }
    auto f = open<catalogue::TF_Clientes>();
    f->pressKey(Qt::Key_F2);
    EXPECT_EQ(f->focusWidget(), f->nameEdit());
    type(f->nameEdit(), QStringLiteral("Bar Pepe"));
    // No method 7 exists: the message is shown and the client's method stays 0.
    type(f->paymentEdit(), QStringLiteral("7"));
    EXPECT_EQ(texts(), QStringList{"No existe esa Forma de Pago. / Valor no encontrado."});
    EXPECT_EQ(dm->TB_CLIENTES.FieldByName("F_PAGO").AsInteger(), 0);
    // A valid code fills D_FPAGO with that method's name, with no message.
    type(f->paymentEdit(), QStringLiteral("2"));
    EXPECT_EQ(texts(), QStringList{});
    EXPECT_EQ(dm->TB_CLIENTES.FieldByName("D_FPAGO").AsString(), "TARJETA");

    // F10 writes the chosen method into the box.
    f->paymentSearch().runViewer = [](ui::RecordSearch& s, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Busqueda en el Fichero de Formas de Pago"));
        s.searchChanged(QStringLiteral("MET"));
        return true;
    };
    f->paymentEdit()->setFocus();
    QTest::keyClick(f->paymentEdit(), Qt::Key_F10);
    EXPECT_EQ(dm->TB_CLIENTES.FieldByName("F_PAGO").AsInteger(), 1);
    EXPECT_EQ(dm->TB_CLIENTES.FieldByName("D_FPAGO").AsString(), "METALICO");
    f->pressKey(Qt::Key_F5);
    // The name typed as "Bar Pepe" is stored in upper case.
    EXPECT_EQ(dm->TB_CLIENTES.FieldByName("NOMBRE").AsString(), "BAR PEPE");

    messages.scriptAnswer(MessageAnswer::Yes);
    f->pressKey(Qt::Key_F3);
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar el Cliente : BAR PEPE"});
    // With its only client deleted the table is empty, and each of modify, delete, search and
    // print answers with its own message, in the order pressed.
    for (int key : {Qt::Key_F4, Qt::Key_F3, Qt::Key_F10, Qt::Key_F12}) f->pressKey(key);
    EXPECT_EQ(texts(), (QStringList{
                           "Tabla vacia. / No se puede Modificar: No hay ningun registro en la tabla.",
                           "No hay registros que borrar. / Tabla de Clientes Vacia.",
                           "No hay registros que buscar. / Tabla de Clientes Vacia.",
                           "No hay registros que Imprimir. / Tabla de Clientes Vacia.",
                       }));
}

TEST_F(PartyForms, ProviderFormHasNoPaymentMethod) {
    auto f = open<catalogue::TF_Proveedores>();
    // The provider form has no payment-method box at all.
    EXPECT_EQ(f->edit(QStringLiteral("F_PAGO")), nullptr);
    f->pressKey(Qt::Key_F2);
    type(f->nameEdit(), QStringLiteral("Mahou"));
    // The letter in "91a5" is dropped, so the phone stored is 915.
    type(f->edit(QStringLiteral("TELEFONO")), QStringLiteral("91a5"));
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(dm->TB_PROVEEDORES.FieldByName("TELEFONO").AsString(), "915") << "digits only";
    // Answering No still shows the same question; the form is not checked further.
    messages.scriptAnswer(MessageAnswer::No);
    f->pressKey(Qt::Key_F3);
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar el Proveedor : MAHOU"});
}

// A form opened nested from another form: the caller's open table keeps its order and stays
// open; a table the caller had closed is opened for the form and closed again; the answer is
// the code the form's code box showed.
TEST_F(PartyForms, NestedFormsLeaveTheCallersTablesAsTheyWere) {
    // BEBIDAS takes code 1, so the family added in the nested form gets code 2.
    addFamily("BEBIDAS");
    dm->TB_FAMILIAS.Open();
    // The caller's table is open with the DATOS_2 order; both must survive the nested run.
    dm->TB_FAMILIAS.SetOrderToTag("DATOS_2");
    // The lambda drives the nested form while it is open; the return value is what its code box
    // showed when it closed.
    const QString added = catalogue::OpenNestedFamilias(*dm, settings, messages, nullptr, [&](ui::MaintenanceForm& f) {
        f.pressKey(Qt::Key_F2);
        dm->TB_FAMILIAS.FieldByName("FAMILIA").SetAsString("POSTRES");
        f.pressKey(Qt::Key_F5);
    });
    EXPECT_EQ(added, QStringLiteral("2"));
    EXPECT_TRUE(dm->TB_FAMILIAS.Active());
    EXPECT_EQ(dm->TB_FAMILIAS.ActiveTag(), "DATOS_2");
    dm->TB_FAMILIAS.Close();

    // The clients and payment-method tables are closed before this call, so the nested run opens
    // them and must close them again.
    const QString left = catalogue::OpenNestedClientes(*dm, settings, messages, nullptr, [&](ui::MaintenanceForm& f) {
        f.pressKey(Qt::Key_F2);   // left in insert: the nested run cancels it
    });
    EXPECT_EQ(left, QString()) << "an empty file answers no code";
    EXPECT_FALSE(dm->TB_CLIENTES.Active());
    EXPECT_FALSE(dm->TB_FPAGOS.Active());
    // A new client takes a code from the counter on F2, so it stays used even though the record is
    // cancelled.
    EXPECT_EQ(counter("N_CLIENTES"), 1) << "the cancelled client used its code";
}

// ---------------------------------------------------------------- statistics

class Statistics : public CatalogueTest {
protected:
    // A charged sale of `total` for `client` on `date`.
    void sale(std::int64_t client, store::Date date, const char* total) {
        // Each sale opens and closes the sale headers around its own append.
        OpenForTest headers(dm->TB_CDTO_CAB);
        dm->TB_CDTO_CAB.Append();
        dm->TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(client);
        dm->TB_CDTO_CAB.FieldByName("FECHA").SetAsDate(date);
        dm->TB_CDTO_CAB.FieldByName("TOTAL_EU").SetAsString(total);
        // Status "C" marks the sale as charged.
        dm->TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("C");
        ASSERT_TRUE(dm->TB_CDTO_CAB.Post());
    }
    // A goods receipt from `provider` with lines of (quantity, cost with tax).
    void receipt(std::int64_t provider, const char* note, store::Date date,
                 std::vector<std::pair<const char*, const char*>> lines) {
        OpenForTest headers(dm->TB_COMPRAS_CAB);
        OpenForTest details(dm->TB_COMPRAS_DET);
        dm->TB_COMPRAS_CAB.Append();
        dm->TB_COMPRAS_CAB.FieldByName("N_ALBARAN").SetAsString(note);
        dm->TB_COMPRAS_CAB.FieldByName("FECHA").SetAsDate(date);
        dm->TB_COMPRAS_CAB.FieldByName("PROVEEDOR").SetAsInteger(provider);
        ASSERT_TRUE(dm->TB_COMPRAS_CAB.Post());
        int n = 0;
        for (const auto& [quantity, cost] : lines) {
            // Lines are numbered 1, 2, … within each receipt through the data module's next_line,
            // set before each append.
            dm->next_line = ++n;
            dm->TB_COMPRAS_DET.Append();
            // Every line names the test's article and reference R1; article_ is only set in the
            // provider test.
            dm->TB_COMPRAS_DET.FieldByName("CODIGO").SetAsInteger(article_);
            dm->TB_COMPRAS_DET.FieldByName("REFERENCIA").SetAsString("R1");
            dm->TB_COMPRAS_DET.FieldByName("CANTIDAD").SetAsString(quantity);
            dm->TB_COMPRAS_DET.FieldByName("COSTOI_EU").SetAsString(cost);
            ASSERT_TRUE(dm->TB_COMPRAS_DET.Post());
        }
    }
    // All test dates fall in 2026.
    static store::Date day(int month, int d) { return store::Date::fromYmd(2026, month, d); }
    // The twelve month totals as two-decimal text, January first.
    std::vector<std::string> months(const catalogue::MonthTotals& t) {
        std::vector<std::string> out;
        for (const data::Money& m : t.months) out.push_back(m.text(2));
        return out;
    }
    std::int64_t article_ = 0;
};

TEST_F(Statistics, ClientSalesByMonthThroughTheClientTag) {
    // The five clients get codes 1 to 5, so CINCO is client 5.
    for (const char* name : {"UNO", "DOS", "TRES", "CUATRO", "CINCO"}) addParty(dm->TB_CLIENTES, name);
    sale(5, day(3, 14), "12.50");
    sale(5, day(3, 20), "7.25");
    sale(4, day(3, 21), "100.00");   // another client's sale is not read
    sale(5, day(5, 2), "3.10");
    sale(50, day(5, 3), "40.00");    // nor one of client 50
    sale(0, day(6, 1), "9.99");      // nor a counter sale

    {
        OpenForTest clients(dm->TB_CLIENTES);
        ASSERT_TRUE(dm->TB_CLIENTES.FindExact("5"));
        // ULT_COMPRA holds 2 May, the last of client 5's sales.
        EXPECT_EQ(dm->TB_CLIENTES.FieldByName("ULT_COMPRA").AsDate(), day(5, 2)) << "stamped by its last sale";
    }
    const catalogue::MonthTotals five = catalogue::ClientPurchases(*dm, 5);
    // March holds 12.50 + 7.25 = 19.75 and May 3.10; their sum is 22.85.
    EXPECT_EQ(months(five), (std::vector<std::string>{"0.00", "0.00", "19.75", "0.00", "3.10", "0.00", "0.00", "0.00",
                                                      "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(five.total.text(2), "22.85");
    // The amount is written with a comma and padded to nine characters: four blanks before
    // "22,85", five before "0,00".
    EXPECT_EQ(catalogue::TotalText(five.total), QStringLiteral("Compra Total :    22,85 Euros"));

    catalogue::TFE_Clientes form(*dm, settings, messages);
    form.show();
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Estadisticas de Compras de Clientes"));
    // End moves to the last client, CINCO, and query fills the chart from its sales.
    form.pressKey(Qt::Key_End);
    EXPECT_EQ(form.nameEdit()->text(), QStringLiteral("CINCO"));
    form.query();
    EXPECT_EQ(form.chart()->barCount(), 12);
    // Bars are indexed from 0, so index 2 is March; each label's first line is the month's name.
    EXPECT_EQ(form.chart()->value(2), 19.75);
    EXPECT_EQ(form.chart()->label(0).section('\n', 0, 0), QStringLiteral("Enero"));
    EXPECT_EQ(form.chart()->label(11).section('\n', 0, 0), QStringLiteral("Dic."));
    EXPECT_EQ(form.totalLabel()->text(), QStringLiteral("Compra Total :    22,85 Euros"));

    // Moving clears the chart; a client without sales shows twelve empty bars and a zero total.
    form.pressKey(Qt::Key_Home);
    EXPECT_EQ(form.nameEdit()->text(), QStringLiteral("UNO"));
    EXPECT_EQ(form.chart()->value(2), 0);
    EXPECT_EQ(form.totalLabel()->text(), QString());
    form.query();
    EXPECT_EQ(form.chart()->barCount(), 12);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(form.chart()->value(m), 0) << m;
    EXPECT_EQ(form.totalLabel()->text(), QStringLiteral("Compra Total :     0,00 Euros"));
    // The form reads the sale headers only while querying and leaves them closed.
    EXPECT_FALSE(dm->TB_CDTO_CAB.Active()) << "the sale headers are closed again";
}

// Provider 2's January receipt gives 10 x 1.20 + 2 x 5.00 = 22.00 and its April one 1.5 x 2.00 =
// 3.00, 25.00 in all; provider 1 gives 99 x 1.00, and provider 3, who has no receipts, gives 0.00.
TEST_F(Statistics, ProviderReceiptsSumTheirLinesCostWithTax) {
    for (const char* name : {"MAHOU", "PESCADOS RIAS"}) addParty(dm->TB_PROVEEDORES, name);
    // The receipt lines need an existing article with reference R1.
    article_ = addArticle("R1", "1.50");
    receipt(2, "A-1", day(1, 10), {{"10", "1.20"}, {"2", "5.00"}});
    receipt(1, "A-9", day(1, 11), {{"99", "1.00"}});   // another provider's receipt is not read
    receipt(2, "B-7", day(4, 2), {{"1.5", "2.00"}});
    const catalogue::MonthTotals rias = catalogue::ProviderPurchases(*dm, 2);
    EXPECT_EQ(months(rias)[0], "22.00");
    EXPECT_EQ(months(rias)[3], "3.00");
    EXPECT_EQ(rias.total.text(2), "25.00");
    EXPECT_EQ(catalogue::ProviderPurchases(*dm, 1).total.text(2), "99.00");
    EXPECT_EQ(catalogue::ProviderPurchases(*dm, 3).total.text(2), "0.00");

    catalogue::TFE_Proveedores form(*dm, settings, messages);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Estadisticas de Compras de Proveedores"));
    // End selects the last provider, PESCADOS RIAS, whose total is the 25.00 above.
    form.pressKey(Qt::Key_End);
    form.query();
    EXPECT_EQ(form.totalLabel()->text(), QStringLiteral("Compra Total :    25,00 Euros"));
}

}  // namespace
