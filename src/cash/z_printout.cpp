/*
 * Turns a computed Z result into the two ticket-printer forms. WriteZStream writes 40-column
 * receipt text through a PrinterStream, and FillZRoll fills the three-column roll report. Both
 * take their date line from periodText: long dates on the receipt, day/month/year on the roll.
 * MakeZPrintout wraps each form in a closure and hands the pair to WithTicketWriteError. The
 * closures hold the result by reference and the company block by copy, so the ZResult must still
 * be alive whenever the printout runs.
 */
#include "z_printout.h"

#include "amount_text.h"

#include "app/text_helpers.h"
#include "devices/escpos.h"
#include "devices/ticket_text.h"
#include "reports/roll_layouts.h"

#include <algorithm>
#include <cstdio>

namespace korban::cash {
namespace {

using devices::StreamNumber;

// One full-width rule of dashes, kPaperColumns wide, printed above and below the article lines.
const std::string kRule(devices::kPaperColumns, '-');

// Blank or whitespace-only fields are skipped, so a company with no address prints no empty
// centred line.
void centredField(devices::PrinterStream& out, const std::string& text) {
    if (!app::Trim(text).empty()) out.line(devices::Centred(text));
}

void companyBlock(devices::PrinterStream& out, const devices::TicketCompany& c) {
    centredField(out, c.EMPRESA);
    centredField(out, c.DOMICILIO);
    centredField(out, c.POBLACION);
    const std::string province = app::Trim(c.PROVINCIA);
    // The postcode line appears when either part exists; with no postcode, the five spaces already
    // in the buffer keep the province in the same column.
    if (c.COD_POSTAL != 0 || !province.empty()) {
        // Postcodes keep their leading zero: 08001 is Barcelona, 8001 is no postcode.
        char postcode[16] = "     ";
        // The %05lld format pads to five digits, so 8001 prints as 08001; snprintf keeps the text
        // inside the 16-byte buffer.
        if (c.COD_POSTAL != 0) std::snprintf(postcode, sizeof postcode, "%05lld", static_cast<long long>(c.COD_POSTAL));
        // The leading spaces come from HalfRoom applied to 35 less the province's CharCount;
        // postcode and province follow them, separated by one space.
        out.line(std::string(static_cast<std::size_t>(devices::HalfRoom(35 - app::CharCount(province))), ' ') +
                 postcode + " " + province);
    }
    const std::string cif = app::Trim(c.CIF);
    // The CIF line is indented by a fixed run of spaces rather than centred.
    if (!cif.empty()) out.line("             CIF:  " + cif);
}

// units, description and amount in exactly 40 columns.
std::string articleLine(const std::string& units, const std::string& description, const std::string& amount) {
    // The description gets what is left of kPaperColumns after the units, one space and the
    // amount: with 40 columns, 6 + 1 + 9 leaves 24. The result is clamped at zero, so an oversized
    // figure squeezes the description out instead of giving a negative room.
    const int room = std::max(0, devices::kPaperColumns - app::CharCount(units) - 1 - app::CharCount(amount));
    // No space is added before the amount, so any gap between description and amount comes from
    // the amount's own padding.
    return units + " " + devices::FitText(description, room) + amount;
}

// The joint goes between the two dates of a range; a single day uses only the first date and
// ignores the joint. longDates selects LongDate for the receipt and dmy for the roll.
std::string periodText(const ZResult& z, bool range, const char* joint, bool longDates) {
    auto date = [&](store::Date d) { return longDates ? app::LongDate(d) : d.dmy(); };
    return range ? date(z.period.first) + joint + date(z.period.last) : date(z.period.first);
}

}  // namespace

void WriteZStream(devices::PrinterStream& out, const ZResult& z, bool range, const ZCompany& company) {
    // The printer is initialised before anything else, so modes left set by earlier output do not
    // carry into the Z.
    out.code(devices::escpos::kInitialise);
    // With no company, because the control record could not be read, the block is left out and the
    // title follows directly.
    if (company) companyBlock(out, *company);
    out.line("");
    out.line("         Resumen de Ventas");
    out.line("         -----------------");
    out.line("Fecha   : " + periodText(z, range, " al ", true));
    out.line(kRule);
    // Articles print in the order of z.rows, which is article code order.
    for (const ZRow& row : z.rows)
        out.line(articleLine(StreamNumber(row.UDS_CDTO, 6, 2), row.DESCRIPCIO, StreamNumber(row.TT_CDTO_EU, 9, 2)));
    out.line(kRule);
    // The totals line holds the summed sales units and the sales class total; the empty
    // description keeps both figures in their columns.
    out.line(articleLine(StreamNumber(z.salesUnits(), 6, 2), "", StreamNumber(z.sales, 9, 2)));
    out.feed(2);
}

void FillZRoll(reports::TPRN_TICKET_VARIOS3& report, const ZResult& z, bool range) {
    report.setTitle(range ? QStringLiteral("Resumen(Z)_Fechas") : QStringLiteral("Resumen(Z)"));
    // For a range the subtitle reads "Del <first> al <last>" in day/month/year; for one day it is
    // just the date.
    report.setTitles(range ? QStringLiteral("(Z) ENTRE FECHAS") : QStringLiteral("(Z) RESUMEN DEL DIA"),
                     QString::fromStdString(range ? "Del " + periodText(z, true, " al ", false)
                                                  : periodText(z, false, "", false)));
    report.rowCounter = 0;
    for (const ZRow& row : z.rows)
        report.addRow(QString::fromStdString(FormatN(row.UDS_CDTO)), QString::fromStdString(row.DESCRIPCIO),
                      QString::fromStdString(FormatN(row.TT_CDTO_EU)));
    // After the articles come a rule and then the sales total, both in the amount column only; the
    // other two columns hold a single space.
    report.addRow(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("------------------"));
    report.addRow(QStringLiteral(" "), QStringLiteral(" "), QString::fromStdString(FormatN(z.sales)));
}

CashPrintout MakeZPrintout(const ZResult& z, bool range, const ZCompany& company, const std::string& port) {
    CashPrintout printout;
    // The result is captured by reference, and range and company by value.
    printout.stream = [&z, range, company](devices::PrinterStream& out) { WriteZStream(out, z, range, company); };
    // A fresh roll report is built and filled on each call, so each print gets its own report.
    printout.roll = [&z, range]() -> std::unique_ptr<reports::BandedReport> {
        auto report = std::make_unique<reports::TPRN_TICKET_VARIOS3>();
        FillZRoll(*report, z, range);
        return report;
    };
    return WithTicketWriteError(std::move(printout), port);
}

}  // namespace korban::cash
