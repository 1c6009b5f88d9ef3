/*
 * Builds the manager's till window over a TillManager it owns: a list page of tills, a page with
 * the selected till's figures, a page of sales per payment method, and the count page. The model
 * is started before any page is built, because the till grid is made from it. After that, grid
 * selection, changes in the grid's data and every button call into the model and then
 * showSelected. showSelected refills the figures from model_->current() and rebuilds the
 * payment-method grid. fields_ maps each figure label's object name to its label, so showSelected
 * and shown() can reach them by name.
 */
#include "tf_resultado.h"

#include "count_picture.h"
#include "till_grid.h"
#include "till_manager.h"
#include "till_pictures.h"
#include "till_texts.h"
#include "till_window_parts.h"
#include "to_caja.h"
#include "tprn_r_cajas.h"

#include "reports/report_icons.h"
#include "reports/tqr_standard_preview.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

// Vertical position handed to the KeypadOverlay constructor; the open/close till window passes the
// same value.
constexpr int kKeypadTop = 128;

// Returns a copy of the widget's own font, bold and at the given point size. showMethods resets
// the bold flag afterwards for its plain labels.
QFont boldFont(const QWidget* w, int points) {
    QFont f = w->font();
    f.setBold(true);
    f.setPointSize(points);
    return f;
}

// The mark of the tab that is showing.
QIcon shownTabIcon() {
    // A transparent 14x14 pixmap with a 10x10 orange disc inset by 2 on every side, so the dot
    // sits centred in the icon.
    QPixmap dot(14, 14);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 120, 0));
    p.drawEllipse(QRectF(2, 2, 10, 10));
    return QIcon(dot);
}

// The selected till's fields on "Dia Seleccionado": object name, caption.
struct DayField {
    const char* name;
    const char* caption;
};
// The order matters. dayPage lays the entries out eight per column, so FECHA to EFECTIVO_EU fill
// the left caption/value pair and N_OP to RECUENTO fill the right one. The object names are also
// the keys that showSelected looks up in fields_.
constexpr DayField kDayFields[] = {
    {"FECHA", "Fecha Seleccionada :"},   {"CREDITO_EU", "Ventas Realizadas :"}, {"P_COBRO_EU", "Pendientes de Cobro :"},
    {"COBRADO_EU", "Pendientes Cobrados :"}, {"PAGOS_EU", "Pagos por Caja :"},  {"CAMBIO_EU", "Cambio dia Anterior :"},
    {"CAJA_EU", "Caja del Día :"},       {"EFECTIVO_EU", "Efectivo en Caja :"}, {"N_OP", "Nº de Operaciones :"},
    {"N_OP_P", "Abiertas :"},            {"N_OP_C", "Cerradas :"},            {"N_OP_I", "Impagadas :"},
    {"ANTICIPO", "Anticipos :"},         {"PRESTAMO", "Prestamos Caja :"},    {"TARJETA_EU", "Otras Formas Cobro :"},
    {"RECUENTO", "Recuento Caja :"},
};

// Formats a Money with FormatTrimmed and appends a space and the euro sign.
QString amount(Money m) { return QString::fromStdString(FormatTrimmed(m)) + QStringLiteral(" €"); }

}  // namespace

TF_resultado::TF_resultado(TillContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(std::make_unique<TillManager>(std::move(context))) {
    setObjectName(QStringLiteral("TF_resultado"));
    setWindowTitle(QStringLiteral("Resumenes de las Operaciones de Cajas"));
    setAccessibleName(windowTitle());
    setFixedSize(796, 596);
    ui::frameWindow(this);

    turno_ = new QLabel(this);
    turno_->setObjectName(QStringLiteral("LB_TURNO"));
    turno_->setFont(boldFont(this, 13));
    turno_->setStyleSheet(QStringLiteral("color: #b4280f;"));

    // FormCreate: the tills are read before the grid is made.
    model_->start();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setAccessibleName(QStringLiteral("Páginas de la caja"));
    pages_->addTab(listPage(), QStringLiteral("Resumen"));
    pages_->addTab(dayPage(), QStringLiteral("Dia Seleccionado"));
    pages_->addTab(methodsPage(), QStringLiteral("Formas de Cobro"));
    count_ = new CountPanel(this);
    pages_->addTab(count_, QStringLiteral("Cuadre Caja"));
    pages_->setCornerWidget(MakeTotalCorner(this, total_), Qt::TopRightCorner);

    const TillButtons buttons = MakeTillButtons(this);
    // This list button belongs only to this window, so it is made apart from the shared till
    // buttons and placed between print and keypad in the button column.
    auto* listado = MakeTillButton(this, "BOTON_PREVIEW", QStringLiteral("Listado"), TillListPicture(64),
                                   QStringLiteral("Consulta Impresa CAJA ACTUAL"));
    connect(buttons.abrir, &QAbstractButton::clicked, this, &TF_resultado::btn_cajaClick);
    connect(buttons.cerrar, &QAbstractButton::clicked, this, &TF_resultado::fcImageBtn4Click);
    connect(buttons.imprimir, &QAbstractButton::clicked, this, &TF_resultado::Btn_ImprimirClick);
    connect(listado, &QAbstractButton::clicked, this, &TF_resultado::BOTON_PREVIEWClick);
    connect(buttons.teclado, &QAbstractButton::clicked, this, &TF_resultado::btn_keyboardClick);
    connect(buttons.salir, &QAbstractButton::clicked, this, &TF_resultado::btn_salirClick);
    LayOutTillWindow(this, turno_, pages_, {buttons.abrir, buttons.cerrar, buttons.imprimir, listado, buttons.teclado},
                     buttons.salir);

    keypad_ = new KeypadOverlay(this, kKeypadTop);
    // The count wiring takes both keypad_ and total_, so it must follow the keypad's creation and
    // MakeTotalCorner.
    WireCount(count_, *model_, total_, keypad_);
    // The first tab became current before this connection existed, so the signal does not fire for
    // it; markTab(0) below marks it by hand.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        PlaceKeypadAfterTabChange(count_, keypad_);
        markTab(index);
    });
    markTab(0);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);

    // Resets the grid's table model, moves the cursor to the model's selected row and fills the
    // day figures for it.
    turno_->setText(QString::fromStdString(model_->shiftName()));
    grid_->tills()->reset();
    grid_->goToRow(model_->selected());
    showSelected();
}

TF_resultado::~TF_resultado() = default;

QWidget* TF_resultado::listPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    grid_ = new TillGrid(*model_, page);
    // A row picked in the grid becomes the model's selection before the figures are redrawn. Any
    // dataChanged from the grid's table model also redraws them.
    connect(grid_, &TillGrid::tillSelected, this, [this](int row) {
        model_->select(row);
        showSelected();
    });
    connect(grid_->tills(), &QAbstractItemModel::dataChanged, this, [this] { showSelected(); });
    auto* nav = new QHBoxLayout;
    // Each entry holds the object name, the caption (used as both accessible name and tooltip),
    // the icon id and the handler. The buttons carry no text, only the drawn icon.
    const std::tuple<const char*, const char*, int, void (TF_resultado::*)()> kNav[] = {
        {"btn_up", "Primero", reports::kFirst, &TF_resultado::btn_upClick},
        {"fcImageBtn2", "Anterior", reports::kPrior, &TF_resultado::fcImageBtn2Click},
        {"btn_down", "Siguiente", reports::kNext, &TF_resultado::btn_downClick},
        {"fcImageBtn3", "Ultimo", reports::kLast, &TF_resultado::fcImageBtn3Click},
    };
    for (const auto& [name, caption, icon, handler] : kNav) {
        auto* b = new ui::TouchButton(QString(), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(caption));
        b->setIcon(reports::drawIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(64, 50);
        connect(b, &QPushButton::clicked, this, handler);
        nav->addWidget(b);
    }
    nav->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid_, 1);
    layout->addLayout(nav);
    return page;
}

QWidget* TF_resultado::dayPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Entry i goes in row i % 8, in the caption/value column pair that starts at (i / 8) * 2. For
    // example, entry 10 (N_OP_C) lands in row 2, columns 2 and 3.
    const int perColumn = 8;
    int i = 0;
    for (const DayField& f : kDayFields) {
        auto* caption = new QLabel(QString::fromUtf8(f.caption), page);
        caption->setFont(boldFont(page, 11));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(page);
        value->setObjectName(QString::fromLatin1(f.name));
        value->setAccessibleName(QString::fromUtf8(f.caption).remove(QStringLiteral(" :")));
        value->setMinimumHeight(34);
        // The date field is wider and left-aligned because it holds the date, shift and hour
        // together; the other fields are right-aligned amounts or counts.
        value->setMinimumWidth(i == 0 ? 232 : 120);
        value->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0acc0; padding: 2px 6px; font-size: 12pt;"));
        // Registered under its object name, which set() in showSelected looks up with at(). A name
        // used there but missing here would make at() throw std::out_of_range.
        fields_[value->objectName()] = value;
        const int row = i % perColumn, column = (i / perColumn) * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
        ++i;
    }
    auto* refresh = MakeTillButton(page, "fcImageBtn1", QStringLiteral("Actualizar"), RefreshPicture(64),
                                   QStringLiteral("ACTUALIZAR/REFRESCAR estadisticas"));
    refresh->setFixedSize(130, 72);
    connect(refresh, &QAbstractButton::clicked, this, &TF_resultado::fcImageBtn1Click);
    // Row 8 lies just below the eight field rows; column 3 is the right-hand value column.
    grid->addWidget(refresh, perColumn, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* TF_resultado::methodsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    // Shown in place of the methods grid until the model reports that the methods are shown.
    methodsHint_ = new QLabel(QStringLiteral("Pulse «Actualizar» en «Dia Seleccionado» para ver las ventas de la caja "
                                             "por forma de cobro."),
                              page);
    methodsHint_->setObjectName(QStringLiteral("lb_formas"));
    methodsHint_->setWordWrap(true);
    methodsHint_->setFont(boldFont(page, 12));
    methodsBox_ = new QWidget(page);
    methodsGrid_ = new QGridLayout(methodsBox_);
    methodsGrid_->setContentsMargins(0, 0, 0, 0);
    methodsGrid_->setHorizontalSpacing(24);
    methodsGrid_->setVerticalSpacing(8);
    methodsGrid_->setColumnStretch(3, 1);
    layout->addWidget(methodsHint_);
    layout->addWidget(methodsBox_);
    layout->addStretch(1);
    return page;
}

// Looks first among the fixed day-field labels, then among methodsBox_'s child labels. showMethods
// deletes and recreates those child labels on each redraw, so a label found there lasts only until
// the next redraw. Returns null when neither source has the name.
QLabel* TF_resultado::shown(const QString& objectName) const {
    const auto found = fields_.find(objectName);
    if (found != fields_.end()) return found->second;
    return methodsBox_->findChild<QLabel*>(objectName);
}

void TF_resultado::markTab(int index) {
    // Only the current tab carries the orange dot; every other tab gets an empty icon.
    for (int i = 0; i < pages_->count(); ++i) pages_->setTabIcon(i, i == index ? shownTabIcon() : QIcon());
}

void TF_resultado::showSelected() {
    const Till* t = model_->current();
    const auto set = [this](const char* name, const QString& text) { fields_.at(QString::fromLatin1(name))->setText(text); };
    // With no current till, every figure is blanked and the methods page is still redrawn, so the
    // previous till's lines disappear from it too.
    if (!t) {
        for (auto& [name, label] : fields_) label->clear();
        showMethods();
        return;
    }
    set("FECHA", QStringLiteral("%1  %2  %3").arg(QString::fromStdString(t->FECHA.dmy()), QString::fromStdString(t->TURNO),
                                                   QString::fromStdString(t->HORA)));
    set("CREDITO_EU", amount(t->totals.CREDITO_EU));
    set("P_COBRO_EU", amount(t->totals.P_COBRO_EU));
    set("COBRADO_EU", amount(t->totals.COBRADO_EU));
    set("PAGOS_EU", amount(t->totals.PAGOS_EU));
    set("CAMBIO_EU", amount(t->CAMBIO_EU));
    set("CAJA_EU", amount(t->CAJA_EU));
    set("EFECTIVO_EU", amount(t->EFECTIVO_EU()));
    set("N_OP", QString::number(t->N_OP));
    set("N_OP_P", QString::number(t->totals.N_OP_P));
    set("N_OP_C", QString::number(t->totals.N_OP_C));
    set("N_OP_I", QString::number(t->totals.N_OP_I));
    set("ANTICIPO", amount(t->totals.ANTICIPO));
    set("PRESTAMO", amount(t->totals.PRESTAMO));
    set("TARJETA_EU", amount(t->totals.TARJETA_EU));
    set("RECUENTO", amount(t->RECUENTO));
    // The methods page is rebuilt after every figure change, so it always follows the current
    // till.
    showMethods();
}

void TF_resultado::showMethods() {
    // takeAt(0) returns null once the layout is empty, which ends the loop. The widget is deleted
    // along with its layout item, so old labels and the rule do not stay behind on methodsBox_.
    while (QLayoutItem* item = methodsGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The hint and the methods box are always shown one at a time, never both.
    methodsHint_->setVisible(!model_->methodsShown());
    methodsBox_->setVisible(model_->methodsShown());
    const Till* till = model_->current();
    // Stops after clearing when the methods are not shown yet or there is no till, leaving the
    // grid empty.
    if (!model_->methodsShown() || !till) return;
    // Creates a label on methodsBox_ and names it only when a name is given, so that shown() can
    // find it. boldFont turns bold on, and then bold is set to the flag passed in.
    const auto add = [this](const QString& name, const QString& text, int row, int column, Qt::Alignment align,
                            int points, bool bold) {
        auto* label = new QLabel(text, methodsBox_);
        if (!name.isEmpty()) label->setObjectName(name);
        QFont f = boldFont(methodsBox_, points);
        f.setBold(bold);
        label->setFont(f);
        label->setAlignment(align | Qt::AlignVCenter);
        methodsGrid_->addWidget(label, row, column);
        return label;
    };
    add(QStringLiteral("fp_caja"),
        QStringLiteral("Caja del %1, %2").arg(QString::fromStdString(till->FECHA.dmy()), QString::fromStdString(ShiftName(till->TURNO))),
        0, 0, Qt::AlignLeft, 12, true);
    int row = 1;
    Money total;
    // Each code: "FPAGO :" and its total (%8.2n), and whether it leaves money in the drawer.
    for (const MethodTotal& m : model_->methods()) {
        // Names follow the method code: code 2 gives fp_2 for the name and fp_2_importe for the
        // amount.
        add(QStringLiteral("fp_%1").arg(m.code), QString::fromStdString(m.name + " :"), row, 0, Qt::AlignRight, 12, true);
        add(QStringLiteral("fp_%1_importe").arg(m.code), amount(m.total), row, 1, Qt::AlignRight, 12, true);
        add({}, m.toDrawer ? QStringLiteral("al cajón") : QStringLiteral("no entra en el cajón"), row, 2, Qt::AlignLeft, 10,
            false);
        total += m.total;
        ++row;
    }
    // With no methods the loop added nothing, so one notice goes in row 1 and there is no rule and
    // no total.
    if (model_->methods().empty()) {
        add(QStringLiteral("fp_ninguna"), QStringLiteral("Esta caja no tiene ventas."), row, 0, Qt::AlignLeft, 12, false);
        return;
    }
    // The rule spans the name and amount columns, and the total goes on the row below it. With two
    // methods, for example, they take rows 1 and 2, the rule row 3 and the total row 4.
    auto* rule = new QFrame(methodsBox_);
    rule->setFrameShape(QFrame::HLine);
    methodsGrid_->addWidget(rule, row++, 0, 1, 2);
    add({}, QStringLiteral("Total ventas :"), row, 0, Qt::AlignRight, 12, true);
    add(QStringLiteral("fp_total"), amount(total), row, 1, Qt::AlignRight, 12, true);
}

// Switches to the list and asks the model to open a till. The grid's table model is reset whatever
// the result; a negative row stops here. Otherwise the cursor moves to the row, and the Cambio
// cell gets the current index and focus so the float can be typed there.
void TF_resultado::btn_cajaClick() {
    pages_->setCurrentIndex(0);
    const int row = model_->openTill();
    grid_->tills()->reset();
    if (row < 0) return;
    grid_->goToRow(row);
    // The float is typed in place.
    const QModelIndex cell = grid_->tills()->index(row, TillGridModel::Cambio);
    grid_->setCurrentIndex(cell);
    grid_->setFocus(Qt::OtherFocusReason);
    showSelected();
}

void TF_resultado::fcImageBtn4Click() {
    pages_->setCurrentIndex(0);
    // Only when closing succeeds is the selected row refreshed in the grid; the figures are
    // redrawn either way.
    if (model_->closeSelected()) grid_->tills()->rowChanged(model_->selected());
    showSelected();
}

void TF_resultado::fcImageBtn1Click() {
    // Same pattern as closing: refresh the grid row only on success, always redraw the figures.
    if (model_->refreshSelected()) grid_->tills()->rowChanged(model_->selected());
    showSelected();
}

void TF_resultado::Btn_ImprimirClick() {
    // After printing, the selected row is refreshed in the grid unconditionally.
    model_->printSelected();
    grid_->tills()->rowChanged(model_->selected());
    showSelected();
}

void TF_resultado::BOTON_PREVIEWClick() {
    // Nothing happens when the model refuses to list tills.
    if (!model_->canListTills()) return;
    const app::WorkstationState& state = model_->context().state;
    std::optional<TillManager::TillRange> range;
    {
        TO_CAJA dates(state.work_date, this);
        if (askDates) askDates(dates);
        else dates.exec();
        range = model_->tillsBetween(dates.fromText(), dates.toText());
    }
    // When the model builds no range from the two typed dates, no report is made.
    if (!range) return;
    Tprn_r_Cajas report(std::move(range->tills), range->from, range->to);
    // The workstation's invoice printer becomes the report's printer only when it is not empty.
    // previewReport replaces the standard preview when it is set.
    if (!state.invoice_printer.empty()) report.printerName = QString::fromStdString(state.invoice_printer);
    if (previewReport) previewReport(report);
    else reports::PreviewReport(report, model_->context().messages, this);
}

void TF_resultado::btn_keyboardClick() { keypad_->toggle(); }

void TF_resultado::btn_salirClick() { reject(); }

void TF_resultado::btn_upClick() { grid_->goToRow(0); }
// Prior and next step from the model's selected row. At the first row, for example, Prior asks
// goToRow for row -1.
void TF_resultado::fcImageBtn2Click() { grid_->goToRow(model_->selected() - 1); }
void TF_resultado::btn_downClick() { grid_->goToRow(model_->selected() + 1); }
// Asks for the last row, size() - 1, which is -1 when there are no tills.
void TF_resultado::fcImageBtn3Click() { grid_->goToRow(static_cast<int>(model_->tills().size()) - 1); }

void TF_resultado::keyPressEvent(QKeyEvent* event) {
    // Esc goes through btn_salirClick to reject, so it also gets the check on the grid's open
    // edit.
    if (event->key() == Qt::Key_Escape) {
        btn_salirClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_resultado::reject() {
    // An edit still open in the list is stored first; the window stays when it cannot be.
    if (!grid_->commitEdit()) {
        model_->context().messages.error(texts::kIncompleteTitle, texts::kCannotCloseWindow);
        return;
    }
    QDialog::reject();
}

}  // namespace korban::cash
