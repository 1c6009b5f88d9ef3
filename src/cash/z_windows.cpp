/*
 * Qt dialog for the Z summary. ZWindow lays out the date boxes, an eight-column grid, three total
 * labels and four buttons, and forwards every action to a ZQuery it owns. Tf_cajaz and Tf_cajafz
 * only choose the mode and the object name. Consultar, Enter and Return run the query, then
 * showResult refreshes the grid, the totals and the button visibility from the stored result.
 * Imprimir and F12 open the preview, and Ticket prints. The grid columns, headings and totals
 * share the kUnits and kAmount widths so that they line up.
 */
#include "z_windows.h"

#include "amount_text.h"
#include "line_class.h"
#include "rows_grid.h"

#include "reports/tqr_standard_preview.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "command_button.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

// Widths of one units column and one amount column; kPair is the span of one class, shared by its
// heading and its total label.
constexpr int kUnits = 62;
constexpr int kAmount = 84;
constexpr int kPair = kUnits + kAmount;

// The raw captions keep their leading space; the constructor trims them before use.
const char* captionOf(ZMode mode) {
    return mode == ZMode::Range ? " Caja entre fechas (Z)" : "Resumen de Ventas ( Z) del dia";
}

// Each box starts on the given date as day/month/year, and the 99/99/9999 mask requires a digit in
// every slot.
QLineEdit* dateBox(const char* name, const QString& accessible, store::Date date, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setInputMask(QStringLiteral("99/99/9999"));
    box->setText(QString::fromStdString(date.dmy()));
    box->setFixedSize(150, 48);
    return box;
}

// A width of 0 leaves the label's width free; the accessible name is the trimmed text, so "del "
// is read without its trailing space.
QLabel* caption(const QString& text, QWidget* parent, int width = 0, Qt::Alignment align = Qt::AlignCenter) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    label->setAccessibleName(text.trimmed());
    if (width) label->setFixedWidth(width);
    return label;
}

}  // namespace

ZWindow::ZWindow(ZMode mode, data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
                 devices::PrinterChannel& channel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), query_(mode, dm, state, messages, channel) {
    const QString title = QString::fromUtf8(captionOf(mode));
    setWindowTitle(title.trimmed());
    setAccessibleName(title.trimmed());
    setFixedSize(784, 560);
    ui::frameWindow(this);
    // The preview callback captures messages by reference along with this, so the MessageService
    // must outlive the window.
    query_.preview = [&messages, this](reports::BandedReport& report) { reports::PreviewReport(report, messages, this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 8);
    layout->setSpacing(6);
    auto* band = ui::makeTitleBand(title.trimmed(), this);
    band->setObjectName("banda_titulo");
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(4);
    // The builders set first_, last_, grid_, totals_, print_ and ticket_, all of which showResult
    // reads at the end of the constructor, so these calls must come before it.
    body->addWidget(buildDates());
    body->addWidget(buildGrid(), 1);
    body->addWidget(buildTotals());
    body->addWidget(buildButtons());
    layout->addLayout(body, 1);

    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    // Only the day window tries the control table at creation.
    if (mode == ZMode::Day) query_.checkControlTable();
    // The first showResult finds no result, so it shows an empty grid and zero totals, and hides
    // the print buttons.
    showResult();
}

QWidget* ZWindow::buildDates() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Both boxes start on the workstation's work date, so a range opens as a one-day span.
    const store::Date today = query_.state().work_date;
    if (query_.isRange()) {
        h->addWidget(caption(QStringLiteral("del "), row));
        first_ = dateBox("fecha_i", QStringLiteral("del"), today, row);
        h->addWidget(first_);
        h->addSpacing(12);
        h->addWidget(caption(QStringLiteral("al"), row));
        // Only the range window sets last_; runQuery and the focus code test it before use.
        last_ = dateBox("fecha_f", QStringLiteral("al"), today, row);
        h->addWidget(last_);
    } else {
        h->addWidget(caption(QStringLiteral("Fecha :"), row));
        first_ = dateBox("fecha", QStringLiteral("Fecha"), today, row);
        h->addWidget(first_);
    }
    h->addStretch(1);
    return row;
}

QWidget* ZWindow::buildGrid() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The three class headings stand over their pairs of columns.
    auto* headings = new QHBoxLayout;
    headings->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the three headings right, over the last six columns; the spacing after
    // them covers the scroll bar plus two pixels.
    headings->addStretch(1);
    for (const char* name : {"Ventas", "Consumo Interno", "Invitaciones"}) {
        QLabel* l = caption(QString::fromUtf8(name), box, kPair);
        // Spaces are removed from the object name, so "Consumo Interno" becomes lb_ConsumoInterno.
        l->setObjectName(QStringLiteral("lb_%1").arg(QString::fromUtf8(name).remove(QLatin1Char(' '))));
        l->setStyleSheet(QStringLiteral("background: rgb(36,56,110); color: white; font-weight: bold; padding: 2px;"));
        headings->addWidget(l);
    }
    // The vertical scroll bar is always shown at a fixed 16 pixels, so the heading row and the
    // totals row can reserve a known width for it.
    const int bar = 16;
    headings->addSpacing(bar + 2);
    v->addLayout(headings);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Columns three to eight are the right-aligned units and amount pairs of sales, internal
    // consumption and invitations, in the same order as the headings above.
    grid_ = new RowsGrid({{QStringLiteral("Referencia"), 134},   // an EAN-13 whole
                          {QStringLiteral("Descripción"), 0},
                          {QStringLiteral("Uds."), kUnits, right},
                          {QStringLiteral("Importe"), kAmount, right},
                          {QStringLiteral("Uds."), kUnits, right},
                          {QStringLiteral("Importe"), kAmount, right},
                          {QStringLiteral("Uds."), kUnits, right},
                          {QStringLiteral("Importe"), kAmount, right}},
                         box);
    grid_->setObjectName("DBGrid_z");
    grid_->setAccessibleName(QStringLiteral("Artículos del resumen"));
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->verticalScrollBar()->setFixedWidth(bar);
    v->addWidget(grid_, 1);
    return box;
}

QWidget* ZWindow::buildTotals() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    QLabel* label = caption(QStringLiteral("Totales :"), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    label->setObjectName("lb_totales");
    h->addWidget(label, 1);
    // The loop runs 1..3 to match the lb_importe names and totalText's label numbers, while
    // totals_ is indexed 0..2.
    for (int k = 1; k <= 3; ++k) {
        totals_[k - 1] = caption(QString(), row, kPair, Qt::AlignRight | Qt::AlignVCenter);
        totals_[k - 1]->setObjectName(QStringLiteral("lb_importe%1").arg(k));
        totals_[k - 1]->setStyleSheet(QStringLiteral("font-weight: bold; padding-right: 6px;"));
        h->addWidget(totals_[k - 1]);
    }
    // 18 matches the heading row's allowance of 16 + 2 for the scroll bar, keeping each total
    // under its pair of columns.
    h->addSpacing(18);
    return row;
}

QWidget* ZWindow::buildButtons() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    auto* accept = commandButton("Btn_aceptar", QStringLiteral("Consultar"), QStringLiteral("Comenzar la consulta"), row);
    print_ = commandButton("Btn_Imprimir", QStringLiteral("Imprimir"),
                    QStringLiteral("Consulta Impresa de la Venta actual por la Impresora de Barra (2ª)"), row);
    ticket_ = commandButton("Btn_Imprimirt", QStringLiteral("Ticket"),
                     QStringLiteral("Impresión por ticket de los resultados obtenidos"), row);
    auto* leave = commandButton("btn_cancelar", QStringLiteral("Salir"), QStringLiteral("Salir del módulo de ventas"), row);
    h->addWidget(accept);
    h->addWidget(print_);
    h->addWidget(ticket_);
    h->addStretch(1);
    h->addWidget(leave);
    connect(accept, &QPushButton::clicked, this, &ZWindow::runQuery);
    connect(print_, &QPushButton::clicked, this, &ZWindow::previewReport);
    connect(ticket_, &QPushButton::clicked, this, &ZWindow::printTicket);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void ZWindow::runQuery() {
    // The day window has no second box and passes an empty string; run's answer picks the box to
    // focus, and 0 leaves the focus where it is.
    const int bad = query_.run(first_->text().toStdString(), last_ ? last_->text().toStdString() : std::string());
    if (bad == 1) first_->setFocus();
    else if (bad == 2 && last_) last_->setFocus();
    // The refresh runs on every outcome, including a refused period, where the earlier result is
    // simply shown again.
    showResult();
}

void ZWindow::previewReport() { query_.previewReport(); }

void ZWindow::printTicket() { query_.printTicket(); }

void ZWindow::showResult() {
    std::vector<QStringList> rows;
    // The figures are shown through FormatTrimmed; reference and description appear as stored.
    if (query_.result())
        for (const ZRow& r : query_.result()->rows)
            rows.push_back({QString::fromStdString(r.REFERENCIA), QString::fromStdString(r.DESCRIPCIO),
                            QString::fromStdString(FormatTrimmed(r.UDS_CDTO)),
                            QString::fromStdString(FormatTrimmed(r.TT_CDTO_EU)),
                            QString::fromStdString(FormatTrimmed(r.UDS_CON)),
                            QString::fromStdString(FormatTrimmed(r.CON_PROPIO)),
                            QString::fromStdString(FormatTrimmed(r.UDS_INVI)),
                            QString::fromStdString(FormatTrimmed(r.INVITACION))});
    grid_->setRows(rows);
    // The first row becomes current when there are rows; -1 is passed when there are none.
    grid_->setCurrentRowShown(rows.empty() ? -1 : 0);
    for (int k = 1; k <= 3; ++k) {
        const QString text = QString::fromStdString(query_.totalText(k));
        totals_[k - 1]->setText(text);
        // The label's class comes from casting k - 1, so LineClass values 0, 1 and 2 must be
        // sales, internal consumption and invitations, in that order, to match lb_importe1..3.
        totals_[k - 1]->setAccessibleName(QStringLiteral("Total %1: %2")
                                              .arg(QString::fromUtf8(LineClassName(static_cast<LineClass>(k - 1))),
                                                   text.trimmed()));
    }
    // Both print buttons always share the same visibility.
    const bool visible = query_.printButtonsVisible();
    print_->setVisible(visible);
    ticket_->setVisible(visible);
}

// Enter and Return run the query like Consultar, and Escape closes the window like Salir; every
// other key goes to QDialog.
void ZWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: runQuery(); return;
        // F12 opens the preview even while Imprimir is hidden; previewReport itself refuses a
        // missing or empty result.
        case Qt::Key_F12: previewReport(); return;
        case Qt::Key_Escape: reject(); return;
        default: QDialog::keyPressEvent(event);
    }
}

Tf_cajaz::Tf_cajaz(data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
                   devices::PrinterChannel& channel, QWidget* parent)
    : ZWindow(ZMode::Day, dm, state, messages, channel, parent) {
    // Apart from the mode, the object name is the only difference from Tf_cajafz.
    setObjectName("Tf_cajaz");
}

Tf_cajafz::Tf_cajafz(data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
                     devices::PrinterChannel& channel, QWidget* parent)
    : ZWindow(ZMode::Range, dm, state, messages, channel, parent) {
    setObjectName("Tf_cajafz");
}

}  // namespace korban::cash
