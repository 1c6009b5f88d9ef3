// TO_CAJA, "Resumen de  Cajas": the two dates of the list of tills, both starting on the
// working date. Enter prints; leaving the last date moves to the button. However the dialog
// is closed, the dates typed are the ones used; the manager's model checks them.
#pragma once

#include "store/types.h"

#include <QDialog>

class QLineEdit;

namespace korban::ui {
class TouchButton;
}

namespace korban::cash {

class TO_CAJA : public QDialog {
    Q_OBJECT
public:
    TO_CAJA(store::Date workDate, QWidget* parent = nullptr);

    QLineEdit* Fecha_I() const { return from_; }
    QLineEdit* Fecha_F() const { return to_; }
    std::string fromText() const;
    std::string toText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* from_;
    QLineEdit* to_;
    ui::TouchButton* print_;
};

}  // namespace korban::cash
