// Tf_recupera: the modal "Recuperación/Re-Apertura Mesa Cerrada" form the terminal's "Recup."
// button opens: the administrator's password panel (PN_CLAVE) while a master password is set,
// then the table number with its zone buttons, a numeric keypad, the help text and the accept.
// A thin window over RecuperaModel.
#pragma once

#ifndef Q_MOC_RUN
#include "recupera_model.h"
#endif

#include <QDialog>

class QStackedWidget;

namespace korban::ui {
class PasswordPad;
class TouchButton;
}  // namespace korban::ui

namespace korban::sales {

class TableChoiceBox;
class TerminalModel;

class Tf_recupera : public QDialog {
    Q_OBJECT
public:
    Tf_recupera(TerminalModel& terminal, QWidget* parent = nullptr);
    ~Tf_recupera() override;

    RecuperaModel& model() { return model_; }
    ui::PasswordPad* passwordPanel() const { return password_; }
    TableChoiceBox* choiceBox() const { return box_; }
    ui::TouchButton* button(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showModel();

    RecuperaModel model_;
    QStackedWidget* stack_ = nullptr;
    ui::PasswordPad* password_ = nullptr;
    QWidget* main_ = nullptr;
    TableChoiceBox* box_ = nullptr;
    ui::TouchButton* accept_ = nullptr;
    bool activated_ = false;
};

}  // namespace korban::sales
