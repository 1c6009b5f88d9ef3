/*
 * Shows a modal form with two states on a stacked widget: a password pad, or the table number with
 * its zone buttons, keypad, help text and accept and close buttons. Each user action is passed
 * straight to the RecuperaModel. The model's changed hook calls `showModel()`, which copies the
 * panel choice, the number, label and zone, the accept visibility and the focus request into the
 * widgets. The first show activates the model, and the model decides which state and focus come
 * first.
 */
#include "tf_recupera.h"

#include "table_choice.h"
#include "table_ops_texts.h"
#include "terminal_model.h"
#include "tf_unifica.h"

#include "ui/dialog_frame.h"
#include "ui/password_pad.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korban::sales {

Tf_recupera::Tf_recupera(TerminalModel& terminal, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(terminal) {
    setObjectName("Tf_recupera");
    setWindowTitle(texts::kRecuperaCaption);
    setAccessibleName(windowTitle());
    ui::frameWindow(this);

    password_ = new ui::PasswordPad(texts::kAdminPassword, "fcImageBtn1", this);
    password_->setObjectName("PN_CLAVE");
    connect(password_->addButton(QStringLiteral("Salir"), "Btn_salirclave"), &QPushButton::clicked, this, &QDialog::reject);
    // A password the model refuses restarts the pad for another try. On acceptance nothing here
    // switches the stack; that is left to the model and its changed hook.
    connect(password_, &ui::PasswordPad::accepted, this, [this] {
        if (!model_.acceptPassword(password_->passwordBox()->text())) password_->restart();
    });

    main_ = new QWidget(this);
    main_->setObjectName("pn_principal");
    auto* row = new QHBoxLayout;
    // Zone buttons are named cam1, cam2 and so on. Their captions come from the model at call
    // time, and a zone the model does not show gets an empty caption.
    box_ = new TableChoiceBox(
        QStringLiteral("Mesa a re-abrir"), QStringLiteral("Edit1"), [](int z) { return QStringLiteral("cam%1").arg(z); },
        [this](int z) { return model_.zoneShown(z) ? model_.zoneName(z) : QString(); }, main_);
    connect(box_, &TableChoiceBox::numberEdited, this, [this](const QString& t) { model_.setNumber(t); });
    connect(box_, &TableChoiceBox::zoneClicked, this, [this](int z) { model_.chooseZone(z); });
    row->addWidget(box_, 1);
    // The keypad types into the table number box from the start; the form has only one box to
    // target.
    auto* keypad = new ui::NumericKeypad(main_, false);
    keypad->setObjectName("teclado");
    keypad->setTarget(box_->numberBox());
    keypad->setMinimumSize(240, 5 * 54);
    row->addWidget(keypad, 1);

    const auto bigButton = [this](const QString& caption, const char* name) {
        auto* b = new ui::TouchButton(caption, main_);
        b->setObjectName(name);
        b->setMinimumSize(170, 60);
        QFont f = b->font();
        f.setPointSize(13);
        f.setBold(true);
        b->setFont(f);
        return b;
    };
    accept_ = bigButton(QStringLiteral("Re-Abrir Mesa"), "Btn_aceptar");
    accept_->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; }"));
    auto* close = bigButton(QStringLiteral("Salir"), "Btn_cancelar");
    connect(accept_, &QPushButton::clicked, this, [this] { model_.accept(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accept_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(main_);
    column->addLayout(row, 1);
    column->addWidget(helpText(texts::kRecuperaHelp, "Label_ayuda", main_));
    column->addLayout(buttons);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(main_);
    stack_->addWidget(password_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle(), this));
    layout->addWidget(stack_, 1);
    resize(780, 560);
    // The hook captures this and the model is a member. It is set before the first `showModel()`
    // and cleared in the destructor, so a change raised while members are being destroyed calls
    // nothing.
    model_.changed = [this] { showModel(); };
    showModel();
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

Tf_recupera::~Tf_recupera() { model_.changed = nullptr; }

void Tf_recupera::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // `activate()` runs on the first show only; later shows after a hide keep the model's state as
    // it was.
    if (activated_) return;
    activated_ = true;
    model_.activate();
    // Focus follows the state the model chose on activation: the restarted pad, or the number box.
    if (model_.passwordPanel()) password_->restart();
    else box_->numberBox()->setFocus();
}

void Tf_recupera::showModel() {
    // The cast gives both arms of the conditional the same pointer type.
    stack_->setCurrentWidget(model_.passwordPanel() ? static_cast<QWidget*>(password_) : main_);
    box_->show(model_.number(), model_.label(), model_.zone());
    accept_->setVisible(model_.acceptShown());
    // Focus is only moved while the window is visible. Before the first show, `showEvent` places
    // it instead.
    if (model_.numberFocus() && isVisible()) box_->numberBox()->setFocus();
}

// `findChild` searches every descendant, so buttons inside the pad and inside the main panel are
// both found by object name. It returns null when no TouchButton has that name.
ui::TouchButton* Tf_recupera::button(const QString& objectName) const { return findChild<ui::TouchButton*>(objectName); }

}  // namespace korban::sales
