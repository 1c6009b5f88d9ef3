// The catalogue forms (articles with their component panel and button designer, families,
// clients, providers, the purchase statistics with a drawn chart) rendered on the sample bar at
// 800 x 600 into PNG files in `out`.
#pragma once

#include "catalogue/catalogue_settings.h"

#include <QString>

namespace korban::data {
class TDM_TABLAS;
}

void SaveCatalogueForms(korban::data::TDM_TABLAS& tables, const korban::catalogue::CatalogueSettings& settings,
                        const QString& out);

// The goods receipt at both sizes, with the not-found notice, and its printed note.
void SaveGoodsReceipt(korban::data::TDM_TABLAS& tables, const korban::catalogue::CatalogueSettings& settings,
                      const QString& out);
