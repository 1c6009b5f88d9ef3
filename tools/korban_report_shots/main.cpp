// korban-report-shots OUTDIR: renders sample pages of the reports to PNG files in OUTDIR, so
// that a person can look at them (docs/screens holds the results).
#include "reports/page_renderer.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace korban::reports;

namespace {

// Saves one page; a roll page is cut a little below its last band, as the printer cuts it.
void savePage(BandedReport& report, const QString& file, int page = 0, double dpi = 110, bool cut = false) {
    ReportRun run(report);
    run.buildAll();
    PageRenderer renderer(run.resources());
    const ReportPage& built = run.page(page);
    QImage image = renderer.image(built, dpi);
    if (cut && !built.bands.empty()) {
        const PrintedBand& last = built.bands.back();
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s (%d pages)\n", qPrintable(file), run.pageCount());
}

void rollSamples(const QDir& out) {
    TPRN_TICKET_VARIOS3 z;
    z.setTitles(QStringLiteral("RESUMEN DIARIO (Z)"), QStringLiteral("Sábado, 14 de marzo de 2026 - Turno Único"));
    const char* rows[][3] = {{"1", "Efectivo", "1.234,50"}, {"2", "Tarjeta", "486,20"}, {"3", "Bizum", "52,00"},
                             {"", "Total ventas", "1.772,70"}, {"", "Pagos por caja", "-120,00"},
                             {"", "Total caja", "1.652,70"}};
    for (auto& r : rows) z.addRow(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]));
    savePage(z, out.filePath("roll-list-z.png"), 0, 160, true);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-report-shots OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    rollSamples(out);
    return 0;
}
