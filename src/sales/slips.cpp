/*
 * Prints the kitchen or bar slip for the lines of the current sale that have not yet gone to that
 * role, then marks them as sent. SlipPrinter::print checks the role's port, reads the pending
 * lines and the table's note, and then takes one of two paths. A "USB" port hands a SlipReportData
 * to the report printer. Any other port builds a SlipStream, turns it into bytes with WriteSlip
 * and sends them through the terminal's printer channel. The lines are marked only after the print
 * succeeds, through markSent, and then the lines view is refreshed.
 */
#include "slips.h"

#include "slip_report.h"
#include "terminal_model.h"

#include "devices/device_set.h"
#include "devices/device_texts.h"
#include "devices/escpos.h"
#include "devices/ticket_text.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"

#include <QDateTime>
#include <QPrinterInfo>

#include <cctype>

namespace korban::sales {

using data::Money;
using store::DataSetState;
using store::TTzDbf;

namespace {

// Strips only spaces, not tabs, from both ends. For example, "  COM1 " becomes "COM1", and a port
// of nothing but spaces becomes empty, which print then treats as undefined.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The role-specific texts and the name of the line field that records the slip was sent.
struct Role {
    const char* sentMark;          // IMPRESO / IMPRESOB
    QString notDefinedTitle, notDefined;
    QString writeErrorTitle, writeError;
};

// Any role other than Kitchen gets the bar's texts and the IMPRESOB mark.
Role roleOf(SlipRole role) {
    if (role == SlipRole::Kitchen)
        return {"IMPRESO", QStringLiteral("Puerto Imp. Cocina no definido"),
                QString::fromStdString(devices::texts::PortNotDefined("Cocina")),
                QStringLiteral("Error de Impresora COCINA"),
                QStringLiteral("No se puede imprimir el Ticket de Cocina:\r\rCompruebe que la impresora de Cocina este "
                               "\rconectada, encendida y que el puerto seleccionado\rsea el correcto : ")};
    return {"IMPRESOB", QStringLiteral("Error de Impresora"),
            QStringLiteral("No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Barra este \rconectada, "
                           "encendida y que el puerto seleccionado\rsea el correcto."),
            QStringLiteral("Error de Impresora BARRA"),
            QStringLiteral("No se puede imprimir el Ticket de Barra:\r\rCompruebe que la impresora de Barra este "
                           "\rconectada, encendida y que el puerto seleccionado\rsea el correcto : ")};
}

// A line with SALIDA "S" belongs to the kitchen and is pending until its IMPRESO is "S". Any other
// line belongs to the bar and is pending until its IMPRESOB is "S".
bool pendingFor(TTzDbf& line, SlipRole role) {
    const bool kitchen = line.FieldByName("SALIDA").AsString() == "S";
    if (role == SlipRole::Kitchen) return kitchen && line.FieldByName("IMPRESO").AsString() != "S";
    return !kitchen && line.FieldByName("IMPRESOB").AsString() != "S";
}

// The digit in position 21 of the layout: empty lines before the cut (none for anything else).
int feedOf(const std::string& layout) {
    // A layout shorter than 21 characters feeds no lines.
    return layout.size() >= 21 && std::isdigit(static_cast<unsigned char>(layout[20])) ? layout[20] - '0' : 0;
}

// Sets the lines of `records` as sent for the role, with the line checks skipped.
void markSent(data::TDM_TABLAS& tables, const std::vector<std::uint32_t>& records, const char* mark) {
    // Records that no longer exist or already carry the mark are skipped, so marking the same list
    // twice posts nothing new.
    TTzDbf& lines = tables.TB_CDTO_DET;
    // The flag is reset on both the normal exit and the exception path, so a throwing Post cannot
    // leave the checks disabled for later edits.
    tables.skip_line_checks = true;
    try {
        for (std::uint32_t recno : records) {
            if (!lines.Go(recno) || lines.FieldByName(mark).AsString() == "S") continue;
            lines.Edit();
            lines.FieldByName(mark).SetAsString("S");
            // A failed post is cancelled and the loop moves on, so that line stays pending while
            // the others are still marked.
            if (!lines.Post() && lines.State() != DataSetState::Browse) lines.Cancel();
        }
    } catch (...) {
        tables.skip_line_checks = false;
        throw;
    }
    tables.skip_line_checks = false;
}

}  // namespace

// The order of the stream is: initialise, an optional emphasis with a blank line, the header
// lines, the separator, the items, the feed and the cut.
void WriteSlip(devices::PrinterStream& out, const SlipStream& slip) {
    out.code(devices::escpos::kInitialise);
    // Emphasis is only switched on when the character at index 20 is 'S'. A digit there instead
    // sets the feed handled by feedOf.
    if (slip.layout.size() >= 21 && slip.layout[20] == 'S') {
        out.code(devices::escpos::kEmphasized);
        out.line("");
    }
    // An empty table is a counter sale and prints "Venta Directa".
    out.line("Mesa     : " + (slip.table.empty() ? std::string("Venta Directa") : slip.table));
    out.line("Operador : " + std::to_string(slip.waiter) + " / " + slip.time);
    // The note line depends on noteLine, not on the note's text, so a table found with an empty
    // note still prints "Nota     : ".
    if (slip.noteLine) out.line("Nota     : " + slip.note);
    out.line(devices::kFullSeparator);
    out.code(devices::escpos::kBeforeLines);
    for (const SlipLine& l : slip.lines) {
        const std::string q = devices::StreamQuantity(l.quantity, slip.quantityDecimals);
        const bool one = l.quantity == Money::whole(1);
        // With decimal quantities, any quantity other than exactly 1 is followed by five spaces,
        // otherwise one. The description goes through FitText with a width of 32. A blank line
        // follows each item.
        out.line(q + (slip.quantityDecimals && !one ? "     " : " ") + devices::FitText(l.description, 32));
        out.line("");
    }
    out.feed(feedOf(slip.layout));
    out.code(devices::escpos::kCut);
}

// Selects the ticket printer from printerIndex among the printer names Qt reports, then prints the
// report. The result is PrintReport's.
bool PrintSlipReport(const SlipReportData& data, const std::string& printerIndex) {
    SlipReport report(data);
    std::vector<std::string> printers;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers.push_back(name.toStdString());
    reports::SelectTicketPrinter(report, printerIndex, printers);
    return reports::PrintReport(report);
}

// Quietly does nothing when the tables are not ready or nothing is pending. It warns when the port
// is undefined, the printer is not ready or the print fails, and in each of those cases no line is
// marked.
void SlipPrinter::print(SlipRole role) {
    TerminalModel& t = terminal_;
    const app::WorkstationState& state = t.state();
    const Role r = roleOf(role);
    // The port is chosen by role, so the bar uses bar_port even while a kitchen slip is being
    // handled elsewhere.
    const std::string port = trim(role == SlipRole::Kitchen ? state.kitchen_port : state.bar_port);
    if (port.empty() || port == "Nada") {
        t.messages().warning(r.notDefinedTitle, r.notDefined);
        return;
    }
    data::TDM_TABLAS& tables = t.tables();
    TTzDbf& header = tables.TB_CDTO_CAB;
    TTzDbf& lines = tables.TB_CDTO_DET;
    // The header must hold a sale, or be inserting one, and the lines must be in Browse. An edit
    // in progress on the lines would otherwise be disturbed by the walk below.
    if (!header.Active() || (header.IsEmpty() && header.State() != DataSetState::Insert) || !lines.Active() ||
        lines.State() != DataSetState::Browse)
        return;
    // Refreshing first makes the walk see the lines as currently stored.
    t.refreshLines();
    // The sale's lines in the order of the lines view (newest first): the role's pending ones,
    // and every one (a "USB" slip marks them all).
    std::vector<std::uint32_t> pending, all;
    std::vector<SlipLine> printed;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        all.push_back(lines.RecNo());
        if (!pendingFor(lines, role)) continue;
        pending.push_back(lines.RecNo());
        printed.push_back({Money::parse(lines.FieldByName("CANTIDAD").AsString()), lines.FieldByName("DESCRIPCIO").AsString()});
    }
    // With no pending line, nothing is printed and the "USB" path's marking of every line does not
    // happen either.
    if (pending.empty()) return;

    const int table = static_cast<int>(header.FieldByName("MESA").AsInteger());
    const int waiter = static_cast<int>(header.FieldByName("OPERADOR").AsInteger());
    // Only the first five characters of the terminal's time are kept for both the slip and the
    // report.
    const std::string time = t.timeOfDay().substr(0, 5);
    // The note of the table in the list of the zone shown.
    std::optional<std::string> note;
    // Only kitchen slips for a real table look up a note, so a bar slip or a counter sale never
    // prints one.
    if (role == SlipRole::Kitchen && table != 0) {
        TTzDbf& list = t.states().tableList(t.zone());
        if (list.Active()) {
            const std::string tag = list.ActiveTag();
            // The list is switched to DATOS_1 for the exact lookup by table number. Its previous
            // order is put back afterwards, but only when it had a named one.
            list.SetOrderToTag("DATOS_1");
            if (list.FindExact(std::to_string(table))) note = list.FieldByName("NT_MESA").AsString();
            if (!tag.empty()) list.SetOrderToTag(tag);
        }
    }

    if (port == "USB") {
        SlipReportData data;
        data.role = role;
        // The report names the zone through zoneName, while the stream prints the header's ZONA
        // field instead.
        data.table = table == 0 ? QStringLiteral("Venta Directa") : t.zoneName(t.zone()) + QStringLiteral("/") + QString::number(table);
        data.waiter = QString::fromStdString(t.waiterName(waiter));
        data.printed = QString::fromStdString(state.work_date.dmy() + " " + time);
        data.note = QString::fromStdString(note.value_or(""));
        data.quantityDecimals = state.quantity_decimals;
        data.lines = printed;
        // A slipReport service set on the terminal takes precedence over this printer's own
        // printReport member.
        const SlipReportPrinter& report = t.services().slipReport ? t.services().slipReport : printReport;
        if (!report(data, role == SlipRole::Kitchen ? state.kitchen_printer_index : state.bar_printer_index)) {
            t.messages().warning(r.writeErrorTitle, r.writeError + QString::fromStdString(port));
            return;
        }
        // This marks every line of the sale, not just the pending ones, so lines of the other role
        // become marked for this role as well.
        markSent(tables, all, r.sentMark);
        t.refreshLines();
        return;
    }

    std::unique_ptr<devices::Devices> devices = t.makeDevices();
    devices::PrinterChannel& channel = devices->channel();
    const devices::PortTarget target = channel.target(port);
    // The readiness check only runs when the target offers one. Otherwise the only check is the
    // send result below.
    if (target.hasReadyCheck() && !channel.ready(target)) {
        t.messages().warning(QString::fromUtf8(devices::texts::kCommunicationTitle),
                             QString::fromUtf8(devices::texts::kPrinterNotConnected));
        return;
    }
    SlipStream slip;
    // A counter sale (table 0) leaves table empty, which WriteSlip prints as "Venta Directa".
    slip.table = table == 0 ? std::string() : header.FieldByName("ZONA").AsString() + "/" + std::to_string(table);
    slip.waiter = waiter;
    slip.time = time;
    slip.noteLine = note.has_value();
    slip.note = note.value_or("");
    // Only the first 21 characters of the ticket configuration reach WriteSlip, which is enough
    // for index 20.
    slip.layout = state.ticket_config.substr(0, 21);
    slip.quantityDecimals = state.quantity_decimals;
    slip.lines = printed;
    devices::PrinterStream out = channel.begin(target);
    WriteSlip(out, slip);
    // The whole stream is sent in a single call. On failure, the warning names the port and every
    // line stays pending for the next slip.
    if (!channel.send(target, out).ok) {
        t.messages().warning(r.writeErrorTitle, r.writeError + QString::fromStdString(port));
        return;
    }
    // Unlike the "USB" path, only the lines that were printed are marked.
    markSent(tables, pending, r.sentMark);
    t.refreshLines();
}

}  // namespace korban::sales
