// TFident: the working date and shift window of the menu's date button. A date box with a
// drop-down calendar, the four shift buttons (each changes the shift at once) and the accept
// button, which writes the date and shift and makes the year's folders. The logic is
// DateShiftSession's; the main window applies the result when the window closes.
#pragma once

#include "date_shift.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;

namespace korban::ui {
class MessageService;
class TouchButton;
}  // namespace korban::ui

namespace korban::app {

class TFident : public QDialog {
    Q_OBJECT
public:
    TFident(Workstation& workstation, ui::MessageService& messages, QWidget* parent = nullptr);

    QLineEdit* dateBox() const { return ffecha_; }
    QLabel* shiftLabel() const { return shiftLabel_; }
    ui::TouchButton* shiftButton(const std::string& letter) const;
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }
    // btn_salir: false (and the window stays open) for an invalid date or a folder that
    // could not be made.
    bool acceptDate();

private:
    DateShiftSession session_;
    ui::MessageService& messages_;
    QLineEdit* ffecha_ = nullptr;
    QLabel* shiftLabel_ = nullptr;
    QWidget* calendarPopup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    std::vector<std::pair<std::string, ui::TouchButton*>> shiftButtons_;
};

}  // namespace korban::app
