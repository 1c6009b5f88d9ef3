// The budget window's wiring: the keys of the browse state, the boxes' rules run when a box is
// left with Enter, a refused box keeping the focus, Esc in the operator box giving the budget
// up, closing refused while a budget is edited, names and sizes of the controls.
#include "data/data_test_util.h"
#include "reports/report_test_util.h"

#include "invoicing/budget_form.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/touch_style.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace korban;
using namespace korban::invoicing;

namespace {

class BudgetFormTest : public korban::testing::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        korban::testing::ensureGuiApp();
        ui::applyTouchStyle(*qApp);
        static ui::EnterAsTab* enter = nullptr;
        if (!enter) qApp->installEventFilter(enter = new ui::EnterAsTab(qApp));
        makeControl();
        code = addArticle("CAFE", "1.10", 1);
        dm->TB_ARTICULOS.Close();
    }
    std::unique_ptr<Tf_ppto> open() {
        BudgetSettings s;
        s.catalogue.vatRates = {10, 21, 4, 0};
        s.workDate = state.workDate();
        s.workYear = state.workYear();
        s.operatorNumber = 1;
        s.taxRegime = "P";
        auto form = std::make_unique<Tf_ppto>(*dm, s, boxes);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    std::int64_t code = 0;
    ui::RecordingMessageService boxes;
};

TEST_F(BudgetFormTest, ABudgetTypedThroughTheBoxes) {
    auto form = open();
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
        EXPECT_GE(b->height(), ui::kMinTouchSize) << b->objectName().toStdString();
    }
    form->pressKey(Qt::Key_F3);
    EXPECT_EQ(boxes.last().text, "No se puede Borrar: No hay ningun Presupuesto en la tabla.");
    form->pressKey(Qt::Key_F2);
    settle();
    EXPECT_TRUE(form->box("OPERADOR")->hasFocus());
    form->box("OPERADOR")->setText("12");
    QTest::keyClick(form->box("OPERADOR"), Qt::Key_Return);
    settle();
    EXPECT_EQ(boxes.last().text, "El operador debe ser (1-10).");
    EXPECT_TRUE(form->box("OPERADOR")->hasFocus());
    form->box("OPERADOR")->setText("2");
    QTest::keyClick(form->box("OPERADOR"), Qt::Key_Return);
    settle();
    ASSERT_TRUE(form->box("CLIENTE")->hasFocus());
    form->box("CLIENTE")->setText("0");
    QTest::keyClick(form->box("CLIENTE"), Qt::Key_Return);
    settle();
    ASSERT_TRUE(form->box("CANTIDAD")->hasFocus());
    form->box("CANTIDAD")->setText("3");
    QTest::keyClick(form->box("CANTIDAD"), Qt::Key_Return);
    settle();
    ASSERT_TRUE(form->box("REFERENCIA")->hasFocus());
    form->box("REFERENCIA")->setText(QString::number(code));
    QTest::keyClick(form->box("REFERENCIA"), Qt::Key_Return);
    settle();
    EXPECT_TRUE(form->box("CANTIDAD")->hasFocus());   // the line was completed at the article's price
    EXPECT_EQ(form->totalText(), "3,30 €");
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.last().text, "No se puede cerrar la ventana. Se está insertando/editando un registro.");
    QTest::keyClick(form->box("CANTIDAD"), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(form->box("DTO")->hasFocus());
    form->box("DTO")->setText("10");
    QTest::keyClick(form->box("DTO"), Qt::Key_Escape);
    settle();
    EXPECT_EQ(form->model().state(), BudgetModel::State::Consulta);
    EXPECT_EQ(form->totalText(), "2,97 €");
    EXPECT_EQ(form->statusText(), " Consultando un registro");
}

TEST_F(BudgetFormTest, EscInTheOperatorBoxGivesTheNewBudgetUp) {
    auto form = open();
    form->pressKey(Qt::Key_F2);
    settle();
    QTest::keyClick(form->box("OPERADOR"), Qt::Key_Escape);
    settle();
    EXPECT_EQ(form->model().state(), BudgetModel::State::Consulta);
    EXPECT_FALSE(form->model().hasBudget());
    form->pressKey(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
