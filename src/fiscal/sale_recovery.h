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

// Walks `year`'s sale headers from the newest back and stops after `quietStreak` charged sales
// in a row that have their record. Returns how many records it generated. Throws ChainError.
int RecoverUnrecordedSales(const data::TDM_TABLAS& tables, int year, Verifactu& verifactu, int quietStreak = 200);

}  // namespace korban::fiscal
