#include "tf_clave.h"

#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::app {

TF_Clave::TF_Clave(Workstation& workstation, ControlRecordStore& store, ui::MessageService& messages,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("TF_Clave");
    ui::frameWindow(this);
    setWindowTitle(QStringLiteral(" Control de Acceso"));
    setAccessibleName(QStringLiteral("Control de Acceso"));
    session_ = std::make_unique<LoginSession>(workstation, store, messages);

    auto* label = new QLabel(QStringLiteral("CLAVE CONTROL DE ACCESO A LA APLICACIÓN :"), this);
    label->setObjectName("Label1");
    QFont bold = label->font();
    bold.setPointSize(14);
    bold.setBold(true);
    label->setFont(bold);

    edit2_ = new QLineEdit(this);
    edit2_->setObjectName("Edit2");
    edit2_->setAccessibleName(QStringLiteral("Clave"));
    edit2_->setEchoMode(QLineEdit::Password);
    edit2_->setMaxLength(12);
    edit2_->setMinimumHeight(52);
    edit2_->setProperty(ui::kEnterAccepts, true);
    QFont big = edit2_->font();
    big.setPointSize(20);
    edit2_->setFont(big);

    accept_ = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept_->setObjectName("btn_aceptar");
    accept_->setMinimumSize(150, 56);
    accept_->setDefault(true);

    keyboard_ = new ui::TouchKeyboard(this);
    keyboard_->setObjectName("teclado");
    keyboard_->setTarget(edit2_);
    keyboard_->setMinimumHeight(5 * 56);

    auto* entry = new QHBoxLayout;
    entry->addWidget(edit2_, 1);
    entry->addWidget(accept_);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 12, 16, 14);
    content->setSpacing(10);
    content->addWidget(label);
    content->addLayout(entry);
    content->addWidget(keyboard_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle().trimmed(), this));
    layout->addLayout(content, 1);
    resize(740, 500);

    connect(edit2_, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(nullptr);
}

TF_Clave::~TF_Clave() = default;

void TF_Clave::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        session_->activate();
    }
    edit2_->setFocus(Qt::OtherFocusReason);
}

void TF_Clave::done(int result) {
    // Every way out applies what was typed, once.
    if (!checked_) {
        checked_ = true;
        if (!activated_) {
            activated_ = true;
            session_->activate();
        }
        session_->check(edit2_->text().toStdString());
    }
    QDialog::done(result);
}

}  // namespace korban::app
