// Reading a sale's ticket through the data module, and the grouped lines of the page tickets
// (the scratch table `temp`). Every handle used is opened for the read when it is closed and
// closed again after; an open handle is used as it is and left on its record.
#pragma once

#include "sale_ticket.h"

#include "app/workstation_state.h"

#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::devices {

// The ticket of the sale whose header is current in TB_CDTO_CAB (open, on a record): its lines
// in view order (newest first, read on the second lines view TEMP_CDTO_DET so the terminal's
// own lines handle does not move), the work year's company block from TB_CONTROL and the
// client from TB_CLIENTES when the header names one that exists.
SaleTicket ReadSaleTicket(data::TDM_TABLAS& dm, const app::WorkstationState& state);

// The company block of a year's control record (empty when the year has none).
TicketCompany ReadTicketCompany(data::TDM_TABLAS& dm, int year);

// Equal articles merged: the key is CODIGO as text, "*" + CODIGO for an invitation; a line of
// code 0 is always a row of its own; a merged row adds the quantity, and the amounts of lines
// that are not invitations. Rows keep the order in which their first line came.
std::vector<TicketLine> GroupLines(const std::vector<TicketLine>& lines);

// GroupLines written to the scratch table `temp` (emptied first) and read back from it: the
// rows the page tickets print. `temp` is closed afterwards.
std::vector<TicketLine> FillGroupedLines(data::TDM_TABLAS& dm, const std::string& ticketText,
                                         const std::vector<TicketLine>& lines);

}  // namespace korban::devices
