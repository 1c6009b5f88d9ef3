// What the catalogue forms need to know of the workstation: where the files are (the searches
// open the data folder's files, the button designer writes IMAGEN.JPG in the application
// folder), the tax rates and price mode of the work year, the search mode of the article
// search, whether quantities take decimals, the ticket printer of the price check, and the
// working date the calendars open on. A plain value the forms copy; the menu builds it from the
// workstation state, tests fill it in.
#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <string>

namespace korban::app {
struct WorkstationState;
}

namespace korban::catalogue {

struct CatalogueSettings {
    QString dataFolder;           // DATOS_A.DBF, DATOS_F.DBF... of the searches
    QString appFolder;            // the button designer's IMAGEN.JPG
    QString programFolder;        // the printed documents' logo "korban.jpg"
    QString settingsFile;         // KORBAN.INI: where the ticket port's device is named
    std::array<int, 4> vatRates{};
    std::string priceMode;        // "I": the prices with tax are typed; else the net ones
    std::string searchMode;       // "R": the article search starts on the reference
    bool quantityDecimals = false;
    std::string ticketPort;       // the price check prints on it
    QDate workDate;

    // Rate in percent of tax class 1..4, 0 for any other class.
    int rate(long long taxClass) const {
        return taxClass >= 1 && taxClass <= 4 ? vatRates[static_cast<std::size_t>(taxClass - 1)] : 0;
    }
    bool grossTyped() const { return priceMode == "I"; }
};

CatalogueSettings SettingsOf(const app::WorkstationState& state);

}  // namespace korban::catalogue
