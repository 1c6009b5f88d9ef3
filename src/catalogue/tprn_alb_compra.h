// Tprn_alb_compra, "Albaran de Compra": the printed goods receipt note over the lines of the
// current note (Letter). The first page carries the logo ("korban.jpg" of the program folder
// when there is one), the note number, its date written out and the provider; every page
// repeats the title, the date, the page number and the note number. The cost column prints
// the cost with tax, as the total beside it is with tax, and the total is the sum of the line
// totals as printed (each rounded to the cent).
#pragma once

#include "catalogue_settings.h"

#include "reports/banded_report.h"
#include "store/types.h"

class QWidget;

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::ui {
class MessageService;
}

namespace korban::catalogue {

struct PurchaseNoteHead {
    QString number;
    store::Date date;
    QString providerName, providerCif;
    long long provider = 0;
};

class Tprn_alb_compra : public reports::BandedReport {
public:
    // `lines`: the note's lines (restricted to it), walked from the first. `logoFile` may be empty.
    Tprn_alb_compra(store::TTzDbf& lines, const PurchaseNoteHead& head, bool quantityDecimals,
                    const QString& logoFile);
};

// The note's date as the printout writes it: "  sábado, 14 de marzo  de 2026".
QString PurchaseNoteDate(store::Date date);
// "korban.jpg" of the folder (any case), empty when there is none.
QString ProgramLogo(const QString& folder);

// F11 of the goods receipt: the current note of TB_COMPRAS_CAB (its lines restricted to it on
// TB_COMPRAS_DET) in the preview window.
void PreviewPurchaseNote(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         QWidget* parent);

}  // namespace korban::catalogue
