/*
 * Builds a three-tab modal form for joining tables, moving a table and moving lines. Each tab has
 * two table choices, a numeric keypad, help text and check, accept and close buttons. Every edit,
 * zone click, line pick and button press goes to UnificaModel together with the page and side it
 * came from. The model's changed hook runs `showModel()`, which writes all six choices, each
 * page's accept visibility and the line rows back into the widgets. An event filter on the number
 * boxes points each page's keypad at the box that last took focus.
 */
#include "tf_unifica.h"

#include "line_pick_list.h"
#include "table_choice.h"
#include "table_ops_texts.h"
#include "terminal_model.h"

#include "ui/dialog_frame.h"
#include "ui/number_format.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::sales {

using Page = UnificaModel::Page;
using Which = UnificaModel::Which;

namespace {

// Array indexes come straight from the enum values. boxes_, accept_ and keypads_ have three slots
// each, so Page values must run 0 to 2.
int pageIndex(Page page) { return static_cast<int>(page); }
// Every Which other than First maps to slot 1.
int whichIndex(Which which) { return which == Which::First ? 0 : 1; }

// The shared shape of every check, accept and close button: a 150×60 minimum and a bold 13 pt
// font. The accessible name is set separately from the caption.
ui::TouchButton* bigButton(const QString& caption, const QString& name, const QString& accessible, QWidget* parent) {
    auto* b = new ui::TouchButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setMinimumSize(150, 60);
    QFont f = b->font();
    f.setPointSize(13);
    f.setBold(true);
    b->setFont(f);
    return b;
}

}  // namespace

// The fixed help of a page as one paragraph in a band under the choices.
QLabel* helpText(const QString& text, const char* name, QWidget* parent) {
    // Line breaks in the text are turned into spaces, so word wrap alone decides where the band
    // breaks. The replace works on a copy, so the caller's text is left unchanged.
    auto* help = new QLabel(QString(text).replace('\n', ' '), parent);
    help->setObjectName(name);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("QLabel { color: #1a3270; background: #eef2fa; border: 1px solid #c5cfe6; padding: 6px; }"));
    return help;
}

Tf_unifica::Tf_unifica(TerminalModel& terminal, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(terminal) {
    setObjectName("Tf_unifica");
    setWindowTitle(texts::kUnificaCaption);
    setAccessibleName(windowTitle());
    ui::frameWindow(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    // Tabs are added in Join, Move, Lines order. Each `buildPage` call also fills that page's
    // slots in boxes_, keypads_ and accept_, and the Lines call sets lineList_.
    pages_->addTab(buildPage(Page::Join), texts::kJoinPage);
    pages_->addTab(buildPage(Page::Move), texts::kMovePage);
    pages_->addTab(buildPage(Page::Lines), texts::kLinesPage);
    QFont tabs = pages_->font();
    tabs.setPointSize(12);
    tabs.setBold(true);
    pages_->tabBar()->setFont(tabs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle(), this));
    layout->addWidget(pages_, 1);
    resize(780, 560);
    // Set only after every page exists, because `showModel()` reads all six boxes, the three
    // accept buttons and the line list. It is cleared in the destructor because the lambda
    // captures this.
    model_.changed = [this] { showModel(); };
    showModel();
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

Tf_unifica::~Tf_unifica() { model_.changed = nullptr; }

// The objects' names of each page: number boxes, zone buttons (prefix, suffix of the second),
// keypad, help, check, accept and close buttons.
struct PageNames {
    const char* sheet;
    const char* number;
    const char* zonePrefix;
    const char* keypad;
    const char* help;
    const char* check;
    const char* accept;
    const char* close;
};

// The three name sets are function statics, so the returned reference stays valid. Any Page other
// than Join or Move gets the lines names.
static const PageNames& namesOf(Page page) {
    static const PageNames join{"TabSheet1", "Edit", "cam", "teclado1", "Label_ayuda1", "fcImageBtn1", "Btn_aceptar", "Btn_cancelar"};
    static const PageNames move{"TabSheet2", "EditM", "can", "teclado2", "Label_ayuda2", "fcImageBtn12", "Btn_aceptar1", "Btn_cancelar1"};
    static const PageNames lines{"TabSheet3", "EditL", "cal", "teclado3", "Label_ayuda3", "btn_comprobarl", "Btn_aceptar2", "Btn_cancelar2"};
    return page == Page::Join ? join : page == Page::Move ? move : lines;
}

QWidget* Tf_unifica::buildPage(Page page) {
    const bool join = page == Page::Join;
    const PageNames& names = namesOf(page);
    auto* w = new QWidget(this);
    w->setObjectName(names.sheet);
    auto* column = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* boxes = new QHBoxLayout;
    // The Join page labels its boxes as first and second table; the Move and Lines pages use
    // origin and destination captions.
    const QString captions[2] = {join ? QStringLiteral("Mesa 1ª") : QStringLiteral("Mesa origen"),
                                 join ? QStringLiteral("Mesa 2ª") : QStringLiteral("Mesa destino")};
    auto* keypad = new ui::NumericKeypad(w, false);
    keypad->setObjectName(names.keypad);
    // The keypad is stored before the boxes are made so that `eventFilter` can later retarget it
    // by page index.
    keypads_[pageIndex(page)] = keypad;
    for (Which which : {Which::First, Which::Second}) {
        const int i = whichIndex(which);
        // Worked example for the Move page: box one is EditM1 with zone buttons can1, can2 and so
        // on, and box two is EditM2 with can1a, can2a and so on. Only the second box's buttons
        // carry the "a" suffix.
        const QString prefix = QString::fromLatin1(names.zonePrefix);
        const QString suffix = i == 0 ? QString() : QStringLiteral("a");
        auto* box = new TableChoiceBox(
            captions[i], QStringLiteral("%1%2").arg(names.number).arg(i + 1),
            [=](int z) { return prefix + QString::number(z) + suffix; },
            [this](int z) { return model_.zoneShown(z) ? model_.zoneName(z) : QString(); }, w);
        connect(box, &TableChoiceBox::numberEdited, this, [this, page, which](const QString& t) { model_.setNumber(page, which, t); });
        connect(box, &TableChoiceBox::zoneClicked, this, [this, page, which](int z) { model_.chooseZone(page, which, z); });
        // The dialog watches each number box so that a focus-in can retarget that page's keypad.
        box->numberBox()->installEventFilter(this);
        boxes_[pageIndex(page)][i] = box;
        boxes->addWidget(box, 1);
        // Until a box takes focus, the keypad types into the first box of its page.
        if (i == 0) keypad->setTarget(box->numberBox());
    }
    left->addLayout(boxes);
    // Only the Lines page gets a line list, so lineList_ is set once, on the third `buildPage`
    // call.
    if (page == Page::Lines) {
        lineList_ = new LinePickList(QStringLiteral("Mover entera: "), w);
        lineList_->setObjectName("lista_lineas");
        // The list reports row indexes: pickAll moves a whole line, and pick moves the line by
        // delta units.
        connect(lineList_, &LinePickList::pickAllRequested, this, [this](int row) { model_.pickAll(row); });
        connect(lineList_, &LinePickList::pickRequested, this, [this](int row, int delta) { model_.pick(row, delta); });
        left->addWidget(lineList_, 1);
    }
    row->addLayout(left, 2);
    keypad->setMinimumSize(240, 5 * 54);
    // A fixed vertical policy keeps the keypad at its minimum 270 px height instead of stretching
    // with the page.
    keypad->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* right = new QVBoxLayout;
    right->addWidget(keypad);
    // The lines page needs its height for the lines: its help goes under the keypad.
    QLabel* help = helpText(join ? texts::kJoinHelp : page == Page::Move ? texts::kMoveHelp : texts::kLinesHelp,
                            names.help, w);
    // Help is built for every page, but its place differs. On Lines it sits under the keypad; on
    // the other pages it spans the full width under the row.
    if (page == Page::Lines) right->addWidget(help);
    right->addStretch(1);
    row->addLayout(right, 1);
    column->addLayout(row, 1);
    if (page != Page::Lines) column->addWidget(help);

    auto* buttons = new QHBoxLayout;
    const QString acceptCaption = join                 ? QStringLiteral("Unir Mesas")
                                  : page == Page::Move ? QStringLiteral("Mover Mesa")
                                                       : QStringLiteral("Mover Líneas");
    auto* check = bigButton(QStringLiteral("Comprobar"), names.check,
                            join ? QStringLiteral("Comprobar las mesas a unir") : QStringLiteral("Comprobar las mesas"), w);
    auto* accept = bigButton(acceptCaption, names.accept, acceptCaption, w);
    auto* close = bigButton(QStringLiteral("Salir"), names.close, QStringLiteral("Salir"), w);
    accept->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; }"));
    accept_[pageIndex(page)] = accept;
    // Each slot captures its page, so the model knows which tab's check or accept was pressed.
    // Close rejects the whole dialog from any tab.
    connect(check, &QPushButton::clicked, this, [this, page] { model_.check(page); });
    connect(accept, &QPushButton::clicked, this, [this, page] { model_.accept(page); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(check);
    buttons->addWidget(accept);
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);
    return w;
}

// The keypad types into the number box that has the focus.
bool Tf_unifica::eventFilter(QObject* watched, QEvent* event) {
    // Only focus-in events are acted on. All six boxes are scanned, and the page index of the
    // match picks the keypad, so a box only ever retargets its own page's keypad. The event is
    // always passed on to QDialog, never swallowed.
    if (event->type() == QEvent::FocusIn)
            for (int p = 0; p < 3; ++p)
            for (TableChoiceBox* box : boxes_[p])
                if (box->numberBox() == watched) keypads_[p]->setTarget(box->numberBox());
    return QDialog::eventFilter(watched, event);
}

// Called through the model's hook after any change. It rewrites every page, not just the visible
// tab, so switching tabs never shows stale choices.
void Tf_unifica::showModel() {
    for (Page page : {Page::Join, Page::Move, Page::Lines}) {
        for (Which which : {Which::First, Which::Second}) {
            const UnificaModel::Choice& c = model_.choice(page, which);
            TableChoiceBox* box = boxes_[pageIndex(page)][whichIndex(which)];
            box->show(c.number, c.label, c.zone);
            // Focus is only moved while the dialog is shown. If several choices ask for focus, the
            // last one in Join, Move, Lines and First, Second order keeps it.
            if (c.focus && isVisible()) box->numberBox()->setFocus();
        }
        accept_[pageIndex(page)]->setVisible(model_.acceptShown(page));
    }
    // lineList_ is set by the constructor's Lines page before the first call reaches this line.
    lineList_->showRows(model_.lines());
}

TableChoiceBox* Tf_unifica::choiceBox(Page page, Which which) const { return boxes_[pageIndex(page)][whichIndex(which)]; }

// `findChild` searches all tabs, so the same lookup finds buttons of any page by object name. It
// returns null for a name no TouchButton has.
ui::TouchButton* Tf_unifica::button(const QString& objectName) const {
    return findChild<ui::TouchButton*>(objectName);
}

}  // namespace korban::sales
