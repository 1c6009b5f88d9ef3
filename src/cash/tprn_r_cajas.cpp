/*
 * Builds the till list as a banded report: a listing layout from the shared listing helpers, a
 * date-range line added to its page header and a summary band of column sums, fed from a vector of
 * tills by TillListSource. The report engine walks the tills with first and next, turns a field
 * name into an index with resolve, and reads the current till's text and number through value.
 */
#include "tprn_r_cajas.h"

#include "reports/listing_layout.h"
#include "reports/report_source.h"

#include <array>

namespace korban::cash {
namespace {

using reports::HAlign;

// Thousands grouped, always two decimals.
constexpr const char* kMask = "##,###,##0.00";

const std::vector<reports::ListingColumn>& columns() {
    // Each column starts where the last one ends plus a gap: fecha covers 0 to 22, turno 23 to 35,
    // and the money columns start every 32 from 37 (37, 69, 101, 133, 165, 197), each 30 wide. An
    // empty mask marks a text column, which tillListLayout does not sum.
    static const std::vector<reports::ListingColumn> list = {
        {"fecha", "Fecha", "FECHA", 0, 22, HAlign::Left, ""},
        {"turno", "Turno", "TURNO", 23, 12, HAlign::Center, ""},
        {"credito", "Ventas ", "CREDITO_EU", 37, 30, HAlign::Right, kMask},
        {"pagos", "Pagos Caja", "PAGOS_EU", 69, 30, HAlign::Right, kMask},
        {"p_cobro", "Pend.Cobros", "P_COBRO_EU", 101, 30, HAlign::Right, kMask},
        {"cobrado", "Pend.Cobrado", "COBRADO_EU", 133, 30, HAlign::Right, kMask},
        {"cambio", "Cambio Dia", "CAMBIO_EU", 165, 30, HAlign::Right, kMask},
        {"caja", "Caja Total", "CAJA_EU", 197, 30, HAlign::Right, kMask},
        {"cerrada", "Cerrada", "CERRADA", 231, 22, HAlign::Center, ""},
    };
    return list;
}

// The fields of the listing, in the order resolve() numbers them.
constexpr std::array<const char*, 9> kFields = {"FECHA",    "TURNO",     "CREDITO_EU", "PAGOS_EU", "P_COBRO_EU",
                                                "COBRADO_EU", "CAMBIO_EU", "CAJA_EU",    "CERRADA"};

// resolve's index is a position in kFields and value's cases 0 to 8 follow that order, so the two
// must change together; a name not in kFields gives -1, which value answers with an empty
// FieldValue.
class TillListSource : public reports::ReportSource {
public:
    // Holds a reference only: Tprn_r_Cajas passes its own tills_ member, so the vector lives as
    // long as the report that owns this source.
    explicit TillListSource(const std::vector<Till>& tills) : tills_(tills) {}
    bool first() override {
        at_ = 0;
        // False on an empty list, so there is no current till to read.
        return !tills_.empty();
    }
    bool next() override { return ++at_ < tills_.size(); }
    int resolve(const QString& field) override {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }
    reports::FieldValue value(int reference) override {
        const Till& t = tills_[at_];
        // Money gives both the two-decimal text shown and the double the sums add up.
        const auto amount = [](Money m) {
            return reports::FieldValue{QString::fromStdString(m.text(2)), m.toDouble(), {}};
        };
        switch (reference) {
            // Date, shift and closed mark carry no number.
            case 0: return {QString::fromStdString(t.FECHA.dmy()), std::nullopt, {}};
            case 1: return {QString::fromStdString(t.TURNO), std::nullopt, {}};
            case 2: return amount(t.totals.CREDITO_EU);
            case 3: return amount(t.totals.PAGOS_EU);
            case 4: return amount(t.totals.P_COBRO_EU);
            case 5: return amount(t.totals.COBRADO_EU);
            case 6: return amount(t.CAMBIO_EU);
            case 7: return amount(t.CAJA_EU);
            case 8: return {QString::fromStdString(t.CERRADA), std::nullopt, {}};
            default: return {};
        }
    }

private:
    const std::vector<Till>& tills_;
    std::size_t at_ = 0;
};

reports::ReportLayout tillListLayout(store::Date from, store::Date to) {
    reports::ReportLayout l = reports::ListingLayout(QStringLiteral("Resumenes de Cajas"), QStringLiteral("Resumenes de Cajas"),
                                                     columns(), true);
    const double width = reports::ListingBodyWidth(l.page);
    reports::Band& header = *l.band(QStringLiteral("PageHeaderBand1"));
    // The range line is centred 30 in from each side: its width is the body width less 60.
    header.elements.push_back(reports::label(QStringLiteral("lb_rango"),
                                             QStringLiteral("Desde %1 hasta %2")
                                                 .arg(QString::fromStdString(from.dmy()), QString::fromStdString(to.dmy())),
                                             30, 16.5, width - 60, 5, HAlign::Center, reports::ListingHeadingFont()));
    reports::Band summary(QStringLiteral("SummaryBand1"), reports::BandKind::Summary, 8);
    // The rule spans x 37 to 227, from the start of the Ventas column to the end of Caja Total.
    reports::Element rule = reports::label(QStringLiteral("QRShape2"), {}, 37, 0.8, 190, 0.2);
    rule.kind = reports::ElementKind::Line;
    summary.elements.push_back(rule);
    reports::FontSpec bold = reports::ListingDataFont();
    bold.bold = true;
    summary.elements.push_back(reports::label(QStringLiteral("lb_totales"), QStringLiteral("Totales :"), 0, 1.6, 35, 4,
                                              HAlign::Left, bold));
    for (const reports::ListingColumn& c : columns()) {
        const QString field = QString::fromLatin1(c.field);
        // Five columns have a mask once the float is left out: credito, pagos, p_cobro, cobrado
        // and caja, each sum placed at its column's x and width.
        if (QString::fromLatin1(c.mask).isEmpty() || field == QLatin1String("CAMBIO_EU")) continue;
        summary.elements.push_back(reports::sumOf(QStringLiteral("sum_%1").arg(QString::fromLatin1(c.name)),
                                                  QStringLiteral("TB_Caja.%1").arg(field), c.x, 1.6, c.width, 4,
                                                  QString::fromLatin1(kMask), false, bold));
    }
    l.bands.push_back(std::move(summary));
    return l;
}

}  // namespace

Tprn_r_Cajas::Tprn_r_Cajas(std::vector<Till> tills, store::Date from, store::Date to)
    : reports::BandedReport(tillListLayout(from, to)), tills_(std::move(tills)) {
    // tills_ is already moved into place when the body runs, so the source refers to the report's
    // own copy.
    setSource(std::make_unique<TillListSource>(tills_));
}

}  // namespace korban::cash
