// The budget form without its window: lines through the shared line entry, the header's
// amounts before and after the discount (class amounts that add up to the total to the cent),
// the operator and client checks, the discount kept when a budget is modified, the header lock
// against a second workstation, free-price lines, deleting, and the printed budget through
// pdftotext.
#include "data/data_test_util.h"
#include "reports/report_test_util.h"

#include "invoicing/budget_model.h"
#include "invoicing/budget_report.h"
#include "invoicing/budget_totals.h"
#include "reports/report_output.h"
#include "ui/message_service.h"

using namespace korban;
using namespace korban::invoicing;
using korban::testing::OpenForTest;
using Box = BudgetModel::Box;

namespace {

class BudgetTest : public korban::testing::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        korban::testing::ensureGuiApp();
        makeControl();
        {
            OpenForTest control(dm->TB_CONTROL);
            dm->TB_CONTROL.FindExact("2026");
            dm->TB_CONTROL.Edit();
            dm->TB_CONTROL.FieldByName("EMPRESA").SetAsString("BAR EL PUERTO SL");
            dm->TB_CONTROL.FieldByName("POBLACION").SetAsString("SALAMANCA");
            dm->TB_CONTROL.FieldByName("CIF").SetAsString("B37000001");
            dm->TB_CONTROL.Post();
        }
        cafe = addArticle("CAFE", "11.00", 1);
        menu = addArticle("MENU", "22.00", 1);
        wine = addArticle("VINO", "12.10", 2);
        dm->TB_ARTICULOS.Close();
        OpenForTest clients(dm->TB_CLIENTES);
        dm->TB_CLIENTES.Append();
        dm->TB_CLIENTES.FieldByName("NOMBRE").SetAsString("HOTEL RIO");
        dm->TB_CLIENTES.FieldByName("NIF").SetAsString("A37222222");
        // An ASSERT in SetUp stops the fixture there, so a client that fails to post fails the
        // test before its body runs.
        ASSERT_TRUE(dm->TB_CLIENTES.Post());
    }

    // The catalogue reads the fixture's own data folder. The four rates map to tax classes 1 to 4
    // in order, so class 1 is at 10 % and class 2 at 21 %. Regime P is the one whose tax label
    // prints as Iva.
    BudgetSettings settings() const {
        BudgetSettings s;
        s.catalogue.dataFolder = QString::fromStdString(state.dataFolder().string());
        s.catalogue.vatRates = {10, 21, 4, 0};
        s.workDate = state.workDate();
        s.workYear = state.workYear();
        s.operatorNumber = 3;
        s.taxRegime = "P";
        return s;
    }

    // A failed open is only recorded with EXPECT, so the model is returned either way and the test
    // goes on to report what fails next.
    std::unique_ptr<BudgetModel> opened(data::TDM_TABLAS& tables, const BudgetSettings& s) {
        auto model = std::make_unique<BudgetModel>(tables, s, boxes);
        EXPECT_TRUE(model->open());
        return model;
    }

    // A line typed as the form types it: quantity, reference, and for a free line the
    // description and price.
    void typeLine(BudgetModel& m, const char* quantity, const QString& reference, const char* price = nullptr) {
        m.lines().setQuantity(QString::fromLatin1(quantity));
        m.lines().enterReference();
        const Box next = m.leaveReference(reference);
        if (next == Box::Description) {
            m.lines().setDescription(QStringLiteral("A medida"));
            // The price is given as typed text, so a decimal comma such as 9,50 is accepted and
            // stored as 9.50.
            if (price) ASSERT_TRUE(m.lines().setAmount("PVP_EU", QStringLiteral("PVP"), QString::fromLatin1(price)));
            ASSERT_TRUE(m.completeLine());
        } else {
            ASSERT_EQ(next, Box::Quantity);
        }
    }

    // Reads, as stored text, a field of the budget header record the model is positioned on.
    std::string header(const char* field) { return dm->TB_PRE_CAB.FieldByName(field).AsString(); }

    // Article codes returned by addArticle; the tests type them as references.
    std::int64_t cafe = 0, menu = 0, wine = 0;
    // Records every message box the model shows and answers confirmations with the scripted
    // answer, so tests read boxes.last() instead of a window.
    ui::RecordingMessageService boxes;
};

// Class 1 holds 11.00 + 22.00 = 33.00 with tax included, so the 10 % tax inside it is 3.00. A 10 %
// discount leaves 29.70 with tax 2.70, while TTBASE_EU keeps the 33.00 from before the discount.
TEST_F(BudgetTest, TwoLinesThenTheDiscount) {
    auto m = opened(*dm, settings());
    // A new budget starts at the operator box and takes the first number of the work year.
    EXPECT_EQ(m->newBudget(), Box::Operator);
    EXPECT_EQ(m->statusText(), " Añadiendo un Presupuesto.");
    EXPECT_EQ(m->numberText(), "2026/1");
    ASSERT_TRUE(m->leaveOperator("3"));
    ASSERT_TRUE(m->leaveClient("1"));
    EXPECT_EQ(m->clientName(), "HOTEL RIO");
    typeLine(*m, "1", QString::number(cafe));
    typeLine(*m, "1", QString::number(menu));
    EXPECT_EQ(header("NETO1_EU"), "33.00");
    EXPECT_EQ(header("IVA1_EU"), "3.00");
    EXPECT_EQ(header("TOTAL_EU"), "33.00");
    // Escape from the lines moves on to the discount box; leaving that box stores the budget and
    // returns to browsing (Consulta).
    EXPECT_EQ(m->escapeLine(), Box::Discount);
    ASSERT_TRUE(m->leaveDiscount("10"));
    EXPECT_EQ(m->state(), BudgetModel::State::Consulta);
    EXPECT_EQ(header("NETO1_EU"), "29.70");
    EXPECT_EQ(header("IVA1_EU"), "2.70");
    EXPECT_EQ(header("TTBASE_EU"), "33.00");
    EXPECT_EQ(header("TOTAL_EU"), "29.70");
    EXPECT_EQ(header("OPERADOR"), "3");
    EXPECT_EQ(header("C_CLIENTE"), "1");
    EXPECT_TRUE(boxes.shown().empty());
}

// Each class loses its share rounded to the cent; the cents that leaves over go to the largest
// class, so the printed classes always add up to the stored total.
TEST_F(BudgetTest, ClassAmountsAddUpToTheTotalAfterAnyDiscount) {
    // Cents for classes 1 to 4, the discount percent and the expected total text. For example,
    // 3003 cents less 15 % is 2552.55 cents, shown as 25.53, and 10002 cents less 33 % is 6701.34,
    // shown as 67.01.
    struct Case {
        std::array<std::int64_t, 4> cents;
        int percent;
        const char* total;
    } const cases[] = {
        {{1001, 1001, 1001, 0}, 15, "25.53"},
        {{5, 5, 5, 5}, 10, "0.18"},              // 0.04 per class would print 0.16
        {{3300, 0, 0, 0}, 10, "29.70"},
        {{9999, 1, 1, 1}, 33, "67.01"},
        {{12345, 6789, 101, 0}, 7, "178.89"},
        {{-1210, 2420, 0, 0}, 10, "10.89"},      // a returned article
        {{777, 0, 0, 0}, 99, "0.08"},
        {{0, 0, 0, 0}, 50, "0.00"},
    };
    // Each case checks the total text, that the four classes sum exactly to it, and that no class
    // keeps a fraction of a cent.
    for (const Case& c : cases) {
        const BudgetAmounts a = BudgetAmountsOf(c.cents, {10, 21, 4, 0}, c.percent);
        EXPECT_EQ(a.total.text(2), c.total) << c.percent;
        EXPECT_EQ(a.classesSum(), a.total) << c.total;
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(a.classes[k], a.classes[k].rounded(2));
    }
}

// Three lines in classes 1 and 2 less 15 % leave an odd half cent of discount. The four stored
// class fields, parsed and summed, must still give the TOTAL_EU text exactly.
TEST_F(BudgetTest, StoredHeaderAddsUpWithAnOddCentDiscount) {
    auto m = opened(*dm, settings());
    m->newBudget();
    // Code 0 is accepted, so these budgets have no client.
    ASSERT_TRUE(m->leaveClient("0"));
    for (std::int64_t code : {cafe, menu, wine}) typeLine(*m, "1", QString::number(code));
    m->escapeLine();
    ASSERT_TRUE(m->leaveDiscount("15"));
    data::Money classes;
    for (const char* f : {"NETO1_EU", "NETO2_EU", "NETO3_EU", "NETO4_EU"}) classes += data::Money::parse(header(f));
    EXPECT_EQ(classes.text(2), header("TOTAL_EU"));
    EXPECT_EQ(header("TOTAL_EU"), "38.34");   // 45.10 less 6.765
}

// The operator must lie in 1 to 10; a refused value names the range and leaves OPERADOR at 0. A
// client code must name an existing client and be a plain number, so 57 and text with an
// expression in it are refused. An empty code is accepted and stores 0.
TEST_F(BudgetTest, OperatorAndClientChecks) {
    auto m = opened(*dm, settings());
    m->newBudget();
    EXPECT_FALSE(m->leaveOperator("12"));
    EXPECT_EQ(boxes.last().title, "Valor Incorrecto.");
    EXPECT_EQ(boxes.last().text, "El operador debe ser (1-10).");
    EXPECT_EQ(header("OPERADOR"), "0");
    EXPECT_TRUE(m->leaveOperator("10"));
    EXPECT_FALSE(m->leaveClient("57"));
    EXPECT_EQ(boxes.last().title, "Valor Incorrecto.");
    EXPECT_TRUE(boxes.last().text.startsWith("No existe ningún cliente con el código 57."));
    EXPECT_FALSE(m->leaveClient("1 .OR. 1=1"));
    EXPECT_TRUE(m->leaveClient(""));   // no client
    EXPECT_EQ(header("CLIENTE"), "0");
}

// Two models on one folder stand for two workstations. While the first modifies a budget, the
// second can neither modify nor delete it, even when the delete is confirmed.
TEST_F(BudgetTest, ModifyingKeepsTheDiscountAndTakesTheLock) {
    auto m = opened(*dm, settings());
    m->newBudget();
    ASSERT_TRUE(m->leaveClient("1"));
    // Two cafés at 11.00 make 22.00; less 10 % that is 19.80.
    typeLine(*m, "2", QString::number(cafe));
    m->escapeLine();
    ASSERT_TRUE(m->leaveDiscount("10"));
    EXPECT_EQ(header("TOTAL_EU"), "19.80");

    // A second workstation on the same folder.
    data::TDM_TABLAS other(state);
    ui::RecordingMessageService otherBoxes;
    BudgetModel second(other, settings(), otherBoxes);
    ASSERT_TRUE(second.open());

    EXPECT_EQ(m->modifyBudget(), Box::Operator);
    EXPECT_EQ(m->statusText(), " Modificando un Presupuesto.");
    // The second model gets no box to focus and is shown the lock message instead.
    EXPECT_EQ(second.modifyBudget(), Box::None);
    EXPECT_EQ(otherBoxes.last().text, "Este Registro esta siendo editado por otro usuario.");
    otherBoxes.scriptAnswer(ui::MessageAnswer::Yes);
    EXPECT_FALSE(second.deleteBudget());
    EXPECT_EQ(otherBoxes.last().text, "Este Registro esta siendo editado por otro usuario.");

    ASSERT_TRUE(m->leaveClient("1"));
    // cancelLine then newLine start a clean line, so only the menu line is added before the totals
    // are checked.
    m->lines().cancelLine();
    m->lines().newLine();
    typeLine(*m, "1", QString::number(menu));
    // The discount of the first save stays on the header while the budget is modified, and it
    // applies to the new line at once.
    EXPECT_EQ(header("DTO"), "10");
    EXPECT_EQ(header("TOTAL_EU"), "39.60");   // 44.00 less 10 %
    // The window may not close while the budget is being edited; it may once the discount box has
    // stored it again.
    EXPECT_FALSE(m->mayClose());
    EXPECT_EQ(boxes.last().text, "No se puede cerrar la ventana. Se está insertando/editando un registro.");
    m->escapeLine();
    ASSERT_TRUE(m->leaveDiscount("10"));
    EXPECT_TRUE(m->mayClose());

    // Free again: the other workstation may change it now.
    EXPECT_EQ(second.modifyBudget(), Box::Operator);
    // Cancelling ends the second model's edit before the fixture ends.
    second.cancelBudget();
}

// A reference prefixed with # makes a free line. The form asks for a description and price, and
// the typed 9,50 stays as the line's price instead of the article's 11.00.
TEST_F(BudgetTest, FreeLinesKeepTheirTypedPrice) {
    auto m = opened(*dm, settings());   // fixed prices
    m->newBudget();
    ASSERT_TRUE(m->leaveClient("0"));
    typeLine(*m, "1", "#" + QString::number(cafe), "9,50");
    EXPECT_EQ(header("TOTAL_EU"), "9.50");
    // A plain reference with fixed prices completes at once at the article's price.
    m->lines().enterReference();   // a quantity of 0 becomes 1
    EXPECT_EQ(m->leaveReference(QString::number(menu)), Box::Quantity);
    EXPECT_EQ(header("TOTAL_EU"), "31.50");
    // An unknown article: the message, and the reference box again.
    EXPECT_EQ(m->leaveReference("999"), Box::Reference);
    EXPECT_EQ(boxes.last().text, "No existe esa referencia en \rla tabla de Articulos.     ");
    // Escape leaves the lines; the line table is then read from first to last to see what was
    // stored.
    m->escapeLine();
    store::TTzDbf& lines = m->lines().lines();
    QStringList stored;
    // The unknown 999 left no line, and the table lists the menu line before the free one.
    for (lines.First(); !lines.Eof(); lines.Next())
        stored << QString::fromStdString(lines.FieldByName("DESCRIPCIO").AsString() + " " + lines.FieldByName("PVP_EU").AsString());
    EXPECT_EQ(stored, QStringList({"Articulo MENU 22.00", "A medida 9.50"}));
}

// Giving up a new budget deletes it, so with no budget left, print, delete and modify all refuse.
// The next budget is numbered 2, as the delete question shows. Deleting asks first: No keeps the
// budget, Yes removes it and its lines.
TEST_F(BudgetTest, GivingUpANewBudgetRemovesItAndDeletingAsksFirst) {
    auto m = opened(*dm, settings());
    m->newBudget();
    ASSERT_TRUE(m->leaveClient("0"));
    typeLine(*m, "1", QString::number(cafe));
    m->cancelBudget();
    EXPECT_FALSE(m->hasBudget());
    // printReport yields nothing when there is no budget to print.
    EXPECT_FALSE(m->printReport());

    EXPECT_FALSE(m->deleteBudget());
    EXPECT_EQ(boxes.last().text, "No se puede Borrar: No hay ningun Presupuesto en la tabla.");
    EXPECT_EQ(m->modifyBudget(), Box::None);
    EXPECT_EQ(boxes.last().text, "No se puede Modificar: No hay ningun Presupuesto en la tabla.");

    m->newBudget();
    ASSERT_TRUE(m->leaveClient("0"));
    typeLine(*m, "1", QString::number(cafe));
    m->escapeLine();
    // An empty discount is accepted and stores the budget.
    ASSERT_TRUE(m->leaveDiscount(""));
    boxes.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(m->deleteBudget());
    EXPECT_EQ(boxes.last().text, "Esta seguro de Borrar el Presupuesto :  2");
    EXPECT_TRUE(m->hasBudget());
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    EXPECT_TRUE(m->deleteBudget());
    EXPECT_FALSE(m->hasBudget());
    // The line table is reopened and read from its first record; it must hold no line.
    OpenForTest lines(dm->TB_PRE_DET);
    dm->TB_PRE_DET.SetWhileTo("");
    dm->TB_PRE_DET.First();
    EXPECT_TRUE(dm->TB_PRE_DET.IsEmpty() || dm->TB_PRE_DET.Eof());
}

// Printing is refused while the budget is being made. Once stored, the lines make 45,10 before and
// 38,34 after the discount, so Imp. Dto. prints 6,76, the difference of the two rounded figures
// rather than 6.765. Figures print with a decimal comma, and the empty 0 % class is left out.
TEST_F(BudgetTest, ThePrintedBudget) {
    auto m = opened(*dm, settings());
    m->newBudget();
    ASSERT_TRUE(m->leaveClient("1"));
    EXPECT_FALSE(m->printReport());   // being made: nothing printed
    for (std::int64_t code : {cafe, menu, wine}) typeLine(*m, "1", QString::number(code));
    m->escapeLine();
    ASSERT_TRUE(m->leaveDiscount("15"));
    auto report = m->printReport();
    ASSERT_TRUE(report);
    const std::string pdf = folder.file("presupuesto.pdf");
    ASSERT_TRUE(reports::WriteReportPdf(*report, QString::fromStdString(pdf)));
    const std::string text = korban::testing::pdfText(pdf);
    const std::string info = korban::testing::run("pdfinfo '" + pdf + "'");
    // pdfinfo shows a title ending in Presupuestos and an A4 page.
    EXPECT_NE(info.find(" Presupuestos\nCreator:"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    for (const char* part : {"Presupuesto Nº : 2026/1", "BAR EL PUERTO SL", "SALAMANCA a sábado, 14 de marzo",
                             "HOTEL RIO", "NIF: A37222222", "Uds.", "Artículo", "Precio Venta", "Total",
                             "Articulo CAFE", "11,00", "Neto 10%", "Iva 10%", "Neto 21%", "Iva 21%", "Importe Neto",
                             "45,10", "Importe Base", "Imp. Dto.", "6,76", "TOTAL", "38,34"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("Neto 0%"), std::string::npos);
    // The lines in the order they were typed.
    EXPECT_LT(text.find("Articulo CAFE"), text.find("Articulo MENU"));
    EXPECT_LT(text.find("Articulo MENU"), text.find("Articulo VINO"));   // an empty class at 0 % prints nothing
}

}  // namespace
