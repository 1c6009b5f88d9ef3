/*
 * Serves every cash summary window through CashSummaryQuery and the table of summary kinds. run()
 * turns the kind's period into a Period, then fills either families_ or summary_. A day or
 * two-date kind first checks the typed dates; other kinds use the working year and the chosen
 * month. A read failure clears both results and shows a message. The display methods read only
 * these results and give empty or zero values before a query. print() builds the day, period
 * totals, waiters or tax printout for the ticket printer, or hands the families' page report to
 * the preview callback.
 */
#include "cash_summary_query.h"

#include "amount_text.h"

#include "store/errors.h"
#include "ui/message_service.h"

#include <algorithm>

namespace korban::cash {
namespace {

// Title of run()'s read-error message.
constexpr const char* kIncomplete = "Operación Incompleta.";

// The colours bars take in order when the chart names none.
const std::array<QColor, 10> kPalette = {QColor(220, 40, 40),  QColor(40, 150, 40),  QColor(230, 180, 0),
                                         QColor(30, 80, 200),  QColor(200, 90, 200), QColor(0, 170, 190),
                                         QColor(120, 120, 120), QColor(240, 120, 20), QColor(128, 0, 0),
                                         QColor(0, 110, 110)};

QString text(const std::string& s) { return QString::fromStdString(s); }

QString money(Money m) { return text(FormatTrimmed(m)); }

// Fields go in the order name, tab, note, title, and the chart starts with no bars.
SummaryChart chart(const char* name, const char* tab, const char* note, const char* title) {
    return SummaryChart{QString::fromUtf8(name), QString::fromUtf8(tab), QString::fromUtf8(note), QString::fromUtf8(title), {}};
}

void addBar(SummaryChart& c, const QString& label, Money amount, QColor colour = {}) {
    // An invalid (default) colour takes the palette entry at the bar's position, wrapping after
    // ten. For example, the 11th bar (index 10) takes entry 0 again.
    if (!colour.isValid()) colour = kPalette[c.bars.size() % kPalette.size()];
    c.bars.push_back({label, amount, colour});
}

}  // namespace

const std::vector<CashSummaryKind>& CashSummaryKinds() {
    using P = SummaryPeriod;
    using G = SummaryGrouping;
    // Built once, on the first call, and kept for the rest of the program, so the pointers
    // FindCashSummaryKind returns stay valid.
    static const std::vector<CashSummaryKind> kinds = {
        {"Tf_caja", " Información de la  Caja del Dia", P::Day, G::Totals},
        {"Tf_cajam", " Información de la  Caja del Mes", P::Month, G::Totals},
        {"Tf_cajaa", " Información de la  Caja del Año", P::Year, G::Totals},
        {"Tf_cajaf", " Información de la  Caja entre dos fechas ", P::Dates, G::Totals},
        {"Tf_cajav", " Información de la  Caja del Dia por Vendedores", P::Day, G::Waiters},
        {"Tf_cajavm", " Información de la  Caja del Mes por Vendedores", P::Month, G::Waiters},
        {"Tf_cajava", " Información de la  Caja del Año por Vendedores", P::Year, G::Waiters},
        {"Tf_cajai", " Información de la  Caja del Dia por Impuestos", P::Day, G::Taxes},
        {"Tf_cajams", " Información de la  Caja del Dia por Mesas", P::Day, G::Tables},
        {"Tf_cajamsm", " Información de la  Caja del Mes por Mesas", P::Month, G::Tables},
        {"Tf_cajamsa", " Información de la  Caja del Año por Mesas", P::Year, G::Tables},
        {"Tf_cajafm", " Caja de Dia (....por Familias)", P::Day, G::Families},
        {"Tf_cajamfm", " Caja de Mes (....por Familias)", P::Month, G::Families},
        {"Tf_cajaafm", " Caja de Año (....por Familias)", P::Year, G::Families},
        {"Tf_cajaffm", " Caja entre fechas (....por Familias)", P::Dates, G::Families},
    };
    return kinds;
}

const CashSummaryKind* FindCashSummaryKind(std::string_view formName) {
    // An exact, case-sensitive match on the form name; an unknown name gives nullptr.
    for (const CashSummaryKind& k : CashSummaryKinds())
        if (formName == k.formName) return &k;
    return nullptr;
}

const std::array<const char*, 12>& MonthNames() {
    static const std::array<const char*, 12> names = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                                      "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    // Indexed by month minus one.
    return names;
}

QString SummaryChart::description() const {
    QStringList parts;
    // Bars keep their order; a chart with no bars gives an empty string.
    for (const ChartBar& b : bars) parts << QStringLiteral("%1: %2 €").arg(b.label, money(b.amount));
    return parts.join(QStringLiteral("; "));
}

CashSummaryQuery::CashSummaryQuery(const CashSummaryKind& kind, data::TDM_TABLAS& dm, const app::WorkstationState& state,
                                   ui::MessageService& messages, devices::PrinterChannel& channel)
    : kind_(kind), dm_(dm), state_(state), messages_(messages), printer_(channel, messages) {
    // A blank working date starts the month list at 1.
    month_ = state.work_date.isBlank() ? 1 : state.work_date.month();
}

int CashSummaryQuery::run(const std::string& firstText, const std::string& lastText) {
    Period period;
    switch (kind_.period) {
        case SummaryPeriod::Day:
        case SummaryPeriod::Dates: {
            const PeriodCheck check =
                kind_.period == SummaryPeriod::Day ? CheckDay(firstText) : CheckPeriod(firstText, lastText);
            // A refused period returns the box number without touching summary_ or families_, so
            // the last result still shows.
            if (!check.period) {
                messages_.error(text(check.title), text(check.text));
                return check.badBox;
            }
            period = *check.period;
            break;
        }
        // Clamping keeps a month set out of range from reaching MonthPeriod: 13 becomes 12 and 0
        // becomes 1.
        case SummaryPeriod::Month: period = MonthPeriod(year(), std::clamp(month_, 1, 12)); break;
        case SummaryPeriod::Year: period = YearPeriod(year()); break;
    }
    // Sets the store's error mode to Catch for the rest of run(), covering the computation and the
    // catch below.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    const bool families = kind_.grouping == SummaryGrouping::Families;
    try {
        if (families) {
            families_ = ComputeFamilySummary(dm_, period);
        } else {
            // True only for the day totals kind.
            const bool dayTotals = kind_.period == SummaryPeriod::Day && kind_.grouping == SummaryGrouping::Totals;
            summary_ = ComputeCashSummary(dm_, period, dayTotals);
        }
    } catch (const store::DbfError&) {
        // Clearing both makes hasResult() false, so printing is disabled after a failed read.
        summary_.reset();
        families_.reset();
        messages_.error(QString::fromUtf8(kIncomplete),
                        families ? QStringLiteral("Se ha producido un Error: No se puede leer el Fichero de Ventas Detalles.")
                                 : QStringLiteral("Se ha producido un Error: No se pueden leer los Ficheros de Ventas y Caja."));
    }
    return 0;
}

QString CashSummaryQuery::totalLabel() const {
    // Before a query the label shows a zero amount.
    const Money total = summary_ ? summary_->sales : Money();
    return QStringLiteral("Caja Total : %1 Euros").arg(text(FormatN(total)));
}

std::vector<SummaryChart> CashSummaryQuery::charts() const {
    std::vector<SummaryChart> charts;
    // A families kind never sets summary_, so it always gets no charts here; tables get none
    // either, through the default case.
    if (!summary_) return charts;
    const CashSummary& s = *summary_;
    switch (kind_.grouping) {
        case SummaryGrouping::Totals: {
            SummaryChart total = chart("Chart_total", "Total", "", "Resumen de Caja");
            addBar(total, QStringLiteral("Ventas Realizadas"), s.sales, QColor(Qt::blue));
            addBar(total, QStringLiteral("Pendientes de Pago"), s.pending, QColor(0, 255, 255));
            // The collected bar appears only when the summary read the collections.
            if (s.collectionsRead) addBar(total, QStringLiteral("Pendientes Cobrados"), s.collected, QColor(0, 128, 0));
            addBar(total, QStringLiteral("Pagos Caja"), s.paymentsOut, QColor(0, 255, 0));
            charts.push_back(total);

            SummaryChart shifts = chart("Chart_turnos", "por Turno", "Desglose de Cajas según los turnos de trabajo",
                                        "Ventas por Turno");
            const char* shiftNames[] = {"Ventas Turno Unico", "Ventas Turno Mañana", "Ventas Turno Tarde",
                                        "Ventas Turno Noche"};
            for (std::size_t k = 0; k < 4; ++k) addBar(shifts, QString::fromUtf8(shiftNames[k]), s.shifts[k]);
            // Sales whose shift mark is none of the four still count: they show in a bar of their own.
            if (!s.otherShift().isZero()) addBar(shifts, QStringLiteral("Ventas sin Turno"), s.otherShift());
            charts.push_back(shifts);

            SummaryChart zones =
                chart("Chart_zonas", "Por Zonas", "Desglose de Cajas según las Zonas de trabajo", "Ventas por Zonas");
            for (std::size_t k = 0; k < 4; ++k) {
                const std::string& name = state_.zone_names[k];
                // An unnamed zone takes a letter from its index: k = 2 gives "Zona C".
                addBar(zones, name.empty() ? QStringLiteral("Zona %1").arg(QChar(u'A' + static_cast<char16_t>(k))) : text(name),
                       s.zones[k]);
            }
            if (!s.otherZone().isZero()) addBar(zones, QStringLiteral("Sin Zona"), s.otherZone());
            charts.push_back(zones);
            break;
        }
        case SummaryGrouping::Waiters: {
            SummaryChart waiters = chart("Chart_vendedores", "Gráficos", "", "Resultados por Operadores");
            for (int w = 1; w <= kSummaryWaiters; ++w)
                addBar(waiters, QStringLiteral("%1").arg(w, 2, 10, QLatin1Char('0')), s.waiters[static_cast<std::size_t>(w - 1)]);
            if (!s.otherWaiter().isZero()) addBar(waiters, QStringLiteral("Otros"), s.otherWaiter());
            charts.push_back(waiters);
            break;
        }
        case SummaryGrouping::Taxes: {
            SummaryChart net = chart("Chart_neto", "Bases", "", "Bases Imponibles");
            SummaryChart tax = chart("Chart_iva", "Impuestos", "", "Cuotas de Iva");
            for (std::size_t k = 0; k < 4; ++k) {
                // Labels carry the rate, so a rate of 21 gives "Neto 21" and "Iva 21".
                const QString rate = QString::number(state_.vat_rates[k]);
                addBar(net, QStringLiteral("Neto ") + rate, s.net[k]);
                addBar(tax, QStringLiteral("Iva ") + rate, s.tax[k]);
            }
            charts.push_back(net);
            charts.push_back(tax);
            break;
        }
        default: break;
    }
    return charts;
}

std::vector<std::pair<QString, QString>> CashSummaryQuery::waiterLines() const {
    std::vector<std::pair<QString, QString>> lines;
    const CashSummary empty;
    // Before a query the lines come from a default CashSummary.
    const CashSummary& s = summary_ ? *summary_ : empty;
    for (int w = 1; w <= kSummaryWaiters; ++w)
        lines.emplace_back(QStringLiteral("Vendedor %1 ...............").arg(w, 2, 10, QLatin1Char('0')),
                           text(FormatN(s.waiters[static_cast<std::size_t>(w - 1)])));
    if (!s.otherWaiter().isZero())
        lines.emplace_back(QStringLiteral("Otros Vendedores ..........."), text(FormatN(s.otherWaiter())));
    lines.emplace_back(QStringLiteral("Total Ventas ..............."), text(FormatN(s.sales)));
    return lines;
}

std::vector<QString> CashSummaryQuery::tableLines() const {
    std::vector<QString> lines;
    if (!summary_) return lines;
    const CashSummary& s = *summary_;
    // A day separates with one space before the colon and other periods with three. For example,
    // table 5 on a day reads "Ventas en Mesa 5 :  " followed by its amount.
    const QString separator = kind_.period == SummaryPeriod::Day ? QStringLiteral(" :  ") : QStringLiteral("   :  ");
    auto line = [&](int table) {
        return QStringLiteral("Ventas en Mesa %1%2%3").arg(table).arg(separator, text(FormatShortest(s.table(table))));
    };
    // Tables 1 to kSummaryTables are listed even when they sold nothing.
    for (int t = 1; t <= kSummaryTables; ++t) lines.push_back(line(t));
    // Table numbers past the list (or below 1, other than the counter's 0) still count in the
    // total: each that sold gets its line.
    for (const auto& [table, amount] : s.tables)
        if ((table < 0 || table > kSummaryTables) && !amount.isZero()) lines.push_back(line(table));
    // The counter, table 0, always comes last; the loop above never reaches it because 0 is inside
    // neither range.
    lines.push_back(QStringLiteral("Ventas en Barra 0 :  ") + text(FormatShortest(s.table(0))));
    return lines;
}

QString CashSummaryQuery::periodWord() const {
    switch (kind_.period) {
        case SummaryPeriod::Month: return QStringLiteral("Mes");
        case SummaryPeriod::Year: return QStringLiteral("Año");
        // A two-date period also reads "día".
        default: return QStringLiteral("día");
    }
}

QString CashSummaryQuery::tablesTotal() const {
    // Before a query the amount is empty, leaving "Venta Total del día : ".
    return QStringLiteral("Venta Total del %1 : %2").arg(periodWord(), summary_ ? money(summary_->sales) : QString());
}

std::array<QString, 5> CashSummaryQuery::familyTotals() const {
    const FamilySummary empty;
    // Before a query the totals come from a default FamilySummary.
    const FamilySummary& f = families_ ? *families_ : empty;
    return {text(FormatN(f.cost)), text(FormatN(f.sales)), text(FormatN(f.profit())), text(FormatN(f.consumption)),
            text(FormatN(f.invitations))};
}

SummaryChart CashSummaryQuery::familyPie() const {
    SummaryChart pie = chart("Chart_familias", "Gráfico", "", "Ventas por Familias");
    if (!families_) return pie;
    for (const FamilyRow& r : families_->rows) {
        // Families with zero sales get no slice. Negative sales are kept here, and ShowPieChart
        // leaves them out. A nameless family is labelled by its code.
        if (r.VENTAS_EU.isZero()) continue;
        addBar(pie, r.D_FAMILIA.empty() ? QStringLiteral("Familia %1").arg(r.FAMILIA) : text(r.D_FAMILIA), r.VENTAS_EU);
    }
    return pie;
}

bool CashSummaryQuery::canPrint() const {
    // Tables never print, and families print only for a day.
    if (kind_.grouping == SummaryGrouping::Tables) return false;
    if (kind_.grouping == SummaryGrouping::Families) return kind_.period == SummaryPeriod::Day;
    return true;
}

PrintOutcome CashSummaryQuery::print() {
    if (!printEnabled()) return PrintOutcome::Nothing;
    if (kind_.grouping == SummaryGrouping::Families) {
        // printEnabled() has already passed, and for a families kind only families_ is ever set,
        // so dereferencing it here is backed by hasResult().
        if (families_->empty()) {
            messages_.information(QStringLiteral("Resumen por Familias"),
                                  QStringLiteral("No hay ventas que imprimir: consulte antes un día con ventas."));
            return PrintOutcome::Nothing;
        }
        // The report lives only for this call, so the preview must be done with it before
        // returning. Without a preview callback nothing is shown, but Printed is still returned.
        Tprn_rcajafms report(*families_);
        if (preview) preview(report);
        return PrintOutcome::Printed;
    }
    // Reached only by kinds other than families, where hasResult() means summary_ is set.
    const CashSummary& s = *summary_;
    CashPrintout printout;
    if (kind_.grouping == SummaryGrouping::Totals && kind_.period == SummaryPeriod::Day) {
        // The day print refers to *summary_, which stays alive for the rest of print().
        DayCashPrint day{s, state_.shift_code, printMethods, {}};
        if (printMethods) {
            store::ErrorModeScope catching(store::ErrorMode::Catch);
            try {
                // If the methods file cannot be read, the map stays empty and every code other
                // than 0 prints 12 blanks as its name.
                day.methodNames = ReadMethodNames(dm_);
            } catch (const store::DbfError&) {
                // Without the methods file the lines keep their blank names; the figures print.
            }
        }
        printout = MakeDayCashPrintout(std::move(day));
    } else if (kind_.grouping == SummaryGrouping::Totals) {
        // Two dates map to Range.
        const TotalsPeriod period = kind_.period == SummaryPeriod::Month ? TotalsPeriod::Month
                                    : kind_.period == SummaryPeriod::Year ? TotalsPeriod::Year
                                                                          : TotalsPeriod::Range;
        // The month name comes from the period's first day: March gives index 2, "Marzo". It is
        // used only by a month summary.
        printout = MakeSummaryPrintout(PeriodTotalsText(s, period, MonthNames()[static_cast<std::size_t>(s.period.first.month() - 1)]));
    } else if (kind_.grouping == SummaryGrouping::Waiters) {
        std::string periodLine;
        if (kind_.period == SummaryPeriod::Month)
            periodLine = std::string("Mes   : ") + MonthNames()[static_cast<std::size_t>(s.period.first.month() - 1)] + " / " +
                         std::to_string(s.period.first.year());
        else if (kind_.period == SummaryPeriod::Year)
            periodLine = "Año   : " + std::to_string(s.period.first.year());
        // A day's periodLine stays empty, so WaitersText prints the long date.
        printout = MakeSummaryPrintout(WaitersText(s, periodLine));
    } else {
        // Only the tax kinds get here, since canPrint() rules out tables.
        printout = MakeSummaryPrintout(TaxText(s, state_.vat_rates));
    }
    // Hands the chosen printout to the ticket port printer together with the workstation state.
    return printer_.print(printout, state_);
}

}  // namespace korban::cash
