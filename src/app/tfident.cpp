#include "tfident.h"

#include "menu_pictures.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::app {

namespace {

QDate toQDate(store::Date d) { return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day()); }

}  // namespace

TFident::TFident(Workstation& workstation, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      session_(workstation, messages),
      messages_(messages) {
    setObjectName("TFident");
    setWindowTitle(QStringLiteral("KORBAN"));
    setAccessibleName(QStringLiteral("Fecha y turno de trabajo"));
    // 445 x 310 of client area below the window's own title band.
    setFixedSize(445, 352);
    ui::frameWindow(this);

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(13);
    auto* dateLabel = new QLabel(QStringLiteral("Fecha Trabajo"), this);
    dateLabel->setFont(bold);
    ffecha_ = new QLineEdit(this);
    ffecha_->setObjectName("FFECHA");
    ffecha_->setAccessibleName(QStringLiteral("Fecha Trabajo"));
    ffecha_->setInputMask(QStringLiteral("99/99/9999; "));
    ffecha_->setText(QString::fromStdString(session_.shownDate().dmy()));
    ffecha_->setMinimumHeight(48);
    auto* calendarButton = new ui::TouchButton(QString(), this);
    calendarButton->setObjectName("fcImageBtn4");
    calendarButton->setAccessibleName(QStringLiteral("Calendario"));
    calendarButton->setIcon(QIcon(GroupPicture(12, 40)));
    calendarButton->setIconSize(QSize(36, 36));
    calendarButton->setFixedSize(64, 52);
    connect(calendarButton, &QPushButton::clicked, this, &TFident::showCalendar);

    auto* shiftTitle = new QLabel(QStringLiteral("Turno Trabajo :"), this);
    shiftTitle->setFont(bold);
    shiftLabel_ = new QLabel(QString::fromStdString(session_.shiftLabel()), this);
    shiftLabel_->setObjectName("bsSkinLabel1");
    QFont shiftFont = bold;
    shiftFont.setPointSize(15);
    shiftLabel_->setFont(shiftFont);
    shiftLabel_->setStyleSheet(QStringLiteral("color: #b4280f;"));

    auto* shifts = new QGridLayout;
    const std::tuple<const char*, const char*, const char*> kShifts[] = {
        {"fcImageBtn1", "TURNO ÚNICO", "U"}, {"fcImageBtn2", "MAÑANA", "M"},
        {"SBTN_7", "TARDE", "T"},            {"fcImageBtn3", "NOCHE", "N"}};
    int i = 0;
    for (const auto& [name, caption, letter] : kShifts) {
        auto* button = new ui::TouchButton(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        button->setMinimumHeight(52);
        const std::string code = letter;
        connect(button, &QPushButton::clicked, this, [this, code] {
            session_.chooseShift(code);
            shiftLabel_->setText(QString::fromStdString(session_.shiftLabel()));
        });
        shiftButtons_.emplace_back(code, button);
        shifts->addWidget(button, i / 2, i % 2);
        ++i;
    }

    auto* accept = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName("btn_salir");
    accept->setMinimumSize(150, 52);
    connect(accept, &QPushButton::clicked, this, [this] { acceptDate(); });
    // The close box: leaves without accepting (a shift already touched stays chosen).
    auto* close = new ui::TouchButton(QStringLiteral("Cerrar"), this);
    close->setObjectName("btn_cerrar");
    close->setMinimumSize(120, 52);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(ffecha_, 1);
    dateRow->addWidget(calendarButton);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(shiftTitle);
    shiftRow->addWidget(shiftLabel_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(close);
    bottom->addStretch(1);
    bottom->addWidget(accept);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 12);
    content->addLayout(dateRow);
    content->addLayout(shiftRow);
    content->addLayout(shifts);
    content->addStretch(1);
    content->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(QStringLiteral("Fecha y turno de trabajo"), this));
    layout->addLayout(content, 1);

    calendarPopup_ = new QWidget(this, Qt::Popup);
    calendarPopup_->setFixedSize(400, 300);
    calendar_ = new QCalendarWidget(calendarPopup_);
    calendar_->setObjectName("calendario");
    calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setStyleSheet(QStringLiteral(
        "#qt_calendar_prevmonth, #qt_calendar_nextmonth { min-width: 56px; min-height: 40px; qproperty-iconSize: 30px; }"
        "#qt_calendar_monthbutton, #qt_calendar_yearbutton { font-size: 14pt; font-weight: bold; min-height: 40px; }"
        "QCalendarWidget QAbstractItemView { font-size: 13pt; }"));
    auto* popupLayout = new QVBoxLayout(calendarPopup_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
        ffecha_->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
        calendarPopup_->hide();
    });
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

ui::TouchButton* TFident::shiftButton(const std::string& letter) const {
    for (const auto& [code, button] : shiftButtons_)
        if (code == letter) return button;
    return nullptr;
}

void TFident::showCalendar() {
    const store::Date typed = store::Date::fromDmy(ffecha_->text().toStdString());
    calendar_->setSelectedDate(toQDate(typed.isBlank() ? session_.shownDate() : typed));
    const QPoint below = ffecha_->mapToGlobal(QPoint(0, ffecha_->height()));
    calendarPopup_->move(below);
    calendarPopup_->show();
}

bool TFident::acceptDate() {
    const store::Date date = store::Date::fromDmy(ffecha_->text().toStdString());
    if (date.isBlank()) {
        messages_.warning(QStringLiteral("Fecha Trabajo"),
                          QStringLiteral("«%1» no es una fecha válida.\n\nEscríbala como dd/mm/aaaa o elíjala en el "
                                         "calendario.")
                              .arg(ffecha_->text().trimmed()));
        ffecha_->setFocus();
        return false;
    }
    if (!session_.accept(date)) return false;
    accept();
    return true;
}

}  // namespace korban::app
