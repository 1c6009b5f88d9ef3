/*
 * Sends built report pages to a printer or a PDF file. The printer's paper comes from the layout's
 * page set-up with zero margins, and paintPages draws each page through a PageRenderer at the
 * device's dots per millimetre. A BandedReport is built afresh and each page is streamed as soon
 * as it exists, while a ReportRun is first built completely and then read by index, which is what
 * lets PrintRun honour a page range.
 */
#include "report_output.h"

#include "page_renderer.h"
#include "pdf_writer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace korban::reports {
namespace {

QPageSize pageSizeOf(const PageSetup& page) {
    // Names match the three standard sizes case-insensitively; any other name, such as the 76 x
    // 297 mm roll, becomes a custom size with that name and exact millimetres.
    if (page.paperName.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::Letter);
    if (page.paperName.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A4);
    if (page.paperName.compare(QStringLiteral("A5"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A5);
    return QPageSize(page.paperMm, QPageSize::Millimeter, page.paperName, QPageSize::ExactMatch);
}

// Paints pages one after another on a paged device; `next` gives the next page or null.
template <typename NextPage>
bool paintPages(QPagedPaintDevice& device, double dotsPerMm, const RunResources& resources, NextPage next) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    PageRenderer renderer(resources);
    bool firstPage = true;
    while (const ReportPage* page = next()) {
        // A new page starts only between pages, so the device gets exactly as many pages as next()
        // returned.
        if (!firstPage) device.newPage();
        firstPage = false;
        renderer.paint(painter, *page, dotsPerMm);
    }
    painter.end();
    return true;
}

// Streams a fresh building of the report onto the device, one page in memory at a time.
bool streamReport(BandedReport& report, QPagedPaintDevice& device, double dotsPerMm) {
    ReportPage pending;
    bool havePage = false;
    ReportBuilder builder(report.layout(), report.source(), report.printDate, [&](ReportPage&& page) {
        pending = std::move(page);
        havePage = true;
    });
    ReportPage current;
    return paintPages(device, dotsPerMm, builder.resources(), [&]() -> const ReportPage* {
        while (!havePage && !builder.finished()) builder.buildPages(builder.pagesBuilt() + 1);
        if (!havePage) return nullptr;
        // The page leaves pending before it is painted, so the next build can refill pending
        // without touching it.
        current = std::move(pending);
        havePage = false;
        return &current;
    });
}

}  // namespace

void ApplyPageSetup(const PageSetup& page, QPrinter& printer) {
    // Full-page mode with zero margins puts painter coordinates at the paper's corner; the
    // layout's marginsMm is not passed to the printer.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSizeOf(page), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}

bool PrepareReportPrinter(const BandedReport& report, QPrinter& printer) {
    QPrinterInfo target;
    if (!report.printerName.isEmpty()) target = QPrinterInfo::printerInfo(report.printerName);
    if (target.isNull()) target = QPrinterInfo::defaultPrinter();
    // Printers installed but none chosen as the default: the first one rather than nothing.
    if (target.isNull() && !QPrinterInfo::availablePrinters().isEmpty()) target = QPrinterInfo::availablePrinters().front();
    if (target.isNull()) return false;
    printer.setPrinterName(target.printerName());
    printer.setDocName(report.title());
    return true;
}

bool PrintReport(BandedReport& report, QPrinter& printer) {
    ApplyPageSetup(report.layout().page, printer);
    // Resolution is in dots per inch; dividing by 25.4 gives dots per millimetre, e.g. 1200 dpi is
    // about 47.2.
    return streamReport(report, printer, printer.resolution() / 25.4);
}

bool PrintReport(BandedReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    if (!PrepareReportPrinter(report, printer)) return false;
    return PrintReport(report, printer);
}

bool PrintRun(ReportRun& run, QPrinter& printer) {
    ApplyPageSetup(run.report().layout().page, printer);
    run.buildAll();
    int from = 1, to = run.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        // On a 10-page run, from page 3 with no end page prints 3 to 10, and an end page of 15 is
        // cut to 10.
        to = std::min(printer.toPage() > 0 ? printer.toPage() : to, to);
    }
    int index = from - 1;
    return paintPages(printer, printer.resolution() / 25.4, run.resources(), [&]() -> const ReportPage* {
        if (index >= to) return nullptr;
        return &run.page(index++);
    });
}

bool WriteReportPdf(BandedReport& report, const QString& path) {
    // Each page goes into the file as soon as it is built.
    PdfWriter* writer = nullptr;
    // The callback runs only inside buildAll, after writer points at pdf; the builder comes first
    // because pdf takes its resources.
    ReportBuilder builder(report.layout(), report.source(), report.printDate,
                          [&](ReportPage&& page) { writer->addPage(page); });
    PdfWriter pdf(builder.resources());
    writer = &pdf;
    if (!pdf.open(path, report.title())) return false;
    builder.buildAll();
    return pdf.close();
}

bool WriteRunPdf(ReportRun& run, const QString& path) {
    // Every page is built before the file opens, so the loop sees the run's final page count.
    run.buildAll();
    PdfWriter pdf(run.resources());
    if (!pdf.open(path, run.report().title())) return false;
    for (int index = 0; index < run.pageCount(); ++index) pdf.addPage(run.page(index));
    return pdf.close();
}

}  // namespace korban::reports
