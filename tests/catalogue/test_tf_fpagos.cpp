// The payment methods form and, through it, the file-form pattern every maintenance form
// shares: the states and their status texts, the keys, the empty-table messages, the code from
// the counter (used up by a cancel), the cash box that takes only S or N, closing refused while
// editing, the search that positions the table, nested mode and a file that cannot be opened.
#include "catalogue/tf_fpagos.h"
#include "ui/db_edit.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include "data/data_test_util.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace korban;
using korban::testing::DataTest;
using ui::MessageAnswer;

namespace {

// These are static because QApplication keeps references to argc and argv for its whole lifetime.
int argc = 1;
char name[] = "catalogue_tf_fpagos_test";
char* argv[] = {name, nullptr};
QApplication& app() {
    // Created once and never destroyed, and shared by every test in this binary, since a process
    // may hold only one QApplication.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

class FpagosForm : public DataTest {
protected:
    void SetUp() override {
        // The application must exist before the fixture builds anything that needs Qt.
        app();
        DataTest::SetUp();
        makeControl();
        // With the counter at 4, the first new method gets code 5.
        setCounter("N_FPAGO", 4);
    }
    std::unique_ptr<catalogue::TF_Fpagos> open(bool nested = false) {
        auto form = std::make_unique<catalogue::TF_Fpagos>(
            *dm, QString::fromStdString(state.dataFolder().string()), messages, nested);
        form->show();
        return form;
    }
    // Joins the position and state panes with "|". The state text brings its own leading blank, as
    // in "0 : 0 | Consultando un registro".
    QString status(catalogue::TF_Fpagos& f) { return f.positionPane()->text() + "|" + f.statePane()->text(); }
    QStringList texts() {
        QStringList out;
        for (const ui::Message& m : messages.shown()) out << m.title + " / " + m.text;
        // Clearing makes each call return only the messages shown since the previous call.
        messages.clear();
        return out;
    }
    ui::RecordingMessageService messages;
};

TEST_F(FpagosForm, EmptyTableRefusesEditDeleteSearchAndPrintWithItsMessages) {
    auto f = open();
    EXPECT_EQ(status(*f), QStringLiteral("0 : 0 | Consultando un registro"));
    // F4, F3, F10 and F12 ask to modify, delete, search and print, in the order of the four
    // expected messages.
    for (int key : {Qt::Key_F4, Qt::Key_F3, Qt::Key_F10, Qt::Key_F12}) f->pressKey(key);
    EXPECT_EQ(texts(), (QStringList{
                           "Tabla vacia. / No se puede Modificar: No hay ningun registro en la tabla.",
                           "No hay registros que borrar. / Tabla de Formas de Pago Vacia.",
                           "No hay registros que buscar. / Tabla de Formas de Pago Vacia.",
                           "No hay registros que Imprimir. / Tabla de Formas de Pago Vacia.",
                       }));
}

TEST_F(FpagosForm, NewMethodTakesItsCodeAndTheCashBoxTakesOnlySOrN) {
    auto f = open();
    f->pressKey(Qt::Key_F2);
    EXPECT_EQ(f->statePane()->text(), QStringLiteral(" Añadiendo un registro"));
    EXPECT_EQ(f->codeEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(f->focusWidget(), f->nameEdit());
    EXPECT_FALSE(f->buttonNamed("btn_insertar")->isVisible());
    EXPECT_TRUE(f->buttonNamed("Btn_aceptar")->isVisible());
    QTest::keyClicks(f->nameEdit(), QStringLiteral("Tarjeta"));
    // "x" is refused, and a lowercase s is stored as "S".
    QTest::keyClicks(f->cashEdit(), QStringLiteral("x"));
    EXPECT_EQ(f->cashEdit()->text(), QString());
    QTest::keyClicks(f->cashEdit(), QStringLiteral("s"));
    EXPECT_EQ(f->cashEdit()->text(), QStringLiteral("S"));
    QTest::keyClicks(f->cashEdit(), QStringLiteral("n"));
    EXPECT_EQ(f->cashEdit()->text(), QStringLiteral("N")) << "a one-letter box takes the new letter";

    // Esc while adding shows the refusal and leaves the form open.
    f->pressKey(Qt::Key_Escape);
    EXPECT_EQ(texts(), QStringList{"Operación Incompleta. / No se puede cerrar la ventana. Se está insertando/editando "
                                   "un registro."});
    EXPECT_TRUE(f->isVisible());
    // F5 accepts the record, keeping "N" as the last letter typed in the cash box.
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(status(*f), QStringLiteral("1 : 1 | Consultando un registro"));
    store::TTzDbf& t = dm->TB_FPAGOS;
    EXPECT_EQ(t.FieldByName("FPAGO").AsString(), "Tarjeta");
    EXPECT_EQ(t.FieldByName("INCREMENTA").AsString(), "N");

    f->pressKey(Qt::Key_F2);   // a cancelled new method still uses its code up
    f->pressKey(Qt::Key_F6);
    f->pressKey(Qt::Key_F2);
    // Code 5 went to Tarjeta and code 6 to the cancelled method, so the next code is 7. The grid
    // still holds a single row.
    EXPECT_EQ(f->codeEdit()->text(), QStringLiteral("7"));
    f->pressKey(Qt::Key_F6);
    EXPECT_EQ(f->grid()->rowCount(), 1);
    EXPECT_EQ(f->grid()->cellText(0, 1), QStringLiteral("Tarjeta"));
}

TEST_F(FpagosForm, EditDeleteSearchAndCloseInBrowse) {
    auto f = open();
    for (const char* method : {"Contado", "Tarjeta", "Vale"}) {
        f->pressKey(Qt::Key_F2);
        QTest::keyClicks(f->nameEdit(), QString::fromLatin1(method));
        f->pressKey(Qt::Key_F5);
    }
    f->pressKey(Qt::Key_F4);
    EXPECT_EQ(f->statePane()->text(), QStringLiteral(" Modificando un registro"));
    // keyClicks appends to the current name. After the three additions the current record is Vale,
    // so it becomes "Vale 2".
    QTest::keyClicks(f->nameEdit(), QStringLiteral(" 2"));
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(dm->TB_FPAGOS.FieldByName("FPAGO").AsString(), "Vale 2");

    // The viewer is replaced so that no dialog opens. It types "Con" as a search and returns true
    // as if accepted, and the form then positions the table on Contado, record 1 of 3.
    f->search().runViewer = [](ui::RecordSearch& s, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Busqueda en el Fichero de Formas de Pago"));
        s.searchChanged(QStringLiteral("Con"));
        return true;
    };
    f->pressKey(Qt::Key_F10);
    EXPECT_EQ(dm->TB_FPAGOS.FieldByName("FPAGO").AsString(), "Contado");
    EXPECT_EQ(f->positionPane()->text(), QStringLiteral("1 : 3 "));

    messages.scriptAnswer(MessageAnswer::No);
    f->pressKey(Qt::Key_F3);
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar la Forma de Pago : Contado"});
    messages.scriptAnswer(MessageAnswer::Yes);
    f->pressKey(Qt::Key_F3);
    texts();
    // After the Yes, two of the three methods remain.
    EXPECT_EQ(dm->TB_FPAGOS.GetFilteredCount(), 2u);

    f->pressKey(Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // A form that is not nested closes its table when the window closes.
    EXPECT_FALSE(dm->TB_FPAGOS.Active());
}

TEST_F(FpagosForm, NestedFormLeavesTheCallersTableOpenAndWhereItWas) {
    // In nested mode the caller opens the table itself, and the form must leave it open.
    dm->TB_FPAGOS.Open();
    {
        auto f = open(true);
        f->pressKey(Qt::Key_F2);
        QTest::keyClicks(f->nameEdit(), QStringLiteral("Bizum"));
        f->pressKey(Qt::Key_F5);
        f->pressKey(Qt::Key_Escape);
    }
    ASSERT_TRUE(dm->TB_FPAGOS.Active());
    EXPECT_EQ(dm->TB_FPAGOS.FieldByName("CODIGO").AsInteger(), 5) << "the caller reads the code the form showed";
}

TEST_F(FpagosForm, AFileThatCannotBeOpenedIsSaidAndShownInTheStatus) {
    // A directory in the table file's place makes the file impossible to open.
    std::filesystem::create_directories(state.dataFolder() / "datos_fp.dbf");
    auto f = open();
    EXPECT_EQ(texts(), QStringList{"Operación Incompleta. / Se ha producido un Error: No se puede abrir el Fichero."});
    EXPECT_EQ(f->statePane()->text(), QStringLiteral(" Error: Tabla cerrada"));
    // With the table closed, F2 opens nothing, and Esc still closes the window.
    f->pressKey(Qt::Key_F2);
    EXPECT_FALSE(dm->TB_FPAGOS.Active());
    f->pressKey(Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

}  // namespace
