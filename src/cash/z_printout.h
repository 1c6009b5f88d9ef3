// The Z summary on the ticket printer: the 40-column text of a receipt printer and the
// three-column roll list TPRN_TICKET_VARIOS3 of a "USB" port. Both are pure functions of the
// result, the company block and whether the Z covers one day or a range of dates; MakeZPrintout
// joins them for TicketPortPrinter (ticket_port_output.h).
#pragma once

#include "ticket_port_output.h"
#include "z_summary.h"

#include "devices/sale_ticket.h"

#include <optional>

namespace korban::reports {
class TPRN_TICKET_VARIOS3;
}

namespace korban::cash {

// The company lines of the Z: the work year's control record, or none when it cannot be read.
using ZCompany = std::optional<devices::TicketCompany>;

// Initialisation; the company block (name, address and town centred; postcode in five digits
// and province; CIF), each line only when it holds something; "Resumen de Ventas" and its
// rule; the long date (a range: first " al " last); a rule; one line per article: units in
// 6, the description, the sales amount in 9, always 40 columns (a figure wider than its
// column takes its room from the description); a rule, the totals line, two empty lines.
void WriteZStream(devices::PrinterStream& out, const ZResult& z, bool range, const ZCompany& company);

// Titles "(Z) RESUMEN DEL DIA" and the date, or "(Z) ENTRE FECHAS" and "Del <first> al <last>";
// one row per article (units "%8.2n", description, amount "%8.2n"), a rule and the sales total.
void FillZRoll(reports::TPRN_TICKET_VARIOS3& report, const ZResult& z, bool range);

// Both forms, with the sale ticket's write error for `port`.
CashPrintout MakeZPrintout(const ZResult& z, bool range, const ZCompany& company, const std::string& port);

}  // namespace korban::cash
