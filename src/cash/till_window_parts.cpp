/*
 * Builds the widgets both till windows share and connects the count tab to the till session.
 * MakeTillButtons makes five picture buttons that never take the focus, LayOutTillWindow stacks
 * the title band, shift label, tabs and button row, and MakeTotalCorner makes the bold label the
 * counted total is written to. KeypadOverlay is a fixed-size framed keypad raised over the
 * window's other widgets at a fixed height, jumping between a left and a right edge. WireCount and
 * PlaceKeypadAfterTabChange choose which box it types into and on which side it stands.
 */
#include "till_window_parts.h"

#include "count_picture.h"
#include "till_boxes.h"
#include "till_pictures.h"
#include "till_session.h"

#include "app/menu_pictures.h"
#include "reports/report_icons.h"
#include "ui/dialog_frame.h"

#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korban::cash {

ui::PictureButton* MakeTillButton(QWidget* parent, const char* objectName, const QString& caption,
                                  const QPixmap& picture, const QString& hint) {
    auto* button = new ui::PictureButton(picture, caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCheckable(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(hint);
    button->setAccessibleDescription(hint);
    // The minimum keeps each button a touch-sized target even when the row is squeezed.
    button->setMinimumSize(96, 72);
    return button;
}

TillButtons MakeTillButtons(QWidget* window) {
    return {
        MakeTillButton(window, "btn_caja", QStringLiteral("Abrir Caja"), OpenTillPicture(64),
                       QStringLiteral("ABRIMOS la Caja para la fecha actual ")),
        MakeTillButton(window, "fcImageBtn4", QStringLiteral("Cerrar Caja"), CloseTillPicture(64),
                       QStringLiteral("CERRAMOS la Caja para la fecha actual ")),
        MakeTillButton(window, "Btn_Imprimir", QStringLiteral("Imprimir"), reports::ReportIconPixmap(reports::kPrint),
                       QStringLiteral("Consulta Impresa CAJA ACTUAL")),
        MakeTillButton(window, "btn_keyboard", QStringLiteral("Teclado"), KeypadPicture(64),
                       QStringLiteral("Apertura TECLADO en pantalla")),
        MakeTillButton(window, "btn_salir", QStringLiteral("Salir"), app::ExitPicture(64),
                       QStringLiteral("Salir del módulo Actual")),
    };
}

void LayOutTillWindow(QWidget* window, QLabel* shift, QTabWidget* pages, const std::vector<QWidget*>& buttons,
                      QWidget* exit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* b : buttons) row->addWidget(b);
    // The stretch takes the spare width, so the buttons pack from the left and the exit button
    // stands alone at the right edge.
    row->addStretch(1);
    row->addWidget(exit);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 4, 10, 8);
    content->setSpacing(4);
    content->addWidget(shift);
    // Stretch 1 gives the tabs all spare height; the shift label and the button row keep their
    // natural height.
    content->addWidget(pages, 1);
    content->addLayout(row);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The title is read once here, so the window's title must be set before the layout is made.
    layout->addWidget(ui::makeTitleBand(window->windowTitle(), window));
    layout->addLayout(content, 1);
}

// `total` is an out parameter: the caller keeps that pointer to write the counted total, while the
// label itself belongs to the corner widget.
QWidget* MakeTotalCorner(QWidget* parent, QLabel*& total) {
    auto* corner = new QWidget(parent);
    auto* caption = new QLabel(QStringLiteral("Total contado :"), corner);
    total = new QLabel(corner);
    total->setObjectName(QStringLiteral("lb_total"));
    total->setAccessibleName(QStringLiteral("Total contado"));
    QFont bold = total->font();
    bold.setBold(true);
    bold.setPointSize(13);
    total->setFont(bold);
    total->setMinimumWidth(110);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setStyleSheet(QStringLiteral("color: #14205a;"));
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 8, 0);
    row->addWidget(caption);
    row->addWidget(total);
    return corner;
}

KeypadOverlay::KeypadOverlay(QWidget* window, int top) : QFrame(window), top_(top) {
    setObjectName(QStringLiteral("pn_teclado"));
    setAccessibleName(QStringLiteral("Teclado numérico"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#pn_teclado { background: #dfe6f0; border: 2px solid #24386e; border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    keypad_ = new ui::NumericKeypad(this, true);
    layout->addWidget(keypad_);
    // With the left edge at kRightEdge 561 the frame spans x 561 to 771; at kLeftEdge 30 it spans
    // 30 to 240.
    setFixedSize(210, 290);
    moveToSide(false);
    hide();
}

void KeypadOverlay::moveToSide(bool toTheRight) {
    move(toTheRight ? kRightEdge : kLeftEdge, top_);
    // Raising after each move keeps the keypad drawn over the tabs and boxes it shares the window
    // with.
    raise();
}

void KeypadOverlay::follow(TillBox* box, bool toTheRight) {
    keypad_->setTarget(box);
    moveToSide(toTheRight);
}

void KeypadOverlay::toggle() {
    // Raised only when shown.
    setVisible(!isVisible());
    if (isVisible()) raise();
}

void PlaceKeypadAfterTabChange(CountPanel* panel, KeypadOverlay* keypad) {
    // A negative index means the focus is not on one of the panel's boxes; then the keypad only
    // moves to the left edge and keeps its previous target.
    const int box = panel->indexOf(QApplication::focusWidget());
    if (box >= 0) keypad->follow(panel->box(box), CountPanel::onTheLeft(box));
    else keypad->moveToSide(false);
}

void WireCount(CountPanel* panel, TillSession& session, QLabel* total, KeypadOverlay* keypad) {
    // The lambdas hold `session` by reference, so the session must outlive the panel; the panel as
    // context object drops the connections when it is destroyed.
    QObject::connect(panel, &CountPanel::changed, panel, [&session, total](int box, const QString& text) {
        session.setCountText(box, text.toStdString());
        total->setText(session.countLabel());
    });
    QObject::connect(panel, &CountPanel::left, panel, [&session, panel](int box) {
        if (session.leaveCountBox(box)) return;
        // Back to the box once the message is gone, so the wrong entry is mended first.
        QTimer::singleShot(0, panel, [panel, box] { panel->box(box)->setFocus(Qt::OtherFocusReason); });
    });
    QObject::connect(panel, &CountPanel::focused, panel, [panel, keypad](int box) {
        // A box on the left sends the keypad to the right edge and the other way round, so the
        // keypad never covers the box it types into.
        keypad->follow(panel->box(box), CountPanel::onTheLeft(box));
    });
}

}  // namespace korban::cash
