#include "tf_unifica.h"

#include "table_choice.h"
#include "table_ops_texts.h"
#include "terminal_model.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::sales {

using Page = UnificaModel::Page;
using Which = UnificaModel::Which;

namespace {

int pageIndex(Page page) { return page == Page::Join ? 0 : 1; }
int whichIndex(Which which) { return which == Which::First ? 0 : 1; }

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
    pages_->addTab(buildPage(Page::Join), texts::kJoinPage);
    pages_->addTab(buildPage(Page::Move), texts::kMovePage);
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
    model_.changed = [this] { showModel(); };
    showModel();
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

Tf_unifica::~Tf_unifica() { model_.changed = nullptr; }

QWidget* Tf_unifica::buildPage(Page page) {
    const bool join = page == Page::Join;
    auto* w = new QWidget(this);
    w->setObjectName(join ? "TabSheet1" : "TabSheet2");
    auto* column = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    const QString captions[2] = {join ? QStringLiteral("Mesa 1ª") : QStringLiteral("Mesa origen"),
                                 join ? QStringLiteral("Mesa 2ª") : QStringLiteral("Mesa destino")};
    auto* keypad = new ui::NumericKeypad(w, false);
    keypad->setObjectName(join ? "teclado1" : "teclado2");
    keypads_[pageIndex(page)] = keypad;
    for (Which which : {Which::First, Which::Second}) {
        const int i = whichIndex(which);
        const QString prefix = join ? QStringLiteral("cam") : QStringLiteral("can");
        const QString suffix = i == 0 ? QString() : QStringLiteral("a");
        auto* box = new TableChoiceBox(
            captions[i], QStringLiteral("%1%2").arg(join ? "Edit" : "EditM").arg(i + 1),
            [=](int z) { return prefix + QString::number(z) + suffix; },
            [this](int z) { return model_.zoneShown(z) ? model_.zoneName(z) : QString(); }, w);
        connect(box, &TableChoiceBox::numberEdited, this, [this, page, which](const QString& t) { model_.setNumber(page, which, t); });
        connect(box, &TableChoiceBox::zoneClicked, this, [this, page, which](int z) { model_.chooseZone(page, which, z); });
        box->numberBox()->installEventFilter(this);
        boxes_[pageIndex(page)][i] = box;
        row->addWidget(box, 1);
        if (i == 0) keypad->setTarget(box->numberBox());
    }
    keypad->setMinimumSize(240, 5 * 54);
    row->addWidget(keypad, 1);
    column->addLayout(row, 1);
    column->addWidget(helpText(join ? texts::kJoinHelp : texts::kMoveHelp, join ? "Label_ayuda1" : "Label_ayuda2", w));

    auto* buttons = new QHBoxLayout;
    auto* check = bigButton(QStringLiteral("Comprobar"), join ? "fcImageBtn1" : "fcImageBtn12",
                            join ? QStringLiteral("Comprobar las mesas a unir") : QStringLiteral("Comprobar las mesas"), w);
    auto* accept = bigButton(join ? QStringLiteral("Unir Mesas") : QStringLiteral("Mover Mesa"),
                             join ? "Btn_aceptar" : "Btn_aceptar1",
                             join ? QStringLiteral("Unir Mesas") : QStringLiteral("Mover Mesa"), w);
    auto* close = bigButton(QStringLiteral("Salir"), join ? "Btn_cancelar" : "Btn_cancelar1", QStringLiteral("Salir"), w);
    accept->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; }"));
    accept_[pageIndex(page)] = accept;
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
    if (event->type() == QEvent::FocusIn)
        for (int p = 0; p < 2; ++p)
            for (TableChoiceBox* box : boxes_[p])
                if (box->numberBox() == watched) keypads_[p]->setTarget(box->numberBox());
    return QDialog::eventFilter(watched, event);
}

void Tf_unifica::showModel() {
    for (Page page : {Page::Join, Page::Move}) {
        for (Which which : {Which::First, Which::Second}) {
            const UnificaModel::Choice& c = model_.choice(page, which);
            TableChoiceBox* box = boxes_[pageIndex(page)][whichIndex(which)];
            box->show(c.number, c.label, c.zone);
            if (c.focus && isVisible()) box->numberBox()->setFocus();
        }
        accept_[pageIndex(page)]->setVisible(model_.acceptShown(page));
    }
}

TableChoiceBox* Tf_unifica::choiceBox(Page page, Which which) const { return boxes_[pageIndex(page)][whichIndex(which)]; }

ui::TouchButton* Tf_unifica::button(const QString& objectName) const {
    return findChild<ui::TouchButton*>(objectName);
}

}  // namespace korban::sales
