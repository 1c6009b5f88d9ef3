// TF_Pimpre: the automatic printing switches, opened from the 1024 x 768 sales terminal. Three
// picture buttons ("Ticket", "Cocina", "Barra") each with its status line (LB1..LB3), and the
// exit button; leaving it in any way writes the switches (AutoPrintSwitches holds the logic).
#pragma once

#include "auto_print.h"

#include <QDialog>

#include <array>

class QLabel;

namespace korban::ui {
class MessageService;
class PictureButton;
class TouchButton;
}  // namespace korban::ui

namespace korban::app {

class TF_Pimpre : public QDialog {
    Q_OBJECT
public:
    TF_Pimpre(Workstation& workstation, ui::MessageService& messages, QWidget* parent = nullptr);

    const AutoPrintSwitches& switches() const { return switches_; }
    ui::PictureButton* printerButton(int printer) const { return buttons_.at(printer); }
    QLabel* statusLine(int printer) const { return lines_.at(printer); }
    void done(int result) override;

private:
    void refresh();

    Workstation& workstation_;
    ui::MessageService& messages_;
    AutoPrintSwitches switches_;
    std::array<ui::PictureButton*, 3> buttons_{};
    std::array<QLabel*, 3> lines_{};
    bool saved_ = false;
};

}  // namespace korban::app
