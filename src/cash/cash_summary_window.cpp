/*
 * Builds one dialog for any cash summary kind and shows the results of its CashSummaryQuery. The
 * constructor builds the period row, the body for the kind's grouping and the button row. Each
 * build step stores the widgets it makes in members (charts_, totals_, waiterLabels_, tableList_,
 * grid_, pie_), and showResult later fills them by position. runQuery passes the date boxes' text
 * to the query, focuses whichever box the query reports as bad, then redraws. showResult also runs
 * once at the end of construction, so the initial state is drawn before any query.
 */
#include "cash_summary_window.h"

#include "amount_text.h"
#include "cash_summary_charts.h"
#include "rows_grid.h"

#include "reports/tqr_standard_preview.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "command_button.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

namespace korban::cash {
namespace {

// One name/amount label pair per line the query can return; pairs beyond the lines actually
// returned are hidden rather than removed.
constexpr int kMaxWaiterLines = kSummaryWaiters + 2;   // ten waiters, other numbers, the total

// The input mask allows only digits in dd/mm/yyyy form; the box starts with the given date's dmy()
// text.
QLineEdit* dateBox(const char* name, const QString& accessible, store::Date date, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setInputMask(QStringLiteral("99/99/9999"));
    box->setText(QString::fromStdString(date.dmy()));
    box->setFixedSize(150, 48);
    return box;
}

// The accessible name is the trimmed text, so a caption such as "del " is announced without its
// trailing space.
QLabel* caption(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text.trimmed());
    return label;
}

// Any period other than Month and Year gets the date caption.
QString periodCaption(SummaryPeriod period) {
    switch (period) {
        case SummaryPeriod::Month: return QStringLiteral("Mes :");
        case SummaryPeriod::Year: return QStringLiteral("Año :");
        default: return QStringLiteral("Fecha :");
    }
}

}  // namespace

CashSummaryWindow::CashSummaryWindow(const CashSummaryKind& kind, data::TDM_TABLAS& dm,
                                     const app::WorkstationState& state, ui::MessageService& messages,
                                     devices::PrinterChannel& channel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), query_(kind, dm, state, messages, channel) {
    setObjectName(QString::fromLatin1(kind.formName));
    const QString title = QString::fromUtf8(kind.caption).trimmed();
    setWindowTitle(title);
    setAccessibleName(title);
    setFixedSize(784, 560);
    ui::frameWindow(this);
    // The lambda captures this and messages by reference, so the query may call preview only while
    // the window and the message service still exist.
    query_.preview = [&messages, this](reports::BandedReport& report) { reports::PreviewReport(report, messages, this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 8);
    layout->setSpacing(6);
    auto* band = ui::makeTitleBand(title, this);
    band->setObjectName("banda_titulo");
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(4);
    // The period row, body and buttons are built before showResult runs, so every widget
    // showResult fills already exists when it first draws.
    body->addWidget(buildPeriod());
    body->addWidget(buildBody(), 1);
    body->addWidget(buildButtons());
    layout->addLayout(body, 1);

    // The pin is parented to the dialog and centres it over parent when it is shown.
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    showResult();
}

QWidget* CashSummaryWindow::buildPeriod() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Every date box starts at the workstation's work date, not the system date.
    const store::Date today = query_.state().work_date;
    switch (query_.kind().period) {
        case SummaryPeriod::Day:
            h->addWidget(caption(periodCaption(SummaryPeriod::Day), row));
            first_ = dateBox("fecha", QStringLiteral("Fecha"), today, row);
            h->addWidget(first_);
            break;
        case SummaryPeriod::Dates:
            h->addWidget(caption(QStringLiteral("del "), row));
            first_ = dateBox("fecha_i", QStringLiteral("del"), today, row);
            h->addWidget(first_);
            h->addSpacing(12);
            h->addWidget(caption(QStringLiteral("al"), row));
            last_ = dateBox("fecha_f", QStringLiteral("al"), today, row);
            h->addWidget(last_);
            break;
        case SummaryPeriod::Month: {
            h->addWidget(caption(periodCaption(SummaryPeriod::Month), row));
            month_ = new QComboBox(row);
            month_->setObjectName("Fecha_Sel");
            month_->setAccessibleName(QStringLiteral("Mes"));
            month_->setToolTip(QStringLiteral("Selección del Mes a consultar"));
            for (const char* name : MonthNames()) month_->addItem(QString::fromUtf8(name));
            // Combo indices are 0-based and the query's months are 1-based: index 0 is month 1, so
            // the query's month 12 selects index 11.
            month_->setCurrentIndex(query_.month() - 1);
            month_->setFixedSize(180, 48);
            // A new month only updates the query; nothing is queried again until runQuery.
            connect(month_, &QComboBox::currentIndexChanged, this, [this](int index) { query_.setMonth(index + 1); });
            h->addWidget(month_);
            // Month falls through so the year label follows the month selector; the Year caption
            // itself is added only for the Year kind.
            [[fallthrough]];
        }
        case SummaryPeriod::Year: {
            if (query_.kind().period == SummaryPeriod::Year) h->addWidget(caption(periodCaption(SummaryPeriod::Year), row));
            QLabel* year = caption(QString::number(query_.year()), row, "LB_anno");
            year->setAccessibleName(QStringLiteral("Año %1").arg(query_.year()));
            year->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding: 0 8px;"));
            h->addWidget(year);
            break;
        }
    }
    h->addStretch(1);
    // The payment-method checkbox exists only for day totals; for every other kind methods_ stays
    // null.
    if (query_.kind().grouping == SummaryGrouping::Totals && query_.kind().period == SummaryPeriod::Day) {
        methods_ = new QCheckBox(QStringLiteral("Imprimir Resumen por Formas de Pago"), row);
        methods_->setObjectName("CheckBox1");
        methods_->setAccessibleName(methods_->text());
        methods_->setMinimumHeight(48);
        methods_->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 26px; height: 26px; }"));
        // Toggling only sets query_.printMethods; it does not run or print anything.
        connect(methods_, &QCheckBox::toggled, this, [this](bool on) { query_.printMethods = on; });
        h->addWidget(methods_);
    }
    return row;
}

// Labels are appended to totals_ in build order, and showResult indexes them by that order: index
// 0 for tables, indices 0 to 4 for the family totals.
QLabel* CashSummaryWindow::totalLabel(const char* name, QWidget* parent) {
    QLabel* label = caption(QString(), parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; padding-right: 8px;"));
    totals_.push_back(label);
    return label;
}

// A labelIndex of 0 adds no total label; otherwise the label is named lb_total<labelIndex>. Each
// view is pushed into charts_, and showResult pairs it by index with the query's charts.
QWidget* CashSummaryWindow::chartPage(const QString& note, const char* chartName, int labelIndex) {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    if (!note.isEmpty()) {
        QLabel* l = caption(note, page);
        l->setStyleSheet(QStringLiteral("font-style: italic; color: rgb(36,56,110);"));
        v->addWidget(l);
    }
    QChartView* view = MakeSummaryChartView(QString::fromLatin1(chartName), page);
    charts_.push_back(view);
    v->addWidget(view, 1);
    if (labelIndex > 0) v->addWidget(totalLabel(QStringLiteral("lb_total%1").arg(labelIndex).toLatin1().constData(), page));
    return page;
}

QWidget* CashSummaryWindow::buildBody() {
    switch (query_.kind().grouping) {
        case SummaryGrouping::Totals: return buildTotals();
        case SummaryGrouping::Waiters: return buildWaiters();
        case SummaryGrouping::Taxes: return buildTaxes();
        case SummaryGrouping::Tables: return buildTables();
        case SummaryGrouping::Families: return buildFamilies();
    }
    // Fallback for a grouping value outside the enumerators handled above.
    return new QWidget(this);
}

QWidget* CashSummaryWindow::buildTotals() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    tabs_->setAccessibleName(QStringLiteral("Resumen de Caja"));
    // The pages are Total, shift and zone, in that order, with total labels lb_total1 to lb_total3
    // and charts_ 0 to 2.
    tabs_->addTab(chartPage({}, "Chart_total", 1), QStringLiteral("Total"));
    tabs_->addTab(chartPage(QStringLiteral("Desglose de Cajas según los turnos de trabajo"), "Chart_turnos", 2),
                  QStringLiteral("por Turno"));
    tabs_->addTab(chartPage(QStringLiteral("Desglose de Cajas según las Zonas de trabajo"), "Chart_zonas", 3),
                  QStringLiteral("Por Zonas"));
    return tabs_;
}

QWidget* CashSummaryWindow::buildWaiters() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    tabs_->setAccessibleName(QStringLiteral("Resumen por Vendedores"));
    auto* page = new QWidget(tabs_);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(60, 8, 20, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);
    QLabel* heading = caption(QStringLiteral("Ventas Realizadas"), page, "lb_ventas");
    heading->setAlignment(Qt::AlignRight);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(36,56,110);"));
    grid->addWidget(heading, 0, 1);
    const QString mono = QStringLiteral("font-family: 'Liberation Mono', monospace; font-size: 15px;");
    // Row 0 holds the heading, and the pairs fill rows 1 to kMaxWaiterLines. Object names use two
    // digits, so the first pair is lb_vendedor01 and lb_importe01.
    for (int i = 0; i < kMaxWaiterLines; ++i) {
        auto* name = new QLabel(page);
        auto* amount = new QLabel(page);
        name->setObjectName(QStringLiteral("lb_vendedor%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        amount->setObjectName(QStringLiteral("lb_importe%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        name->setStyleSheet(mono);
        amount->setStyleSheet(mono + QStringLiteral(" font-weight: bold;"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, i + 1, 0);
        grid->addWidget(amount, i + 1, 1);
        waiterLabels_.emplace_back(name, amount);
    }
    // The stretch row after the last pair keeps the lines packed at the top of the page.
    grid->setRowStretch(kMaxWaiterLines + 1, 1);
    grid->setColumnStretch(2, 1);   // the amounts stand next to their names
    tabs_->addTab(page, QStringLiteral("Resumen"));
    // The chart page gets no total label because labelIndex is 0.
    tabs_->addTab(chartPage({}, "Chart_vendedores", 0), QStringLiteral("Gráficos"));
    return tabs_;
}

QWidget* CashSummaryWindow::buildTaxes() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* h = new QHBoxLayout;
    // The two views are pushed in this order, as charts_[0] and charts_[1], before the single
    // shared total label.
    for (const char* name : {"Chart_neto", "Chart_iva"}) {
        QChartView* view = MakeSummaryChartView(QString::fromLatin1(name), box);
        charts_.push_back(view);
        h->addWidget(view, 1);
    }
    v->addLayout(h, 1);
    v->addWidget(totalLabel("lb_total1", box));
    return box;
}

QWidget* CashSummaryWindow::buildTables() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    tableList_ = new QListWidget(box);
    tableList_->setObjectName("ListBox1");
    tableList_->setAccessibleName(QStringLiteral("Ventas por Mesas"));
    tableList_->setStyleSheet(QStringLiteral("font-family: 'Liberation Mono', monospace; font-size: 15px;"));
    v->addWidget(tableList_, 1);
    v->addWidget(totalLabel("lb_total1", box));
    return box;
}

QWidget* CashSummaryWindow::buildFamilies() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    tabs_->setAccessibleName(QStringLiteral("Resumen por Familias"));
    auto* page = new QWidget(tabs_);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr int kAmount = 96;
    // The column order must match the seven strings showResult builds for each family row.
    grid_ = new RowsGrid({{QStringLiteral("Cod."), 48, right},
                          {QStringLiteral("Familia"), 0},
                          {QStringLiteral("Costos"), kAmount, right},
                          {QStringLiteral("C.Interno"), kAmount, right},
                          {QStringLiteral("invitacion"), kAmount, right},
                          {QStringLiteral("Ventas"), kAmount, right},
                          {QStringLiteral("Beneficios"), kAmount, right}},
                         page);
    grid_->setObjectName("DBGrid_CDTO");
    grid_->setAccessibleName(QStringLiteral("Familias del resumen"));
    v->addWidget(grid_, 1);
    auto* sums = new QGridLayout;
    sums->setHorizontalSpacing(6);
    // The totals order (cost, sales, profit, internal, invitation) differs from the grid's column
    // order. showResult writes familyTotals()[k] into totals_[k], so both follow this order.
    const char* names[] = {"lb2_costo", "lb2_ventas", "lb2_beneficios", "lb2_interno", "lb2_invitacion"};
    const char* captions[] = {"Costos", "Ventas", "Beneficios", "C.Interno", "Invitación"};
    for (int k = 0; k < 5; ++k) {
        QLabel* c = caption(QString::fromUtf8(captions[k]), page);
        c->setAlignment(Qt::AlignCenter);
        sums->addWidget(c, 0, k);
        sums->addWidget(totalLabel(names[k], page), 1, k);
    }
    v->addLayout(sums);
    tabs_->addTab(page, QStringLiteral("Familias"));
    auto* piePage = new QWidget(tabs_);
    auto* pv = new QVBoxLayout(piePage);
    pv->setContentsMargins(2, 2, 2, 2);
    // The pie is kept out of charts_, so the bar-chart loop in showResult never touches it.
    pie_ = MakeSummaryChartView(QStringLiteral("Chart_familias"), piePage);
    pv->addWidget(pie_);
    tabs_->addTab(piePage, QStringLiteral("Gráfico"));
    return tabs_;
}

QWidget* CashSummaryWindow::buildButtons() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    auto* accept = commandButton("Btn_aceptar", QStringLiteral("Consultar"), QStringLiteral("Comenzar la consulta"), row);
    h->addWidget(accept);
    connect(accept, &QPushButton::clicked, this, &CashSummaryWindow::runQuery);
    // The print button exists only when the query can print; otherwise print_ stays null and
    // showResult skips its enable state.
    if (query_.canPrint()) {
        const bool families = query_.kind().grouping == SummaryGrouping::Families;
        print_ = commandButton(query_.kind().grouping == SummaryGrouping::Waiters ? "Btn_Imprimirt" : "Btn_Imprimir",
                               QStringLiteral("Imprimir"),
                               families ? QStringLiteral("Consulta Impresa de la Venta actual por la Impresora de Barra (2ª)")
                                        : QStringLiteral("Impresión por ticket de los resultados obtenidos"),
                               row);
        h->addWidget(print_);
        connect(print_, &QPushButton::clicked, this, &CashSummaryWindow::print);
    }
    h->addStretch(1);
    auto* leave = commandButton("btn_cancelar", QStringLiteral("Salir"), QStringLiteral("Salir del módulo de ventas"), row);
    h->addWidget(leave);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void CashSummaryWindow::runQuery() {
    // Kinds without date boxes pass empty strings. A result of 1 focuses the first date, 2 the
    // last date, and any other value leaves focus unchanged. The result is redrawn in every case.
    const int bad = query_.run(first_ ? first_->text().toStdString() : std::string(),
                               last_ ? last_->text().toStdString() : std::string());
    if (bad == 1 && first_) first_->setFocus();
    else if (bad == 2 && last_) last_->setFocus();
    showResult();
}

void CashSummaryWindow::print() { query_.print(); }

void CashSummaryWindow::showResult() {
    const std::vector<SummaryChart> charts = query_.charts();
    // Charts on tabs are sized by their tab widget, the shown page or not.
    const int room = tabs_ ? tabs_->width() - 60 : 0;
    // Views beyond the number of charts the query returned get an empty SummaryChart.
    for (std::size_t i = 0; i < charts_.size(); ++i)
        ShowBarChart(charts_[i], i < charts.size() ? charts[i] : SummaryChart{}, room);
    switch (query_.kind().grouping) {
        case SummaryGrouping::Totals:
        case SummaryGrouping::Taxes:
            // Every total label of these two kinds receives the same text.
            for (QLabel* l : totals_) {
                l->setText(query_.totalLabel());
                l->setAccessibleName(query_.totalLabel());
            }
            break;
        case SummaryGrouping::Waiters: {
            const auto lines = query_.waiterLines();
            for (std::size_t i = 0; i < waiterLabels_.size(); ++i) {
                auto [name, amount] = waiterLabels_[i];
                // Only the first lines.size() pairs are shown. With 4 lines, pairs 0 to 3 are
                // filled and every later pair is hidden.
                const bool used = i < lines.size();
                name->setVisible(used);
                amount->setVisible(used);
                if (!used) continue;
                name->setText(lines[i].first);
                amount->setText(lines[i].second);
                // The accessible name keeps only the first two space-separated sections of the
                // name line.
                name->setAccessibleName(lines[i].first.section(QLatin1Char(' '), 0, 1));
                amount->setAccessibleName(lines[i].second.trimmed());
            }
            break;
        }
        case SummaryGrouping::Tables: {
            tableList_->clear();
            for (const QString& line : query_.tableLines()) tableList_->addItem(line);
            // The tables body adds exactly one total label, so totals_[0] is it.
            totals_[0]->setText(query_.tablesTotal());
            totals_[0]->setAccessibleName(query_.tablesTotal());
            break;
        }
        case SummaryGrouping::Families: {
            std::vector<QStringList> rows;
            // families() may be null before any query has run; the grid then gets no rows.
            if (query_.families())
                for (const FamilyRow& r : query_.families()->rows)
                    rows.push_back({QString::number(r.FAMILIA), QString::fromStdString(r.D_FAMILIA),
                                    QString::fromStdString(FormatTrimmed(r.COSTO_EU)),
                                    QString::fromStdString(FormatTrimmed(r.CON_PROPIO)),
                                    QString::fromStdString(FormatTrimmed(r.INVITACION)),
                                    QString::fromStdString(FormatTrimmed(r.VENTAS_EU)),
                                    QString::fromStdString(FormatTrimmed(r.BENEFIC_EU()))});
            grid_->setRows(rows);
            // The first row is made current when there are rows; -1 selects none.
            grid_->setCurrentRowShown(rows.empty() ? -1 : 0);
            const auto sums = query_.familyTotals();
            const char* what[] = {"Costos", "Ventas", "Beneficios", "Consumo Interno", "Invitaciones"};
            for (std::size_t k = 0; k < 5; ++k) {
                totals_[k]->setText(sums[k]);
                totals_[k]->setAccessibleName(QStringLiteral("Total %1: %2").arg(QString::fromUtf8(what[k]), sums[k].trimmed()));
            }
            ShowPieChart(pie_, query_.familyPie());
            break;
        }
    }
    // The print button's enable state is refreshed on every redraw.
    if (print_) print_->setEnabled(query_.printEnabled());
}

// Return and Enter both run the query; keys not handled here go to QDialog.
void CashSummaryWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: runQuery(); return;
        case Qt::Key_F12: print(); return;
        case Qt::Key_Escape: reject(); return;
        default: QDialog::keyPressEvent(event);
    }
}

std::unique_ptr<CashSummaryWindow> MakeCashSummaryWindow(std::string_view formName, data::TDM_TABLAS& dm,
                                                         const app::WorkstationState& state, ui::MessageService& messages,
                                                         devices::PrinterChannel& channel, QWidget* parent) {
    const CashSummaryKind* kind = FindCashSummaryKind(formName);
    if (!kind) return nullptr;
    return std::make_unique<CashSummaryWindow>(*kind, dm, state, messages, channel, parent);
}

}  // namespace korban::cash
