// korban-seed: fills a data folder with sample data through the data module's own rules, for
// tests, benchmarks and the demo. DIR is the data folder (the one holding control.dbf).
#include "data/sample_data.h"
#ifdef KORBAN_SEED_CASH
#include "cash/cash_summary_seed.h"
#include "cash/till_seed.h"
#endif

#ifdef KORBAN_SEED_INVOICES
#include "invoicing/invoice_seed.h"
#endif
#include "store/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

// Prints the options to stderr. It is called for help, which exits 0, and for every bad command
// line, which exits 2.
void usage() {
    std::fprintf(stderr,
                 "usage: korban-seed DIR [--year YYYY] [--days N] [--tickets-per-day N] [--open-tables N] [--date DD/MM/YYYY] [--shift X]\n"
                 "  DIR                 data folder to fill (created when missing)\n"
                 "  --year YYYY         work year (default: the current year)\n"
                 "  --days N            days of sales history from 1 January (default 0)\n"
                 "  --tickets-per-day N sale tickets per day of history (default 20)\n"
                 "  --open-tables N     tables left open with a pending sale (default 0)\n"
                 "  --date DD/MM/YYYY   the day of the open tables (default: today)\n"
                 "  --shift U|M|T|N     the shift of the open tables (default U)\n");
}

// Accepts only a whole decimal number from 0 to 1000000. An empty text, trailing characters or a
// value out of range gives false, and `out` is then left untouched. For example, "12x" stops at
// 'x' and is refused, while "20" gives 20.
bool number(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    korban::data::SeedOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int* target = nullptr;
        // The numeric flags only choose a target here. Their value is read and checked after the
        // chain, so all of them share one error path.
        if (!std::strcmp(arg, "--year")) target = &options.year;
        else if (!std::strcmp(arg, "--days")) target = &options.days;
        else if (!std::strcmp(arg, "--tickets-per-day")) target = &options.ticketsPerDay;
        else if (!std::strcmp(arg, "--open-tables")) target = &options.openTables;
        else if (!std::strcmp(arg, "--date") && i + 1 < argc) {
            // The value is consumed by the ++i. A date that does not parse is a usage error.
            options.openDay = korban::store::Date::fromDmy(argv[++i]);
            if (options.openDay.isBlank()) {
                usage();
                return 2;
            }
            continue;
        } else if (!std::strcmp(arg, "--shift") && i + 1 < argc && std::strchr("UMTN", argv[i + 1][0]) && argv[i + 1][0] &&
                   !argv[i + 1][1]) {
            options.openShift = argv[++i];
            continue;
        }
        else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            usage();
            return 0;
        } else if (arg[0] != '-' && options.dataFolder.empty()) {
            options.dataFolder = arg;
            continue;
        }
        // This catches unknown arguments, flags missing their value, a --date or --shift whose
        // value is missing or refused, and numbers number() rejects. Each of these exits with code
        // 2.
        if (!target || i + 1 >= argc || !number(argv[++i], *target)) {
            usage();
            return 2;
        }
    }
    if (options.dataFolder.empty()) {
        usage();
        return 2;
    }
    korban::store::setErrorMode(korban::store::ErrorMode::Catch);
    // Progress is printed on stderr only on every thirtieth day, so stdout keeps just the summary
    // lines.
    options.onDay = [](int day) {
        if (day % 30 == 0) std::fprintf(stderr, "  day %d\n", day);
    };
#ifdef KORBAN_SEED_CASH
    std::unique_ptr<korban::cash::CashSeeder> cash;
    if (options.days > 0) {
        // The cash seeder is made on the first day handed in, with its last day set to the earlier
        // of that day plus days - 1 and 31 December of that year. For example, a first day of 1
        // December with --days 60 gives 29 January, so 31 December is used.
        options.afterDay = [&cash, &options](korban::data::TDM_TABLAS& dm, korban::store::Date day) {
            if (!cash) {
                const korban::store::Date yearEnd = korban::store::Date::fromYmd(day.year(), 12, 31);
                const korban::store::Date last = day.addDays(options.days - 1);
                cash = std::make_unique<korban::cash::CashSeeder>(last < yearEnd ? last : yearEnd);
            }
            // The sales are spread before the cash seeder records the day.
            korban::cash::SpreadSeededSales(dm, day);
            cash->day(dm, day);
        };
    }
#endif
    try {
        const auto s = korban::data::seedDataFolder(options);
        std::printf("year %d: %d families, %d articles, %d clients, %d providers, %d tickets (%d pending) with %d lines, "
                    "%d goods receipts, %d open tables\n",
                    s.year, s.families, s.articles, s.clients, s.providers, s.tickets, s.pendingTickets, s.lines,
                    s.receipts, s.openTables);
#ifdef KORBAN_SEED_INVOICES
        // Invoices are seeded only when there is sales history to invoice.
        if (options.days > 0) {
            const auto i = korban::invoicing::SeedInvoices(options.dataFolder, s.year);
            std::printf("%d invoices of %d tickets\n", i.invoices, i.tickets);
        }
#endif
#ifdef KORBAN_SEED_CASH
        // `cash` exists only if afterDay ran at least once, so the cash summary is printed only
        // then.
        if (cash) {
            const auto& c = cash->summary();
            std::printf("%d tills (%d closed, %d short or over), %d payments out, %d cash-ins, %d collections\n", c.tills,
                        c.closed, c.shortOrOver, c.paymentsOut, c.cashIns, c.collections);
        }
#endif
    } catch (const std::exception& e) {
        // Any exception raised while seeding ends the run with code 1, after any summary lines
        // already printed.
        std::fprintf(stderr, "korban-seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
