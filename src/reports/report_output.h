// Putting a report on paper or in a PDF without any window: the page-report callers that print
// at once (the roll-paper lists, automatic printouts) and the tests use these. Pages stream
// from the builder straight to the device, so memory does not grow with the report's length.
#pragma once

#include "banded_report.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace korban::reports {

// Sets the printer's paper, orientation and margins from the report's page set-up.
void ApplyPageSetup(const PageSetup& page, QPrinter& printer);
// A printer for the report: its named printer when installed, else the default one, else the
// first installed. False when the system has no printer at all.
bool PrepareReportPrinter(const BandedReport& report, QPrinter& printer);

// Builds and prints every page on the printer (set up by the caller or by the two functions
// above); false when the printer could not be started.
bool PrintReport(BandedReport& report, QPrinter& printer);
// Prints on the report's printer (or the default one); false when there is none.
bool PrintReport(BandedReport& report);
// Prints the pages of a run, honouring the printer's page range; builds what is missing.
bool PrintRun(ReportRun& run, QPrinter& printer);

// Writes the whole report as a PDF file; false when the file cannot be written.
bool WriteReportPdf(BandedReport& report, const QString& path);
bool WriteRunPdf(ReportRun& run, const QString& path);

}  // namespace korban::reports
