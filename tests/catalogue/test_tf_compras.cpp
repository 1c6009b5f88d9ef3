// The goods receipt: a note through its model (number checks, provider, lines, finishing,
// deleting with the stock given back, a deleted number used again, the header lock against
// another process), and the window's wiring (states, pictures, the not-found notice and tone,
// key filters, Esc, closing refused while editing, opening failures), and the printed note.
#include "catalogue/tf_compras.h"
#include "catalogue/tprn_alb_compra.h"

#include "catalogue_fixture.h"

#include "reports/report_output.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using catalogue::PurchaseNotes;
using korban::testing::CatalogueTest;

namespace {

// Records each tone as "hertz/millisecondsxtimes" instead of playing it, so play(900, 100, 10)
// gives "900/100x10".
class RecordingTone : public catalogue::TonePlayer {
public:
    explicit RecordingTone(std::vector<std::string>& played) : played_(played) {}
    void play(int hertz, int milliseconds, int times) override {
        played_.push_back(std::to_string(hertz) + "/" + std::to_string(milliseconds) + "x" + std::to_string(times));
    }

private:
    // A reference into the test's vector, which must outlive the form that owns this player after
    // setTonePlayer.
    std::vector<std::string>& played_;
};

class GoodsReceipt : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Later checks show the stocks these articles start with: 10 for beer and 0 for wine. Only
        // the returned codes are kept for entering lines.
        beer = addArticle("1", "2.00", 1, "10", "0.80");
        wine = addArticle("2", "3.00", 2, "0", "1.21");
        dm->TB_ARTICULOS.Close();
        provider = addParty(dm->TB_PROVEEDORES, "BEBIDAS DEL NORTE");
        {
            OpenForTest open(dm->TB_PROVEEDORES);
            // FindExact takes the provider's code as text; the tax number set here is what
            // providerCif returns later.
            dm->TB_PROVEEDORES.FindExact(std::to_string(provider));
            dm->TB_PROVEEDORES.Edit();
            dm->TB_PROVEEDORES.FieldByName("NIF").SetAsString("B12345678");
            dm->TB_PROVEEDORES.Post();
        }
    }
    using OpenForTest = korban::testing::OpenForTest;

    // A whole note through the model: number, provider, then lines "qty:code:cost:price".
    void enterNote(PurchaseNotes& notes, const QString& number, const QString& providerCode,
                   const std::vector<std::array<QString, 4>>& lines) {
        // A fatal assertion here returns from this helper only, not from the calling test, because
        // gtest's ASSERT macros return from the void function they are in.
        notes.newNote();
        ASSERT_TRUE(notes.leaveNumber(number));
        ASSERT_TRUE(notes.leaveProvider(providerCode));
        for (const auto& l : lines) {
            ASSERT_TRUE(notes.lines().setQuantity(l[0]));
            notes.lines().enterReference();
            // Looks the article up from the code typed as text, while the main test picks it with
            // chooseArticle.
            ASSERT_EQ(notes.lines().setReference(l[1]), catalogue::LineEntry::Lookup::Found);
            ASSERT_TRUE(notes.lines().setAmount("COSTOI_EU", "Costo Uds.", l[2]));
            ASSERT_TRUE(notes.lines().setAmount("VENTAFI_EU", "PVP", l[3]));
            ASSERT_TRUE(notes.completeLine());
        }
        // Finishing drops the line left pending after the last completeLine.
        notes.finishNote();
    }
    std::vector<std::string> noteNumbers(PurchaseNotes& notes) {
        std::vector<std::string> out;
        store::TTzDbf& h = notes.headers();
        // Walks the headers from First to Eof, which leaves the header cursor past the last note.
        for (h.First(); !h.Eof(); h.Next()) out.push_back(h.FieldByName("N_ALBARAN").AsString());
        return out;
    }
    int lineCount(PurchaseNotes& notes) {
        int n = 0;
        store::TTzDbf& l = notes.lines().lines();
        // Counts what the lines table shows, which is only the current note's lines (A1's one
        // line, not A10's two).
        for (l.First(); !l.Eof(); l.Next()) ++n;
        return n;
    }

    std::int64_t beer = 0, wine = 0, provider = 0;
};

TEST_F(GoodsReceipt, ANoteFromNumberToDeletion) {
    PurchaseNotes notes(*dm, settings, messages);
    ASSERT_TRUE(notes.open());
    EXPECT_EQ(notes.statusText(), " Consultando un registro");
    EXPECT_FALSE(notes.hasNote());

    notes.newNote();
    EXPECT_EQ(notes.statusText(), " Añadiendo una Compra.");
    EXPECT_EQ(notes.headers().FieldByName("FECHA").AsString(), "14/03/2026");
    // The number: empty refused; the provider: unknown refused and set to 0, 0 accepted.
    EXPECT_FALSE(notes.leaveNumber("   "));
    EXPECT_EQ(texts(), QStringList{"Valor Incorrecto. / Debe escribir el número del albarán."});
    // The blanks around the number are trimmed before it is checked and stored.
    ASSERT_TRUE(notes.leaveNumber("  F-101 "));
    EXPECT_FALSE(notes.leaveProvider("999"));
    EXPECT_EQ(texts(), QStringList{"Proveedor no encontrado. / No existe ese Proveedor."});
    // An unknown provider code is not kept; the field is reset to 0, and 0 itself is then accepted
    // as a provider.
    EXPECT_EQ(notes.headers().FieldByName("PROVEEDOR").AsInteger(), 0);
    ASSERT_TRUE(notes.leaveProvider(QString::number(provider)));
    EXPECT_EQ(notes.providerName(), "BEBIDAS DEL NORTE");
    EXPECT_EQ(notes.providerCif(), "B12345678");
    EXPECT_TRUE(notes.lines().inserting()) << "a note without lines starts a new line";

    // Lines: 5 beers and 2 wines; the stock moves at each store.
    for (const auto& [qty, code, cost, price] : {std::tuple{"5", beer, "1,10", "2"}, std::tuple{"2", wine, "1,21", "3,50"}}) {
        ASSERT_TRUE(notes.lines().setQuantity(qty));
        notes.lines().enterReference();
        ASSERT_EQ(notes.lines().chooseArticle(code), catalogue::LineEntry::Lookup::Found);
        ASSERT_TRUE(notes.lines().setAmount("COSTOI_EU", "Costo Uds.", cost));
        ASSERT_TRUE(notes.lines().setAmount("VENTAFI_EU", "PVP", price));
        ASSERT_TRUE(notes.completeLine());
    }
    // The stock moves when each line is completed, not when the note is finished: 10 + 5 = 15 and
    // 0 + 2 = 2.
    EXPECT_EQ(stockOf(beer), "15.00");
    EXPECT_EQ(stockOf(wine), "2.00");
    notes.finishNote();
    EXPECT_EQ(notes.statusText(), " Consultando un registro");
    EXPECT_EQ(notes.headers().FieldByName("N_ALBARAN").AsString(), "F-101") << "stored trimmed";
    EXPECT_EQ(notes.headers().FieldByName("C_PROVEEDO").AsString(), std::to_string(provider));
    EXPECT_EQ(lineCount(notes), 2) << "the pending line was dropped";
    // Totals are in cents: 5 × 1,10 = 5,50 gives 550, and 2 × 1,21 = 2,42 gives 242.
    EXPECT_EQ(notes.lines().totals().total, 550 + 242);
    {
        OpenForTest open(dm->TB_PROVEEDORES);
        dm->TB_PROVEEDORES.FindExact(std::to_string(provider));
        // Finishing the note also writes the note's date into the provider's last purchase.
        EXPECT_EQ(dm->TB_PROVEEDORES.FieldByName("ULT_COMPRA").AsString(), "14/03/2026");
    }

    // The same number again is refused, whatever blanks surround it.
    notes.newNote();
    // The trailing blank is trimmed before the duplicate check, so this clashes with the stored
    // "F-101".
    EXPECT_FALSE(notes.leaveNumber("F-101 "));
    const QStringList repeated = texts();
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_TRUE(repeated[0].contains("Ya hay un albarán con el número F-101")) << repeated[0].toStdString();
    notes.finishNote();
    // The refused note never got past its number, so only the first header remains.
    EXPECT_EQ(noteNumbers(notes).size(), 1u) << "a note left before its provider is not stored";

    // Modify: the number stays, the provider box is where it starts.
    ASSERT_TRUE(notes.modifyNote());
    EXPECT_EQ(notes.statusText(), " Modificando una Venta.");
    EXPECT_FALSE(notes.insertingNote());
    // Provider 0 is accepted here as well, and leaving the provider puts the current line into
    // edit.
    ASSERT_TRUE(notes.leaveProvider("0"));
    EXPECT_TRUE(notes.lines().typing()) << "the current line goes into edit";
    notes.finishNote();
    EXPECT_EQ(notes.headers().FieldByName("PROVEEDOR").AsInteger(), 0);
    EXPECT_EQ(stockOf(beer), "15.00") << "a line put in edit and dropped moves nothing";

    // Delete: No keeps it; Yes deletes the lines with their stock, the prices they set stay.
    messages.scriptAnswer(ui::MessageAnswer::No);
    EXPECT_FALSE(notes.deleteNote());
    EXPECT_EQ(texts(), QStringList{"Aviso de Borrado / Esta seguro de Borrar la compra : F-101"});
    EXPECT_TRUE(notes.deleteNote());
    // Deleting takes back both lines' quantities: 15 - 5 = 10 and 2 - 2 = 0.
    EXPECT_EQ(stockOf(beer), "10.00");
    EXPECT_EQ(stockOf(wine), "0.00");
    {
        OpenForTest open(dm->TB_ARTICULOS);
        dm->TB_ARTICULOS.FindExact(std::to_string(wine));
        // The wine's sale price keeps the 3.50 that its line's price set, even though the line is
        // gone.
        EXPECT_EQ(dm->TB_ARTICULOS.FieldByName("PVP0_EU").AsString(), "3.50");
    }
    EXPECT_FALSE(notes.hasNote());
    // Drains the delete messages so that only the empty-table message is checked next.
    texts();
    EXPECT_FALSE(notes.deleteNote());
    EXPECT_EQ(texts(), QStringList{"Operación Incompleta. / No se puede Borrar: No hay ninguna compra en la tabla."});

    // The deleted number entered again shows, with its own lines only.
    enterNote(notes, "F-101", QString::number(provider), {{"3", QString::number(beer), "1", "2"}});
    EXPECT_EQ(noteNumbers(notes), std::vector<std::string>{"F-101"});
    EXPECT_EQ(lineCount(notes), 1);
    EXPECT_EQ(stockOf(beer), "13.00");
    // Search trims the text like the number box and matches whole numbers only, so "F-10" does not
    // find "F-101".
    EXPECT_TRUE(notes.findNote(" F-101"));
    EXPECT_FALSE(notes.findNote("F-10"));
}

TEST_F(GoodsReceipt, NotesAreFoundAndBrowsedByExactNumber) {
    PurchaseNotes notes(*dm, settings, messages);
    ASSERT_TRUE(notes.open());
    // Provider "0" stands for no provider, so no provider record is needed here.
    enterNote(notes, "A1", "0", {{"1", QString::number(beer), "1", "2"}});
    enterNote(notes, "A10", "0", {{"2", QString::number(beer), "1", "2"}, {"1", QString::number(wine), "1", "3"}});
    // A note with no lines is still stored, which makes three headers.
    enterNote(notes, "A", "0", {});
    // Position reads "current : count".
    EXPECT_EQ(notes.position(), "3 : 3") << "on the note just entered";
    EXPECT_EQ(lineCount(notes), 0);
    // An exact search on "A1" must not land on "A10"; the single line shown tells the two apart.
    ASSERT_TRUE(notes.findNote("A1"));
    EXPECT_EQ(lineCount(notes), 1) << "A1's lines, not A10's";
    // Steps to the next header in the table's order, here A10, and shows its lines.
    notes.moveNote(1);
    EXPECT_EQ(notes.headers().FieldByName("N_ALBARAN").AsString(), "A10");
    EXPECT_EQ(lineCount(notes), 2);
    // The total sums costs, not prices: 2 × 1 + 1 × 1 = 3,00, that is 300 cents.
    EXPECT_EQ(notes.lines().totals().total, 200 + 100);
}

// Another workstation (a child process) holds a note in edit: this one can neither modify
// nor delete it and is told so at once.
TEST_F(GoodsReceipt, ANoteInEditElsewhereIsRefusedAtOnce) {
    {
        // The note is stored and this model destroyed before the fork, so the child finds a stored
        // note that no model here holds.
        PurchaseNotes notes(*dm, settings, messages);
        ASSERT_TRUE(notes.open());
        enterNote(notes, "B-7", "0", {{"1", QString::number(beer), "1", "2"}});
    }
    // The pipe lets the child report when it holds the note in edit. The parent waits on it
    // instead of guessing a delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child destroys its copy of the parent's data module and opens its own tables on the
        // same state, as a second workstation would.
        dm.reset();
        data::TDM_TABLAS tables(state);
        // A separate message service keeps the child's messages out of the parent's record.
        ui::RecordingMessageService quiet;
        PurchaseNotes other(tables, settings, quiet);
        const bool ok = other.open() && other.modifyNote();
        // '1' is sent only when both opening and entering edit succeeded.
        const char c = ok ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        // Sleeping keeps the edit lock held while the parent tries; the parent kills the child
        // well before it wakes. _exit skips the destructors and exit handlers copied from the
        // parent.
        sleep(30);
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has written its one byte.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    {
        PurchaseNotes notes(*dm, settings, messages);
        ASSERT_TRUE(notes.open());
        // Both refusals come at once, each with its own message, and the note stays current.
        EXPECT_FALSE(notes.modifyNote());
        EXPECT_FALSE(notes.deleteNote());
        const QStringList shown = texts();
        ASSERT_EQ(shown.size(), 2);
        for (const QString& t : shown) EXPECT_THAT(t.toStdString(), ::testing::HasSubstr("se está modificando en otro puesto"));
        EXPECT_TRUE(notes.hasNote());
    }
    // SIGKILL gives the child no chance to release anything itself, so only the process ending can
    // free the lock. waitpid reaps the child before the lock is tested again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The lock went with the process.
    PurchaseNotes notes(*dm, settings, messages);
    ASSERT_TRUE(notes.open());
    EXPECT_TRUE(notes.modifyNote());
    notes.finishNote();
}

TEST_F(GoodsReceipt, TheWindowFollowsTheNote) {
    std::vector<std::string> tones;
    catalogue::TF_Compras form(*dm, settings, messages);
    ASSERT_TRUE(form.opened());
    // The recording player replaces the form's own, so the tone can be checked without sound.
    form.setTonePlayer(std::make_unique<RecordingTone>(tones));
    form.show();
    // Every listed box must carry an accessible name.
    for (const char* name : {"FECHA", "N_ALBARAN", "PROVEEDOR", "NOMBRE", "CIF", "CANTIDAD", "REFERENCIA", "DESCRIPCIO",
                             "COSTOI_EU", "COSTO_TT_EU", "VENTAFI_EU"})
        EXPECT_FALSE(form.box(name)->accessibleName().isEmpty()) << name;
    // The state picture is identified by its object name: img_consulta while browsing,
    // img_insertar while adding.
    EXPECT_EQ(form.statePicture()->objectName(), "img_consulta");
    EXPECT_FALSE(form.findChild<QWidget*>("pn_lineas")->isVisible());

    // F2 starts a new note. processEvents lets the queued focus and visibility updates run before
    // the checks.
    QTest::keyClick(&form, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(form.statusText(), " Añadiendo una Compra.");
    EXPECT_TRUE(form.findChild<QWidget*>("pn_lineas")->isVisible());
    EXPECT_FALSE(form.findChild<QWidget*>("btn_insertar")->isVisible());
    QLineEdit* number = form.box("N_ALBARAN");
    EXPECT_FALSE(number->isReadOnly());
    number->setFocus();
    QTest::keyClicks(number, "N-1");
    form.box("PROVEEDOR")->setFocus();
    QTest::keyClicks(form.box("PROVEEDOR"), "0a");
    EXPECT_EQ(form.box("PROVEEDOR")->text(), "0") << "digits only";
    form.box("CANTIDAD")->setFocus();   // leaving the provider stores the note
    QApplication::processEvents();
    EXPECT_EQ(form.statePicture()->objectName(), "img_insertar");
    QLineEdit* quantity = form.box("CANTIDAD");
    quantity->setFocus();
    // From "2.5-x" the point and the letter are dropped and the minus is kept, giving "25-".
    QTest::keyClicks(quantity, "2.5-x");
    EXPECT_EQ(quantity->text(), "25-") << "no decimals on this workstation: no comma, no letters";
    quantity->clear();
    QTest::keyClicks(quantity, "2");

    // An unknown reference: the notice, the tone, the box emptied; nothing typed under it.
    QLineEdit* reference = form.box("REFERENCIA");
    reference->setFocus();
    QApplication::processEvents();
    // From "9w9" the letter is refused, leaving "99".
    QTest::keyClicks(reference, "9w9");
    EXPECT_EQ(reference->text(), "99") << "W is refused";
    // Leaving the reference box looks up "99", which is no article.
    form.box("COSTOI_EU")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form.notice()->isVisible());
    // A single tone: 900 Hz for 100 ms, ten times.
    EXPECT_EQ(tones, std::vector<std::string>{"900/100x10"});
    EXPECT_EQ(reference->text(), "");
    // While the notice is shown, typing in the reference box is ignored.
    QTest::keyClicks(reference, "1");
    EXPECT_EQ(reference->text(), "");
    // Esc closes the notice but keeps the note in edit.
    QTest::keyClick(reference, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form.notice()->isVisible());
    EXPECT_TRUE(form.model().editing());

    // A known one, then the cost and the price complete the line.
    reference->setFocus();
    QTest::keyClicks(reference, QString::number(beer));
    form.box("COSTOI_EU")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.box("DESCRIPCIO")->text(), "Articulo 1");
    QLineEdit* cost = form.box("COSTOI_EU");
    cost->selectAll();
    QTest::keyClicks(cost, "1.10");
    // The point typed in the cost appears as a comma.
    EXPECT_EQ(cost->text(), "1,10");
    form.box("VENTAFI_EU")->setFocus();
    QApplication::processEvents();
    // Moving to the price computes the line's total cost: 2 × 1,10 = 2,20.
    EXPECT_EQ(form.box("COSTO_TT_EU")->text(), "2,20");
    // Going back to the quantity completes the line. Beer's stock goes from 10 to 12, and the note
    // total shows 2,20.
    form.box("CANTIDAD")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(stockOf(beer), "12.00");
    EXPECT_EQ(form.findChild<QLabel*>("lb_total")->text(), "Total Albarán :  2,20");

    // Closing is refused while the note is edited; Esc in the quantity ends the note.
    form.reject();
    EXPECT_THAT(texts(), ::testing::Contains(QString("Operación Incompleta. / No se puede cerrar la ventana. Se está "
                                                     "insertando/editando un registro.")));
    EXPECT_TRUE(form.isVisible());
    // Esc in the quantity box drops the pending line and ends the note, leaving one stored note at
    // position "1 : 1 ".
    QTest::keyClick(form.box("CANTIDAD"), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(form.statusText(), " Consultando un registro");
    EXPECT_EQ(form.statePicture()->objectName(), "img_consulta");
    EXPECT_TRUE(form.findChild<QWidget*>("btn_insertar")->isVisible());
    EXPECT_EQ(form.findChild<QLabel*>("status_posicion")->text(), "1 : 1 ");
    // In browse, Esc closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(GoodsReceipt, OpeningFailuresSayWhichFile) {
    // The lines file replaced by something that is not a table.
    const std::filesystem::path lines = dm->FileOf(dm->TB_COMPRAS_DET);
    std::filesystem::create_directories(lines.parent_path());
    { std::ofstream(lines) << "not a table"; }
    catalogue::TF_Compras form(*dm, settings, messages);
    EXPECT_FALSE(form.opened());
    EXPECT_EQ(texts(), QStringList{"Operación Incompleta. / Se ha producido un Error: \nNo se puede abrir el Fichero de "
                                   "Compras Detalle"});
    EXPECT_EQ(form.statusText(), " Error: Tabla cerrada");
    EXPECT_FALSE(dm->TB_ARTICULOS.Active()) << "what was opened is closed again";
}

TEST_F(GoodsReceipt, ThePrintedNote) {
    PurchaseNotes notes(*dm, settings, messages);
    ASSERT_TRUE(notes.open());
    std::vector<std::array<QString, 4>> many;
    // Sixty lines alternate wine (even i) and beer (odd i), each 3 units at a cost of 0,335. That
    // is enough lines to reach a second page.
    for (int i = 0; i < 60; ++i) many.push_back({"3", QString::number(i % 2 ? beer : wine), "0,335", "2"});
    enterNote(notes, "P-55", QString::number(provider), many);
    catalogue::PurchaseNoteHead head{"P-55", store::Date::fromYmd(2026, 3, 14), "BEBIDAS DEL NORTE", "B12345678", provider};
    QTemporaryDir out;
    const QString pdf = out.filePath("nota.pdf");
    {
        // The report reads the note's lines table directly and is destroyed once the PDF is
        // written.
        catalogue::Tprn_alb_compra report(notes.lines().lines(), head, false, {});
        ASSERT_TRUE(reports::WriteReportPdf(report, pdf));
    }
    QProcess text;
    // pdftotext must be installed. With -layout it keeps the columns, and "-" sends the text to
    // standard output.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Albaran de Compra", "Albaran nº P-55", "sábado, 14 de marzo", "de 2026", "BEBIDAS DEL NORTE",
                                 "B12345678", "Pagina 2", "Uds.", "Artículo", "Costo", "Total"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    // Each line 3 x 0.34 (the cost with tax) = 1.02; the total is the sum of the printed lines.
    EXPECT_TRUE(printed.contains("0,34")) << "the cost with tax";
    EXPECT_TRUE(printed.contains("1,02"));
    // 60 × 1,02 = 61,20. On failure the first 2000 characters of the text are printed.
    EXPECT_TRUE(printed.contains("61,20")) << printed.toStdString().substr(0, 2000);
    // The date text has two leading blanks, two trailing blanks and two blanks before the year's
    // "de".
    EXPECT_EQ(catalogue::PurchaseNoteDate(store::Date::fromYmd(2026, 3, 14)), "  sábado, 14 de marzo  de 2026");
}

}  // namespace
