// TF_Clave1: the unlock password dialog ("DESBLOQUEO DE MESA") a restricted user sees before
// unlock mode: a password box of 12 characters with a full touch keyboard and an accept button.
// Enter, the button, Escape or closing the window all end it; the terminal model judges the
// text typed (the administrator's password or a waiter's code).
#pragma once

#include <QDialog>

class QLineEdit;

namespace korban::ui {
class PasswordPad;
}

namespace korban::sales {

class TF_Clave1 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Clave1(QWidget* parent = nullptr);
    // Shows the dialog and gives what was typed.
    QString ask();
    QLineEdit* passwordEdit() const;

private:
    ui::PasswordPad* pad_ = nullptr;
};

}  // namespace korban::sales
