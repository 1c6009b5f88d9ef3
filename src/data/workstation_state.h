// The workstation state the record rules read: folders, working date and shift, tax rates,
// price mode and the workstation's options. The main window owns the real state and hands the
// data module a view of it through this interface; tests and tools use PlainWorkstationState.
#pragma once

#include "store/types.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace korban::data {

class WorkstationState {
public:
    virtual ~WorkstationState() = default;

    virtual std::filesystem::path appFolder() const = 0;
    virtual std::filesystem::path dataFolder() const = 0;
    virtual store::Date workDate() const = 0;
    virtual int workYear() const = 0;
    virtual std::string shiftCode() const = 0;
    // Rate in percent of tax type 1..4; 0 for any other type.
    virtual int vatRate(int taxType) const = 0;
    // "I": prices include tax; anything else: net prices.
    virtual std::string priceMode() const = 0;
    // "S": sale prices are fixed (budget lines take the article's price).
    virtual std::string fixedPrices() const = 0;
    virtual bool quantityDecimals() const = 0;
    // Differs between workstations sharing a data folder; names the private scratch table.
    virtual std::string workstationTag() const = 0;
    // The time of day as the workstation writes it on documents ("HH:MM:SS").
    virtual std::string timeOfDay() const = 0;

    // The folder of the work year's documents.
    std::filesystem::path yearFolder() const { return dataFolder() / std::to_string(workYear()); }
};

// A state whose values are set directly. `setWorkDate` keeps the year in step, as the
// working-date change does; `clock` may fix the time of day (empty: the system clock).
struct PlainWorkstationState : WorkstationState {
    std::filesystem::path app_folder;
    std::filesystem::path data_folder;
    store::Date work_date;
    int work_year = 0;
    std::string shift_code = "U";
    std::array<int, 4> vat_rates{};
    std::string price_mode = "I";
    std::string fixed_prices = "S";
    bool quantity_decimals = false;
    std::string workstation_tag = "1";
    std::function<std::string()> clock;

    void setWorkDate(store::Date date);
    // app_folder = `folder`, data_folder = `folder`/Datos.
    void setAppFolder(const std::filesystem::path& folder);

    std::filesystem::path appFolder() const override { return app_folder; }
    std::filesystem::path dataFolder() const override { return data_folder; }
    store::Date workDate() const override { return work_date; }
    int workYear() const override { return work_year; }
    std::string shiftCode() const override { return shift_code; }
    int vatRate(int taxType) const override;
    std::string priceMode() const override { return price_mode; }
    std::string fixedPrices() const override { return fixed_prices; }
    bool quantityDecimals() const override { return quantity_decimals; }
    std::string workstationTag() const override { return workstation_tag; }
    std::string timeOfDay() const override;
};

}  // namespace korban::data
