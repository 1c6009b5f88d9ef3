// The stock reset form: its choices, the question that guards it (No leaves every stock as it
// was), the reset of the stock alone or with the initial stock, and its closing message.
#include "catalogue/tf_borrado.h"

#include "catalogue_fixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>

using namespace korban;
using korban::testing::CatalogueTest;
using korban::testing::OpenForTest;

namespace {

// Two articles with stocks 12 and -4 and the same initial stock of 30, so a reset shows on a
// positive and a negative stock, and the initial stock shows whether it was touched.
class StockReset : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        OpenForTest open(dm->TB_ARTICULOS);
        for (const char* stock : {"12", "-4"}) {
            dm->TB_ARTICULOS.Append();
            dm->TB_ARTICULOS.FieldByName("DESCRIPCIO").SetAsString("TAPA");
            dm->TB_ARTICULOS.FieldByName("EXISTENCIA").SetAsString(stock);
            dm->TB_ARTICULOS.FieldByName("STOCK_I").SetAsString("30");
            // A failed post stops SetUp, so no test runs on a half-built table.
            ASSERT_TRUE(dm->TB_ARTICULOS.Post());
        }
    }
    // "stock/initial" of each article in code order.
    std::vector<std::string> stocks() {
        std::vector<std::string> out;
        OpenForTest open(dm->TB_ARTICULOS);
        // Walks the table from First to Eof, so the order is the table's own. Values come back
        // with two decimals, as in "12.00/30.00".
        for (dm->TB_ARTICULOS.First(); !dm->TB_ARTICULOS.Eof(); dm->TB_ARTICULOS.Next())
            out.push_back(dm->TB_ARTICULOS.FieldByName("EXISTENCIA").AsString() + "/" +
                          dm->TB_ARTICULOS.FieldByName("STOCK_I").AsString());
        return out;
    }
};

TEST_F(StockReset, AsksFirstAndResetsTheChosenStock) {
    {
        // The form lives in an inner scope so that its destructor has run before the check below
        // that the article table is closed again.
        catalogue::TF_Borrado form(*dm, messages);
        ASSERT_TRUE(form.opened());
        EXPECT_TRUE(form.stockOnly()->isChecked());
        EXPECT_FALSE(form.stockAndInitial()->isChecked());
        // Checking one choice unchecks the other. Both are then left unchecked so that accepting
        // reaches the "no operation chosen" error without asking anything.
        form.stockAndInitial()->setChecked(true);
        EXPECT_FALSE(form.stockOnly()->isChecked()) << "one choice or the other";
        form.stockAndInitial()->setChecked(false);
        form.acceptReset();
        EXPECT_EQ(texts(), QStringList{"Borrado de Stock / Se ha producido un Error :\n"
                                       "Debe seleccionar la operación a realizar."});

        form.stockOnly()->setChecked(true);
        // The scripted No answers the form's one Yes/No question. The form must then stay
        // unaccepted (result 0), and both stocks must keep their values, including the negative
        // one.
        messages.scriptAnswer(ui::MessageAnswer::No);
        form.acceptReset();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().buttons, ui::MessageButtons::YesNo);
        // Drains the question so that the next check sees only the closing message.
        texts();
        EXPECT_EQ(form.result(), 0);
        EXPECT_EQ(stocks(), (std::vector<std::string>{"12.00/30.00", "-4.00/30.00"}));

        messages.scriptAnswer(ui::MessageAnswer::Yes);
        form.acceptReset();
        EXPECT_EQ(texts().last(), QStringLiteral("Borrado de Stock / Proceso finalizado:\n"
                                                 "Hemos completado la puesta a cero de stock."));
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    EXPECT_FALSE(dm->TB_ARTICULOS.Active()) << "the form gives the article file back";
    // Only the stock is zeroed: 12 and -4 both become 0.00, and the initial stock keeps 30.00.
    EXPECT_EQ(stocks(), (std::vector<std::string>{"0.00/30.00", "0.00/30.00"}));

    // A second form opened after the first has released the table. With stockAndInitial chosen,
    // the initial stock goes from 30.00 to 0.00 as well.
    catalogue::TF_Borrado form(*dm, messages);
    form.stockAndInitial()->setChecked(true);
    messages.scriptAnswer(ui::MessageAnswer::Yes);
    form.acceptReset();
    EXPECT_EQ(stocks(), (std::vector<std::string>{"0.00/0.00", "0.00/0.00"}));
}

}  // namespace
