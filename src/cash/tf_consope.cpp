/*
 * Shows sold tickets in a fixed-size, frameless modal dialog with three tabs: the ticket page
 * (header fields, its lines and ticket navigation), and the day's internal consumption and
 * invitations lists. All data and moves live in model_. The window only forwards button presses to
 * model_ and repaints through refresh, which model_.onChanged calls, while a data listener on the
 * headers repaints just the header panel. model_.create() runs before the widgets are built,
 * model_.show() runs on the first show, and model_.close() runs when the dialog finishes and again
 * on destruction. Line and list rows are coloured by ColourOfLine's verdict, which ColourOf maps
 * to colours.
 */
#include "tf_consope.h"

#include "rows_grid.h"

#include "data/tdm_tablas.h"
#include "ui/dialog_frame.h"
#include "ui/number_format.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

const QString kCaption = QStringLiteral("ZENTAL [Consulta Operaciones Realizadas]");

// Caption and field of the header panel, in reading order.
const std::vector<std::pair<const char*, const char*>> kHeaderFields = {
    {"Nº Ticket :", "N_ALBARAN"}, {"Zona :", "ZONA"},       {"Mesa :", "MESA"},      {"Operador :", "OPERADOR"},
    {"Fecha :", "FECHA"},         {"Hora :", "HORA"},       {"Turno :", "TURNO"},    {"F.Pago :", "FPAGO"},
    {"Estado :", "SITUACION"},    {"Neto :", "TTBASE_EU"},  {"Total :", "TOTAL_EU"}, {"Anticipo :", "ANTICIPO"},
    {"Prestamo :", "PRESTAMO"},
};

// Every button gets at least 56 by 50 pixels for touch use, and the tooltip is set only when a
// hint is given.
ui::TouchButton* button(const char* name, const QString& text, const QString& accessible, QWidget* parent,
                        const QString& hint = {}) {
    auto* b = new ui::TouchButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(accessible);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setMinimumSize(56, 50);
    return b;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // The accessible name is trimmed because the day list headings end in a space.
    l->setAccessibleName(text.trimmed());
    l->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: rgb(20,32,90);"));
    return l;
}

// The image of the active tab: a small arrow pointing at its page.
QIcon activeTabIcon() {
    // A transparent 16-pixel square with a triangle whose tip, at x 3, points left towards the
    // page, since the tabs sit on the east side.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(36, 56, 110));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(12, 14), QPointF(3, 8)}));
    return QIcon(picture);
}

// Parses the field's text as Money before formatting, so every amount field goes through the one
// amount format.
QString moneyText(store::TTzField& f) { return ui::formatAmount(data::Money::parse(f.AsString()).toDouble()); }

QColor lineColour(store::TTzDbf& t) {
    // Reads the current record of t; its three flags decide the colour through ColourOfLine.
    return TF_Consope::ColourOf(ColourOfLine(t.FieldByName("CON_PROPIO").AsString(), t.FieldByName("INVITACION").AsString(),
                                             t.FieldByName("PRESTAMO").AsString()));
}

}  // namespace

QColor TF_Consope::ColourOf(LineColour colour) {
    switch (colour) {
        case LineColour::Loan: return QColor(0, 0, 255);
        case LineColour::InternalConsumption: return QColor(0, 128, 128);
        case LineColour::InvitationOrAdvance: return QColor(204, 0, 0);
        case LineColour::Default: break;
    }
    // LineColour::Default gives an invalid colour, which RowsGrid treats as the normal text
    // colour.
    return {};
}

TF_Consope::TF_Consope(ConsopeServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(services) {
    setObjectName("TF_Consope");
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setFixedSize(790, 568);
    ui::frameWindow(this);
    // The model is created before any widget is built, because buildOperations reads
    // model_.state() for the price mode. The result is kept for created() and for the header
    // listener below.
    created_ = model_.create();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 6);
    layout->setSpacing(4);
    auto* band = ui::makeTitleBand(kCaption, this);
    band->setObjectName("banda_titulo");
    layout->addWidget(band);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setTabPosition(QTabWidget::East);
    pages_->addTab(buildOperations(), QStringLiteral("Operaciones"));
    pages_->addTab(buildDayList(true), QStringLiteral("C.Interno"));
    pages_->addTab(buildDayList(false), QStringLiteral("Invitaciones"));
    pages_->widget(0)->setObjectName("TabSheet1");
    pages_->widget(1)->setObjectName("TabSheet2");
    pages_->widget(2)->setObjectName("TabSheet3");
    pages_->setAccessibleName(QStringLiteral("Páginas"));
    // The signal keeps the tab icon and the day controls in step with the current tab.
    connect(pages_, &QTabWidget::currentChanged, this, &TF_Consope::pageChanged);
    layout->addWidget(pages_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addWidget(buildDayControls());
    bottom->addStretch(1);
    auto* leave = button("btn_salir", QStringLiteral("Salir"), QStringLiteral("Salir"), this);
    leave->setMinimumWidth(120);
    // Salir rejects, which ends exec through done and so closes the model.
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(leave);
    layout->addLayout(bottom);

    // From here on, every change the model reports repaints the whole window.
    model_.onChanged = [this] { refresh(); };
    // The listener is attached only when creation succeeded, and the destructor removes it only if
    // it was set.
    if (created_)
        headerListener_ = model_.headers().AddDataListener([this](store::DataEvent) { refreshHeader(); });
    // Sets the tab icon and hides the day controls before the first paint.
    pageChanged(0);
    refresh();

    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

// The listener and the grid binding are removed first, and onChanged is cleared before close. Any
// change reported while the model closes then calls nothing on this window.
TF_Consope::~TF_Consope() {
    if (headerListener_) model_.headers().RemoveDataListener(headerListener_);
    lines_->setDataSet(nullptr);
    model_.onChanged = nullptr;
    model_.close();
}

QWidget* TF_Consope::buildOperations() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 6, 8, 4);
    v->setSpacing(4);
    v->addWidget(heading(QStringLiteral("Consulta de Operaciónes Realizadas"), page));
    v->addWidget(buildHeaderPanel());

    auto* middle = new QHBoxLayout;
    lines_ = new ui::RecordGrid(page);
    lines_->setObjectName("P_Datos");
    lines_->setAccessibleName(QStringLiteral("Líneas del ticket"));
    // The price columns follow the workstation's price mode: with tax ("I") or net.
    const bool gross = model_.state().price_mode == "I";
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    lines_->setColumns({{QStringLiteral("CANTIDAD"), QStringLiteral("Uds."), 80, right, {}},
                        {QStringLiteral("DESCRIPCIO"), QStringLiteral("Artículo"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                        {gross ? QStringLiteral("PVP_EU") : QStringLiteral("PVPN_EU"), QStringLiteral("PVP"), 100, right, {}},
                        {gross ? QStringLiteral("IMPORTE_EU") : QStringLiteral("IMPORTEN_E"), QStringLiteral("Total"), 110,
                         right, {}}});
    // Each line's colour comes from its own record's CON_PROPIO, INVITACION and PRESTAMO flags.
    lines_->setRowColor([](store::TTzDbf& t) { return lineColour(t); });
    middle->addWidget(lines_, 1);
    auto* arrows = new QVBoxLayout;
    auto* up = button("btn_up", QStringLiteral("▲"), QStringLiteral("Línea anterior"), page);
    auto* down = button("btn_down", QStringLiteral("▼"), QStringLiteral("Línea siguiente"), page);
    arrows->addWidget(up);
    arrows->addStretch(1);
    arrows->addWidget(down);
    middle->addLayout(arrows);
    v->addLayout(middle, 1);
    v->addWidget(buildLegend());
    // The arrows move model_'s line cursor rather than the grid's selection.
    connect(up, &QPushButton::clicked, this, [this] { model_.priorLine(); });
    connect(down, &QPushButton::clicked, this, [this] { model_.nextLine(); });

    auto* buttons = new QHBoxLayout;
    auto* prior = button("fcImageBtn2", QStringLiteral("◀ Anterior"), QStringLiteral("Ticket anterior"), page);
    auto* next = button("fcImageBtn1", QStringLiteral("Siguiente ▶"), QStringLiteral("Ticket siguiente"), page);
    auto* search = button("Btn_Busca", QStringLiteral("Buscar"), QStringLiteral("Buscar"), page,
                          QStringLiteral("Búsqueda en el Fichero de Ventas (Tickets)"));
    auto* ticket = button("fcImageBtn10", QStringLiteral("Ticket"), QStringLiteral("Ticket"), page,
                          QStringLiteral("Consulta Impresa (Albarán) de la Venta actual"));
    for (ui::TouchButton* b : {prior, next, search, ticket}) {
        b->setMinimumWidth(120);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    v->addLayout(buttons);
    connect(prior, &QPushButton::clicked, this, [this] { model_.priorHeader(); });
    connect(next, &QPushButton::clicked, this, [this] { model_.nextHeader(); });
    connect(search, &QPushButton::clicked, this, [this] {
        // The search takes this window as its parent, set just before each search so that it opens
        // over the query.
        model_.search().parent = this;
        model_.searchTicket();
    });
    connect(ticket, &QPushButton::clicked, this, [this] { model_.reprint(); });
    return page;
}

QWidget* TF_Consope::buildHeaderPanel() {
    auto* panel = new QWidget;
    panel->setObjectName("pn_cabecera");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    for (std::size_t i = 0; i < kHeaderFields.size(); ++i) {
        // The panel has four caption/value pairs per row, so the 13 fields fill rows 0 to 2 and
        // leave only 'Prestamo :' on row 3. Captions take the even grid columns and values the odd
        // column after each.
        const int row = static_cast<int>(i) / 4, column = static_cast<int>(i) % 4;
        auto* caption = new QLabel(QString::fromUtf8(kHeaderFields[i].first), panel);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accessible names drop the colon, so 'Nº Ticket :' becomes 'Nº Ticket'.
        caption->setAccessibleName(QString::fromUtf8(kHeaderFields[i].first).remove(QLatin1Char(':')).trimmed());
        auto* value = new QLabel(panel);
        // The label is named after its field, e.g. DB_N_ALBARAN, and kept with that field in
        // headerValues_ for refreshHeader.
        value->setObjectName(QStringLiteral("DB_%1").arg(QString::fromLatin1(kHeaderFields[i].second)));
        value->setMinimumWidth(90);
        value->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgb(160,170,190); padding: 1px 4px;"));
        grid->addWidget(caption, row, column * 2);
        grid->addWidget(value, row, column * 2 + 1);
        headerValues_.emplace_back(kHeaderFields[i].second, value);
    }
    return panel;
}

QWidget* TF_Consope::buildLegend() {
    auto* legend = new QWidget;
    legend->setObjectName("pn_leyenda");
    auto* h = new QHBoxLayout(legend);
    h->setContentsMargins(0, 0, 0, 0);
    const std::pair<LineColour, const char*> items[] = {{LineColour::Loan, "Prestamo"},
                                                         {LineColour::InvitationOrAdvance, "Anticipo"},
                                                         {LineColour::InternalConsumption, "Cons.Interno"}};
    for (const auto& [colour, text] : items) {
        auto* square = new QLabel(legend);
        square->setFixedSize(16, 16);
        // The square shows the same colour ColourOf gives the rows, so the legend matches the
        // grids.
        square->setStyleSheet(QStringLiteral("background: %1;").arg(ColourOf(colour).name()));
        auto* label = new QLabel(QString::fromUtf8(text), legend);
        label->setAccessibleName(QString::fromUtf8(text));
        h->addWidget(square);
        h->addWidget(label);
        h->addSpacing(16);
    }
    h->addStretch(1);
    return legend;
}

// One builder serves both day pages. The flag picks the names, the heading, and which grid and
// total member the page fills.
QWidget* TF_Consope::buildDayList(bool consumptionList) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 6, 8, 4);
    v->addWidget(heading(consumptionList ? QStringLiteral("Consumos Internos del Dia ") : QStringLiteral("Invitaciones del Dia "),
                         page));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto* grid = new RowsGrid({{QStringLiteral("Fecha"), 100},
                               {QStringLiteral("Uds."), 64, right},
                               {QStringLiteral("Op."), 44, right},
                               {QStringLiteral("Artículo"), 0},
                               {QStringLiteral("PVP"), 86, right},
                               {QStringLiteral("Total"), 90, right}},
                              page);
    grid->setObjectName(consumptionList ? "DBGrid1" : "DBGrid2");
    grid->setAccessibleName(consumptionList ? QStringLiteral("Consumos internos del día") : QStringLiteral("Invitaciones del día"));
    auto* middle = new QHBoxLayout;
    middle->addWidget(grid, 1);
    auto* arrows = new QVBoxLayout;
    auto* up = button(consumptionList ? "fcImageBtn11" : "fcImageBtn13", QStringLiteral("▲"), QStringLiteral("Línea anterior"), page);
    auto* down = button(consumptionList ? "fcImageBtn12" : "fcImageBtn14", QStringLiteral("▼"), QStringLiteral("Línea siguiente"), page);
    arrows->addWidget(up);
    arrows->addStretch(1);
    arrows->addWidget(down);
    middle->addLayout(arrows);
    v->addLayout(middle, 1);
    auto* total = new QLabel(page);
    total->setObjectName(consumptionList ? "lb_total_ci" : "lb_total_inv");
    total->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(total);
    (consumptionList ? consumption_ : invitations_) = grid;
    (consumptionList ? consumptionTotal_ : invitationsTotal_) = total;
    // The model's list owns the cursor: an arrow moves the cursor there, then the grid shows
    // whichever row the list now reports as current.
    auto move = [this, consumptionList](bool forward) {
        DayList& list = consumptionList ? model_.consumption() : model_.invitations();
        forward ? list.next() : list.prior();
        (consumptionList ? consumption_ : invitations_)->setCurrentRowShown(list.current());
    };
    connect(up, &QPushButton::clicked, this, [move] { move(false); });
    connect(down, &QPushButton::clicked, this, [move] { move(true); });
    return page;
}

QWidget* TF_Consope::buildDayControls() {
    dayControls_ = new QWidget(this);
    dayControls_->setObjectName("pn_dia");
    auto* h = new QHBoxLayout(dayControls_);
    h->setContentsMargins(0, 0, 0, 0);
    auto* back = button("fcImageBtn17", QStringLiteral("◀"), QStringLiteral("Día anterior"), dayControls_);
    day_ = new QLineEdit(dayControls_);
    day_->setObjectName("FFECHA");
    day_->setAccessibleName(QStringLiteral("Día"));
    // The mask allows digits only, in the shape of the text refreshDayLists writes from lists.day.
    day_->setInputMask(QStringLiteral("99/99/9999"));
    day_->setFixedSize(150, 48);
    auto* forward = button("fcImageBtn18", QStringLiteral("▶"), QStringLiteral("Día siguiente"), dayControls_);
    auto* print = button("Btn_Imprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), dayControls_,
                         QStringLiteral("Consulta Impresa CAJA ACTUAL"));
    print->setMinimumWidth(120);
    h->addWidget(back);
    h->addWidget(day_);
    h->addWidget(forward);
    h->addSpacing(12);
    h->addWidget(print);
    connect(back, &QPushButton::clicked, this, [this] { model_.dayBack(); });
    connect(forward, &QPushButton::clicked, this, [this] { model_.dayForward(); });
    connect(print, &QPushButton::clicked, this, [this] { model_.printDaySummary(); });
    connect(day_, &QLineEdit::returnPressed, this, [this] {
        // When the model rejects the text, refreshing the day lists writes the model's own day
        // back into the field.
        if (!model_.setDayText(day_->text().toStdString())) refreshDayLists();
    });
    return dayControls_;
}

QLabel* TF_Consope::headerValue(const char* field) const {
    // Searches linearly by field name and returns nullptr for a field not in the panel.
    for (const auto& [name, label] : headerValues_)
        if (QString::fromLatin1(name) == QLatin1String(field)) return label;
    return nullptr;
}

void TF_Consope::pageChanged(int index) {
    // Only the current tab carries the arrow icon; the other tabs get an empty icon.
    for (int i = 0; i < pages_->count(); ++i) pages_->setTabIcon(i, i == index ? activeTabIcon() : QIcon());
    // The day controls show only on the third tab, index 2 (Invitaciones).
    dayControls_->setVisible(index == 2);
}

void TF_Consope::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show opens the model's data and refreshes; later shows of the same dialog
    // skip this.
    if (shown_) return;
    shown_ = true;
    pageChanged(pages_->currentIndex());
    model_.show();
    refresh();
}

void TF_Consope::done(int result) {
    // Closes the model before the dialog ends, whether by Salir (reject) or any other done call;
    // the destructor closes it again.
    model_.close();
    QDialog::done(result);
}

void TF_Consope::refresh() {
    // Bound again each time: showing another year's ticket reopens the lines on another file.
    lines_->setDataSet(model_.isOpen() ? &model_.lines() : nullptr);
    refreshHeader();
    refreshDayLists();
}

void TF_Consope::refreshHeader() {
    // With no open model, an inactive headers table or no record, every value label is cleared.
    const bool on = model_.isOpen() && model_.headers().Active() && !model_.headers().IsEmpty();
    for (const auto& [field, label] : headerValues_) {
        QString text;
        if (on) {
            store::TTzField& f = model_.headers().FieldByName(field);
            // Numeric fields with decimals go through moneyText. Numeric fields without decimals,
            // and every other type, show their raw text.
            text = f.DataType() == store::FieldType::Numeric && f.Decimals() > 0 ? moneyText(f)
                                                                                : QString::fromStdString(f.AsString());
        }
        label->setText(text);
        // The accessible name pairs the field name with the shown text, as 'MESA: ' followed by
        // the value.
        label->setAccessibleName(QString::fromLatin1(field) + QStringLiteral(": ") + text);
    }
}

void TF_Consope::refreshDayLists() {
    const DayLists& lists = model_.dayLists();
    // The day field shows the model's day, so it also holds after an entry the model rejected.
    day_->setText(QString::fromStdString(lists.day.dmy()));
    auto fill = [](RowsGrid* grid, const DayList& list) {
        std::vector<QStringList> rows;
        std::vector<QColor> colours;
        for (const DayLine& l : list.rows()) {
            // Six cells, in the order of the grid's columns: date, units, operator, article, price
            // and total.
            rows.push_back({QString::fromStdString(l.FECHA.dmy()), ui::formatAmount(l.CANTIDAD.toDouble()),
                            QString::number(l.operador), QString::fromStdString(l.DESCRIPCIO),
                            ui::formatAmount(l.PVP_EU.toDouble()), ui::formatAmount(l.IMPORTE_EU.toDouble())});
            // Uses the same ColourOfLine verdict as the ticket lines, so the list colours match
            // the legend.
            colours.push_back(ColourOf(ColourOfLine(l.CON_PROPIO, l.INVITACION, l.PRESTAMO)));
        }
        grid->setRows(rows, colours);
        // Restores the list's current row, because setRows clears the grid's own.
        grid->setCurrentRowShown(list.current());
    };
    fill(consumption_, lists.consumption);
    fill(invitations_, lists.invitations);
    // Totals arrive as ready text from ConsumptionTotalText and InvitationsTotalText, and the
    // accessible names take that text trimmed.
    consumptionTotal_->setText(QString::fromStdString(ConsumptionTotalText(lists)));
    invitationsTotal_->setText(QString::fromStdString(InvitationsTotalText(lists)));
    consumptionTotal_->setAccessibleName(consumptionTotal_->text().trimmed());
    invitationsTotal_->setAccessibleName(invitationsTotal_->text().trimmed());
}

}  // namespace korban::cash
