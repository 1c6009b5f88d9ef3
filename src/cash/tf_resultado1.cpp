/*
 * Builds the open/close till window over a TillDesk it owns: a page with the date, the float box
 * and the stored count, plus the shared count page, keypad and till buttons. Every button runs one
 * TillDesk step and then showModel. showModel reads the desk's flags to decide which buttons show,
 * whether the float box is editable, and which state message appears. Opening takes two steps: the
 * open button puts the desk into its opening state and primes the float with 0, then accept passes
 * the typed float to acceptOpening, or cancel backs out.
 */
#include "tf_resultado1.h"

#include "count_picture.h"
#include "till_boxes.h"
#include "till_desk.h"
#include "till_window_parts.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::cash {
namespace {

constexpr int kKeypadTop = 128;

// A bold 13-point label, used for the field captions and for the shift label.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(13);
    label->setFont(bold);
    return label;
}

// A read-only box that never takes focus, so focus and the keypad only reach the float box. Its
// fixed width of 180 matches the float box.
QLineEdit* shownBox(const char* name, const QString& accessible, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(180);
    return box;
}

}  // namespace

TF_resultado1::TF_resultado1(TillContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(std::make_unique<TillDesk>(std::move(context))) {
    setObjectName(QStringLiteral("TF_resultado1"));
    setWindowTitle(QStringLiteral("Apertura / Cierre de Caja"));
    setAccessibleName(windowTitle());
    setFixedSize(796, 596);
    ui::frameWindow(this);

    turno_ = caption({}, this);
    turno_->setObjectName(QStringLiteral("LB_TURNO"));
    turno_->setStyleSheet(QStringLiteral("color: #b4280f;"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setAccessibleName(QStringLiteral("Páginas de la caja"));
    pages_->addTab(dayPage(), QStringLiteral("Dia Seleccionado"));
    count_ = new CountPanel(this);
    pages_->addTab(count_, QStringLiteral("Cuadre Caja"));
    pages_->setCornerWidget(MakeTotalCorner(this, total_), Qt::TopRightCorner);

    const TillButtons buttons = MakeTillButtons(this);
    // The open and close buttons are kept as members because showModel shows or hides them
    // according to the desk's state.
    abrir_ = buttons.abrir;
    cerrar_ = buttons.cerrar;
    connect(abrir_, &QAbstractButton::clicked, this, &TF_resultado1::btn_cajaClick);
    connect(cerrar_, &QAbstractButton::clicked, this, &TF_resultado1::fcImageBtn4Click);
    connect(buttons.imprimir, &QAbstractButton::clicked, this, &TF_resultado1::Btn_ImprimirClick);
    connect(buttons.teclado, &QAbstractButton::clicked, this, &TF_resultado1::btn_keyboardClick);
    connect(buttons.salir, &QAbstractButton::clicked, this, &TF_resultado1::btn_salirClick);
    LayOutTillWindow(this, turno_, pages_, {abrir_, cerrar_, buttons.imprimir, buttons.teclado}, buttons.salir);

    keypad_ = new KeypadOverlay(this, kKeypadTop);
    WireCount(count_, *model_, total_, keypad_);
    // cambio_ is created by dayPage, which runs earlier through addTab, so the box exists when
    // this connection is made. Focusing it calls the keypad's follow with that box.
    connect(cambio_, &TillBox::focused, this, [this] { keypad_->follow(cambio_, true); });
    // After a change of tab the keypad stands beside the focused box, or on the left.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { PlaceKeypadAfterTabChange(count_, keypad_); });

    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);

    // FormCreate: the window stays open without a till when the table cannot be read.
    model_->start();
    // Set after start(), which may leave no till; showModel then takes the no-till branch of the
    // state message.
    turno_->setText(QString::fromStdString(model_->shiftName()));
    showModel();
}

TF_resultado1::~TF_resultado1() = default;

QWidget* TF_resultado1::dayPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    fecha_ = shownBox("fecha", QStringLiteral("Fecha Seleccionada"), page);
    cambio_ = new TillBox(true, page);
    cambio_->setObjectName(QStringLiteral("cambio"));
    cambio_->setAccessibleName(QStringLiteral("Cambio dia Anterior"));
    cambio_->setFixedWidth(180);
    recuentoc_ = shownBox("recuentoc", QStringLiteral("Recuento Caja"), page);
    aceptar_ = new ui::TouchButton(QStringLiteral("Aceptar"), page);
    aceptar_->setObjectName(QStringLiteral("Btn_aceptar"));
    aceptar_->setMinimumWidth(130);
    cancelar_ = new ui::TouchButton(QStringLiteral("Cancelar"), page);
    cancelar_->setObjectName(QStringLiteral("btn_cancelar"));
    cancelar_->setMinimumWidth(130);
    connect(aceptar_, &QPushButton::clicked, this, &TF_resultado1::Btn_aceptarClick);
    connect(cancelar_, &QPushButton::clicked, this, &TF_resultado1::btn_cancelarClick);
    estado_ = new QLabel(page);
    estado_->setObjectName(QStringLiteral("lb_estado"));
    estado_->setWordWrap(true);
    QFont big = estado_->font();
    big.setPointSize(13);
    estado_->setFont(big);
    estado_->setStyleSheet(QStringLiteral("color: #14205a; background: #fff8dc; border: 1px solid #d8c890; "
                                          "border-radius: 6px; padding: 10px;"));

    // Kept as a member so that showModel can hide the caption together with the stored count box.
    recuentoLabel_ = caption(QStringLiteral("Recuento Caja :"), page);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(18);
    grid->addWidget(caption(QStringLiteral("Fecha Seleccionada :"), page), 0, 0);
    grid->addWidget(fecha_, 0, 1);
    grid->addWidget(caption(QStringLiteral("Cambio dia Anterior :"), page), 1, 0);
    grid->addWidget(cambio_, 1, 1);
    auto* acceptRow = new QHBoxLayout;
    acceptRow->addWidget(aceptar_);
    acceptRow->addWidget(cancelar_);
    acceptRow->addStretch(1);
    // Accept and cancel sit on the float's row, to the right of the box they act on.
    grid->addLayout(acceptRow, 1, 2);
    grid->addWidget(recuentoLabel_, 2, 0);
    grid->addWidget(recuentoc_, 2, 1);
    // The state message spans all three columns, and the stretch on row 4 keeps the rows packed at
    // the top.
    grid->addWidget(estado_, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return page;
}

void TF_resultado1::showModel() {
    // One flag drives four things: accept and cancel visible, the float editable, and the float
    // box focusable.
    const bool opening = model_->acceptShown();
    abrir_->setVisible(model_->openOffered());
    cerrar_->setVisible(model_->closeOffered());
    aceptar_->setVisible(opening);
    cancelar_->setVisible(opening);
    cambio_->setReadOnly(!opening);
    cambio_->setFocusPolicy(opening ? Qt::StrongFocus : Qt::NoFocus);
    fecha_->setText(QString::fromStdString(model_->dateText()));
    // While opening, the float text is left alone, so a redraw does not overwrite what the user is
    // typing.
    if (!opening) cambio_->setText(QString::fromStdString(model_->floatText()));
    recuentoc_->setText(QString::fromStdString(model_->storedCountText()));
    recuentoc_->setVisible(model_->countStoredShown());
    recuentoLabel_->setVisible(model_->countStoredShown());
    const auto& till = model_->till();
    QString state;
    // The branches are checked in this order: opening first, then no till, then a closed till, and
    // otherwise an open till.
    if (opening) {
        state = QStringLiteral("Escriba el cambio que quedó en el cajón del día anterior y pulse «Aceptar».");
    } else if (!till) {
        state = QStringLiteral("No hay caja abierta para el %1, %2.\nPulse «Abrir Caja» para abrirla.")
                    .arg(QString::fromStdString(model_->dateText()), QString::fromStdString(model_->shiftName()));
    } else if (till->closed()) {
        state = QStringLiteral("Caja cerrada (%1).").arg(QString::fromStdString(till->HORA));
    } else {
        state = QStringLiteral("Caja abierta. Cuente el cajón en «Cuadre Caja», imprima el arqueo y pulse «Cerrar Caja».");
    }
    estado_->setText(state);
}

void TF_resultado1::btn_cajaClick() {
    // beginOpening comes before showModel, so the opening flag is set when the accept buttons and
    // the editable float are drawn. The 0 is then written and selected, so the first keystroke
    // replaces it.
    model_->beginOpening();
    pages_->setCurrentIndex(0);
    showModel();
    cambio_->setText(QStringLiteral("0"));
    cambio_->selectAll();
    cambio_->setFocus(Qt::OtherFocusReason);
}

void TF_resultado1::Btn_aceptarClick() {
    // When acceptOpening refuses the typed float, focus goes back to the box and showModel is
    // skipped, so the window stays in its opening layout.
    if (!model_->acceptOpening(cambio_->text().toStdString())) {
        cambio_->setFocus(Qt::OtherFocusReason);
        return;
    }
    showModel();
}

void TF_resultado1::btn_cancelarClick() {
    // After backing out, the window returns to the first page and is redrawn from the desk's
    // state.
    model_->cancelOpening();
    pages_->setCurrentIndex(0);
    showModel();
}

void TF_resultado1::fcImageBtn4Click() {
    // Returns to the first page so that the state message after closing is in view.
    pages_->setCurrentIndex(0);
    model_->closeTill();
    showModel();
}

void TF_resultado1::Btn_ImprimirClick() {
    // The redraw after printing picks up whatever the desk changed while printing.
    model_->print();
    showModel();
}

void TF_resultado1::btn_keyboardClick() { keypad_->toggle(); }

void TF_resultado1::btn_salirClick() { reject(); }

void TF_resultado1::keyPressEvent(QKeyEvent* event) {
    // Esc leaves the same way as the exit button.
    if (event->key() == Qt::Key_Escape) {
        btn_salirClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace korban::cash
