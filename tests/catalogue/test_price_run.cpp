// The price run: the new pair of an article in both price modes, from the sale price or the
// cost, raised or lowered; a run over the article file that changes every live article or none
// (a price too large, another process holding the file, a write failing at any point, a process
// killed before the new file replaces the old); and the dialog's checks.
#include "catalogue/price_run.h"
#include "catalogue/tm_tarifa.h"

#include "ui/input_boxes.h"

#include "catalogue_fixture.h"

#include "store/file_io.h"

#include <gmock/gmock.h>

#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using catalogue::ArticlePrices;
using catalogue::PriceChange;
using catalogue::PriceRun;
using korban::testing::CatalogueTest;
using korban::testing::OpenForTest;

namespace {

// One row of the NewPrices table: an article's prices, the change asked for, which price of the
// pair is typed, and the net and gross expected back, all in cents.
struct PairCase {
    const char* what;
    ArticlePrices article;   // net, gross, cost, gross cost (cents), rate
    PriceChange change;      // from cost, increase, percent
    // True when the gross price is the typed one and the net is derived from it by the rate; false
    // the other way round, as the fourth and sixth rows show.
    bool grossTyped;
    std::int64_t net, gross;
};

// Worked rows: 200 gross raised 10 % is 220, and its net is 220 / 1.10 = 200. From the cost, the
// typed price starts at the cost of the same kind, 100 net or 110 gross, so +50 % gives 150 and
// 165 either way. 100 gross at 21 % leaves a net of 82.64, rounded to 83. Raised 10 %, 5 and -5
// become 5.5 and -5.5, rounded to 6 and -6.
TEST(NewPrices, EachModeBaseAndOperation) {
    const PairCase cases[] = {
        {"gross typed, +10 % of 2.00", {182, 200, 0, 0, 10}, {false, true, 10}, true, 200, 220},
        {"0.05 +10 % is 0.055, half away from zero", {5, 5, 0, 0, 0}, {false, true, 10}, true, 6, 6},
        {"-100 % gives nothing", {182, 200, 100, 110, 10}, {false, false, 100}, true, 0, 0},
        {"net typed, cost 1.00 at 10 % +50 %", {0, 0, 100, 110, 10}, {true, true, 50}, false, 150, 165},
        {"gross typed takes the cost with tax", {0, 0, 100, 110, 10}, {true, true, 50}, true, 150, 165},
        {"net typed, -10 % of the net price", {100, 110, 0, 0, 10}, {false, false, 10}, false, 90, 99},
        {"the net price follows rounded once: 1.00 at 21 %", {0, 100, 0, 0, 21}, {false, true, 0}, true, 83, 100},
        {"negative amounts round away from zero too", {-5, -5, 0, 0, 0}, {false, true, 10}, true, -6, -6},
    };
    for (const PairCase& c : cases) {
        const catalogue::PricePair p = catalogue::NewPrices(c.article, c.change, c.grossTyped);
        EXPECT_EQ(p.net, c.net) << c.what;
        EXPECT_EQ(p.gross, c.gross) << c.what;
    }
    // FitsPrice is checked at its edges: 99999999 is the largest value accepted, one more is
    // refused, and so is -10000000.
    EXPECT_TRUE(catalogue::FitsPrice(99999999));
    EXPECT_FALSE(catalogue::FitsPrice(100000000));
    EXPECT_FALSE(catalogue::FitsPrice(-10000000));
}

// Reads the whole file as raw bytes, so a test can tell a file left untouched from one changed in
// any byte.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets up an articles file with three live articles and one deleted one. Codes follow the order of
// adding: CAÑA 1, VINO 2, the deleted BORRADO 3 and AGUA 4.
class PriceRunTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // In mode "I" the run raises the gross price and derives the net; the net-mode test below
        // switches to "N".
        settings.priceMode = "I";
        // The adds below need the table open; the open lasts only for the rest of SetUp.
        OpenForTest open(dm->TB_ARTICULOS);
        add("CAÑA", 1, "1.82", "2.00", "0.64", "0.70", true);
        add("VINO", 2, "2.07", "2.50", "1.00", "1.21", false);
        add("BORRADO", 1, "1.00", "1.10", "0.50", "0.55", false);
        // Last is the row just added, so Delete marks BORRADO and no other article.
        dm->TB_ARTICULOS.Last();
        dm->TB_ARTICULOS.Delete();   // a deleted article is left as it is
        add("AGUA", 9, "1.00", "1.00", "0.20", "0.20", false);
    }
    // Appends and posts one article, with both price pairs and both cost pairs given as text, and
    // an 8 x 8 red picture when asked. A failed Post stops add and marks the test failed, but the
    // caller goes on.
    void add(const char* name, int taxClass, const char* net, const char* gross, const char* cost,
             const char* grossCost, bool picture) {
        store::TTzDbf& a = dm->TB_ARTICULOS;
        a.Append();
        a.FieldByName("DESCRIPCIO").SetAsString(name);
        a.FieldByName("IVA").SetAsInteger(taxClass);
        a.FieldByName("PVP_EU").SetAsString(net);
        a.FieldByName("PVP0_EU").SetAsString(gross);
        a.FieldByName("COSTO_EU").SetAsString(cost);
        a.FieldByName("COSTOI_EU").SetAsString(grossCost);
        if (picture) a.FieldByName("PICTURE").SetAsBytes(korban::testing::pictureBytes(QSize(8, 8), Qt::red).toStdString());
        ASSERT_TRUE(a.Post());
    }
    std::filesystem::path file() const { return std::filesystem::path(state.dataFolder()) / "datos_a.dbf"; }
    // Description -> "net/gross" of every live article, found through the code tag.
    std::map<std::string, std::string> prices() {
        std::map<std::string, std::string> out;
        store::TTzDbf& a = dm->TB_ARTICULOS;
        // Hiding deleted rows keeps BORRADO out, so the map holds the three live articles only.
        a.HideDeletedRecs = true;
        OpenForTest open(a);
        a.SetOrderToTag("DATOS_A1");
        for (a.First(); !a.Eof(); a.Next())
            out[a.FieldByName("DESCRIPCIO").AsString()] =
                a.FieldByName("PVP_EU").AsString() + "/" + a.FieldByName("PVP0_EU").AsString();
        return out;
    }
    // The prices as SetUp leaves them, to show that a refused run changed nothing.
    const std::map<std::string, std::string> before{{"AGUA", "1.00/1.00"}, {"CAÑA", "1.82/2.00"}, {"VINO", "2.07/2.50"}};
    PriceChange tenPercent{false, true, 10};
};

TEST_F(PriceRunTest, RaisesEveryLiveArticleAndKeepsIndexAndPictures) {
    PriceRun run(*dm, settings);
    int total = -1, last = 0;
    run.started = [&](int n) { total = n; };
    run.stepped = [&](int done) { last = done; };
    ASSERT_EQ(run.run(tenPercent), PriceRun::Outcome::Done) << run.reason().toStdString();
    // Three were changed though four rows exist, because the deleted one is skipped. started may
    // count all rows, hence the looser check on total.
    EXPECT_EQ(run.changed(), 3);
    EXPECT_EQ(last, 3);
    EXPECT_GE(total, 3);
    EXPECT_EQ(prices(), (std::map<std::string, std::string>{
                            {"AGUA", "1.10/1.10"}, {"CAÑA", "2.00/2.20"}, {"VINO", "2.27/2.75"}}));
    EXPECT_FALSE(std::filesystem::exists(PriceRun::CopyPath(file().string())));
    EXPECT_FALSE(dm->TB_ARTICULOS.Active()) << "the run gives the file back";

    store::TTzDbf& a = dm->TB_ARTICULOS;
    OpenForTest open(a);
    a.SetOrderToTag("DATOS_A1");
    ASSERT_TRUE(a.Find("1"));
    EXPECT_EQ(a.FieldByName("DESCRIPCIO").AsString(), "CAÑA");
    EXPECT_EQ(a.FieldByName("PICTURE").AsBytes(), korban::testing::pictureBytes(QSize(8, 8), Qt::red).toStdString());
    // Reopened with deleted rows visible, so code 3, the deleted article, can be found.
    a.Close();
    a.HideDeletedRecs = false;
    a.Open();
    a.SetOrderToTag("DATOS_A1");
    ASSERT_TRUE(a.Find("3"));
    EXPECT_EQ(a.FieldByName("PVP0_EU").AsString(), "1.10") << "the deleted article is not changed";
}

// A gross price of 999999.00 raised 10 % becomes 1099998.90, which no longer fits. The run refuses
// before writing, and the file keeps every byte.
TEST_F(PriceRunTest, APriceTooLargeChangesNothingAndNamesTheArticle) {
    {
        OpenForTest open(dm->TB_ARTICULOS);
        add("MARISCADA REAL", 1, "909090.91", "999999.00", "0", "0", false);
    }
    const std::string old = bytesOf(file());
    PriceRun run(*dm, settings);
    EXPECT_EQ(run.run(tenPercent), PriceRun::Outcome::TooLarge);
    EXPECT_THAT(run.reason().toStdString(), ::testing::HasSubstr("artículo 5 (MARISCADA REAL)"));
    EXPECT_THAT(run.reason().toStdString(), ::testing::HasSubstr("No se ha cambiado ningún precio."));
    EXPECT_EQ(bytesOf(file()), old);
}

// A forked child opens the articles through its own data module and keeps them open. One pipe
// tells the parent the child holds them; the other tells the child to let go.
TEST_F(PriceRunTest, AnotherProcessHoldingTheArticlesStopsTheRun) {
    const std::string old = bytesOf(file());
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        data::TDM_TABLAS other(state);
        other.TB_ARTICULOS.Open();
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit ends the child without running exit handlers or the test framework's teardown in
        // its copy of the process.
        _exit(0);
    }
    char c = 0;
    // Waiting for the child's byte makes the run start only once the file is held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    PriceRun run(*dm, settings);
    EXPECT_EQ(run.run(tenPercent), PriceRun::Outcome::Locked);
    EXPECT_EQ(bytesOf(file()), old);
    (void)!write(release[1], &c, 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(run.run(tenPercent), PriceRun::Outcome::Done) << "free again once the other one closes";

    // A form of this workstation with the articles open counts the same.
    OpenForTest open(dm->TB_ARTICULOS);
    EXPECT_EQ(run.run(tenPercent), PriceRun::Outcome::Locked);
}

// A write failing at any point of the run, then a process killed just before the new file
// takes the old one's place: the file is the old one byte for byte, and the next run raises the
// prices once.
TEST_F(PriceRunTest, StoppedAtAnyWriteTheFileIsAllOldThenAllNew) {
    const std::string old = bytesOf(file());
    // n is the write that fails, one later on each pass, until the run needs fewer writes than n
    // and finishes. Every earlier pass must report Failed and leave the file exactly as it was.
    for (int n = 1;; ++n) {
        PriceRun run(*dm, settings);
        store::File::failWriteAfter(n);
        const PriceRun::Outcome outcome = run.run(tenPercent);
        // Failing writes are switched off at once, before the checks read the file.
        store::File::failWriteAfter(0);
        if (outcome == PriceRun::Outcome::Done) {
            EXPECT_GT(n, 1);
            break;
        }
        ASSERT_EQ(outcome, PriceRun::Outcome::Failed) << "write " << n;
        EXPECT_THAT(run.reason().toStdString(), ::testing::HasSubstr("No se ha cambiado ningún precio."));
        ASSERT_EQ(bytesOf(file()), old) << "write " << n;
        // A ceiling, so a run that never reaches Done ends the loop.
        ASSERT_LT(n, 50);
    }
    EXPECT_EQ(prices(), (std::map<std::string, std::string>{
                            {"AGUA", "1.10/1.10"}, {"CAÑA", "2.00/2.20"}, {"VINO", "2.27/2.75"}}));

    const std::string raised = bytesOf(file());
    // A second process runs with its own data module and kills itself with SIGKILL just before the
    // replacement, so none of its cleanup runs. _exit(3) is reached only if the hook never fired,
    // which the WIFSIGNALED check would catch.
    const pid_t child = fork();
    if (child == 0) {
        data::TDM_TABLAS other(state);
        PriceRun run(other, settings);
        run.beforeReplace = [] { kill(getpid(), SIGKILL); };
        run.run(tenPercent);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(bytesOf(file()), raised) << "killed before the replacement: the file is untouched";
    EXPECT_TRUE(std::filesystem::exists(PriceRun::CopyPath(file().string())));
    PriceRun run(*dm, settings);
    // The next run, at -100 %, must still finish, remove the stray copy and bring every live price
    // to 0.00.
    ASSERT_EQ(run.run(PriceChange{false, false, 100}), PriceRun::Outcome::Done);
    EXPECT_FALSE(std::filesystem::exists(PriceRun::CopyPath(file().string()))) << "the stray copy is gone";
    EXPECT_EQ(prices(), (std::map<std::string, std::string>{
                            {"AGUA", "0.00/0.00"}, {"CAÑA", "0.00/0.00"}, {"VINO", "0.00/0.00"}}));
}

// From the cost, +50 %: AGUA 0.20 becomes 0.30, with both prices equal. CAÑA 0.64 becomes 0.96,
// with gross 1.056 rounded to 1.06. VINO 1.00 becomes 1.50, with gross 1.815 rounded to 1.82.
TEST_F(PriceRunTest, NetModeFromTheCostDerivesTheGrossPrice) {
    settings.priceMode = "N";
    PriceRun run(*dm, settings);
    ASSERT_EQ(run.run(PriceChange{true, true, 50}), PriceRun::Outcome::Done);
    EXPECT_EQ(prices(), (std::map<std::string, std::string>{
                            {"AGUA", "0.30/0.30"}, {"CAÑA", "0.96/1.06"}, {"VINO", "1.50/1.82"}}));
}

TEST_F(PriceRunTest, TheDialogChecksEachChoiceBeforeRunning) {
    catalogue::TM_Tarifa dialog(*dm, settings, messages);
    EXPECT_TRUE(dialog.target()->isChecked());
    EXPECT_FALSE(dialog.fromPrice()->isChecked() || dialog.fromCost()->isChecked());
    EXPECT_FALSE(dialog.raise()->isChecked() || dialog.lower()->isChecked());
    // A checked auto-exclusive radio button cannot be unchecked, so exclusivity is dropped first.
    dialog.target()->setAutoExclusive(false);
    dialog.target()->setChecked(false);
    // One attempt: what to set, the text typed in the value box, the messages it must raise, and
    // the box's text afterwards.
    struct Step {
        std::function<void()> act;
        const char* value;
        QStringList shown;
        const char* valueAfter;
    };
    // Each step supplies the choice the previous message asked for. Once all are given, an empty
    // value and 101 are both refused, and the box is set back to 0.
    const Step steps[] = {
        {[] {}, "", {"Tarifa no seleccionada / Debe seleccionar la tarifa a modificar"}, ""},
        {[&] { dialog.target()->setChecked(true); }, "", {"Tarifa no seleccionada / Debe seleccionar la tarifa Inicial"}, ""},
        {[&] { dialog.fromPrice()->setChecked(true); }, "",
         {"Operación no seleccionada / Debe seleccionar la operación (Aumentar/Disminuir)"}, ""},
        {[&] { dialog.raise()->setChecked(true); }, "", {"Valor incorrecto / Debe introducir un valor lógico (1-100)%."}, "0"},
        {[] {}, "101", {"Valor incorrecto / Debe introducir un valor lógico (1-100)%."}, "0"},
    };
    for (const Step& s : steps) {
        s.act();
        dialog.value()->setText(QString::fromLatin1(s.value));
        dialog.acceptChanges();
        EXPECT_EQ(texts(), s.shown);
        EXPECT_EQ(dialog.value()->text(), QString::fromLatin1(s.valueAfter));
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
    }
    EXPECT_EQ(prices(), before);
    dialog.value()->setText(QStringLiteral("10"));
    dialog.acceptChanges();
    EXPECT_EQ(texts(), QStringList{});
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Accepted with 10 %, the run took CAÑA from 2.00 gross to 2.20, as in the plain run.
    EXPECT_EQ(prices().at("CAÑA"), "2.00/2.20");

    // A second dialog, opened while this process holds the articles, ends in the lock message
    // instead of a run.
    catalogue::TM_Tarifa second(*dm, settings, messages);
    OpenForTest open(dm->TB_ARTICULOS);
    second.fromCost()->setChecked(true);
    second.lower()->setChecked(true);
    second.value()->setText(QStringLiteral("5"));
    second.acceptChanges();
    EXPECT_EQ(texts(), QStringList{"Error de Bloqueo / Los ficheros no se pueden abrir en modo excluivo.\n"
                                   "Algun usuario esta trabajando con la aplicacion."});
}

}  // namespace
