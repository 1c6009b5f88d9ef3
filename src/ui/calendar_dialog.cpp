#include "calendar_dialog.h"

#include "dialog_frame.h"
#include "touch_button.h"
#include "window_pin.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace korban::ui {

CalendarDialog::CalendarDialog(QDate start, QDate today, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("calendario_dialogo");
    setWindowTitle(QStringLiteral("Calendario"));
    setAccessibleName(QStringLiteral("Calendario"));
    frameWindow(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName("calendario");
    calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setSelectedDate(start.isValid() ? start : today);
    calendar_->setMinimumSize(420, 300);
    calendar_->setStyleSheet(QStringLiteral(
        "#qt_calendar_prevmonth, #qt_calendar_nextmonth { min-width: 56px; min-height: 44px; qproperty-iconSize: 30px; }"
        "#qt_calendar_monthbutton, #qt_calendar_yearbutton { font-size: 14pt; font-weight: bold; min-height: 44px; }"
        "QCalendarWidget QAbstractItemView { font-size: 13pt; }"));
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* todayButton = new TouchButton(QStringLiteral("Hoy"), this);
    todayButton->setObjectName("btn_hoy");
    connect(todayButton, &QPushButton::clicked, this, [this, today] { calendar_->setSelectedDate(today); });
    auto* ok = new TouchButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName("btn_aceptar");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(todayButton);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->addWidget(calendar_, 1);
    content->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBand(QStringLiteral("Calendario"), this));
    layout->addLayout(content, 1);
    auto* pin = new WindowPin(this);
    pin->centerWhenShown(parent);
}

QDate CalendarDialog::selectedDate() const { return calendar_->selectedDate(); }

std::optional<QDate> AskDate(QDate start, QDate today, QWidget* parent) {
    CalendarDialog dialog(start, today, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedDate();
}

}  // namespace korban::ui
