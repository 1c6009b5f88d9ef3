// The cash summary windows without their windows. Fifteen windows differ only by their period
// (a day, a month of the working year, the working year, two dates) and their grouping
// (totals, waiters, tax rates, tables, families); CashSummaryKinds() lists them by form name
// and one CashSummaryQuery serves each: it checks the period, runs the one computation
// (cash_summary.h), gives every text, chart and list the window shows, and prints.
#pragma once

#include "cash_summary.h"
#include "cash_summary_print.h"
#include "ticket_port_output.h"

#include "app/workstation_state.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korban::cash {

enum class SummaryPeriod { Day, Month, Year, Dates };
enum class SummaryGrouping { Totals, Waiters, Taxes, Tables, Families };

struct CashSummaryKind {
    const char* formName;   // "Tf_caja"
    const char* caption;    // as the window's title bar shows it
    SummaryPeriod period;
    SummaryGrouping grouping;
};

// Every cash summary window, day totals first.
const std::vector<CashSummaryKind>& CashSummaryKinds();
const CashSummaryKind* FindCashSummaryKind(std::string_view formName);

// "Enero" .. "Diciembre".
const std::array<const char*, 12>& MonthNames();

struct ChartBar {
    QString label;
    Money amount;
    QColor colour;
};

struct SummaryChart {
    QString name;        // objectName of its view ("Chart_total")
    QString tab;         // the tab or heading it stands under
    QString note;        // the line over the chart ("Desglose de Cajas según los turnos de trabajo")
    QString title;
    std::vector<ChartBar> bars;
    // "Ventas Realizadas: 1.234,50 €; Pendientes de Pago: 0,00 €; ..."
    QString description() const;
};

class CashSummaryQuery {
public:
    CashSummaryQuery(const CashSummaryKind& kind, data::TDM_TABLAS& dm, const app::WorkstationState& state,
                     ui::MessageService& messages, devices::PrinterChannel& channel);

    const CashSummaryKind& kind() const { return kind_; }
    const app::WorkstationState& state() const { return state_; }

    // The month list's choice (1..12); it starts at the month of the working date.
    int month() const { return month_; }
    void setMonth(int month) { month_ = month; }
    int year() const { return state_.work_year; }

    // Btn_aceptarClick with the texts of the date boxes (a day: one; two dates: both; a month
    // or the year: none). A refused period shows its message, keeps the last result and
    // answers the box to focus (1 or 2); 0 when the query ran (or failed with its message).
    int run(const std::string& firstText = {}, const std::string& lastText = {});
    bool hasResult() const { return summary_.has_value() || families_.has_value(); }
    const std::optional<CashSummary>& summary() const { return summary_; }
    const std::optional<FamilySummary>& families() const { return families_; }

    // "Caja Total : 1.234,50 Euros" (totals and taxes).
    QString totalLabel() const;
    // The charts of the window (empty before a query): three for the totals, two for the taxes,
    // one for the waiters.
    std::vector<SummaryChart> charts() const;
    // The waiters' labels: "Vendedor 01 ..............." and its amount, ten lines, a line for
    // other numbers when they sold, and "Total Ventas ...............".
    std::vector<std::pair<QString, QString>> waiterLines() const;
    // The tables' list: tables 1..120, any other table that sold, then the counter.
    std::vector<QString> tableLines() const;
    // "Venta Total del día : 1234,5".
    QString tablesTotal() const;
    // The five totals of the families, "%8.2n": cost, sales, profit, internal consumption,
    // invitations.
    std::array<QString, 5> familyTotals() const;
    // The family pie: one slice per family that sold.
    SummaryChart familyPie() const;

    // CheckBox1 of the day summary.
    bool printMethods = false;
    // Whether the window has a print button and when it is enabled.
    bool canPrint() const;
    bool printEnabled() const { return canPrint() && hasResult(); }
    // Btn_Imprimir / F12: the ticket printer, or the families' page report in the preview.
    PrintOutcome print();
    std::function<void(reports::BandedReport&)> preview;
    TicketPortPrinter& printer() { return printer_; }

private:
    QString periodWord() const;

    CashSummaryKind kind_;
    data::TDM_TABLAS& dm_;
    const app::WorkstationState& state_;
    ui::MessageService& messages_;
    TicketPortPrinter printer_;
    int month_ = 1;
    std::optional<CashSummary> summary_;
    std::optional<FamilySummary> families_;
};

}  // namespace korban::cash
