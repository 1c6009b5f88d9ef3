// The two page tickets of a "USB" ticket port, as banded reports of the report engine: the
// roll ticket (70 mm wide, as long as the sale needs) on the ticket printer and the A5 ticket
// on the invoice printer. Each report is built for one sale and printed at once, without a
// preview; EngineTicketReports is what TicketPrinter calls, and it can write PDFs instead
// (korban-print --dump, the tests).
#pragma once

#include "sale_ticket.h"
#include "ticket_printer.h"

#include "reports/banded_report.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace korban::devices {

// What a page ticket needs besides the sale.
struct PageTicketSetup {
    bool quantityDecimals = false;
    std::string priceMode = "I";
    std::string taxRegime = "P";    // "P" IVA, "C" IPSI, "I" IGIC
    std::string printTime;          // "hh:mm"
    QString logoFile;               // the A5 ticket's picture; empty or missing: none

    static PageTicketSetup of(const app::WorkstationState& state, const std::string& printTime);
};

// Roll ticket: company block, ticket, table, waiter, date and time; one line per row (an
// invitation shows dashes for its price and amount); total, amount to pay after an advance or
// a loan, footer lines; the client block after them.
class TicketRollReport : public reports::BandedReport {
public:
    TicketRollReport(const SaleTicket& sale, std::vector<TicketLine> rows, const PageTicketSetup& setup);

private:
    bool nextRow();
    std::vector<TicketLine> rows_;
    std::size_t next_ = 0;
    PageTicketSetup setup_;
};

// A5 ticket: logo, date, ticket, table and the column headings on every page; one line per
// row that is not an invitation; the taxes by class (a zero rate hidden), base and total.
class TicketA5Report : public reports::BandedReport {
public:
    TicketA5Report(const SaleTicket& sale, std::vector<TicketLine> rows, const PageTicketSetup& setup);

private:
    bool nextRow();
    std::vector<TicketLine> rows_;
    std::size_t next_ = 0;
    PageTicketSetup setup_;
    bool reprint_ = false;
};

// The tax caption of a class: "Iva 10%", "IPSI 4%", "IGIC 7%".
QString TaxCaption(const std::string& taxRegime, int rate);
// The A5 ticket's date: " jueves, 5 de marzo   de  2026".
QString A5Date(store::Date date);

class EngineTicketReports : public TicketReports {
public:
    // printers: the system's printer list the workstation's printer positions refer to; by
    // default the system is asked when a ticket prints.
    EngineTicketReports() = default;
    explicit EngineTicketReports(std::vector<std::string> printers) : printers_(std::move(printers)) {}

    // When set, every ticket is written to this PDF file instead of a printer.
    QString pdfFile;

    bool printRoll(const SaleTicket& sale, const std::vector<TicketLine>& rows, const app::WorkstationState& state,
                   const std::string& printTime) override;
    bool printA5(const SaleTicket& sale, const std::vector<TicketLine>& rows, const app::WorkstationState& state,
                 const std::string& printTime) override;

private:
    bool output(reports::BandedReport& report, const std::string& printerName, const std::string& printerIndex);
    std::optional<std::vector<std::string>> printers_;
};

}  // namespace korban::devices
