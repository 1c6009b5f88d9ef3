/*
 * Builds the three touch panels shown over a table and keeps each one a thin view of its model.
 * Every button, key and edit forwards straight to a model call, and showModel reads the model back
 * into the labels, boxes, tabs and stacked pages. AdvancePanel builds two pages of the same shape,
 * indexed 0 for Advance and 1 for Loan, and keeps their figure labels and amount boxes in per-page
 * arrays. NotesPanel pairs a note box with a touch keyboard and four zone and reservation buttons
 * that call model members through pointers. SplitPanel switches a stacked widget between a line
 * pick list and an even-parts counter. Where rewriting a widget would move the cursor or re-emit a
 * signal, showModel compares first.
 */
#include "table_panel_widgets.h"

#include "line_pick_list.h"
#include "table_ops_texts.h"

#include "ui/number_format.h"

#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::sales {

namespace {

// Creates a label owned by parent with the given object name, point size and weight; callers pass
// sizes already multiplied by scale, e.g. 16 * 1.25 gives 20 points.
QLabel* text(const QString& caption, const QString& name, double points, bool bold, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// Every touch button gets a minimum height of 56 * scale pixels, truncated to int (scale 1.3 gives
// 72), and a bold 12 * scale point font, which callers may override afterwards.
ui::TouchButton* button(const QString& caption, const QString& name, const QString& accessible, double scale, QWidget* parent) {
    auto* b = new ui::TouchButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setMinimumHeight(static_cast<int>(56 * scale));
    QFont f = b->font();
    f.setPointSizeF(12 * scale);
    f.setBold(true);
    b->setFont(f);
    return b;
}

// Advance maps to index 0 and any other page to 1, matching the order in which the constructor
// adds the tabs and the slots of amount_ and figures_.
int pageIndex(AdvanceModel::Page page) { return page == AdvanceModel::Page::Advance ? 0 : 1; }

}  // namespace

// ---------------------------------------------------------------- advances and loans

AdvancePanel::AdvancePanel(AdvanceModel& model, double scale, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("PN_ANTICIPO");
    setAccessibleName(QStringLiteral("Anticipos y préstamos"));
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl_anticipo");
    // Tabs are added Advance first, so tab index 0 is the Advance page; pageIndex and the
    // currentChanged handler below both rely on this order.
    pages_->addTab(buildPage(AdvanceModel::Page::Advance, scale), texts::kAdvancePage);
    pages_->addTab(buildPage(AdvanceModel::Page::Loan, scale), texts::kLoanPage);
    QFont tabs = pages_->font();
    tabs.setPointSizeF(13 * scale);
    tabs.setBold(true);
    pages_->tabBar()->setFont(tabs);
    pages_->tabBar()->setMinimumHeight(static_cast<int>(44 * scale));
    // A tab switch by the user moves the model's page, and the model then notifies; showModel only
    // calls setCurrentIndex when the index differs from the model's page.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        model_.setPage(index == 0 ? AdvanceModel::Page::Advance : AdvanceModel::Page::Loan);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(pages_);
}

// Builds one page: a left column with the coloured heading, seven caption and value rows and the
// amount box, and a right column with a 4 by 3 keypad and Aceptar and Cancelar. The page argument
// picks the captions, the object names and which model box the edit and buttons act on.
QWidget* AdvancePanel::buildPage(AdvanceModel::Page page, double scale) {
    const bool advance = page == AdvanceModel::Page::Advance;
    const int i = pageIndex(page);
    auto* w = new QWidget(this);
    w->setObjectName(advance ? "TabAnticipo" : "TabPrestamo");
    auto* row = new QHBoxLayout(w);

    auto* left = new QVBoxLayout;
    auto* heading = text(advance ? texts::kAdvanceTitle : texts::kLoanTitle, advance ? "lb_anticipo" : "lb_prestamo",
                         16 * scale, true, w);
    heading->setStyleSheet(advance ? QStringLiteral("color: #b00000;") : QStringLiteral("color: #0000b0;"));
    left->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(static_cast<int>(6 * scale));
    // Row order must match the values array in showModel: table, zone, ticket, total, advanced,
    // lent, pending.
    const QString captions[] = {QStringLiteral("Nº De Mesa :"),
                                QStringLiteral("Zona :"),
                                QStringLiteral("Nº Ticket :"),
                                QStringLiteral("Consumo total de la Mesa :"),
                                QStringLiteral("Importe Anticipado  :"),
                                QStringLiteral("Importe Prestado :"),
                                QStringLiteral("Importe Pendiente :")};
    for (int r = 0; r < 7; ++r) {
        grid->addWidget(text(captions[r], QStringLiteral("lb_cap%1_%2").arg(i).arg(r), 12 * scale, false, w), r, 0);
        // Row 6, the pending figure, is larger (16 instead of 13 points times scale) and red. The
        // labels are stored per page so that showModel can fill them by row.
        QLabel* value = text(QString(), QStringLiteral("lb_val%1_%2").arg(i).arg(r), (r == 6 ? 16 : 13) * scale, true, w);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (r == 6) value->setStyleSheet(QStringLiteral("color: #b00000;"));
        grid->addWidget(value, r, 1);
        figures_[i].push_back(value);
    }
    left->addLayout(grid);
    left->addSpacing(static_cast<int>(10 * scale));
    left->addWidget(text(advance ? texts::kAdvanceAmount : texts::kLoanAmount, advance ? "lb_abonar" : "lb_prestar",
                         13 * scale, true, w));
    auto* amount = new QLineEdit(w);
    amount->setObjectName(advance ? "ED_ANTICIPO" : "ED_PRESTAMO");
    amount->setAccessibleName(advance ? texts::kAdvanceAmount : texts::kLoanAmount);
    // Ten characters, the same limit the model applies in setAmount and key.
    amount->setMaxLength(10);
    amount->setAlignment(Qt::AlignRight);
    amount->setMinimumHeight(static_cast<int>(52 * scale));
    QFont af = amount->font();
    af.setPointSizeF(20 * scale);
    af.setBold(true);
    amount->setFont(af);
    // textEdited fires only for user typing, not for setText, so showModel writing the model's
    // text back does not call setAmount again.
    connect(amount, &QLineEdit::textEdited, this, [this, page](const QString& t) { model_.setAmount(page, t); });
    // Enter books the box exactly as the page's Aceptar button does.
    connect(amount, &QLineEdit::returnPressed, this, [this, page] { model_.book(page); });
    amount_[i] = amount;
    left->addWidget(amount);
    left->addStretch(1);
    row->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* keys = new QGridLayout;
    keys->setSpacing(static_cast<int>(6 * scale));
    // Placed three per row by k / 3 and k % 3: "7" at (0,0), "0" (k = 10) at (3,1) and "Borrar" at
    // (3,2).
    const QString captions2[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", ",", "0", "Borrar"};
    for (int k = 0; k < 12; ++k) {
        const QString key = captions2[k];
        auto* b = button(key, QStringLiteral("tecla%1_%2").arg(i).arg(k), key == "Borrar" ? QStringLiteral("Borrar") : key,
                         scale, w);
        // The key goes to the model's current page rather than to this page; the two agree because
        // a tab switch updates the model's page.
        connect(b, &QPushButton::clicked, this, [this, key] { model_.key(key); });
        keys->addWidget(b, k / 3, k % 3);
    }
    right->addLayout(keys, 1);
    auto* actions = new QHBoxLayout;
    auto* ok = button(QStringLiteral("Aceptar"), advance ? "fcImageBtn9" : "fcImageBtn12",
                      advance ? QStringLiteral("Anotar el anticipo") : QStringLiteral("Anotar el préstamo"), scale, w);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; }"));
    auto* cancel = button(QStringLiteral("Cancelar"), advance ? "fcImageBtn8" : "fcImageBtn11",
                          QStringLiteral("Cerrar sin anotar"), scale, w);
    connect(ok, &QPushButton::clicked, this, [this, page] { model_.book(page); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
    actions->addWidget(ok);
    actions->addWidget(cancel);
    right->addLayout(actions);
    row->addLayout(right, 2);
    return w;
}

// Both pages show the same seven figures, so each value is written to both label columns. trimmed
// strips the padding of the formatted numbers so that the right-aligned labels line up.
void AdvancePanel::showModel() {
    const QString values[] = {QString::number(model_.table()),        model_.zoneName(), QString::number(model_.ticket()),
                              model_.total(),  model_.advanced(), model_.lent(),
                              model_.pending()};
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 7; ++r) figures_[i][r]->setText(values[r].trimmed());
    for (AdvanceModel::Page page : {AdvanceModel::Page::Advance, AdvanceModel::Page::Loan}) {
        QLineEdit* box = amount_[pageIndex(page)];
        // A box is only rewritten when its text differs, because setText moves the cursor to the
        // end and would disturb typing in progress.
        if (box->text() != model_.amount(page)) box->setText(model_.amount(page));
    }
    const int current = pageIndex(model_.page());
    if (pages_->currentIndex() != current) pages_->setCurrentIndex(current);
    // Focus goes to the current page's box only while the panel is visible.
    if (isVisible()) amount_[current]->setFocus();
}

// ---------------------------------------------------------------- notes and reservations

NotesPanel::NotesPanel(NotesModel& model, double scale, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("pn_notas");
    setAccessibleName(QStringLiteral("Notas de la mesa"));
    auto* column = new QVBoxLayout(this);
    title_ = text(QString(), QStringLiteral("lb_notas"), 16 * scale, true, this);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName("Edit1");
    edit_->setAccessibleName(QStringLiteral("Nota"));
    // Fifteen characters, the same cut NotesModel::setText applies.
    edit_->setMaxLength(15);
    edit_->setMinimumHeight(static_cast<int>(52 * scale));
    QFont ef = edit_->font();
    ef.setPointSizeF(20 * scale);
    ef.setBold(true);
    edit_->setFont(ef);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { model_.setText(t); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { model_.accept(); });
    row->addWidget(edit_, 1);
    auto* ok = button(QStringLiteral("Aceptar"), "btn_aceptar", QStringLiteral("Guardar la nota"), scale, this);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; }"));
    auto* cancel = button(QStringLiteral("Cancelar"), "btn_cancelar", QStringLiteral("Cerrar sin guardar"), scale, this);
    connect(ok, &QPushButton::clicked, this, [this] { model_.accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    auto* keyboard = new ui::TouchKeyboard(this);
    keyboard->setObjectName("teclado_notas");
    keyboard->setTarget(edit_);
    column->addWidget(keyboard, 1);
    auto* reservations = new QHBoxLayout;
    // Each row gives a button's object name, caption, the NotesModel member it calls and its
    // accessible name; the loop below builds the four buttons in this order, left to right.
    const struct {
        const char* name;
        QString caption;
        void (NotesModel::*action)();
        QString accessible;
    } actions[] = {{"bsSkinButtonLabel2", QStringLiteral("Reservar"), &NotesModel::reserve, QStringLiteral("Reservar la mesa")},
                   {"bsSkinButtonLabel3", QStringLiteral("Anular Reserva"), &NotesModel::cancelReservation,
                    QStringLiteral("Anular la reserva de la mesa")},
                   {"bsSkinButtonLabel1", QStringLiteral("Borrar Notas Zona"), &NotesModel::clearZoneNotes,
                    QStringLiteral("Borrar las notas de todas las mesas de la zona")},
                   {"bsSkinButtonLabel4", QStringLiteral("Anular Reservas Zona"), &NotesModel::cancelZoneReservations,
                    QStringLiteral("Anular las reservas de todas las mesas de la zona")}};
    for (const auto& a : actions) {
        auto* b = button(a.caption, a.name, a.accessible, scale, this);
        QFont f = b->font();
        // Overrides the 12 * scale point size that button() sets and keeps the bold weight.
        f.setPointSizeF(10.5 * scale);
        b->setFont(f);
        // The member pointer is copied into the lambda because the actions array is local to the
        // constructor and no longer exists when the button is clicked.
        auto action = a.action;
        connect(b, &QPushButton::clicked, this, [this, action] { (model_.*action)(); });
        reservations->addWidget(b);
    }
    column->addLayout(reservations);
}

void NotesPanel::showModel() {
    title_->setText(model_.title());
    if (edit_->text() != model_.text()) edit_->setText(model_.text());
    // Focus is requested only while the panel is visible and the box does not already have it.
    if (isVisible() && !edit_->hasFocus()) edit_->setFocus();
}

// ---------------------------------------------------------------- dividing the bill

SplitPanel::SplitPanel(SplitModel& model, double scale, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("pn_dividir");
    setAccessibleName(texts::kSplitTitle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(text(texts::kSplitTitle, QStringLiteral("lb_dividir_titulo"), 15 * scale, true, this));
    heading_ = text(QString(), QStringLiteral("lb_dividir"), 12 * scale, false, this);
    top->addWidget(heading_, 1, Qt::AlignRight);
    column->addLayout(top);

    auto* modes = new QHBoxLayout;
    linesMode_ = button(texts::kSplitLines, QStringLiteral("btn_dividir_lineas"), texts::kSplitLines, scale, this);
    evenMode_ = button(texts::kSplitEven, QStringLiteral("btn_dividir_partes"), texts::kSplitEven, scale, this);
    // Both mode buttons are checkable; showModel sets their checked states from the model's mode,
    // one on and the other off.
    for (auto* b : {linesMode_, evenMode_}) {
        b->setCheckable(true);
        modes->addWidget(b, 1);
    }
    connect(linesMode_, &QPushButton::clicked, this, [this] { model_.setMode(SplitModel::Mode::Lines); });
    connect(evenMode_, &QPushButton::clicked, this, [this] { model_.setMode(SplitModel::Mode::Even); });
    column->addLayout(modes);

    // Page 0 is the line list and page 1 the even-parts counter, in the order they are added
    // below; showModel selects the page by that index.
    pages_ = new QStackedWidget(this);
    lines_ = new LinePickList(QStringLiteral("Cobrar entera: "), pages_);
    lines_->setObjectName("lista_dividir");
    // LinePickList reports either a row to take whole or a row with a delta of units; both reach
    // the model unchanged.
    connect(lines_, &LinePickList::pickAllRequested, this, [this](int row) { model_.pickAll(row); });
    connect(lines_, &LinePickList::pickRequested, this, [this](int row, int delta) { model_.pick(row, delta); });
    pages_->addWidget(lines_);
    auto* even = new QWidget(pages_);
    auto* evenColumn = new QVBoxLayout(even);
    auto* counter = new QHBoxLayout;
    auto* fewer = button(QStringLiteral("−"), QStringLiteral("btn_partes_menos"), QStringLiteral("Una parte menos"), scale, even);
    auto* more = button(QStringLiteral("+"), QStringLiteral("btn_partes_mas"), QStringLiteral("Una parte más"), scale, even);
    for (auto* b : {fewer, more}) b->setFixedSize(static_cast<int>(72 * scale), static_cast<int>(64 * scale));
    parts_ = text(QString(), QStringLiteral("lb_partes"), 20 * scale, true, even);
    parts_->setAlignment(Qt::AlignCenter);
    parts_->setMinimumWidth(static_cast<int>(160 * scale));
    // Each press moves the part count by one; any limit on the count belongs to the model.
    connect(fewer, &QPushButton::clicked, this, [this] { model_.changeParts(-1); });
    connect(more, &QPushButton::clicked, this, [this] { model_.changeParts(+1); });
    counter->addStretch(1);
    counter->addWidget(fewer);
    counter->addWidget(parts_);
    counter->addWidget(more);
    counter->addStretch(1);
    evenColumn->addStretch(1);
    evenColumn->addLayout(counter);
    QLabel* help = text(QStringLiteral("Cada parte se cobra como un ticket propio y el resto sigue en la mesa.\n"
                                       "Si los céntimos no se reparten por igual, las primeras partes pagan uno más.\n"
                                       "Para la parte siguiente, divida lo que queda entre las partes que faltan."),
                        QStringLiteral("lb_ayuda_partes"), 10 * scale, false, even);
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    evenColumn->addWidget(help);
    evenColumn->addStretch(1);
    pages_->addWidget(even);
    column->addWidget(pages_, 1);

    auto* bottom = new QHBoxLayout;
    amount_ = text(QString(), QStringLiteral("lb_importe_parte"), 16 * scale, true, this);
    amount_->setAccessibleName(QStringLiteral("Importe de la parte"));
    bottom->addWidget(amount_, 1);
    auto* charge = button(texts::kSplitCharge, QStringLiteral("btn_cobrar_parte"), texts::kSplitCharge, scale, this);
    auto* cancel = button(QStringLiteral("Cancelar"), QStringLiteral("btn_cancelar_division"), QStringLiteral("Cancelar"), scale, this);
    for (auto* b : {charge, cancel}) b->setMinimumWidth(static_cast<int>(150 * scale));
    connect(charge, &QPushButton::clicked, this, [this] { model_.accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
    bottom->addWidget(charge);
    bottom->addWidget(cancel);
    column->addLayout(bottom);
}

// Rewrites every widget on each call: the mode buttons, the stacked page, the line rows, the part
// count and the part amount.
void SplitPanel::showModel() {
    const bool lines = model_.mode() == SplitModel::Mode::Lines;
    heading_->setText(model_.heading());
    linesMode_->setChecked(lines);
    evenMode_->setChecked(!lines);
    pages_->setCurrentIndex(lines ? 0 : 1);
    lines_->showRows(model_.lines());
    parts_->setText(texts::splitParts(model_.parts()));
    // The model's amount is converted to double, formatted by formatN, trimmed and then wrapped in
    // the splitAmount text.
    amount_->setText(texts::splitAmount(ui::formatN(model_.amount().toDouble()).trimmed()));
}

}  // namespace korban::sales
