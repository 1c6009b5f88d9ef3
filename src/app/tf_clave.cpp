#include "tf_clave.h"

#include "ui/dialog_frame.h"
#include "ui/password_pad.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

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

    pad_ = new ui::PasswordPad(QStringLiteral("CLAVE CONTROL DE ACCESO A LA APLICACIÓN :"), "btn_aceptar", this);
    pad_->acceptButton()->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle().trimmed(), this));
    layout->addWidget(pad_, 1);
    resize(740, 500);

    connect(pad_, &ui::PasswordPad::accepted, this, &QDialog::accept);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(nullptr);
}

TF_Clave::~TF_Clave() = default;

QLineEdit* TF_Clave::passwordBox() const { return pad_->passwordBox(); }
ui::TouchKeyboard* TF_Clave::keyboard() const { return pad_->keyboard(); }

void TF_Clave::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        session_->activate();
    }
    pad_->passwordBox()->setFocus(Qt::OtherFocusReason);
}

void TF_Clave::done(int result) {
    // Every way out applies what was typed, once.
    if (!checked_) {
        checked_ = true;
        if (!activated_) {
            activated_ = true;
            session_->activate();
        }
        session_->check(pad_->passwordBox()->text().toStdString());
    }
    QDialog::done(result);
}

}  // namespace korban::app
