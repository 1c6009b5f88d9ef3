/*
 * Builds a frameless modal dialog with a title band over a password pad, and returns what was
 * typed. `ask()` restarts the pad, runs the dialog's own event loop and then reads the pad's box.
 * The caller gets the text however the dialog ended.
 */
#include "tf_clave1.h"

#include "table_ops_texts.h"

#include "ui/dialog_frame.h"
#include "ui/password_pad.h"
#include "ui/window_pin.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::sales {

TF_Clave1::TF_Clave1(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("TF_Clave1");
    setWindowTitle(texts::kUnlockCaption);
    setAccessibleName(windowTitle());
    ui::frameWindow(this);
    pad_ = new ui::PasswordPad(texts::kUnlockLabel, "SpeedButton1", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle(), this));
    layout->addWidget(pad_, 1);
    resize(740, 500);
    // The pad's accepted signal ends `exec()` with Accepted. `ask()` does not look at the result,
    // so a closed or escaped dialog still returns whatever the box holds.
    connect(pad_, &ui::PasswordPad::accepted, this, &QDialog::accept);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

QLineEdit* TF_Clave1::passwordEdit() const { return pad_->passwordBox(); }

QString TF_Clave1::ask() {
    pad_->restart();
    exec();
    return pad_->passwordBox()->text();
}

}  // namespace korban::sales
