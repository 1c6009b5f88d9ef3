/*
 * Builds the two printouts of the pending-collections window: the list of pending items shown, and
 * the receipt of the last payment. Each comes in two forms. One is a line stream written to a
 * PrinterStream. The other is a banded roll report filled row by row or line by line.
 * MakePendingListPrintout and MakeReceiptPrintout put the writer and the filler into lambdas of
 * one CashPrintout and attach the window's printer-error box. Both lambdas capture their
 * PendingList or ReceiptText by reference, so that object must stay alive until the printout has
 * been printed or previewed.
 */
#include "pending_printouts.h"

#include "ticket_port_output.h"

#include "app/text_helpers.h"
#include "devices/escpos.h"
#include "reports/roll_layouts.h"

#include <QString>

namespace korban::cash {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Pads on the left up to `width`, so a short ticket tag lines up at the right; a string already
// that long or longer is returned whole, never cut. Example: "12" at width 6 gives "    12".
std::string rightAligned(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The receipt's 24 lines reach 100,9 mm; the band ends below the last one so every line prints.
constexpr double kReceiptBandMm = 101.5;

// The window's own write-error box (the list and the receipt alike).
CashPrintout withPrinterError(CashPrintout printout) {
    printout.errorTitle = QStringLiteral("Error de Impresora");
    printout.errorText = QStringLiteral(
        "No se puede imprimir el Ticket. Compruebe que la impresora de\nTicket este conectada, encendida y que el "
        "puerto seleccionado\nsea el correcto.");
    return printout;
}

}  // namespace

std::string PendingList::title() const { return client.empty() ? "TODOS LOS CLIENTES" : client; }

// Stream form for a 40-column printer: title, query date, a blank line and a heading, then one
// line per row, then the total.
void WritePendingListStream(devices::PrinterStream& out, const PendingList& list) {
    out.line(list.title());
    out.line("Fecha Consulta : " + list.workDate.dmy());
    out.line(" ");
    out.line("Ticket    Fecha    Importe");
    // Rows print in the order given, each with PTE_EU (what is still owed), not the sale total.
    // The ticket tag is right-aligned to 6 and the amount padded to 7 by FormatN, so the columns
    // stay under the heading.
    for (const PendingRow& r : list.rows)
        out.line(rightAligned(r.N_ALBARAN, 6) + " " + r.FECHA.dmy() + " " + FormatN(r.PTE_EU, 7) + " €");
    out.line(" ");
    // The total is printed as passed in, not summed here; the window passes the ledger's listTotal
    // of the same pending list.
    out.line("Total Pendiente :" + FormatN(list.total) + " €");
    out.line(" ");
}

// Roll form: three cells per row (ticket, date, amount). The heading row and the blank rows are
// added like data rows.
void FillPendingListRoll(reports::TPRN_TICKET_VARIOS3& report, const PendingList& list) {
    report.setTitle(QStringLiteral("Resumen Pendiente Cobro"));
    report.setTitles(q(list.title()), QStringLiteral("Fecha Consulta : ") + q(list.workDate.dmy()));
    report.rowCounter = 0;
    report.addRow(QStringLiteral("Ticket"), QStringLiteral(" Fecha "), QStringLiteral("Importe"));
    for (const PendingRow& r : list.rows)
        report.addRow(q(r.N_ALBARAN), QStringLiteral(" Día ") + q(r.FECHA.dmy()), q(FormatEuros(r.PTE_EU)));
    report.addRow(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "));
    report.addRow(QString(), QStringLiteral("Importe total Pendiente :"), q(FormatEuros(list.total)));
    report.addRow(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "));
}

// The lambdas keep a reference to `list`, so the caller's PendingList must outlive the returned
// printout's use.
CashPrintout MakePendingListPrintout(const PendingList& list) {
    CashPrintout printout;
    printout.stream = [&list](devices::PrinterStream& out) { WritePendingListStream(out, list); };
    printout.roll = [&list]() -> std::unique_ptr<reports::BandedReport> {
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS3>();
        FillPendingListRoll(*report, list);
        return report;
    };
    return withPrinterError(std::move(printout));
}

void WriteReceiptStream(devices::PrinterStream& out, const ReceiptText& r) {
    const PaymentReceipt& p = r.payment;
    // The initialise code goes first, then the colour code, so the colour applies to every line
    // that follows.
    out.code(devices::escpos::kInitialise);
    out.code("\x1B\x72\x01");   // second colour
    out.line("          JUSTIFICANTE DE PAGO");
    out.line("          --------------------");
    out.line("");
    out.line(p.client);
    out.line("");
    out.line("Fecha   : " + app::LongDate(r.workDate));
    out.line(std::string(40, '-'));
    out.line("");
    // Before, paid and after come from the stored PaymentReceipt; after() is before minus paid.
    // Example: 120,00 owed and 50,00 paid prints 70,00 remaining.
    out.line(" Pendiente Total.............. " + FormatN(p.before));
    out.line(" Importe Abonado.............. " + FormatN(p.paid));
    out.line(" Pendiente Restante........... " + FormatN(p.after()));
    out.line(std::string(40, '-'));
    out.line("");
    out.line("  Le rogamos guarde el presente recibo");
    out.line("  como justificante del pago efectuado.");
    out.line("");
    out.line("  El presente recibo no es valido sin el");
    out.line("         correspondiente sello del");
    out.line("             establecimiento.");
    out.feed(6);
}

void FillReceiptRoll(reports::TPRN_TICKET_VARIOS& report, const ReceiptText& r) {
    const PaymentReceipt& p = r.payment;
    // These 24 entries are what kReceiptBandMm was sized for; adding a line means checking that it
    // still fits in the band. Company and CIF appear only in this roll form, not in the stream.
    const std::vector<std::string> lines = {r.company,
                                            r.cif,
                                            "",
                                            "JUSTIFICANTE DE PAGO",
                                            "====================",
                                            " Fecha  :" + r.workDate.dmy(),
                                            "",
                                            " Pendiente Total :",
                                            FormatN(p.before),
                                            "Importe Abonado :",
                                            FormatN(p.paid),
                                            " Pendiente Restante :",
                                            FormatN(p.after()),
                                            "",
                                            "------------------",
                                            "Le rogamos guarde el presente",
                                            "recibo como justificante del",
                                            "pago efectuado",
                                            "------------------",
                                            "",
                                            "",
                                            "",
                                            "GRACIAS POR SU VISITA!",
                                            ""};
    report.setTitle(QStringLiteral("Justificante de Pago"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Report lines are numbered from 1, so entry i goes to line i+1, and each one is centred.
        report.setLine(static_cast<int>(i) + 1, q(lines[i]));
        report.line(static_cast<int>(i) + 1).align = reports::HAlign::Center;
    }
    report.setBandHeight(kReceiptBandMm);
}

// As with the list, the lambdas hold `receipt` by reference, so it must outlive the printout.
CashPrintout MakeReceiptPrintout(const ReceiptText& receipt) {
    CashPrintout printout;
    printout.stream = [&receipt](devices::PrinterStream& out) { WriteReceiptStream(out, receipt); };
    printout.roll = [&receipt]() -> std::unique_ptr<reports::BandedReport> {
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS>();
        FillReceiptRoll(*report, receipt);
        return report;
    };
    return withPrinterError(std::move(printout));
}

}  // namespace korban::cash
