// The two panels of a charge on the terminal's window: the payment methods (pn_fpago, one touch
// button per method, paged) and the pending client (PANEL_PAGO: the client's name typed on an
// on-screen keyboard or found in the clients file). Thin widgets over ChargeModel: they forward
// touches and show what the model holds. Owned by Tf_vtdo_t.
#pragma once

#ifndef Q_MOC_RUN
#include "charge_model.h"
#endif

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;

namespace korban::ui {
class TouchButton;
}

namespace korban::sales {

class PaymentPanel : public QWidget {
    Q_OBJECT
public:
    PaymentPanel(ChargeModel& charge, double scale, QWidget* parent = nullptr);
    void showModel();
    ui::TouchButton* methodButton(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

private:
    ChargeModel& charge_;
    std::vector<ui::TouchButton*> buttons_;
    std::vector<std::int64_t> codes_;
};

class PendingPanel : public QWidget {
    Q_OBJECT
public:
    PendingPanel(ChargeModel& charge, double scale, QWidget* parent = nullptr);
    void showModel(const QString& due, const QString& tendered);
    QLineEdit* clientEdit() const { return client_; }

signals:
    // fcImageBtn2: the window runs the client search and hands back the name.
    void searchRequested();

private:
    ChargeModel& charge_;
    QLabel* amounts_ = nullptr;
    QLineEdit* client_ = nullptr;
};

}  // namespace korban::sales
