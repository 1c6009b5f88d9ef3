// korban-report-shots OUTDIR [--windows]: renders the reports of a freshly seeded bar to PNG
// files in OUTDIR (page 1 of every catalogue listing, a roll list, a 24-line ticket), so that
// a person can look at them; docs/screens holds the results. With --windows (run it under a
// virtual screen of the size to picture) it also pictures the preview window and the
// listing dialogs on the whole screen.
#include "reports/catalogue_layouts.h"
#include "reports/listing_forms.h"
#include "reports/listing_model.h"
#include "reports/page_renderer.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"
#include "reports/tqr_standard_preview.h"

#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTableWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace korban;
using namespace korban::reports;

namespace {

// Saves one page; a roll page is cut a little below its last band, as the printer cuts it.
void savePage(BandedReport& report, const QString& file, int page = 0, double dpi = 110, bool cut = false) {
    // ReportRun builds every page before any is drawn, so pageCount is known and the requested
    // page can be clamped against it.
    ReportRun run(report);
    run.buildAll();
    PageRenderer renderer(run.resources());
    // A page number past the end falls back to the last page: asking for page 3 (0-based) of a
    // two-page run draws page 1.
    const ReportPage& built = run.page(std::min(page, run.pageCount() - 1));
    QImage image = renderer.image(built, dpi);
    if (cut && !built.bands.empty()) {
        const PrintedBand& last = built.bands.back();
        // The kept height is the last band's bottom plus 6 mm, turned into pixel rows at the
        // render resolution, and the full width is kept. For a band at 80 mm that is 10 mm high,
        // rendered at 160 dpi, (80 + 10 + 6) × 160 / 25.4 = 604.7, which truncates to 604 rows.
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    // A failed save is reported on stderr and the run goes on. On success the printed page count
    // is the whole report's, not only the saved page's.
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s (%d pages)\n", qPrintable(file), run.pageCount());
}

// Two roll reports filled by hand rather than from the seeded tables: a three-column list and a
// numbered-line ticket. Both are saved at 160 dpi and cut below their last band.
void rollSamples(const QDir& out) {
    TPRN_TICKET_VARIOS3 z;
    z.setTitles(QStringLiteral("RESUMEN DIARIO (Z)"), QStringLiteral("Sábado, 14 de marzo de 2026 - Turno Único"));
    // Each row is number, label and amount; the total rows leave the number empty.
    const char* rows[][3] = {{"1", "Efectivo", "1.234,50"}, {"2", "Tarjeta", "486,20"}, {"3", "Bizum", "52,00"},
                             {"", "Total ventas", "1.772,70"}, {"", "Pagos por caja", "-120,00"},
                             {"", "Total caja", "1.652,70"}};
    for (auto& r : rows) z.addRow(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]));
    savePage(z, out.filePath("roll-list-z.png"), 0, 160, true);

    TPRN_TICKET_VARIOS receipt;
    const char* lines[] = {"BAR EL PUERTO", "C/ Mayor, 1 - Salamanca", "CIF B37000000", "", "RECIBO DE COBRO",
                           "Ticket : 1.204", "Cliente : HOTEL RIO", "Fecha : 14/03/2026", "Pendiente : 48,50 €",
                           "Cobrado : 48,50 €"};
    for (int i = 0; i < 10; ++i) receipt.setLine(i + 1, QString::fromUtf8(lines[i]));
    receipt.setBandHeight(46);
    savePage(receipt, out.filePath("roll-24-lines.png"), 0, 160, true);
}

// The seeded bar's files previewed as their listings do.
void catalogueSamples(data::TDM_TABLAS& dm, const std::filesystem::path& dataFolder, const QDir& out) {
    // Every listing model in the loop reports through this one recording message service.
    ui::RecordingMessageService quiet;
    // mode is passed to chooseMode. value is passed to chooseValue only when it is not zero, so a
    // 0 means chooseValue is never called for that listing.
    const struct {
        ListingKind kind;
        int mode;
        int value;
        const char* file;
    } listings[] = {{ListingKind::Articulos, 1, 0, "listing-articulos.png"},
                    {ListingKind::Tarifas, 0, 0, "listing-tarifas.png"},
                    {ListingKind::Minimos, 1, 0, "listing-minimos.png"},
                    {ListingKind::Inventario, 0, 0, "listing-inventario.png"},
                    {ListingKind::Inventario, 2, 1, "listing-inventario-familias.png"},
                    {ListingKind::Clientes, 1, 0, "listing-clientes.png"},
                    {ListingKind::Proveedores, 0, 0, "listing-proveedores.png"}};
    for (const auto& l : listings) {
        // A fresh model for each listing, so no mode, value or stock choice carries over from the
        // previous one.
        ListingModel model(l.kind, dm, dataFolder, false, quiet);
        model.open();
        model.chooseMode(l.mode);
        if (l.value) model.chooseValue(l.value);
        // Only inventory listings get stockChoice 1, set after the mode and value and before
        // preparePreview runs.
        if (l.kind == ListingKind::Inventario) model.stockChoice = 1;
        // A null report skips both the PNG and the PDF, but the model is still closed below.
        auto report = model.preparePreview();
        if (report) savePage(*report, out.filePath(QString::fromLatin1(l.file)));
        // The same listing as PDF, to compare what a viewer shows with the screen.
        if (report && QByteArray(l.file) == "listing-inventario-familias.png")
            WriteReportPdf(*report, QDir::temp().filePath(QStringLiteral("listing-inventario-familias.pdf")));
        model.close();
    }
    // Families and payment methods are not built through a ListingModel here. Their tables are
    // opened just for the report and closed once it is saved.
    dm.TB_FAMILIAS.Open();
    Tprn_Familias families(dm.TB_FAMILIAS);
    savePage(families, out.filePath("listing-familias.png"));
    dm.TB_FAMILIAS.Close();
    dm.TB_FPAGOS.Open();
    Tprn_Fpagos methods(dm.TB_FPAGOS);
    savePage(methods, out.filePath("listing-fpagos.png"));
    dm.TB_FPAGOS.Close();
}

// Shows a window, lets it settle and takes the whole screen.
void shootScreen(QWidget& window, const QString& file, const std::function<void()>& before = {}) {
    window.show();
    // The first delay lets the window show and lay out; before runs at that point. The second
    // delay lets before's changes paint before the whole screen (grabWindow(0)) is captured.
    QTimer::singleShot(600, [&] {
        if (before) before();
        QTimer::singleShot(400, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QPixmap shot = screen->grabWindow(0);
            shot.save(file);
            std::printf("%s (%dx%d)\n", qPrintable(file), shot.width(), shot.height());
            window.close();
            // exit ends the exec below, so each call blocks until its own picture is saved. The
            // lambdas can capture by reference because the function has not returned while they
            // run.
            QApplication::exit(0);
        });
    });
    QApplication::exec();
}

void windowSamples(data::TDM_TABLAS& dm, const std::filesystem::path& dataFolder, const QDir& out) {
    const QSize size = QGuiApplication::primaryScreen()->size();
    // File names end in the screen width: on a 1024-wide screen the preview is saved as
    // preview-1024.png.
    const QString suffix = QStringLiteral("-%1.png").arg(size.width());
    ui::RecordingMessageService quiet;
    // A desk widget with a fixed colour and the screen's full geometry is the parent of every
    // window below, so the grab has the same background behind them each time.
    QWidget desk;
    QPalette deskColour = desk.palette();
    deskColour.setColor(QPalette::Window, QColor(46, 59, 85));
    desk.setPalette(deskColour);
    desk.setAutoFillBackground(true);
    desk.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desk.show();
    {
        ListingModel model(ListingKind::Inventario, dm, dataFolder, false, quiet);
        model.open();
        // The inventory preview uses stock choice 1 and mode 2, here set before the mode is
        // chosen.
        model.stockChoice = 1;
        model.chooseMode(2);
        auto report = model.preparePreview();
        TQRStandardPreview preview(*report, quiet, &desk);
        shootScreen(preview, out.filePath(QStringLiteral("preview") + suffix));
        model.close();
    }
    {
        TF_IMP_ART form(dm, dataFolder, false, quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-imp-art-seleccion") + suffix), [&] {
            // Run after the first delay, once the form is showing. The radio button is found by
            // its object name and clicked. The grid's double-click signal is then emitted for rows
            // 12, 3 and 27 in column 0, and row 27 is selected last.
            form.findChild<QRadioButton*>(QStringLiteral("modo_4"))->click();
            for (int row : {12, 3, 27}) emit form.grid()->cellDoubleClicked(row, 0);
            form.grid()->selectRow(27);
        });
    }
    {
        TF_IMP_ART3 form(dm, dataFolder, false, quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-imp-art3") + suffix));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applyTouchStyle(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-report-shots OUTDIR [--windows]\n");
        return 2;
    }
    // Any second argument other than --windows is ignored, and the report pictures are made.
    const bool windows = argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("--windows");
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates OUTDIR itself, along with any missing parents.
    out.mkpath(QStringLiteral("."));
    store::setErrorMode(store::ErrorMode::Catch);
    // Today is pinned to the same day as the work date below, so neither the seeded data nor the
    // pictures depend on the day the tool runs.
    store::setTodaySource([] { return store::Date::fromYmd(2026, 3, 14); });

    // The app folder and its seeded data live in a temporary directory that is removed when main
    // returns.
    QTemporaryDir scratch;
    data::PlainWorkstationState state;
    state.setAppFolder(scratch.path().toStdString());
    state.setWorkDate(store::Date::fromYmd(2026, 3, 14));
    state.vat_rates = {10, 21, 4, 0};
    data::SeedOptions options;
    options.dataFolder = state.dataFolder();
    options.year = 2026;
    options.days = 30;
    options.ticketsPerDay = 20;
    // Seeding writes 30 days of 20 tickets each, 600 in all. It runs before the data module is
    // built on the folder.
    data::seedDataFolder(options);
    data::TDM_TABLAS dm(state);

    // The two modes exclude each other: with --windows only the screen pictures are made.
    if (!windows) {
        rollSamples(out);
        catalogueSamples(dm, state.dataFolder(), out);
    } else {
        windowSamples(dm, state.dataFolder(), out);
    }
    return 0;
}
