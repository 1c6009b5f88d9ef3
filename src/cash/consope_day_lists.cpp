/*
 * Reads one day's sale lines through the period walk and keeps only those classed as internal
 * consumption or invitation. For each line it looks up the waiter of the line's ticket in that
 * year's header file, then stores the lines in two DayList objects; each list keeps a cursor and
 * an exact total. DaySummaryRows turns both lists into three-column rows. MakeDaySummaryPrintout
 * builds two forms from those rows, a printer stream with ESC/POS initialise and cut codes and a
 * banded roll report, and each form produces nothing when both lists are empty.
 */
#include "consope_day_lists.h"

#include "amount_text.h"
#include "period_walk.h"

#include "app/text_helpers.h"
#include "data/tdm_tablas.h"
#include "devices/escpos.h"
#include "devices/ticket_text.h"
#include "reports/roll_layouts.h"
#include "store/tzdbf.h"

#include <cstdio>
#include <map>

namespace korban::cash {

// Replacing the rows also puts the cursor on the first row (or -1 when there are none) and sums
// the total again from zero, so nothing from a previous day carries over.
void DayList::assign(std::vector<DayLine> rows) {
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    total_ = Money();
    for (const DayLine& line : rows_) total_ += line.IMPORTE_EU;
}

// Stops at row 0; an empty list has current_ at -1 and stays there.
void DayList::prior() {
    if (current_ > 0) --current_;
}

// The current_ >= 0 test keeps an empty list at -1; on the last row the cursor stays put.
void DayList::next() {
    if (current_ >= 0 && current_ + 1 < static_cast<int>(rows_.size())) ++current_;
}

namespace {

// A read line held together with its ticket number until the waiters are known.
struct ListedLine {
    DayLine line;
    std::int64_t ticket = 0;
};

// Reads the record under the walk's cursor. Amounts and quantity are parsed from the field text,
// and the three marks are trimmed so that comparisons with "S" or "A" see no padding.
DayLine readLine(store::TTzDbf& t) {
    DayLine line;
    line.FECHA = t.FieldByName("FECHA").AsDate();
    line.CANTIDAD = Money::parse(t.FieldByName("CANTIDAD").AsString());
    line.DESCRIPCIO = t.FieldByName("DESCRIPCIO").AsString();
    line.PVP_EU = Money::parse(t.FieldByName("PVP_EU").AsString());
    line.IMPORTE_EU = Money::parse(t.FieldByName("IMPORTE_EU").AsString());
    line.CON_PROPIO = app::Trim(t.FieldByName("CON_PROPIO").AsString());
    line.INVITACION = app::Trim(t.FieldByName("INVITACION").AsString());
    line.PRESTAMO = app::Trim(t.FieldByName("PRESTAMO").AsString());
    return line;
}

// The waiter of every ticket named, from the headers of the day's year.
std::map<std::int64_t, int> waitersOf(data::TDM_TABLAS& dm, int year, const std::vector<ListedLine>& lines) {
    // One entry per distinct ticket, starting at waiter 0. A ticket with many lines is looked up
    // once, and a ticket not found in the headers keeps 0.
    std::map<std::int64_t, int> waiters;
    for (const ListedLine& l : lines) waiters.emplace(l.ticket, 0);
    if (waiters.empty()) return waiters;
    // Without a header reader for that year every waiter stays 0.
    std::unique_ptr<store::TTzDbf> headers = dm.YearReader("TB_CDTO_CAB", year);
    if (!headers) return waiters;
    headers->Open();
    headers->SetOrderToTag("DATOS_1");
    for (auto& [ticket, waiter] : waiters)
        if (headers->FindExact(std::to_string(ticket))) waiter = static_cast<int>(headers->FieldByName("OPERADOR").AsInteger());
    headers->Close();
    return waiters;
}

// Keeps the order of the lines. at() finds every ticket when the map was built by waitersOf over
// these same lines, as ReadDayLists does.
std::vector<DayLine> withWaiters(const std::vector<ListedLine>& lines, const std::map<std::int64_t, int>& waiters) {
    std::vector<DayLine> out;
    out.reserve(lines.size());
    for (const ListedLine& l : lines) {
        out.push_back(l.line);
        out.back().operador = waiters.at(l.ticket);
    }
    return out;
}

std::string totalText(const char* caption, Money total) { return caption + FormatN(total) + " €"; }

// An empty list adds no rows, so a day with no invitations has only the consumption block. A block
// is a heading row, a rule row, one row per line, a row of single spaces and a row of blanks.
void addBlock(std::vector<SummaryRow>& rows, const char* heading, const DayList& list) {
    if (list.empty()) return;
    const std::string blanks(13, ' ');
    rows.push_back({blanks, blanks, heading});
    rows.push_back({"================", "================", "==========================="});
    for (const DayLine& line : list.rows()) {
        char waiter[16];
        // Right-aligns the waiter in two places: waiter 3 gives " 3", waiter 0 gives " 0".
        std::snprintf(waiter, sizeof waiter, "%2d", line.operador);
        rows.push_back({FormatN(line.CANTIDAD), waiter, line.DESCRIPCIO});
    }
    rows.push_back({" ", " ", " "});
    rows.push_back({blanks, blanks, blanks});
}

// A row of three columns in the 40 of a receipt printer: 8, a blank, 2, a blank, 28.
std::string streamRow(const SummaryRow& row) {
    // Trims the text and pads it on the left to the given width, e.g. "5,00" in width 8 gets four
    // leading spaces. Text at least as long as the width is cut with app::Substring from position
    // n - width + 1.
    auto right = [](const std::string& text, int width) {
        const std::string t = app::Trim(text);
        const int n = app::CharCount(t);
        return n >= width ? app::Substring(t, n - width + 1, width) : std::string(static_cast<std::size_t>(width - n), ' ') + t;
    };
    // The column widths 8 + 1 + 2 + 1 + 28 add up to the 40 characters of the receipt line.
    return right(row.quantity, 8) + " " + right(row.waiter, 2) + " " + devices::FitText(row.description, 28);
}

}  // namespace

// Each list keeps the walk's order; lines of any other class are skipped.
DayLists ReadDayLists(data::TDM_TABLAS& dm, store::Date day) {
    std::vector<ListedLine> consumption, invitations;
    WalkPeriod(dm, kSaleLinesByDate, DayPeriod(day), [&](store::TTzDbf& t) {
        const LineClass kind = ClassOfLine(t);
        if (kind != LineClass::InternalConsumption && kind != LineClass::Invitation) return;
        // The ticket number is read as text and converted with atoll; text that does not start
        // with digits gives 0.
        ListedLine l{readLine(t), std::atoll(t.FieldByName("N_ALBARAN").AsString().c_str())};
        (kind == LineClass::InternalConsumption ? consumption : invitations).push_back(std::move(l));
    });
    // Both lists are joined so the header file is opened and searched once for all their tickets.
    std::vector<ListedLine> all = consumption;
    all.insert(all.end(), invitations.begin(), invitations.end());
    const std::map<std::int64_t, int> waiters = waitersOf(dm, day.year(), all);
    DayLists lists;
    lists.day = day;
    lists.consumption.assign(withWaiters(consumption, waiters));
    lists.invitations.assign(withWaiters(invitations, waiters));
    return lists;
}

std::string ConsumptionTotalText(const DayLists& lists) {
    return totalText(" Total Consumo Interno : ", lists.consumption.total());
}

std::string InvitationsTotalText(const DayLists& lists) {
    return totalText(" Total Invitaciónes : ", lists.invitations.total());
}

std::vector<SummaryRow> DaySummaryRows(const DayLists& lists) {
    std::vector<SummaryRow> rows;
    addBlock(rows, "[CONSUMO INTERNO]", lists.consumption);
    addBlock(rows, "[INVITACIONES] ", lists.invitations);
    return rows;
}

CashPrintout MakeDaySummaryPrintout(const DayLists& lists, const std::string& port) {
    CashPrintout printout;
    const std::vector<SummaryRow> rows = DaySummaryRows(lists);
    const std::string day = lists.day.dmy();
    // The lambdas capture copies of the rows and the day text, so the printout no longer depends
    // on `lists` once built.
    printout.stream = [rows, day](devices::PrinterStream& out) {
        if (rows.empty()) return;
        out.code(devices::escpos::kInitialise);
        out.line(devices::Centred("RESUMEN OPERACIONES"));
        out.line(devices::Centred(day));
        out.line("");
        for (const SummaryRow& row : rows) out.line(streamRow(row));
        // Eight blank lines are fed before the cut.
        out.feed(8);
        out.code(devices::escpos::kCut);
    };
    printout.roll = [rows, day]() -> std::unique_ptr<reports::BandedReport> {
        if (rows.empty()) return nullptr;
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS2>();
        report->setTitle(QStringLiteral("Resumen Operaciones"));
        report->setTitles(QStringLiteral("RESUMEN OPERACIONES"), QString::fromStdString(day));
        report->rowCounter = 0;
        for (const SummaryRow& row : rows)
            report->addRow(QString::fromStdString(row.quantity), QString::fromStdString(row.waiter),
                           QString::fromStdString(row.description));
        return report;
    };
    // Wraps the printout so that a write error on a stream port is reported as the sale ticket's,
    // naming `port`.
    return WithTicketWriteError(std::move(printout), port);
}

}  // namespace korban::cash
