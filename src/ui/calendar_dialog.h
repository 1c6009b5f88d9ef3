// The calendar the forms open with F10 in a date box: a month grid in Spanish (weeks from
// Monday) with large arrows, "Hoy", "Aceptar" and "Cancelar". AskDate shows it modally on a
// starting date and gives the date chosen with Aceptar (or a double touch on a day), or
// nothing when it was cancelled. Owned by whoever opens it, for one question.
#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;

namespace korban::ui {

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    CalendarDialog(QDate start, QDate today, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return calendar_; }
    QDate selectedDate() const;

private:
    QCalendarWidget* calendar_ = nullptr;
};

// `start` invalid: the calendar opens on `today`.
std::optional<QDate> AskDate(QDate start, QDate today, QWidget* parent);

}  // namespace korban::ui
