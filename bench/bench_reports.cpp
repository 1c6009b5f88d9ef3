// The report engine on a seeded busy year: a listing of every sale line of the year, grouped
// by day with day totals and a grand total. Measured: the time until the preview window has
// page 1 on screen, building every page (pages per second, memory), writing the listing as
// PDF, and, as the baseline in the same run, writing the same rows as plain text with printf.
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded here
// when it has no control record yet; otherwise a private folder is seeded and removed);
// KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a day) size the seeded year.
#include "reports/banded_report.h"
#include "reports/report_output.h"
#include "reports/tqr_standard_preview.h"

#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace korban;
using namespace korban::reports;
namespace fs = std::filesystem;

namespace {

// The year that is seeded and whose last day becomes the work date. A kept folder that already has
// control.dbf is reused as it is, whatever year, days or tickets it was seeded with.
constexpr int kYear = 2026;

// Falls back when the variable is unset, not a number (atoi gives 0), zero or negative. For
// example, "abc" or "-5" both give `fallback`, and "120" gives 120.
int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// A private folder under the system's temporary folder. mkdtemp replaces the XXXXXX in place, so
// `pattern` holds the real name afterwards. The process exits with status 2 if the folder cannot
// be made. The destructor removes the folder and everything in it, ignoring errors.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "korban-bench-reports-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(2);
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Members are built in declaration order: `scratch` exists before the constructor uses its path.
// They are destroyed in reverse order, so `tables` closes its files before `scratch` removes the
// private folder.
struct SeededYear {
    SeededYear() {
        store::setErrorMode(store::ErrorMode::Catch);
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        data = kept && *kept ? fs::path(kept) : scratch.path() / "Datos";
        // Seeding happens only when the folder has no control record. A kept folder is therefore
        // seeded once and then read as it is on later runs.
        if (!fs::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = envNumber("KORBAN_BENCH_DAYS", 365);
            options.ticketsPerDay = envNumber("KORBAN_BENCH_TICKETS", 400);
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         data.c_str());
            data::seedDataFolder(options);
        }
        // The application folder is always the private one, even when the data folder is kept.
        state.app_folder = scratch.path();
        state.data_folder = data;
        state.setWorkDate(store::Date::fromYmd(kYear, 12, 31));
        state.vat_rates = {10, 21, 4, 0};
        state.workstation_tag = "BENCH";
        tables = std::make_unique<data::TDM_TABLAS>(state);
        // The flag is set before Open, and the date tag is chosen afterwards. Both the report's
        // FECHA group and the plain text baseline start a new day only when the date changes, so
        // they rely on this date order. In any other order, one day would split into several
        // groups.
        lines().HideDeletedRecs = true;
        lines().Open();
        lines().SetOrderToTag("DATOS_3");   // by date
    }
    store::TTzDbf& lines() { return tables->TB_CDTO_DET; }
    fs::path file(const char* name) const { return scratch.path() / name; }

    Scratch scratch;
    fs::path data;
    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> tables;
};

// A function-local static, built on first call and destroyed at exit. main calls it before any
// benchmark runs, so seeding and opening are never inside a timed span.
SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// Every sale line of the year: a group per day with its totals, a grand total at the end.
ReportLayout yearLayout() {
    // The layout is built again inside each timed iteration, so its cost is part of every
    // measurement that uses it. The bands go in the order header, day group, detail, day total,
    // summary. The day total is tied to the day group through `parent`.
    ReportLayout layout;
    layout.title = QStringLiteral("Líneas de venta del año");
    Band header(QStringLiteral("PageHeader"), BandKind::PageHeader, 22);
    Element date = label("fecha", QStringLiteral("Fecha Emision :"), 136, 0, 60, 4, HAlign::Right);
    date.kind = ElementKind::SystemDate;
    Element page = label("pagina", QStringLiteral("Pagina "), 136, 4.5, 60, 4, HAlign::Right);
    page.kind = ElementKind::PageNumber;
    const FontSpec bold{QStringLiteral("Arial"), 10, 0, true};
    header.elements = {date, page,
                       label("titulo", QStringLiteral("Líneas de venta del año"), 30, 8, 136, 7, HAlign::Center,
                             FontSpec{QStringLiteral("Arial"), 14, 0, true}),
                       label("h1", QStringLiteral("Ticket"), 0, 16, 18, 5, HAlign::Right, bold),
                       label("h2", QStringLiteral("Lín."), 20, 16, 10, 5, HAlign::Right, bold),
                       label("h3", QStringLiteral("Artículo"), 34, 16, 90, 5, HAlign::Left, bold),
                       label("h4", QStringLiteral("Cant."), 126, 16, 18, 5, HAlign::Right, bold),
                       label("h5", QStringLiteral("Precio"), 146, 16, 22, 5, HAlign::Right, bold),
                       label("h6", QStringLiteral("Importe"), 170, 16, 26, 5, HAlign::Right, bold)};
    Band day(QStringLiteral("Dia"), BandKind::GroupHeader, 6);
    day.groupExpression = QStringLiteral("FECHA");
    day.elements = {dataField("dia", "FECHA", 0, 1.5, 40, 4.5, HAlign::Left, {}, bold)};
    Band detail(QStringLiteral("Detail"), BandKind::Detail, 4);
    detail.elements = {dataField("ticket", "N_ALBARAN", 0, 0, 18, 4, HAlign::Right),
                       dataField("linea", "N_LINEA", 20, 0, 10, 4, HAlign::Right),
                       dataField("articulo", "DESCRIPCIO", 34, 0, 90, 4),
                       dataField("cantidad", "CANTIDAD", 126, 0, 18, 4, HAlign::Right, "#,##0.00"),
                       dataField("precio", "PVP_EU", 146, 0, 22, 4, HAlign::Right, "#,##0.00"),
                       dataField("importe", "IMPORTE_EU", 170, 0, 26, 4, HAlign::Right, "###,##0.00")};
    Band dayTotal(QStringLiteral("TotalDia"), BandKind::GroupFooter, 6);
    dayTotal.parent = day.name;
    dayTotal.elements = {label("td", QStringLiteral("Total del día"), 34, 0.5, 60, 4.5, HAlign::Left, bold),
                         sumOf("tc", "CANTIDAD", 126, 0.5, 18, 4.5, "#,##0.00", true, bold),
                         sumOf("ti", "IMPORTE_EU", 160, 0.5, 36, 4.5, "###,###,##0.00", true, bold)};
    Band total(QStringLiteral("Total"), BandKind::Summary, 8);
    total.elements = {label("ty", QStringLiteral("Total del año"), 34, 2, 60, 5, HAlign::Left, bold),
                      sumOf("tyi", "IMPORTE_EU", 150, 2, 46, 5, "###,###,##0.00", false, bold)};
    layout.bands = {header, day, detail, dayTotal, total};
    return layout;
}

// Reads VmHWM, the peak resident size in kB, from the Linux /proc/self/status. It returns 0 if the
// file or the key is missing. Because it is a high-water mark, a difference only shows how far a
// run pushed the peak past every earlier point of the process.
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
    }
    return 0;
}

// With UseManualTime, only the span passed to SetIterationTime counts. Work after that call in an
// iteration is not timed.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ------------------------------------------------------------------ page 1 on the screen

void BM_PreviewFirstPage(benchmark::State& st) {
    // Each iteration rewinds the shared lines handle and times only up to show(). The preview and
    // report are destroyed when the loop body ends, after the time is recorded. pages_built tells
    // how many pages the preview had built when page 1 appeared.
    SeededYear& y = year();
    ui::RecordingMessageService boxes;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        y.lines().First();
        BandedReport report(yearLayout(), &y.lines());
        TQRStandardPreview preview(report, boxes);
        preview.show();   // builds page 1 and paints it at the whole-page zoom
        st.SetIterationTime(secondsSince(start));
        st.counters["pages_built"] = preview.model().pageCount();
    }   // the window goes with the rest unbuilt
}

// ------------------------------------------------------------------ every page, kept

// The heap in use: what the report itself holds, unlike the resident size, which also counts
// the pages of the table file the store reads through its mapping.
double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / 1048576.0; }

// The heap growth is read while `report` and `run` are still alive, so it counts every page kept.
void BM_BuildWholeListing(benchmark::State& st) {
    SeededYear& y = year();
    // Taken once before the loop, so the peak growth covers all iterations together.
    const long before = peakKilobytes();
    int pages = 0, records = 0;
    for (auto _ : st) {
        const double heapBefore = heapMegabytes();
        const auto start = std::chrono::steady_clock::now();
        BandedReport report(yearLayout(), &y.lines());
        ReportRun run(report);
        run.buildAll();
        st.SetIterationTime(secondsSince(start));
        st.counters["heap_growth_MB"] = heapMegabytes() - heapBefore;   // with every page built and kept
        // Pages and records come from the last iteration.
        pages = run.pageCount();
        records = static_cast<int>(y.lines().RecordCount());
    }
    st.counters["pages"] = pages;
    // kIsRate divides by the total manual time. For example, 3,000 pages over 2 iterations timed
    // at 6 s in all gives 1,000 pages per second.
    st.counters["pages_per_s"] = benchmark::Counter(pages * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["lines"] = records;
    st.counters["peak_rss_growth_MB"] = (peakKilobytes() - before) / 1024.0;
}

// ------------------------------------------------------------------ the listing as PDF

void BM_ExportPdf(benchmark::State& st) {
    SeededYear& y = year();
    // Every iteration overwrites the same file, and the size counter reads the one the last
    // iteration wrote.
    const QString path = QString::fromStdString(y.file("lineas.pdf").string());
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        BandedReport report(yearLayout(), &y.lines());
        if (!WriteReportPdf(report, path)) st.SkipWithError("the PDF could not be written");
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["MB"] = fs::file_size(y.file("lineas.pdf")) / 1048576.0;
}

// ------------------------------------------------------------------ baseline: plain text

void BM_PlainText(benchmark::State& st) {
    // The field handles are looked up once, outside the timing. Each iteration walks the shared
    // handle in its date order.
    SeededYear& y = year();
    store::TTzDbf& l = y.lines();
    store::TTzField& ticket = l.FieldByName("N_ALBARAN");
    store::TTzField& line = l.FieldByName("N_LINEA");
    store::TTzField& date = l.FieldByName("FECHA");
    store::TTzField& text = l.FieldByName("DESCRIPCIO");
    store::TTzField& quantity = l.FieldByName("CANTIDAD");
    store::TTzField& price = l.FieldByName("PVP_EU");
    store::TTzField& amount = l.FieldByName("IMPORTE_EU");
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(y.file("lineas.txt").c_str(), "w");
        // `day` starts empty, so the first row prints its date without a day total before it.
        // After the walk, the last day's total and the year total are written. With no rows, both
        // are printed as 0.00.
        std::string day;
        double dayTotal = 0, total = 0;
        for (l.First(); !l.Eof(); l.Next()) {
            const std::string d = date.AsString();
            if (d != day) {
                if (!day.empty()) std::fprintf(out, "  Total del día %42.2f\n", dayTotal);
                std::fprintf(out, "%s\n", d.c_str());
                day = d;
                dayTotal = 0;
            }
            const double a = amount.AsFloat();
            dayTotal += a;
            total += a;
            std::fprintf(out, "%6s %4s  %-50s %8.2f %8.2f %10.2f\n", ticket.AsString().c_str(), line.AsString().c_str(),
                         text.AsString().c_str(), quantity.AsFloat(), price.AsFloat(), a);
        }
        std::fprintf(out, "  Total del día %42.2f\nTotal del año %14.2f\n", dayTotal, total);
        std::fclose(out);
        st.SetIterationTime(secondsSince(start));
    }
    st.counters["MB"] = fs::file_size(y.file("lineas.txt")) / 1048576.0;
}

// Fixed iteration counts and manual time: every benchmark reports only its timed spans, in
// milliseconds.
BENCHMARK(BM_PreviewFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildWholeListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless one is already set, so the preview can be shown without a
    // display. The QApplication must exist before any preview window is made.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Seeds or opens the data before any benchmark starts, so no measurement includes it.
    year();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
