// The cash summaries on the ticket printer and on paper. The day summary has a stream and a
// 24-line roll report of its own; the period, waiter and tax summaries are one list of text
// lines (a head, then the figures) that a stream port receives between the printer's commands
// and a "USB" port receives on the 24-line roll report. The family summary of a day prints as
// a page report (Tprn_rcajafms). All are pure functions of a result.
#pragma once

#include "cash_summary.h"
#include "ticket_port_output.h"

#include "reports/banded_report.h"

#include <map>
#include <string>
#include <vector>

namespace korban::reports {
class TPRN_TICKET_VARIOS;
}

namespace korban::cash {

// A payment method as the day summary prints it, in 12 columns: code 0 is "EFECTIVO"; any
// other code its name in TB_FPAGOS cut to 13 characters, or 12 blanks when it has none.
std::string SummaryMethodName(int code, const std::map<int, std::string>& names);
// "Turno   : T.Único", "Turno   : T. de Mañana", ... for the workstation's shift.
std::string SummaryShiftLine(const std::string& shift);

// What the day summary prints.
struct DayCashPrint {
    const CashSummary& summary;
    std::string shift;                         // the workstation's working shift
    bool withMethods = false;                  // CheckBox1
    std::map<int, std::string> methodNames;    // read only when withMethods
};

void WriteDayCashStream(devices::PrinterStream& out, const DayCashPrint& print);
// Lines 1..10, then the methods other than zero one after another from line 11; the band
// ends below the last line used.
void FillDayCashRoll(reports::TPRN_TICKET_VARIOS& report, const DayCashPrint& print);
// The band height after `lastLine` (9 when no method is printed).
double DayCashBandHeight(int lastLine);

// A printout of text lines: `head` goes between the initialisation and ESC 5 / ESC M, `body`
// after them. A line of 40 "-" is a rule.
struct SummaryText {
    std::vector<std::string> head;
    std::vector<std::string> body;
};

// The month, year and range totals ("Resumen del Mes", "Resumen del Año", "Resumen entre
// fechas"). `monthName` names the month of a month summary.
enum class TotalsPeriod { Month, Year, Range };
SummaryText PeriodTotalsText(const CashSummary& s, TotalsPeriod kind, const std::string& monthName);
// The waiters of a day (`periodLine` empty: the long date) or a month or year.
SummaryText WaitersText(const CashSummary& s, const std::string& periodLine);
// The tax rates of a day.
SummaryText TaxText(const CashSummary& s, const std::array<int, 4>& rates);

void WriteSummaryStream(devices::PrinterStream& out, const SummaryText& text);
// The same lines on the 24-line roll report (the first four centred, the rules left blank).
void FillSummaryRoll(reports::TPRN_TICKET_VARIOS& report, const SummaryText& text);

// Both forms of a text printout and of the day summary, with the summaries' write error.
CashPrintout MakeSummaryPrintout(SummaryText text);
CashPrintout MakeDayCashPrintout(DayCashPrint print);

inline constexpr const char* kSummaryWriteError =
    "No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \rconectada, encendida y que el "
    "puerto seleccionado\rsea el correcto.";

// The family summary of a day on Letter paper, landscape: one line per family (code, name,
// cost, sales, profit) and their sums. The result must outlive the report.
class Tprn_rcajafms : public reports::BandedReport {
public:
    explicit Tprn_rcajafms(const FamilySummary& families);
};

}  // namespace korban::cash
