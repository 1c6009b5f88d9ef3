// The catalogue on a seeded busy year with 5,000 articles: opening the article form (tables,
// grid and all its boxes, shown), a search by description (the search opens its own handle on
// DATOS_A.DBF, seeks as the user types and returns the code; the form then positions on it),
// storing an edited article (the leave rule of the gross price, the accept's completion and
// the post with its index keys), and the statistics of one client (its sales through the
// client tag as a scope). Baseline in the same run for the statistics: the same sums by a
// filtered walk of the whole year's sale headers, which is what a scope avoids.
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded here
// when it has no control record yet); KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a
// day) size the seeded year. Articles are added until the file holds 5,000.
#include "catalogue/article_rules.h"
#include "catalogue/party_statistics.h"
#include "catalogue/tf_articulos.h"

#include "bench_seed.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"
#include "ui/record_search.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace korban;
using bench::secondsSince;

namespace {

constexpr int kArticles = 5000;

// The seeded year with 5,000 articles, the tables the forms work on and the catalogue's
// settings (prices with VAT included).
struct SeededYear {
    SeededYear() : seeded(365, 400) {
        seeded.state.price_mode = "I";
        tables = std::make_unique<data::TDM_TABLAS>(seeded.state);
        fillArticles();
        settings.dataFolder = QString::fromStdString(seeded.data.string());
        settings.appFolder = QString::fromStdString(seeded.scratch().string());
        settings.vatRates = seeded.state.vat_rates;
        settings.priceMode = seeded.state.price_mode;
        settings.searchMode = "A";
    }

    // Articles with made-up descriptions until the file holds 5,000 of them.
    void fillArticles() {
        store::TTzDbf& a = tables->TB_ARTICULOS;
        a.Open();
        static const char* words[] = {"TOSTA", "RACION", "CAÑA", "COPA", "BOCADILLO", "PINCHO", "CAFE", "ZUMO"};
        for (int i = static_cast<int>(a.RecordCount()); i < kArticles; ++i) {
            a.Append();
            a.FieldByName("DESCRIPCIO").SetAsString(std::string(words[i % 8]) + " " + std::to_string(i));
            a.FieldByName("FAMILIA").SetAsInteger(1 + i % 12);
            a.FieldByName("PVP0_EU").SetAsString("2.20");
            a.Post();
        }
        articles = static_cast<int>(a.RecordCount());
        a.Close();
    }

    bench::SeededYear seeded;                      // destroyed last: the tables close first
    std::unique_ptr<data::TDM_TABLAS> tables;
    catalogue::CatalogueSettings settings;
    int articles = 0;
};

SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// ------------------------------------------------------------------ the form

void BM_OpenArticleForm(benchmark::State& st) {
    SeededYear& y = year();
    ui::RecordingMessageService boxes;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        catalogue::TF_Articulos form(*y.tables, y.settings, boxes, false);
        form.show();
        QApplication::processEvents();
        st.SetIterationTime(secondsSince(start));
        form.pressKey(Qt::Key_Escape);
    }
    st.counters["articles"] = y.articles;
}

// A search for "BOCADILLO 4324" typed letter by letter, each letter a seek, then accepted.
void BM_SearchByDescription(benchmark::State& st) {
    SeededYear& y = year();
    ui::RecordingMessageService boxes;
    catalogue::TF_Articulos form(*y.tables, y.settings, boxes, false);
    const QString typed = QStringLiteral("BOCADILLO 4324");
    form.search().runViewer = [&](ui::RecordSearch& s, const QString&) {
        for (int n = 1; n <= typed.size(); ++n) s.searchChanged(typed.left(n));
        return true;
    };
    std::string found;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        form.pressKey(Qt::Key_F10);
        st.SetIterationTime(secondsSince(start));
        found = y.tables->TB_ARTICULOS.FieldByName("DESCRIPCIO").AsString();
    }
    if (found != "BOCADILLO 4324") st.SkipWithError(("found " + found).c_str());
    form.pressKey(Qt::Key_Escape);
}

// Edit, a new gross price left (the net one follows), accept: completion and post.
void BM_StoreEditedArticle(benchmark::State& st) {
    SeededYear& y = year();
    ui::RecordingMessageService boxes;
    catalogue::TF_Articulos form(*y.tables, y.settings, boxes, false);
    store::TTzDbf& a = y.tables->TB_ARTICULOS;
    a.FindExact("2500");
    int cents = 200;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        form.pressKey(Qt::Key_F4);
        ++cents;
        char price[16];
        std::snprintf(price, sizeof price, "%d.%02d", cents / 100, cents % 100);
        a.FieldByName("PVP0_EU").SetAsString(price);
        form.rules().grossPriceLeft();
        form.pressKey(Qt::Key_F5);
        st.SetIterationTime(secondsSince(start));
    }
    if (!boxes.shown().empty()) st.SkipWithError(boxes.shown().front().text.toStdString().c_str());
    form.pressKey(Qt::Key_Escape);
}

// The client with the most sales in the year, found once.
long long busiestClient(SeededYear& y) {
    static long long client = [&] {
        store::TTzDbf& h = y.tables->TB_CDTO_CAB;
        h.Open();
        std::map<long long, int> sales;
        for (h.First(); !h.Eof(); h.Next()) ++sales[h.FieldByName("CLIENTE").AsInteger()];
        h.Close();
        sales.erase(0);
        long long best = 1;
        int most = 0;
        for (const auto& [c, n] : sales)
            if (n > most) best = c, most = n;
        return best;
    }();
    return client;
}

void BM_ClientStatistics(benchmark::State& st) {
    SeededYear& y = year();
    const long long client = busiestClient(y);
    catalogue::MonthTotals totals;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        totals = catalogue::ClientPurchases(*y.tables, client);
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["client"] = static_cast<double>(client);
    st.counters["total"] = totals.total.toDouble();
}

// Baseline: the same sums by a filter over the whole year's headers, every record read.
void BM_ClientStatisticsByFilteredWalk(benchmark::State& st) {
    SeededYear& y = year();
    const long long client = busiestClient(y);
    double total = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        store::TTzDbf& h = y.tables->TB_CDTO_CAB;
        h.Open();
        h.SetOrderToTag("DATOS_3");
        h.SetFilterTo("CLIENTE=" + std::to_string(client));
        data::Money sum;
        for (h.First(); !h.Eof(); h.Next()) sum += data::Money::parse(h.FieldByName("TOTAL_EU").AsString());
        h.SetFilterTo("");
        h.Close();
        st.SetIterationTime(secondsSince(start));
        total = sum.toDouble();
    }
    st.counters["total"] = total;
}

}  // namespace

BENCHMARK(BM_OpenArticleForm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByDescription)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreEditedArticle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientStatistics)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientStatisticsByFilteredWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
