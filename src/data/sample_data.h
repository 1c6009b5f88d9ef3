// Sample data for a data folder, written through the data module's own rules: the work
// year's control record, zones and their tables, payment methods, families and articles with
// button pictures, clients, providers, and on request a history of sale tickets with the
// goods receipts that keep the bar stocked. The korban-seed tool, tests, benchmarks and the
// demo use it; the same options always give the same data.
#pragma once

#include "store/types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace korban::data {

class TDM_TABLAS;

struct SeedOptions {
    std::filesystem::path dataFolder;   // holds control.dbf and the year folders
    int year = 0;                       // 0: the current year
    int days = 0;                       // days of sales history from 1 January
    int ticketsPerDay = 20;
    std::uint32_t randomSeed = 2026;
    // Called after each day of history (day number from 1) so a tool can show progress.
    std::function<void(int day)> onDay;
    // Tables left open (a pending sale of a few lines, the table's state letter "S" with its
    // ticket) on `openDay` and `openShift`, spread over the first two zones; 0: none. A blank
    // day is today.
    int openTables = 0;
    store::Date openDay;
    std::string openShift = "U";
    // Called after each day's sales with the data module that wrote them (the sale tables
    // open), so a tool can add what else a day leaves (payments out, collections, the till).
    std::function<void(TDM_TABLAS& dm, store::Date day)> afterDay;
};

struct SeedSummary {
    int year = 0;
    int families = 0;
    int articles = 0;
    int clients = 0;
    int providers = 0;
    int tickets = 0;
    int lines = 0;
    int pendingTickets = 0;
    int receipts = 0;
    int openTables = 0;
};

// Fills the folder (creating it and the year folder). A folder that already has the year's
// control record is refused with std::runtime_error, so seeding never mixes with real data.
SeedSummary seedDataFolder(const SeedOptions& options);

// A small picture (a 24-bit BMP) for a touch button: a coloured face shading downwards, with a
// darker frame and a light emblem in the middle.
std::string buttonPicture(std::uint32_t rgb, int width = 64, int height = 48);

}  // namespace korban::data
