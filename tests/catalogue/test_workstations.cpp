// Two workstations (two processes) adding articles to one data folder at once, with the article
// rules of the form: every article gets its own code, the counter ends at the last one, and a
// sales terminal that had the article file open all along finds the new articles among its
// family's buttons the next time the family is touched.
#include "catalogue/article_rules.h"

#include "data/data_test_util.h"

#include <gmock/gmock.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace korban;
using korban::testing::DataTest;
using store::TTzDbf;

namespace {

constexpr int kArticlesEach = 30;
constexpr int kFamily = 3;

// One workstation adding articles as the form does, run in a child process.
int addArticles(data::PlainWorkstationState state, int workstation) {
    try {
        data::TDM_TABLAS dm(state);
        catalogue::CatalogueSettings settings;
        settings.vatRates = state.vat_rates;
        settings.priceMode = "I";
        catalogue::ArticleRules rules(dm.TB_ARTICULOS, settings);
        dm.TB_ARTICULOS.Open();
        for (int i = 0; i < kArticlesEach; ++i) {
            dm.TB_ARTICULOS.Append();
            rules.newArticle();
            dm.TB_ARTICULOS.FieldByName("DESCRIPCIO")
                .SetAsString("TAPA " + std::to_string(workstation) + "-" + std::to_string(i));
            dm.TB_ARTICULOS.FieldByName("FAMILIA").SetAsInteger(kFamily);
            dm.TB_ARTICULOS.FieldByName("PVP0_EU").SetAsString("2.20");
            rules.grossPriceLeft();
            rules.complete();
            if (!dm.TB_ARTICULOS.Post()) return 10;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %d: %s\n", workstation, e.what());
        return 1;
    }
}

// The terminal's family touch: the articles of the family shown on the sales screen.
std::set<std::int64_t> familyButtons(TTzDbf& articles, int family) {
    std::set<std::int64_t> codes;
    articles.SetWhileTo("");
    articles.SetOrderToTag("DATOS_A3");
    if (!articles.Find(std::to_string(family))) return codes;
    articles.SetWhileTo("FAMILIA=" + std::to_string(family));
    for (; !articles.Eof(); articles.Next())
        if (articles.FieldByName("MOSTRAR").AsString() == "S") codes.insert(articles.FieldByName("CODIGO").AsInteger());
    articles.SetWhileTo("");
    return codes;
}

using TwoWorkstations = DataTest;

TEST_F(TwoWorkstations, AddArticlesAtOnceWithDistinctCodesSeenByAnOpenTerminal) {
    makeControl();
    setCounter("N_ARTICULO", 100);
    dm->TB_ARTICULOS.Open();   // the file exists before the workstations start
    for (TTzDbf* t : dm->Handles()) t->Close();

    // A terminal that has the article file open through all of it.
    data::TDM_TABLAS terminal(state);
    terminal.TB_ARTICULOS.Open();
    EXPECT_THAT(familyButtons(terminal.TB_ARTICULOS, kFamily), ::testing::IsEmpty());

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) != 1) _exit(20);
            data::PlainWorkstationState mine = state;
            mine.workstation_tag = "W" + std::to_string(w);
            _exit(addArticles(mine, w));
        }
        children.push_back(pid);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "GO", 2), 2);
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::set<std::int64_t> expected;
    for (int code = 101; code <= 100 + 2 * kArticlesEach; ++code) expected.insert(code);
    EXPECT_EQ(familyButtons(terminal.TB_ARTICULOS, kFamily), expected) << "the next family touch shows them all";
    EXPECT_EQ(counter("N_ARTICULO"), 100 + 2 * kArticlesEach);

    TTzDbf& a = dm->TB_ARTICULOS;
    a.Open();
    std::set<std::int64_t> codes;
    int records = 0;
    for (a.First(); !a.Eof(); a.Next(), ++records) {
        codes.insert(a.FieldByName("CODIGO").AsInteger());
        EXPECT_EQ(a.FieldByName("REFERENCIA").AsString(), a.FieldByName("CODIGO").AsString());
        EXPECT_EQ(a.FieldByName("R_CODIGO").AsString(), a.FieldByName("CODIGO").AsString());
        EXPECT_EQ(a.FieldByName("PVP_EU").AsString(), "2.00");
    }
    EXPECT_EQ(records, 2 * kArticlesEach);
    EXPECT_EQ(codes, expected) << "no code given twice";
    EXPECT_THAT(a.CheckIndex(), ::testing::IsEmpty());
}

}  // namespace
