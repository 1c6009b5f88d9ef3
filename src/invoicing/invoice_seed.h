// Sample invoices for korban-seed, made through the issuing code: one invoice a week of the
// seeded history, of a few charged tickets of that week, to a client with a NIF, dated the day
// of its latest ticket (so numbers follow dates).
#pragma once

#include <filesystem>

namespace korban::invoicing {

struct InvoiceSeedSummary {
    int invoices = 0;
    int tickets = 0;
};

// `dataFolder` holds control.dbf and the year folders, already seeded with `year`'s sales.
InvoiceSeedSummary SeedInvoices(const std::filesystem::path& dataFolder, int year, int ticketsEach = 3);

}  // namespace korban::invoicing
