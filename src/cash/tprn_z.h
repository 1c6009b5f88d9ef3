// Tprn_z: the Z summary as a page report (Letter, portrait) for the preview window: the
// articles of the period with their sales units and amount, and the two sums under a rule.
// Fed from the result in memory, so no table is written for it. The result must outlive the
// report.
#pragma once

#include "z_summary.h"

#include "reports/banded_report.h"

namespace korban::cash {

class Tprn_z : public reports::BandedReport {
public:
    // `range`: the range window's title ("Resumen entre fechas(Z) : ") and its "Código" heading.
    Tprn_z(const ZResult& z, bool range);
};

// The report's records: one per article, with the fields REFERENCIA, DESCRIPCIO, R_CODIGO,
// UDS_CDTO, TT_CDTO_EU, UDS_CON, CON_PROPIO, UDS_INVI and INVITACION.
class ZRowsSource : public reports::ReportSource {
public:
    explicit ZRowsSource(const ZResult& z) : z_(z) {}
    bool first() override;
    bool next() override;
    int resolve(const QString& field) override;
    reports::FieldValue value(int reference) override;

private:
    const ZResult& z_;
    std::size_t row_ = 0;
};

}  // namespace korban::cash
