/*
 * Builds a bottom strip with a stacked full keyboard on page 0 and a centred numeric keypad on
 * page 1, beside Siguiente and Ocultar buttons. Every application focus change goes through
 * follow, which points both keyboards at the focused line edit of this window and picks the page.
 * Showing the panel repeats this with the current focus, and nextField sends a Tab to the last box
 * followed.
 */
#include "keyboard_panel.h"

#include "input_boxes.h"
#include "touch_button.h"
#include "touch_keyboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korban::ui {

KeyboardPanel::KeyboardPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("teclado_pantalla");
    setAccessibleName(QStringLiteral("Teclado en pantalla"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#teclado_pantalla { background: #d9e1ee; border-top: 2px solid #8d9bb5; }"
                                 "#btn_siguiente, #btn_ocultar_teclado { min-width: 124px; padding: 0px; }"));
    stack_ = new QStackedWidget(this);
    keyboard_ = new TouchKeyboard(stack_);
    keyboard_->setObjectName("teclado");
    auto* keypadPage = new QWidget(stack_);
    keypad_ = new NumericKeypad(keypadPage, true);
    keypad_->setObjectName("teclado_numerico");
    keypad_->setFixedWidth(300);
    auto* keypadLayout = new QHBoxLayout(keypadPage);
    keypadLayout->setContentsMargins(0, 0, 0, 0);
    keypadLayout->addStretch(1);
    keypadLayout->addWidget(keypad_);
    keypadLayout->addStretch(1);
    // Page order matters: numericShown and follow take index 1 as the keypad page.
    stack_->addWidget(keyboard_);
    stack_->addWidget(keypadPage);

    next_ = new TouchButton(QStringLiteral("Siguiente"), this);
    next_->setObjectName("btn_siguiente");
    next_->setToolTip(QStringLiteral("Pasar al campo siguiente"));
    hide_ = new TouchButton(QStringLiteral("Ocultar"), this);
    hide_->setObjectName("btn_ocultar_teclado");
    hide_->setToolTip(QStringLiteral("Ocultar el teclado"));
    for (TouchButton* b : {next_, hide_}) b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(next_, 1);
    side->addWidget(hide_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);
    layout->addWidget(stack_, 1);
    layout->addLayout(side);
    // Five rows of keys a finger wide, under a form of 800 x 600.
    setFixedHeight(5 * kMinTouchSize + 4 * 4 + 12);

    connect(next_, &QPushButton::clicked, this, &KeyboardPanel::nextField);
    connect(hide_, &QPushButton::clicked, this, &QWidget::hide);
    // Focus is followed even while the panel is hidden, so the target is already right when it is
    // shown.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    hide();
}

void KeyboardPanel::toggle() { setVisible(!isVisible()); }

bool KeyboardPanel::numericShown() const { return stack_->currentIndex() == 1; }

void KeyboardPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow(QApplication::focusWidget());
    emit shownChanged(true);
}

void KeyboardPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

// The panel serves the edit boxes of its own window only; a touch on a key leaves the focus
// where it was, since keys never take it.
void KeyboardPanel::follow(QWidget* focused) {
    auto* edit = qobject_cast<QLineEdit*>(focused);
    // Boxes inside the panel itself and boxes of other windows are skipped; any other focused
    // widget leaves the previous target in place.
    if (!edit || edit->window() != window() || isAncestorOf(edit)) return;
    target_ = edit;
    keyboard_->setTarget(edit);
    keypad_->setTarget(edit);
    auto* numeric = qobject_cast<NumericBox*>(edit);
    // Comma and minus keys are set only for a NumericBox; any other box gets the full keyboard
    // page.
    if (numeric) {
        keypad_->setCommaEnabled(numeric->decimals() > 0);
        keypad_->setMinusShown(numeric->negative());
    }
    stack_->setCurrentIndex(numeric ? 1 : 0);
}

void KeyboardPanel::nextField() {
    if (!target_) return;
    // Sent through sendEvent, the Tab reaches the box's event handling and moves the focus as a
    // real Tab would; target_ is a QPointer, so a deleted box leaves nothing to send to.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(target_, &tab);
}

}  // namespace korban::ui
