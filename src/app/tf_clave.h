// TF_Clave: the login window shown at start-up when a master password is set. A password box
// with a full touch keyboard; Enter or the accept button applies the password, and so does
// closing the window in any way (Esc, the close box). The logic is LoginSession's.
#pragma once

#include "login.h"

#include <QDialog>

#include <memory>

class QLineEdit;

namespace korban::ui {
class MessageService;
class PasswordPad;
class TouchKeyboard;
}  // namespace korban::ui

namespace korban::app {

class TF_Clave : public QDialog {
    Q_OBJECT
public:
    TF_Clave(Workstation& workstation, ControlRecordStore& store, ui::MessageService& messages,
             QWidget* parent = nullptr);
    ~TF_Clave() override;

    QLineEdit* passwordBox() const;
    ui::TouchKeyboard* keyboard() const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<LoginSession> session_;
    ui::PasswordPad* pad_ = nullptr;
    bool activated_ = false;
    bool checked_ = false;
};

}  // namespace korban::app
