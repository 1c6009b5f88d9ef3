/*
 * Builds the cash summaries' printouts in two forms: a command stream for the ticket printer and
 * the 24-line roll report filled line by line. The day summary has its own stream writer and roll
 * filler. The period, waiter and tax summaries are first turned into a SummaryText (head lines,
 * then figure lines), which one stream writer and one roll filler share. Every stream frames its
 * lines the same way: header(), the head, beforeFigures(), the figures, footer(). The roll fillers
 * end by setting the band height from the last line they used.
 */
#include "cash_summary_print.h"

#include "amount_text.h"

#include "app/text_helpers.h"
#include "devices/escpos.h"
#include "devices/ticket_text.h"
#include "reports/roll_layouts.h"

#include <algorithm>

namespace korban::cash {
namespace {

namespace escpos = devices::escpos;

// Wide enough to fill the paper's columns; FillSummaryRoll recognises it by exact equality and
// leaves its line blank.
const std::string kRule(devices::kPaperColumns, '-');
constexpr int kFirstMethodLine = 11;
// kLineTops has one entry per roll line, indexed by line number minus one.
constexpr int kRollLines = 24;

// The tops of the 24 lines and their height, in millimetres (roll_layouts.cpp draws them).
constexpr double kLineTops[kRollLines] = {1.3,  5.6,  9.8,  13.5, 17.7, 21.7, 25.4, 29.6, 33.6, 37.8, 42.1, 46.3,
                                          50.5, 54.8, 58.7, 63.0, 67.2, 71.2, 75.4, 79.6, 83.9, 87.8, 92.2, 96.4};
constexpr double kLineHeight = 4.5;
// The band heights the day summary was laid out with: after line 9, and after each method line
// 11 to 24. They fall short of the lines' own bottoms from line 11 on, so the band is never
// allowed to end above the last line it prints.
constexpr double kDefaultBand = 34.8;
constexpr double kMethodBands[14] = {37.9, 41.7, 45.9, 50.5, 54.7, 58.9, 63.1, 67.2, 71, 74.5, 79.4, 83.6, 87.5, 92.8};

// Pads to `width` characters as counted by app::CharCount, not bytes, so accented names line up.
// Text already as wide or wider comes back unchanged. For example, "EFECTIVO" (8) gets 4 spaces.
std::string fixedWidth(std::string text, int width) {
    const int count = app::CharCount(text);
    if (count < width) text.append(static_cast<std::size_t>(width - count), ' ');
    return text;
}

// Copies the first `chars` UTF-8 characters, taking 4, 3, 2 or 1 bytes by the lead byte so a
// character is never split. A sequence cut short at the end of `text` is copied only as far as the
// text goes.
std::string takeChars(const std::string& text, int chars) {
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < text.size() && n < chars; ++n) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        out.append(text, i, len);
        i += len;
    }
    return out;
}

// The head lines print under these modes until beforeFigures turns the second colour off.
void header(devices::PrinterStream& out) {
    out.code(escpos::kInitialise);
    out.code(escpos::kEmphasized);
    out.code(escpos::kLineEnd);
    out.code(escpos::kSecondColourOn);
}

void beforeFigures(devices::PrinterStream& out) {
    out.code(escpos::kSecondColourOff);
    out.code(escpos::kBeforeLines);
}

void footer(devices::PrinterStream& out) {
    // Feeds 8 lines, then cuts.
    out.feed(8);
    out.code(escpos::kCut);
}

// The methods other than zero, by code.
std::vector<std::pair<int, Money>> methodsToPrint(const CashSummary& s) {
    std::vector<std::pair<int, Money>> methods;
    // Keeps the order of s.methods.
    for (const auto& [code, amount] : s.methods)
        if (!amount.isZero()) methods.emplace_back(code, amount);
    return methods;
}

// Appends the period's head lines to `head` and returns the sales label for the body. Both labels
// are 30 characters, like the other body labels, so the amounts line up.
std::string periodLines(const CashSummary& s, TotalsPeriod kind, const std::string& monthName,
                        std::vector<std::string>& head) {
    switch (kind) {
        case TotalsPeriod::Month:
            head.push_back("Mes   : " + monthName + " / " + std::to_string(s.period.first.year()));
            return " Ventas Realizadas............";
        case TotalsPeriod::Year:
            head.push_back("Año   : " + std::to_string(s.period.first.year()));
            return " Ventas Realizadas............";
        case TotalsPeriod::Range:
            head.push_back("Inicio  : " + app::LongDate(s.period.first));
            head.push_back("Final   : " + app::LongDate(s.period.last));
            return " Ventas de Realizadas.........";
    }
    // Reached only for a value outside the enum: `head` is left as it was and the label is empty.
    return {};
}

void setLine(reports::TPRN_TICKET_VARIOS& report, int number, const std::string& text) {
    report.setLine(number, QString::fromStdString(text));
}

}  // namespace

// Text longer than 13 characters is cut to 13; a 13-character name stays 13 wide, one column more
// than the padded 12.
std::string SummaryMethodName(int code, const std::map<int, std::string>& names) {
    if (code == 0) return fixedWidth("EFECTIVO", 12);
    const auto found = names.find(code);
    if (found == names.end()) return std::string(12, ' ');
    return fixedWidth(takeChars(found->second, 13), 12);
}

std::string SummaryShiftLine(const std::string& shift) {
    // Trimming first makes " M " match; a blank shift counts as the single shift, and an unknown
    // code is printed as it stands.
    const std::string s = app::Trim(shift);
    if (s == "M") return "Turno   : T. de Mañana";
    if (s == "T") return "Turno   : T. de Tarde";
    if (s == "N") return "Turno   : T. de Noche";
    if (s == "U" || s.empty()) return "Turno   : T.Único";
    return "Turno   : " + s;
}

void WriteDayCashStream(devices::PrinterStream& out, const DayCashPrint& print) {
    const CashSummary& s = print.summary;
    header(out);
    out.line("             Resumen de Caja");
    out.line("             ---------------");
    out.line("Fecha   : " + app::LongDate(s.period.first));
    out.line(SummaryShiftLine(print.shift));
    out.line(kRule);
    beforeFigures(out);
    out.line(" Ventas realizadas............ " + FormatN(s.sales));
    out.line(" Pendientes de Pago........... " + FormatN(s.pending));
    out.line(" Pendientes Cobrados.......... " + FormatN(s.collected));
    out.line(" Pagos por Caja............... " + FormatN(s.paymentsOut));
    // The method block prints only when asked for. Each line shows the amount twice, as
    // "name:amount =amount".
    if (print.withMethods) {
        out.line(kRule);
        for (const auto& [code, amount] : methodsToPrint(s))
            out.line(SummaryMethodName(code, print.methodNames) + ":" + FormatN(amount) + " =" + FormatN(amount));
    }
    footer(out);
}

// Example: a last line of 12 gives kLineTops[11] + 5.2 = 51.5 against kMethodBands[1] = 41.7, so
// the result is 51.5. Any line past 24 is treated as 24 (101.6). Any line below 11 gives the
// default band.
double DayCashBandHeight(int lastLine) {
    if (lastLine < kFirstMethodLine) return kDefaultBand;
    const int line = std::min(lastLine, kRollLines);
    const double bottom = kLineTops[line - 1] + kLineHeight + 0.7;
    return std::max(kMethodBands[line - kFirstMethodLine], bottom);
}

void FillDayCashRoll(reports::TPRN_TICKET_VARIOS& report, const DayCashPrint& print) {
    const CashSummary& s = print.summary;
    setLine(report, 1, "RESUMEN DE CAJA");
    setLine(report, 2, "===============");
    setLine(report, 3, "Fecha   : " + app::LongDate(s.period.first));
    setLine(report, 4, SummaryShiftLine(print.shift));
    setLine(report, 6, "Ventas realizadas............ " + FormatN(s.sales));
    setLine(report, 7, "Pendientes de Pago........... " + FormatN(s.pending));
    setLine(report, 8, "Pendientes Cobrados.......... " + FormatN(s.collected));
    setLine(report, 9, "Pagos por Caja............... " + FormatN(s.paymentsOut));
    // Starting at 9 makes the band the default when no method line is printed, including when
    // every method is zero.
    int last = 9;
    if (print.withMethods) {
        // The methods other than zero follow one another, so every code has a line; when more
        // than the paper's lines are left, the last line sums the rest.
        const auto methods = methodsToPrint(s);
        // room = 24 - 11 + 1 = 14 lines for methods.
        const int room = kRollLines - kFirstMethodLine + 1;
        const bool crowded = static_cast<int>(methods.size()) > room;
        Money rest;
        for (std::size_t i = 0; i < methods.size(); ++i) {
            const auto& [code, amount] = methods[i];
            if (crowded && static_cast<int>(i) >= room - 1) {
                rest += amount;
                continue;
            }
            last = kFirstMethodLine + static_cast<int>(i);
            setLine(report, last, SummaryMethodName(code, print.methodNames) + " : " + FormatN(amount));
        }
        if (crowded) {
            last = kRollLines;
            setLine(report, last, "Otras formas : " + FormatN(rest));
        }
    }
    report.setBandHeight(DayCashBandHeight(last));
}

// The title is indented less for a range because it is longer. The body has sales, pending and
// payments only, each formatted to width 9.
SummaryText PeriodTotalsText(const CashSummary& s, TotalsPeriod kind, const std::string& monthName) {
    SummaryText t;
    switch (kind) {
        case TotalsPeriod::Month: t.head = {"             Resumen del Mes", "             ---------------"}; break;
        case TotalsPeriod::Year: t.head = {"             Resumen del Año", "             ---------------"}; break;
        case TotalsPeriod::Range:
            t.head = {"           Resumen entre fechas", "           --------------------"};
            break;
    }
    const std::string salesLabel = periodLines(s, kind, monthName, t.head);
    t.head.push_back(kRule);
    t.body = {salesLabel + FormatN(s.sales, 9), " Pendientes de Pago..........." + FormatN(s.pending, 9),
              " Pagos por Caja..............." + FormatN(s.paymentsOut, 9)};
    return t;
}

SummaryText WaitersText(const CashSummary& s, const std::string& periodLine) {
    SummaryText t;
    t.head = {"             Resumen de Caja", "               VENDEDORES", "             ---------------",
              periodLine.empty() ? "Fecha   : " + app::LongDate(s.period.first) : periodLine, kRule};
    for (int w = 1; w <= kSummaryWaiters; ++w) {
        char label[16];
        std::snprintf(label, sizeof label, "Vend. %02d :", w);
        // The "Total" line shows s.sales, not the sum of the lines above it.
        t.body.push_back(label + FormatN(s.waiters[static_cast<std::size_t>(w - 1)]));
    }
    // Sales of a waiter number outside 1..10 still count: they get a line of their own.
    if (!s.otherWaiter().isZero()) t.body.push_back("Otros....:" + FormatN(s.otherWaiter()));
    t.body.push_back("Total....:" + FormatN(s.sales));
    return t;
}

SummaryText TaxText(const CashSummary& s, const std::array<int, 4>& rates) {
    SummaryText t;
    t.head = {"             Resumen de Caja", "             ---------------", "Fecha   : " + app::LongDate(s.period.first),
              kRule};
    // The amounts stand under the total's: a two-digit rate takes one dot less.
    constexpr int kLabel = 28;
    // Pads prefix and rate with dots to 28 characters, with at least one dot, so each amount
    // starts where the total's does. For example, " Neto 21" (8) gets 20 dots and " Neto 4" gets
    // 21. The total's own label is also 28 characters.
    auto rateLine = [&](const char* prefix, int rate, Money amount) {
        const std::string start = prefix + std::to_string(rate);
        return start + std::string(static_cast<std::size_t>(std::max(1, kLabel - static_cast<int>(start.size()))), '.') +
               FormatN(amount);
    };
    for (std::size_t k = 0; k < 4; ++k) t.body.push_back(rateLine(" Neto ", rates[k], s.net[k]));
    for (std::size_t k = 0; k < 4; ++k) t.body.push_back(rateLine(" Iva  ", rates[k], s.tax[k]));
    t.body.push_back(" Total Caja del Dia........." + FormatN(s.sales));
    return t;
}

void WriteSummaryStream(devices::PrinterStream& out, const SummaryText& text) {
    header(out);
    for (const std::string& l : text.head) out.line(l);
    beforeFigures(out);
    for (const std::string& l : text.body) out.line(l);
    footer(out);
}

void FillSummaryRoll(reports::TPRN_TICKET_VARIOS& report, const SummaryText& text) {
    int number = 0;
    auto add = [&](const std::string& l) {
        if (++number > kRollLines) return;
        // A rule of 40 dashes is wider than the paper's line in the report's font.
        if (l == kRule) return;
        setLine(report, number, number <= 4 ? app::Trim(l) : l);
    };
    for (const std::string& l : text.head) add(l);
    for (const std::string& l : text.body) add(l);
    // `number` can pass 24 because it is incremented before the check, so it is clamped here. A
    // text with no lines at all gets the default band.
    const int last = std::min(number, kRollLines);
    report.setBandHeight(last < 1 ? kDefaultBand : kLineTops[last - 1] + kLineHeight + 0.7);
}

// Both callbacks hold their own copy of `text`, and each call to `roll` builds a new report.
CashPrintout MakeSummaryPrintout(SummaryText text) {
    CashPrintout printout;
    printout.stream = [text](devices::PrinterStream& out) { WriteSummaryStream(out, text); };
    printout.roll = [text]() -> std::unique_ptr<reports::BandedReport> {
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS>();
        FillSummaryRoll(*report, text);
        return report;
    };
    printout.errorTitle = QStringLiteral("Error de Impresora");
    printout.errorText = QString::fromUtf8(kSummaryWriteError);
    return printout;
}

// `print` is copied, but its `summary` is a reference, so that CashSummary must outlive the
// printout.
CashPrintout MakeDayCashPrintout(DayCashPrint print) {
    CashPrintout printout;
    printout.stream = [print](devices::PrinterStream& out) { WriteDayCashStream(out, print); };
    printout.roll = [print]() -> std::unique_ptr<reports::BandedReport> {
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS>();
        FillDayCashRoll(*report, print);
        return report;
    };
    printout.errorTitle = QStringLiteral("Error de Impresora");
    printout.errorText = QString::fromUtf8(kSummaryWriteError);
    return printout;
}

}  // namespace korban::cash
