// The article form: a new article's code and defaults (a cancelled one still uses its code),
// the leave rules as the user tabs through the price boxes in either price mode, the tax class
// message, the kitchen switch's keys, the calculator and calendar of F10, the family and
// provider helpers (search, empty table, nested form), the search by the search mode, the
// component panel of composite articles, the picture (a file, not a picture, too large; the
// designer's JPEG), the messages of an empty table and closing while editing.
#include "catalogue/component_panel.h"
#include "catalogue/picture_file.h"
#include "catalogue/picture_panel.h"
#include "catalogue/tf_articulos.h"
#include "catalogue/tudiseno.h"
#include "ui/db_edit.h"
#include "ui/db_picture.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"

#include <QTabBar>

#include "catalogue_fixture.h"

#include <QLabel>
#include <QLocale>

using namespace korban;
using catalogue::TF_Articulos;
using korban::testing::CatalogueTest;
using korban::testing::OpenForTest;
using korban::testing::readAll;
using korban::testing::writeAll;
using ui::MessageAnswer;

namespace {

// Opens the article form and drives it by keys, as the user does. Helpers type through the form's
// boxes and read back from the current row of the articles table.
class ArticleForm : public CatalogueTest {
protected:
    // Waiting until the window is active lets the key clicks below reach it.
    std::unique_ptr<TF_Articulos> open(bool nested = false) {
        auto form = std::make_unique<TF_Articulos>(*dm, settings, messages, nested);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Types into a box and leaves it with Tab, as the user does.
    void type(TF_Articulos& f, const char* field, const QString& text) {
        ui::DbEdit* box = f.edit(QString::fromLatin1(field));
        // The box is brought into view first, because boxes sit on several pages. Its text is
        // selected so the typing replaces it, and the Tab fires the box's leave rule.
        f.showBox(box);
        box->setFocus();
        box->selectAll();
        korban::testing::typeKeys(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Reads the table's current row, which the form edits, not the box's text.
    std::string field(const char* name) { return dm->TB_ARTICULOS.FieldByName(name).AsString(); }
    // A new article typed in the form and accepted.
    void newArticle(TF_Articulos& f, const QString& description, const QString& grossPrice, const char* simple = "S") {
        // F2 starts a new article and F5 accepts it. SIMPLE S gives a simple article and C a
        // composite one.
        f.pressKey(Qt::Key_F2);
        type(f, "DESCRIPCIO", description);
        type(f, "PVP0_EU", grossPrice);
        type(f, "SIMPLE", QString::fromLatin1(simple));
        f.pressKey(Qt::Key_F5);
    }
};

TEST_F(ArticleForm, NewArticleTakesItsCodeAndDefaultsAndACancelledOneUsesItsCode) {
    // With the counter at 20, the first new record shows 21; the F6 below does not give that code
    // back, as the second article's codes show.
    setCounter("N_ARTICULO", 20);
    auto f = open();
    f->pressKey(Qt::Key_F2);
    EXPECT_EQ(f->statePane()->text(), QStringLiteral(" Añadiendo un registro"));
    EXPECT_EQ(f->codeEdit()->text(), QStringLiteral("21"));
    EXPECT_EQ(f->focusWidget(), f->edit("MOSTRAR"));
    // Defaults of a new record: tax class 1, which the label shows as 10 %, simple, one unit,
    // shown, and SALIDA set.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"IVA", "1"}, {"SIMPLE", "S"}, {"UDS0", "1"}, {"MOSTRAR", "S"}, {"SALIDA", "S"}})
        EXPECT_EQ(field(name), value) << name;
    EXPECT_EQ(f->rateLabel()->text(), QStringLiteral("10 %"));
    // The design button shows while adding and hides once F6 cancels.
    EXPECT_FALSE(f->buttonNamed("btn_diseno")->isHidden());
    EXPECT_FALSE(f->buttonNamed("btn_enlace")->isVisible());
    f->pressKey(Qt::Key_F6);
    EXPECT_TRUE(f->buttonNamed("btn_diseno")->isHidden());

    // Typed with a decimal comma, 2,20 gross at 10 % leaves a net of 2.00.
    newArticle(*f, QStringLiteral("caña de cerveza"), QStringLiteral("2,20"));
    EXPECT_EQ(texts(), QStringList{});
    EXPECT_EQ(f->statePane()->text(), QStringLiteral(" Consultando un registro"));
    EXPECT_EQ(field("CODIGO"), "22") << "21 was used by the cancelled article";
    EXPECT_EQ(field("REFERENCIA"), "22");
    EXPECT_EQ(field("R_CODIGO"), "22");
    EXPECT_EQ(field("DESCRIPCIO"), "CAÑA DE CERVEZA") << "typed text is upper-cased";
    // DESC_CTA keeps the first 14 characters of the description.
    EXPECT_EQ(field("DESC_CTA"), "CAÑA DE CERVEZ");
    EXPECT_EQ(field("PVP0_EU"), "2.20");
    EXPECT_EQ(field("PVP_EU"), "2.00");
    EXPECT_EQ(counter("N_ARTICULO"), 22);
    // The grid lists only the accepted article, not the cancelled one.
    EXPECT_EQ(f->grid()->rowCount(), 1);
}

TEST_F(ArticleForm, LeaveRulesAsTheUserTabsThroughTheBoxes) {
    auto f = open();
    f->pressKey(Qt::Key_F2);
    // The net boxes are read-only here, so each pair is filled from the gross box by its leave
    // rule.
    EXPECT_TRUE(f->edit("PVP_EU")->isReadOnly()) << "gross prices are typed";
    EXPECT_TRUE(f->edit("COSTO_EU")->isReadOnly());
    type(*f, "COSTOI_EU", QStringLiteral("2.2"));   // "." is the decimal comma
    // 2.2 with tax at 10 % leaves a cost of 2.00.
    EXPECT_EQ(field("COSTO_EU"), "2.00");
    // A margin of 50 % on the gross cost 2.20 gives a gross price of 3.30 and a net of 3.00.
    type(*f, "MARGEN", QStringLiteral("50"));
    EXPECT_EQ(field("PVP0_EU"), "3.30");
    EXPECT_EQ(field("PVP_EU"), "3.00");
    EXPECT_EQ(f->edit("MARGEN")->text(), QStringLiteral("50"));
    type(*f, "IVA", QStringLiteral("7"));
    EXPECT_EQ(texts(), QStringList{"Valor Incorrecto. / Debe seleccionar (1-4) para el tipo de iva."});
    EXPECT_EQ(field("IVA"), "1");
    EXPECT_EQ(f->focusWidget(), f->edit("IVA")) << "the focus goes back to the class";
    // Class 2 is 21 %. The net cost 2.00 stays and its gross becomes 2.42, while the gross price
    // 3.30 stays and its net becomes 2.73.
    type(*f, "IVA", QStringLiteral("2"));
    EXPECT_EQ(f->rateLabel()->text(), QStringLiteral("21 %"));
    EXPECT_EQ(field("COSTOI_EU"), "2.42");
    EXPECT_EQ(field("PVP_EU"), "2.73");
    type(*f, "SALIDA", QStringLiteral("x"));
    EXPECT_EQ(field("SALIDA"), "N") << "any other key types N";
    type(*f, "SIMPLE", QStringLiteral("n"));
    EXPECT_EQ(field("SIMPLE"), "S") << "only S or C";
    // A lone minus is refused, and the price keeps 3.30.
    type(*f, "PVP0_EU", QStringLiteral("-"));
    EXPECT_EQ(texts(), QStringList{"Valor Incorrecto. / '-' no es un valor válido para este campo."});
    EXPECT_EQ(field("PVP0_EU"), "3.30");
    f->pressKey(Qt::Key_F6);

    // In net mode the roles swap: net cost 10 and net price 20 at class 1 give 11.00 and 22.00.
    settings.priceMode = "N";
    auto net = open();
    net->pressKey(Qt::Key_F2);
    EXPECT_TRUE(net->edit("PVP0_EU")->isReadOnly());
    type(*net, "COSTO_EU", QStringLiteral("10"));
    EXPECT_EQ(field("COSTOI_EU"), "11.00");
    type(*net, "PVP_EU", QStringLiteral("20"));
    EXPECT_EQ(field("PVP0_EU"), "22.00");
    net->pressKey(Qt::Key_F6);
}

// The boxes are on three pages; Enter and Tab go on across them and the tabs work while browsing.
TEST_F(ArticleForm, TabAndEnterCrossThePagesOfTheRecord) {
    auto f = open();
    f->pressKey(Qt::Key_F2);
    EXPECT_EQ(f->pageTabs()->currentIndex(), 0);
    // UDS0 ends the first page; Tab and Backtab move the page along with the focus in both
    // directions.
    f->edit("UDS0")->setFocus();
    QTest::keyClick(f->edit("UDS0"), Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), f->edit("EXISTENCIA")) << "the last box of the first page leads to the stock";
    EXPECT_EQ(f->pageTabs()->currentIndex(), 1);
    QTest::keyClick(f->edit("EXISTENCIA"), Qt::Key_Backtab);
    EXPECT_EQ(f->focusWidget(), f->edit("UDS0"));
    EXPECT_EQ(f->pageTabs()->currentIndex(), 0);
    // The new record is accepted with its defaults alone, raising no message.
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(texts(), QStringList{});
    EXPECT_TRUE(f->pageTabs()->isEnabled()) << "the stock page can be looked at while browsing";
    // Page 2 holds the picture panel.
    f->pageTabs()->setCurrentIndex(2);
    EXPECT_TRUE(f->picture()->isVisible());
    f->pressKey(Qt::Key_F4);
    EXPECT_EQ(f->pageTabs()->currentIndex(), 0) << "editing starts on the first page";
    f->pressKey(Qt::Key_F6);
}

// The calculator hook stands in for the calculator window. It receives the box's value and returns
// an answer, or none when cancelled.
TEST_F(ArticleForm, CalculatorAndCalendarOfF10) {
    auto f = open();
    f->pressKey(Qt::Key_F2);
    std::optional<double> answer = 12.60;
    double started = -1;
    f->calculator = [&](double start) {
        started = start;
        return answer;
    };
    type(*f, "EXISTENCIA", QStringLiteral("4"));
    QTest::keyClick(f->edit("EXISTENCIA"), Qt::Key_F10);
    EXPECT_EQ(started, 4);
    EXPECT_EQ(field("EXISTENCIA"), "13.00") << "12.60 becomes 13";
    // An answer of 0 is treated as no change.
    answer = 0;
    QTest::keyClick(f->edit("EXISTENCIA"), Qt::Key_F10);
    EXPECT_EQ(field("EXISTENCIA"), "13.00") << "0 leaves the box as it was";
    answer.reset();
    QTest::keyClick(f->edit("EXISTENCIA"), Qt::Key_F10);
    EXPECT_EQ(field("EXISTENCIA"), "13.00") << "cancelled";

    // The calendar hook stands in for the date picker; its date is written as dd/mm/yyyy.
    f->calendar = [](QDate) { return std::optional<QDate>(QDate(2026, 2, 28)); };
    f->showBox(f->edit("ULT_C"));
    f->edit("ULT_C")->setFocus();
    QTest::keyClick(f->edit("ULT_C"), Qt::Key_F10);
    EXPECT_EQ(field("ULT_C"), "28/02/2026");
    // A day the month lacks is refused on leave.
    type(*f, "ULT_V", QStringLiteral("31/02/2026"));
    EXPECT_EQ(texts(), QStringList{"Valor Incorrecto. / '31/02/2026' no es una fecha válida (dd/mm/aaaa)."});
    f->pressKey(Qt::Key_F6);
}

// With no rows, both helpers report an empty table. The form is then rebuilt after three families
// and one provider are added, and the search hooks pick from them.
TEST_F(ArticleForm, FamilyAndProviderHelpers) {
    auto f = open();
    f->pressKey(Qt::Key_F2);
    f->edit("FAMILIA")->setFocus();
    QTest::keyClick(f->edit("FAMILIA"), Qt::Key_F10);
    f->showBox(f->edit("PROVEEDOR"));
    f->edit("PROVEEDOR")->setFocus();
    QTest::keyClick(f->edit("PROVEEDOR"), Qt::Key_F10);
    EXPECT_EQ(texts(), (QStringList{"No hay registros que buscar. / Tabla de Familias Vacia.",
                                    "No hay registros que buscar. / Tabla de Proveedores Vacia."}));
    f->pressKey(Qt::Key_F6);
    f.reset();

    for (const char* name : {"BEBIDAS", "TAPAS", "POSTRES"}) addFamily(name);
    addParty(dm->TB_PROVEEDORES, "MAHOU");
    f = open();
    f->pressKey(Qt::Key_F2);
    // The viewer hook stands in for the search window: typing TAP moves to TAPAS, family code 2,
    // and returning true accepts that row.
    f->familySearch().runViewer = [](ui::RecordSearch& s, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Búsqueda en el Fichero de Familias"));
        EXPECT_EQ(s.currentTitle(), QStringLiteral("Familia"));
        s.searchChanged(QStringLiteral("TAP"));
        return true;
    };
    f->edit("FAMILIA")->setFocus();
    QTest::keyClick(f->edit("FAMILIA"), Qt::Key_F10);
    EXPECT_EQ(field("FAMILIA"), "2");
    EXPECT_EQ(field("D_FAMILIA"), "TAPAS") << "the name shows while the article is new";
    // Insert in the family box goes to the nested families form, here a hook returning code 3,
    // POSTRES.
    f->nestedFamilies = [] { return QStringLiteral("3"); };
    QTest::keyClick(f->edit("FAMILIA"), Qt::Key_Insert);
    EXPECT_EQ(field("D_FAMILIA"), "POSTRES");
    // Accepting without typing takes the row the viewer stands on, the only provider.
    f->providerSearch().runViewer = [](ui::RecordSearch&, const QString&) { return true; };
    f->showBox(f->edit("PROVEEDOR"));
    f->edit("PROVEEDOR")->setFocus();
    QTest::keyClick(f->edit("PROVEEDOR"), Qt::Key_F10);
    EXPECT_EQ(field("DPROVEEDOR"), "MAHOU");
    f->pressKey(Qt::Key_F5);
    // After F5, the family name is still shown while browsing.
    EXPECT_EQ(f->edit("D_FAMILIA")->text(), QStringLiteral("POSTRES"));
}

// Each article's reference is set to its own code, so reference 2 is BOCADILLO. Mode R searches by
// reference and mode A by description.
TEST_F(ArticleForm, SearchFollowsTheSearchModeAndPositionsTheTable) {
    for (const char* d : {"AGUA", "BOCADILLO", "CAFE"}) {
        OpenForTest openArticles(dm->TB_ARTICULOS);
        dm->TB_ARTICULOS.Append();
        dm->TB_ARTICULOS.FieldByName("DESCRIPCIO").SetAsString(d);
        dm->TB_ARTICULOS.FieldByName("REFERENCIA").SetAsString(std::to_string(dm->TB_ARTICULOS.FieldByName("CODIGO").AsInteger()));
        dm->TB_ARTICULOS.Post();
    }
    for (const char* mode : {"R", "A"}) {
        settings.searchMode = mode;
        auto f = open();
        QString firstColumn;
        f->search().runViewer = [&](ui::RecordSearch& s, const QString& title) {
            EXPECT_EQ(title, QStringLiteral("Búsqueda en el Fichero de Artículos"));
            firstColumn = s.currentTitle();
            s.searchChanged(std::string(mode) == "R" ? QStringLiteral("2") : QStringLiteral("CAF"));
            return true;
        };
        f->pressKey(Qt::Key_F10);
        EXPECT_EQ(firstColumn, std::string(mode) == "R" ? QStringLiteral("Referencia") : QStringLiteral("Descripción"));
        EXPECT_EQ(field("DESCRIPCIO"), std::string(mode) == "R" ? "BOCADILLO" : "CAFE") << mode;
    }
}

// Codes follow the adding order: CAFE 1, COPA DE COÑAC 2, CARAJILLO 3 and MENU DEL DIA 4. The last
// two are composite.
TEST_F(ArticleForm, ComponentPanelOfACompositeArticle) {
    auto f = open();
    newArticle(*f, QStringLiteral("CAFE"), QStringLiteral("1,20"));
    newArticle(*f, QStringLiteral("COPA DE COÑAC"), QStringLiteral("3"));
    newArticle(*f, QStringLiteral("CARAJILLO"), QStringLiteral("2,50"), "C");
    newArticle(*f, QStringLiteral("MENU DEL DIA"), QStringLiteral("12"), "C");
    // Another composite's row must not show under this one.
    {
        OpenForTest links(dm->TB_ENLACES);
        dm->TB_ENLACES.Append();
        dm->TB_ENLACES.FieldByName("ENLAZADO").SetAsInteger(1);
        dm->TB_ENLACES.Post();   // the data module gives it the current article's code (4)
    }

    dm->TB_ARTICULOS.First();   // CAFE, simple
    bool shown = false;
    // runComponents stands in for showing the panel, so the test can drive the panel and see
    // whether F8 opened it.
    f->runComponents = [&](catalogue::ComponentPanel&) { shown = true; };
    f->pressKey(Qt::Key_F8);
    EXPECT_FALSE(shown) << "F8 on a simple article does nothing";

    // Code 3 is CARAJILLO, a composite article, so F8 now opens the panel.
    dm->TB_ARTICULOS.FindExact("3");   // CARAJILLO
    f->runComponents = [&](catalogue::ComponentPanel& panel) {
        shown = true;
        panel.show();   // the grid shows as many rows as its height holds
        // F3 on no rows, F5 with no code, and F5 with code 99 each raise a message and keep the
        // new row open. The search hook then fills code 1 with 1 unit, and code 2 is added with
        // 0.5 units.
        catalogue::ComponentsModel& m = panel.model();
        EXPECT_EQ(panel.grid()->rowCount(), 0);
        panel.pressKey(Qt::Key_F3);
        panel.pressKey(Qt::Key_F2);
        panel.pressKey(Qt::Key_F5);   // no code yet
        panel.codeEdit()->setFocus();
        korban::testing::typeKeys(panel.codeEdit(), QStringLiteral("99"));
        panel.pressKey(Qt::Key_F5);   // no such article
        EXPECT_TRUE(m.editing());
        panel.searchArticle = [] { return QStringLiteral("1"); };
        panel.pressKey(Qt::Key_F10);
        korban::testing::typeKeys(panel.unitsEdit(), QStringLiteral("1"));
        panel.pressKey(Qt::Key_F5);
        panel.pressKey(Qt::Key_F2);
        panel.codeEdit()->setFocus();
        korban::testing::typeKeys(panel.codeEdit(), QStringLiteral("2"));
        panel.unitsEdit()->setFocus();
        korban::testing::typeKeys(panel.unitsEdit(), QStringLiteral("0.5"));
        panel.pressKey(Qt::Key_F5);
        EXPECT_EQ(panel.grid()->rowCount(), 2);
        EXPECT_EQ(panel.grid()->cellText(0, 1), QStringLiteral("CAFE"));
        EXPECT_EQ(panel.grid()->cellText(1, 1), QStringLiteral("COPA DE COÑAC"));
        EXPECT_EQ(panel.grid()->cellText(1, 2), QStringLiteral("0,50"));
        // Yes answers the delete warning; F3 removes COPA DE COÑAC, the row added last.
        messages.scriptAnswer(MessageAnswer::Yes);
        panel.pressKey(Qt::Key_F3);
        EXPECT_EQ(panel.grid()->rowCount(), 1);
        panel.pressKey(Qt::Key_Escape);
    };
    f->pressKey(Qt::Key_F8);
    EXPECT_TRUE(shown);
    EXPECT_EQ(texts(), (QStringList{
                           "No hay registros que borrar. / Tabla de Enlazados Vacia.",
                           "Artículo Enlazado / Indique el código del artículo enlazado.",
                           "Artículo Enlazado / No existe ningún artículo con el código 99.",
                           "Aviso de Borrado / Está seguro de Borrar este Artículo Enlazado : COPA DE COÑAC",
                       }));
    // The panel filters the links table to the current composite, and closing the panel clears
    // that filter.
    EXPECT_EQ(dm->TB_ENLACES.Filter(), "") << "the panel's filter goes with it";
    dm->TB_ENLACES.First();
    std::vector<std::string> rows;
    for (; !dm->TB_ENLACES.Eof(); dm->TB_ENLACES.Next())
        rows.push_back(dm->TB_ENLACES.FieldByName("CODIGO").AsString() + ":" +
                       dm->TB_ENLACES.FieldByName("ENLAZADO").AsString() + "x" +
                       dm->TB_ENLACES.FieldByName("CANTIDAD").AsString());
    // Only CAFE stays under CARAJILLO, with quantity 1.00. The row added by hand under MENU DEL
    // DIA, with no quantity, is left as it was.
    EXPECT_EQ(rows, (std::vector<std::string>{"3:1x1.00", "4:1x"}));

    // btn_salir_todo leaves the panel and the form together.
    f->runComponents = [](catalogue::ComponentPanel& panel) { panel.buttonNamed("btn_salir_todo")->click(); };
    f->pressKey(Qt::Key_F8);
    EXPECT_FALSE(f->isVisible()) << "the panel's second button closes the form";
}

TEST_F(ArticleForm, PictureFromAFileOrTheDesigner) {
    auto f = open();
    catalogue::PicturePanel* picture = f->picture();
    // Files for the three picture cases: a 300 x 200 PNG, a text file, and a 1200 x 1200 BMP over
    // the 256 KB a button admits.
    const QByteArray png = korban::testing::pictureBytes(QSize(300, 200), Qt::darkGreen);
    writeAll(folder.file("tapa.png"), png.toStdString());
    writeAll(folder.file("notas.txt"), "no soy una imagen");
    const QByteArray huge = korban::testing::pictureBytes(QSize(1200, 1200), Qt::red, "BMP");
    writeAll(folder.file("movil.bmp"), huge.toStdString());
    QString chosen;
    // chooseFile stands in for the file dialog and returns the path the test set last.
    picture->chooseFile = [&](QWidget*, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Artículos - Localización del Gráfico"));
        return chosen;
    };

    // With the table empty and no record being edited, loading a picture does nothing.
    picture->loadPicture();
    EXPECT_EQ(dm->TB_ARTICULOS.IsEmpty(), true) << "browsing: nothing happens";
    newArticle(*f, QStringLiteral("TOSTA DE SALMON"), QStringLiteral("4,50"));
    f->pressKey(Qt::Key_F4);
    chosen = QString::fromStdString(folder.file("tapa.png"));
    picture->loadButton()->click();
    EXPECT_EQ(picture->view()->bytes(), png);
    // Neither bad file replaces the PNG already loaded, as the stored bytes show after F5.
    for (const char* file : {"notas.txt", "movil.bmp"}) {
        chosen = QString::fromStdString(folder.file(file));
        picture->loadPicture();
    }
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Imagen no válida / El fichero «notas.txt» no es una imagen.\r\r"
                                       "Elija una foto o un dibujo en formato JPEG, PNG, BMP o GIF."));
    // The size in KB is rounded up, so 1025 bytes gives 2, and is written with Spanish digit
    // grouping.
    const QString kb = QLocale(QLocale::Spanish, QLocale::Spain).toString((huge.size() + 1023) / 1024);
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Imagen demasiado grande / La imagen «movil.bmp» ocupa ") + kb +
                                    QStringLiteral(" KB y un botón admite como máximo 256 KB.")))
        << shown[1].toStdString();
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("PICTURE").AsBytes(), png.toStdString()) << "stored byte for byte";

    f->pressKey(Qt::Key_F4);
    // The designer hook checks the button's size and caption, sets a blue background and accepts.
    // The stored picture must then equal the design file in the application folder.
    picture->runDesigner = [](catalogue::TUDiseno& designer) {
        EXPECT_EQ(designer.windowTitle(), QStringLiteral("Carteleria / Botones de Artículos - Diseño Libre"));
        EXPECT_EQ(designer.Panel4->size(), QSize(252, 152));
        EXPECT_EQ(designer.Label4->text(), QStringLiteral("TOSTA DE SALMON"));
        designer.setBackground(QColor(30, 80, 200));
        designer.accept();
        return designer.result() == QDialog::Accepted;
    };
    picture->designButton()->click();
    f->pressKey(Qt::Key_F5);
    const std::string stored = dm->TB_ARTICULOS.FieldByName("PICTURE").AsBytes();
    EXPECT_EQ(stored, readAll(catalogue::DesignFile(settings.appFolder).toStdString()));
    const QImage designed = ui::PictureFromBytes(QByteArray::fromStdString(stored));
    EXPECT_EQ(designed.size(), QSize(252, 152));
    // JPEG data starts with the bytes FF D8 FF.
    EXPECT_EQ(stored.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG";
    // JPEG is lossy, so the blue channel may be some distance from 200.
    EXPECT_NEAR(designed.pixelColor(3, 3).blue(), 200, 12) << "the chosen background";

    f->pressKey(Qt::Key_F4);
    // Clearing while editing and then accepting stores an empty picture field.
    picture->clearButton()->click();
    f->pressKey(Qt::Key_F5);
    EXPECT_TRUE(dm->TB_ARTICULOS.FieldByName("PICTURE").AsBytes().empty());
}

TEST_F(ArticleForm, EmptyTableMessagesAndClosing) {
    auto f = open();
    // With no article, edit, delete, search and print each refuse with their own message.
    for (int key : {Qt::Key_F4, Qt::Key_F3, Qt::Key_F10, Qt::Key_F12}) f->pressKey(key);
    EXPECT_EQ(texts(), (QStringList{
                           "Tabla vacia. / No se puede Modificar: No hay ningun registro en la tabla.",
                           "No hay registros que Borrar. / Tabla de Artículos Vacia.",
                           "No hay registros que buscar. / Tabla de Artículos Vacia.",
                           "No hay registros que Imprimir. / Tabla de Artículos Vacia.",
                       }));
    newArticle(*f, QStringLiteral("AGUA"), QStringLiteral("1"));
    f->pressKey(Qt::Key_F4);
    // Escape is refused while a record is being edited. After F6, the delete warning is answered
    // Yes, and the final Escape closes the form.
    f->pressKey(Qt::Key_Escape);
    EXPECT_EQ(texts(), QStringList{"Operación Incompleta. / No se puede cerrar la ventana. Se está insertando/editando "
                                   "un registro."});
    f->pressKey(Qt::Key_F6);
    messages.scriptAnswer(MessageAnswer::Yes);
    f->pressKey(Qt::Key_F3);
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar el Artículo : AGUA"});
    f->pressKey(Qt::Key_Escape);
    // Closing the form closes every table it used, including the temporary articles table.
    for (store::TTzDbf* t : {&dm->TB_ARTICULOS, &dm->TB_FAMILIAS, &dm->TB_PROVEEDORES, &dm->TB_ENLACES,
                             &dm->TEMP_ARTICULOS})
        EXPECT_FALSE(t->Active()) << t->Name();
}

}  // namespace
