#include "tf_clave1.h"

#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::sales {

TF_Clave1::TF_Clave1(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("TF_Clave1");
    setWindowTitle(QStringLiteral("DESBLOQUEO DE MESA"));
    setAccessibleName(windowTitle());
    ui::frameWindow(this);
    auto* label = new QLabel(QStringLiteral("CLAVE ADMINISTRADOR PARA DESBLOQUEO MESA:"), this);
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
    auto* accept = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName("SpeedButton1");
    accept->setMinimumSize(150, 56);
    auto* keyboard = new ui::TouchKeyboard(this);
    keyboard->setObjectName("teclado");
    keyboard->setTarget(edit2_);
    keyboard->setMinimumHeight(5 * 56);
    auto* entry = new QHBoxLayout;
    entry->addWidget(edit2_, 1);
    entry->addWidget(accept);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 12, 16, 14);
    content->setSpacing(10);
    content->addWidget(label);
    content->addLayout(entry);
    content->addWidget(keyboard, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle(), this));
    layout->addLayout(content, 1);
    resize(740, 500);
    connect(edit2_, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

QString TF_Clave1::ask() {
    edit2_->clear();
    edit2_->setFocus();
    exec();
    return edit2_->text();
}

}  // namespace korban::sales
