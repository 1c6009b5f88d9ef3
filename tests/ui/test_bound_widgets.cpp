// The widgets bound to table handles and the form pieces every file form shares: edit boxes
// that transform, refuse and report what their field cannot hold, leave rules and key actions,
// the memo box, the picture view and its scaling, and the
// file-form pattern's own buttons and companion tables.
#include "ui/db_edit.h"
#include "ui/db_memo.h"
#include "ui/db_picture.h"
#include "ui/maintenance_form.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include "common/test_files.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::ui;
using korban::testing::TempFolder;
using store::TTzDbf;

namespace {

// Drives the table-bound widgets against a real table file with simulated keys and clicks, and
// checks both what each widget shows and what lands in its field. Before each test the fixture
// opens a fresh items table in a temporary folder, with numeric, character, date and memo fields.
// The tests append records through that table and hand it to edit boxes, the memo, the picture
// view and a maintenance form subclass. One Qt application, created lazily, serves every test.
// TearDown puts the error mode back to Catch whatever a test set.
int argc = 1;
char name[] = "ui_bound_widgets_test";
char* argv[] = {name, nullptr};
// The application is created on the first call and never deleted, so all tests share it. argc and
// argv are globals because Qt keeps referring to them for as long as the application lives.
QApplication& app() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Encodes a solid-colour image as PNG bytes in memory, the form a picture field holds. For
// example, 400x100 red gives the wide picture used in the scaling checks.
QByteArray pngOf(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BoundWidgets : public ::testing::Test {
protected:
    // Catch is set before the table opens so that a failing open or write reports instead of
    // halting the run.
    void SetUp() override {
        app();
        store::setErrorMode(store::ErrorMode::Catch);
        table = std::make_unique<TTzDbf>("TB_ITEMS");
        table->DbfFileName = folder.file("items.dbf");
        // PRECIO, numeric 9 with 2 decimals, is the field the tests overflow with 1234567.
        table->DbfFields = {"CODIGO, N, 6, 0", "NOMBRE, C, 20, 0", "PRECIO, N, 9, 2", "ALTA, D, 8, 0",
                            "SALIDA, C, 1, 0", "NOTAS, M, 10, 0", "FOTO, M, 10, 0"};
        table->IndexList = {"DATOS_1,F,F,codigo", ""};
        table->Open();
    }
    void TearDown() override {
        table->Close();
        // Halt is the program's mode: a failed write must not reach it.
        store::setErrorMode(store::ErrorMode::Catch);
    }
    // Only code and name are set, so the memo and picture fields of such a record stay empty;
    // record 2 in the picture test relies on that.
    void addItem(int code, const char* nameText) {
        table->Append();
        table->FieldByName("CODIGO").SetAsInteger(code);
        table->FieldByName("NOMBRE").SetAsString(nameText);
        table->Post();
    }

    TempFolder folder;
    std::unique_ptr<TTzDbf> table;
};

// Typing into a box writes its field as the user types; what a field cannot take is kept out
// of it, whatever the error mode of the program.
TEST_F(BoundWidgets, EditBoxesWriteWhatTheirFieldCanHoldAndReportTheRest) {
    store::setErrorMode(store::ErrorMode::Halt);   // a failed write would end the program
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* price = new DbEdit(&form);
    auto* date = new DbEdit(&form);
    auto* other = new DbEdit(&form);
    for (DbEdit* e : {price, date, other}) layout->addWidget(e);
    price->bind(table.get(), "PRECIO");
    date->bind(table.get(), "ALTA");
    // The third box only takes focus away, and that focus change is what makes the other two leave
    // and write.
    other->bind(table.get(), "NOMBRE");
    // A typed "." arrives as the decimal comma, so "12.5" is entered as "12,5" and stored as
    // 12.50.
    price->setKeyTransform(DbEdit::pointAsComma);
    QStringList refused;
    int leaves = 0;
    for (DbEdit* e : {price, date}) {
        // Only price and date are connected, so the eight cases give exactly eight leaves.
        QObject::connect(e, &DbEdit::invalidValue, [&](const QString& text) { refused << text; });
        QObject::connect(e, &DbEdit::left, [&] { ++leaves; });
    }
    form.show();
    form.activateWindow();
    // Focus changes, and so the leave handling, need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Append puts the table into editing so the boxes accept typing; the Cancel at the end
    // discards the record.
    table->Append();

    struct Case {
        DbEdit* box;
        const char* typed;
        const char* stored;   // the field afterwards
        bool refused;
    };
    const Case cases[] = {
        {price, "12.5", "12.50", false},          // "." typed as the decimal comma
        {price, "-", "", true},                   // a lone sign is no number
        {price, "1234567", "", true},             // too large for N 9.2
        {price, "-3,25", "-3.25", false},
        {date, "14/03/2026", "14/03/2026", false},
        {date, "14/03/202", "", true},            // half a year
        {date, "31/02/2026", "", true},           // no such day
        {date, "1/4/26", "01/04/2026", false},
    };
    for (const Case& c : cases) {
        // Clearing first means a refused case reads back empty rather than the previous case's
        // value.
        table->FieldByName(c.box == price ? "PRECIO" : "ALTA").Clear();
        c.box->setFocus();
        refused.clear();
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        // Moving focus out is what triggers the write and the leave rule for the box just typed
        // into.
        other->setFocus();
        const std::string stored = table->FieldByName(c.box == price ? "PRECIO" : "ALTA").AsString();
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(refused.size(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            EXPECT_EQ(c.box->text(), QString()) << "the box shows the stored value again";
        }
    }
    EXPECT_EQ(leaves, 8) << "each leave runs the leave rule";
    table->Cancel();
}

TEST_F(BoundWidgets, KeyTransformsFiltersAndKeyActionsActOnlyWhileEditing) {
    addItem(1, "UNO");
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* salida = new DbEdit(&form);
    layout->addWidget(salida);
    salida->bind(table.get(), "SALIDA");
    salida->setUpperCase(true);
    // Any key but S or N types "N".
    salida->setKeyTransform([](QChar c, const QString&) {
        const QChar u = c.toUpper();
        return u == QLatin1Char('S') ? u : QChar(QLatin1Char('N'));
    });
    int searches = 0;
    salida->setKeyAction(Qt::Key_F10, [&] { ++searches; });
    form.show();

    // Until Edit the table is browsing, so neither the typed key nor F10 has any effect.
    QTest::keyClicks(salida, QStringLiteral("s"));
    QTest::keyClick(salida, Qt::Key_F10);
    EXPECT_EQ(salida->text(), QString()) << "browsing: nothing is typed";
    EXPECT_EQ(searches, 0);
    table->Edit();
    // After each key the box holds one letter, the transformed and upper-cased last key: "x" and
    // "7" become "N", while "s" and "S" stay "S".
    const std::pair<const char*, const char*> keys[] = {{"s", "S"}, {"x", "N"}, {"S", "S"}, {"7", "N"}};
    for (const auto& [typed, shown] : keys) {
        QTest::keyClicks(salida, QString::fromLatin1(typed));
        EXPECT_EQ(salida->text(), QString::fromLatin1(shown)) << typed;
    }
    QTest::keyClick(salida, Qt::Key_F10);
    EXPECT_EQ(searches, 1);
    table->Post();
    // Post writes the last letter shown, the "N" from typing "7".
    EXPECT_EQ(table->FieldByName("SALIDA").AsString(), "N");
}

TEST_F(BoundWidgets, MemoAndPictureFollowTheRecord) {
    const QByteArray red = pngOf(QSize(400, 100), Qt::red);
    addItem(1, "UNO");
    table->Edit();
    table->FieldByName("FOTO").SetAsBytes(std::string(red.constData(), static_cast<size_t>(red.size())));
    table->FieldByName("NOTAS").SetAsString("PRIMERA LINEA\nSEGUNDA");
    table->Post();
    addItem(2, "DOS");

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* memo = new DbMemo(&form);
    auto* picture = new DbPicture(&form);
    layout->addWidget(memo);
    layout->addWidget(picture);
    memo->bind(table.get(), "NOTAS");
    memo->setUpperCase(true);
    picture->bind(table.get(), "FOTO");
    picture->setFixedSize(200, 120);
    form.show();

    // Appending record 2 left it current, and the widgets show the current record.
    EXPECT_FALSE(picture->hasPicture()) << "record 2 has none";
    // Moving to the first record updates both widgets without any call on them.
    table->First();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("PRIMERA LINEA\nSEGUNDA"));
    EXPECT_TRUE(picture->hasPicture());
    EXPECT_EQ(picture->bytes(), red);

    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("PRIMERA LINEA\nSEGUNDA")) << "browsing: read only";
    table->Edit();
    // Moving to the end puts the new text after "SEGUNDA", and upper-casing turns " y mas" into "
    // Y MAS".
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" y mas"));
    table->Post();
    EXPECT_EQ(table->FieldByName("NOTAS").AsString(), "PRIMERA LINEA\nSEGUNDA Y MAS");

    // A wide picture fitted into a button: proportions kept, centred, exactly the asked size.
    const QPixmap fitted = ScaledPicture(red, QSize(100, 100), 2.0);
    // The checks treat the result as 100x100 logical at a 2.0 pixel ratio, so 200x200 image
    // pixels. The 4:1 picture fits as 100x25 logical, which is 200x50 pixels in rows 75 to 124. So
    // (100,100) falls inside the picture and (100,10) falls above it.
    EXPECT_EQ(fitted.deviceIndependentSize(), QSizeF(100, 100));
    const QImage image = fitted.toImage();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red)) << "the middle is the picture";
    EXPECT_EQ(image.pixelColor(100, 10).alpha(), 0) << "above it, transparent";
    // Bytes that do not decode as an image give a null pixmap.
    EXPECT_TRUE(ScaledPicture(QByteArray("not a picture"), QSize(50, 50)).isNull());
}

// A file form of the shared pattern over the test table, with one button of its own.
class ItemsForm : public MaintenanceForm {
public:
    ItemsForm(TTzDbf& t, MessageService& m, bool nested)
        : MaintenanceForm("TF_Items", " Mantenimiento de Prueba", t, m, MaintenanceTexts{}, nested, nullptr) {
        // A Browsing button shows only outside editing and an Editing button only inside it. F8 is
        // pressed in both states to check its key follows the button's visibility.
        addBarButton("btn_extra", "Extra", "F8", Qt::Key_F8, Shown::Browsing, [this] { ++extra; });
        addBarButton("btn_editar_extra", "Sólo editando", "", 0, Shown::Editing, [this] { ++editingOnly; });
    }
    // Holds the last state the form reported; it is -1 until the first report.
    void stateShown(bool editing) override { lastShown = editing ? 1 : 0; }
    int extra = 0, editingOnly = 0, lastShown = -1;
};

TEST_F(BoundWidgets, FormButtonsOfItsOwnAndCompanionTables) {
    addItem(1, "UNO");
    TTzDbf names("TB_NAMES");
    names.DbfFileName = folder.file("names.dbf");
    names.DbfFields = {"CODIGO, N, 6, 0"};
    TTzDbf broken("TB_BROKEN");
    // A folder sits where this table's file should be, so opening the table fails.
    std::filesystem::create_directories(folder.path() / "broken.dbf");
    broken.DbfFileName = folder.file("broken.dbf");
    broken.DbfFields = {"CODIGO, N, 6, 0"};
    RecordingMessageService messages;
    // A form that is not nested opens its table itself, so the table starts closed.
    table->Close();
    {
        ItemsForm f(*table, messages, false);
        f.show();
        // Opening companions opens the table and sets it to hide deleted records.
        ASSERT_TRUE(f.model().openCompanions({&names}));
        EXPECT_TRUE(names.Active());
        EXPECT_TRUE(names.HideDeletedRecs);
        EXPECT_TRUE(f.buttonNamed("btn_extra")->isVisible());
        EXPECT_FALSE(f.buttonNamed("btn_editar_extra")->isVisible());
        f.pressKey(Qt::Key_F8);
        EXPECT_EQ(f.extra, 1);
        // F4 switches the form into editing, which swaps which of the two bar buttons is shown.
        f.pressKey(Qt::Key_F4);
        EXPECT_EQ(f.lastShown, 1);
        EXPECT_FALSE(f.buttonNamed("btn_extra")->isVisible());
        EXPECT_TRUE(f.buttonNamed("btn_editar_extra")->isVisible());
        f.pressKey(Qt::Key_F8);
        EXPECT_EQ(f.extra, 1) << "its key acts only where the button shows";
        f.buttonNamed("btn_editar_extra")->click();
        EXPECT_EQ(f.editingOnly, 1);
        // After these two keys the form has closed, taking with it its own table and the companion
        // it opened.
        f.pressKey(Qt::Key_F6);
        f.pressKey(Qt::Key_Escape);
        EXPECT_FALSE(table->Active());
        EXPECT_FALSE(names.Active()) << "closed with the form that opened it";
    }
    {
        names.Open();   // the caller's
        table->Open();
        // A nested form works over tables the caller already opened, so Escape leaves both of them
        // open.
        ItemsForm f(*table, messages, true);
        ASSERT_TRUE(f.model().openCompanions({&names}));
        f.pressKey(Qt::Key_Escape);
        EXPECT_TRUE(names.Active()) << "the caller's table stays open";
        EXPECT_TRUE(table->Active());
        names.Close();
        table->Close();
    }
    {
        // The previous block closed the table, so this form opens it itself.
        ItemsForm f(*table, messages, false);
        messages.clear();
        // The second companion cannot open, so the call fails as a whole. It shows one message,
        // marks the table closed in the state pane, and closes again what it had opened.
        EXPECT_FALSE(f.model().openCompanions({&names, &broken}));
        EXPECT_EQ(messages.titles(), QStringList{"Operación Incompleta."});
        EXPECT_EQ(f.statePane()->text(), QStringLiteral(" Error: Tabla cerrada"));
        EXPECT_FALSE(f.opened());
        EXPECT_FALSE(table->Active()) << "what the form opened is closed again";
        EXPECT_FALSE(names.Active());
    }
    // Reopened so that TearDown closes an open table.
    table->Open();
}

}  // namespace
