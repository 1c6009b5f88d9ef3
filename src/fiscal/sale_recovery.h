// After a power cut between storing a charged sale and generating its record, the sale is
// charged and has no record (and no ticket printed). RecoverUnrecordedSales finds such sales,
// newest first, and gives each its record. It never issues a correction: a re-opened table's
// sale keeps its "charged" state while it is edited, and only its next charge may correct it.
#pragma once

#include "fiscal/verifactu.h"

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::fiscal {

// A charged sale (the current record of a sale header handle) that needs a record: charged ("C"
// or "I"), something sold, and opened once the records were on (a sale charged before then was
// printed without a QR and must never get one).
bool NeedsRecord(const FiscalSettings& settings, store::TTzDbf& header);

// Walks `year`'s sale headers from the newest back and stops after `quietStreak` charged sales
// in a row that have their record. Returns how many records it generated. Throws ChainError.
int RecoverUnrecordedSales(const data::TDM_TABLAS& tables, int year, Verifactu& verifactu, int quietStreak = 200);

}  // namespace korban::fiscal
