/*
 * Builds the search dialog over a RecordSearch: a RecordGrid bound to the search's table, a search
 * box, navigation buttons, column and filter buttons, an on-screen keyboard and three status
 * panels. Each action calls into RecordSearch or moves the table, then refreshes the panels, while
 * the grid follows the table through its own listener and is reloaded explicitly after a column
 * change. Key presses in the search box pass through eventFilter, which runs command keys and
 * drops characters the current column's kind refuses. Titles, the index button and the filter
 * buttons are set up on the first show.
 */
#include "tfrm_visor.h"

#include "dialog_frame.h"
#include "enter_as_tab.h"
#include "record_grid.h"
#include "record_search.h"
#include "touch_button.h"
#include "touch_keyboard.h"
#include "window_pin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::ui {

namespace {

// The hint doubles as accessible name and tooltip.
TouchButton* button(const QString& caption, const QString& name, const QString& hint, QWidget* parent) {
    auto* b = new TouchButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(hint);
    b->setToolTip(hint);
    return b;
}

QLabel* panel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(26);
    return l;
}

}  // namespace

TfrmVisor1::TfrmVisor1(RecordSearch& search, MessageService&, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), search_(search) {
    setObjectName("TfrmVisor1");
    frameWindow(this);

    grid_ = new RecordGrid(this);
    grid_->setObjectName("DBGrid");
    grid_->setAccessibleName(QStringLiteral("Registros"));
    // Rows here are 30 pixels, below the grid's 34 default.
    grid_->setRowHeight(30);
    std::vector<GridColumn> columns;
    const SearchColumns& c = search.columns();
    for (int i = 0; i < c.campos.size(); ++i)
        columns.push_back({c.campos.at(i), c.columnas.at(i), c.longCol.at(i).trimmed().toInt(), Qt::AlignLeft, {}});
    grid_->setColumns(std::move(columns));
    grid_->setDataSet(&search.table());

    auto* side = new QVBoxLayout;
    auto* up = button(QStringLiteral("▲▲"), "btn_up", QStringLiteral("Primero"), this);
    auto* prior = button(QStringLiteral("▲"), "fcImageBtn4", QStringLiteral("Anterior"), this);
    auto* next = button(QStringLiteral("▼"), "fcImageBtn3", QStringLiteral("Siguiente"), this);
    auto* down = button(QStringLiteral("▼▼"), "btn_down", QStringLiteral("Ultimo"), this);
    for (auto* b : {up, prior, next, down}) side->addWidget(b);
    side->addStretch(1);
    // move codes: 0 first, 1 prior, 2 next, 3 last.
    connect(up, &QPushButton::clicked, this, [this] { move(0); });
    connect(prior, &QPushButton::clicked, this, [this] { move(1); });
    connect(next, &QPushButton::clicked, this, [this] { move(2); });
    connect(down, &QPushButton::clicked, this, [this] { move(3); });

    group_ = new QGroupBox(this);
    group_->setObjectName("bsSkinGroupBox1");
    ebuscar_ = new QLineEdit(group_);
    ebuscar_->setObjectName("ebuscar");
    ebuscar_->setAccessibleName(QStringLiteral("Buscar"));
    ebuscar_->setProperty(kEnterAccepts, true);
    // Keys typed in the box are screened by eventFilter before the line edit sees them.
    ebuscar_->installEventFilter(this);
    btnActualiza_ = button(QStringLiteral("Repetir"), "btn_actualiza", QStringLiteral("Repetir la búsqueda (F9)"), group_);
    auto* groupLayout = new QHBoxLayout(group_);
    groupLayout->addWidget(ebuscar_, 1);
    groupLayout->addWidget(btnActualiza_);
    // Every edit seeks at once; the grid follows through its listener, and only the panels need
    // refreshing here.
    connect(ebuscar_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_.searchChanged(text);
        refreshStatus();
    });
    connect(btnActualiza_, &QPushButton::clicked, this, [this] {
        search_.repeatSearch(ebuscar_->text());
        ebuscar_->setFocus();
        refreshStatus();
    });

    auto* bar = new QHBoxLayout;
    auto* inicio = button(QStringLiteral("|◀"), "btn_inicio", QStringLiteral("Primero"), this);
    auto* anterior = button(QStringLiteral("◀"), "btn_anterior", QStringLiteral("Anterior"), this);
    auto* siguiente = button(QStringLiteral("▶"), "Btn_Siguiente", QStringLiteral("Siguiente"), this);
    auto* ultimo = button(QStringLiteral("▶|"), "btn_ultimo", QStringLiteral("Ultimo"), this);
    btnIndice_ = button(QStringLiteral("Columna"), "btn_indice", QStringLiteral("Buscar por otra columna (F10)"), this);
    btnFiltrar_ = button(QStringLiteral("Filtrar"), "btn_Filtrar", QStringLiteral("Filtrar (F11)"), this);
    btnFiltrado_ = button(QStringLiteral("Quitar filtro"), "Btn_Filtrado", QStringLiteral("Quitar el filtro (F11)"), this);
    auto* teclado = button(QStringLiteral("Teclado"), "btn_keyboard", QStringLiteral("Teclado en pantalla"), this);
    auto* aceptar = button(QStringLiteral("Aceptar"), "Btn_aceptar", QStringLiteral("Aceptar"), this);
    auto* cancelar = button(QStringLiteral("Cancelar"), "Btn_cancelar", QStringLiteral("Cancelar"), this);
    for (auto* b : {inicio, anterior, siguiente, ultimo}) {
        b->setMinimumWidth(52);
        bar->addWidget(b);
    }
    bar->addSpacing(8);
    for (auto* b : {btnIndice_, btnFiltrar_, btnFiltrado_, teclado}) bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(aceptar);
    bar->addWidget(cancelar);
    // The bar's buttons also return focus to the search box so typing can go on.
    connect(inicio, &QPushButton::clicked, this, [this] {
        move(0);
        ebuscar_->setFocus();
    });
    connect(anterior, &QPushButton::clicked, this, [this] {
        move(1);
        ebuscar_->setFocus();
    });
    connect(siguiente, &QPushButton::clicked, this, [this] {
        move(2);
        ebuscar_->setFocus();
    });
    connect(ultimo, &QPushButton::clicked, this, [this] {
        move(3);
        ebuscar_->setFocus();
    });
    connect(btnIndice_, &QPushButton::clicked, this, &TfrmVisor1::nextColumn);
    // Both filter buttons toggle; toggleFilter keeps only one visible at a time.
    connect(btnFiltrar_, &QPushButton::clicked, this, &TfrmVisor1::toggleFilter);
    connect(btnFiltrado_, &QPushButton::clicked, this, &TfrmVisor1::toggleFilter);
    // accept is the override that lets a reference column seek before closing.
    connect(aceptar, &QPushButton::clicked, this, &TfrmVisor1::accept);
    // The design ran "accept" from both buttons; the one that shows "Cancelar" cancels here.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    keyboard_ = new TouchKeyboard(this);
    keyboard_->setObjectName("teclado");
    keyboard_->setTarget(ebuscar_);
    keyboard_->setMinimumHeight(4 * 52);
    keyboard_->hide();
    connect(teclado, &QPushButton::clicked, this, [this] {
        keyboard_->setVisible(!keyboard_->isVisible());
        // Showing the keyboard grows the window by 4 * 56 = 224 pixels, to 664; hiding it returns
        // to 440.
        resize(width(), keyboard_->isVisible() ? 440 + 4 * 56 : 440);
        ebuscar_->setFocus();
    });

    auto* status = new QHBoxLayout;
    panel0_ = panel("estado_panel0", this);
    panel1_ = panel("estado_panel1", this);
    panel2_ = panel("estado_panel2", this);
    status->addWidget(panel0_, 2);
    status->addWidget(panel1_, 2);
    status->addWidget(panel2_, 3);

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(grid_, 1);
    gridRow->addLayout(side);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 6, 8, 6);
    content->addLayout(gridRow, 1);
    content->addWidget(group_);
    content->addLayout(bar);
    content->addWidget(keyboard_);
    content->addLayout(status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    titleBand_ = makeTitleBand(QString(), this);
    layout->addWidget(titleBand_);
    layout->addLayout(content, 1);
    resize(720, 440);
    auto* pin = new WindowPin(this);
    pin->centerWhenShown(nullptr);
}

TfrmVisor1::~TfrmVisor1() = default;

// The title is copied on every show because it is set after construction; the rest runs on the
// first show only.
void TfrmVisor1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    titleBand_->setText(windowTitle().trimmed());
    setAccessibleName(windowTitle().trimmed());
    if (activated_) return;
    activated_ = true;
    btnIndice_->setEnabled(search_.indexButtonEnabled());
    btnIndice_->setVisible(search_.indexButtonEnabled());
    // No filter is set at first, so only Filtrar shows.
    btnFiltrado_->hide();
    refreshTitles();
    grid_->reload();
    refreshStatus();
    ebuscar_->setFocus();
}

void TfrmVisor1::refreshTitles() {
    const SearchColumns& c = search_.columns();
    for (int i = 0; i < c.columnas.size(); ++i) {
        const bool current = i == search_.currentColumn();
        // The current column's title is bracketed and underlined, e.g. "[Cliente]".
        grid_->setColumnTitle(i, current ? QStringLiteral("[") + c.columnas.at(i) + QStringLiteral("]") : c.columnas.at(i),
                              current);
    }
    group_->setTitle(search_.groupCaption());
    btnActualiza_->setVisible(search_.repeatButtonVisible());
    panel1_->setText(search_.indexStatus());
}

void TfrmVisor1::refreshStatus() {
    panel0_->setText(search_.positionStatus());
    panel2_->setText(search_.filterStatus());
}

void TfrmVisor1::move(int how) {
    store::TTzDbf& t = search_.table();
    // Navigation on a closed table does nothing.
    if (!t.Active()) return;
    switch (how) {
        case 0: t.First(); break;
        case 1: t.Prior(); break;
        case 2: t.Next(); break;
        default: t.Last(); break;
    }
    refreshStatus();
}

void TfrmVisor1::accept() {
    search_.prepareAccept(ebuscar_->text());
    QDialog::accept();
}

void TfrmVisor1::nextColumn() {
    if (!btnIndice_->isEnabled()) return;
    // Signals are blocked so clearing the box does not run a seek with empty text under the old
    // tag.
    ebuscar_->blockSignals(true);
    ebuscar_->clear();
    ebuscar_->blockSignals(false);
    search_.nextColumn();
    refreshTitles();
    // The tag changed, so the window is read again in the new order.
    grid_->reload();
    refreshStatus();
    ebuscar_->setFocus();
}

void TfrmVisor1::toggleFilter() {
    if (search_.filtered()) {
        search_.removeFilter();
    } else if (search_.applyFilter(ebuscar_->text())) {
        // Clearing happens only when a filter was set, again without a seek.
        ebuscar_->blockSignals(true);
        ebuscar_->clear();
        ebuscar_->blockSignals(false);
    }
    btnFiltrar_->setVisible(!search_.filtered());
    btnFiltrado_->setVisible(search_.filtered());
    refreshStatus();
    ebuscar_->setFocus();
}

bool TfrmVisor1::handleKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: accept(); return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_PageUp:
        // Page keys step one record, the same as the arrows.
        case Qt::Key_Up: move(1); return true;
        case Qt::Key_PageDown:
        case Qt::Key_Down: move(2); return true;
        case Qt::Key_End: move(3); return true;
        case Qt::Key_Home: move(0); return true;
        case Qt::Key_F9:
            search_.repeatSearch(ebuscar_->text());
            refreshStatus();
            return true;
        case Qt::Key_F10: nextColumn(); return true;
        case Qt::Key_F11: toggleFilter(); return true;
        default: return false;
    }
}

// Every key press is the window's: the listed keys act, typed characters go to the search box
// when the column's kind takes them, and nothing else reaches a control.
bool TfrmVisor1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ebuscar_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key())) return true;
        // Backspace goes to the line edit untouched, before the kind check.
        if (key->key() == Qt::Key_Backspace) return false;
        const QString text = key->text();
        // Returning true drops the key: in a numeric column 'a' is dropped and '5' passes;
        // non-printable keys not listed are dropped too.
        return !(text.size() == 1 && text.at(0).isPrint() && search_.accepts(text.at(0)));
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVisor1::keyPressEvent(QKeyEvent* event) {
    // Keys not handled are accepted without calling QDialog's handler, so they stop here.
    if (!handleKey(event->key())) event->accept();
}

}  // namespace korban::ui
