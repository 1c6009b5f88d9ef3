#include "calculator.h"

#include "dialog_frame.h"
#include "number_format.h"
#include "touch_button.h"
#include "window_pin.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace korban::ui {

Calculation::Calculation(double start) {
    if (start != 0) entry_ = formatPlain(start);
}

double Calculation::value() const {
    if (error_) return 0;
    if (entry_.isEmpty()) return accumulator_;
    QString t = entry_;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString Calculation::display() const {
    if (error_) return QStringLiteral("Error");
    return entry_.isEmpty() ? formatPlain(accumulator_) : entry_;
}

void Calculation::apply() {
    const double operand = value();
    if (pending_ == QLatin1Char('+')) accumulator_ += operand;
    else if (pending_ == QLatin1Char('-')) accumulator_ -= operand;
    else if (pending_ == QLatin1Char('*')) accumulator_ *= operand;
    else if (pending_ == QLatin1Char('/')) {
        if (operand == 0) error_ = true;
        else accumulator_ /= operand;
    } else {
        accumulator_ = operand;
    }
    entry_.clear();
}

void Calculation::press(QChar key) {
    if (key == QLatin1Char('C')) {
        *this = Calculation();
        return;
    }
    if (error_) return;
    if (key.isDigit() || key == QLatin1Char(',')) {
        if (key == QLatin1Char(',') && entry_.contains(key)) return;
        if (fresh_ && pending_.isNull()) accumulator_ = 0;
        fresh_ = false;
        entry_ += key;
    } else if (key == QLatin1Char('<')) {
        entry_.chop(1);
    } else if (key == QLatin1Char('=')) {
        apply();
        pending_ = QChar();
        fresh_ = true;
    } else if (QStringLiteral("+-*/").contains(key)) {
        if (!entry_.isEmpty() || pending_.isNull()) apply();
        pending_ = key;
        fresh_ = false;
    }
}

Calculator::Calculator(double start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), calculation_(start) {
    setObjectName("Calculadora");
    setWindowTitle(QStringLiteral("Calculadora"));
    setAccessibleName(windowTitle());
    frameWindow(this);
    display_ = new QLabel(calculation_.display(), this);
    display_->setObjectName("visor");
    display_->setAccessibleName(QStringLiteral("Resultado"));
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setMinimumHeight(56);
    display_->setStyleSheet(QStringLiteral("background:#f4f7e8; border:1px solid #8a9060; font-size:22pt; padding:4px;"));
    auto* keys = new QGridLayout;
    const char* const rows[5][4] = {{"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"},
                                    {"0", ",", "=", "+"}, {"C", "<", nullptr, nullptr}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!rows[r][c]) continue;
            const QString k = QString::fromLatin1(rows[r][c]);
            const QString caption = k == QStringLiteral("*") ? QStringLiteral("×")
                                    : k == QStringLiteral("/") ? QStringLiteral("÷")
                                    : k == QStringLiteral("<") ? QStringLiteral("←")
                                                               : k;
            auto* b = new TouchButton(caption, this);
            b->setMinimumSize(64, 54);
            connect(b, &QPushButton::clicked, this, [this, k] { press(k.at(0)); });
            keys->addWidget(b, r, c);
        }
    auto* ok = new TouchButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName("btn_aceptar");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    keys->addWidget(ok, 4, 2, 1, 2);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 10, 12, 12);
    content->addWidget(display_);
    content->addLayout(keys);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBand(windowTitle(), this));
    layout->addLayout(content, 1);
    resize(340, 440);
    auto* pin = new WindowPin(this);
    pin->centerWhenShown(parent);
}

void Calculator::press(QChar key) {
    calculation_.press(key);
    display_->setText(calculation_.display());
}

void Calculator::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape: reject(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            press(QLatin1Char('='));
            accept();
            return;
        case Qt::Key_Backspace: press(QLatin1Char('<')); return;
        default: break;
    }
    const QString t = event->text();
    if (t.size() == 1) press(t.at(0) == QLatin1Char('.') ? QLatin1Char(',') : t.at(0));
}

std::optional<double> Calculator::ask(double start, QWidget* parent) {
    Calculator calculator(start, parent);
    if (calculator.exec() != QDialog::Accepted) return std::nullopt;
    calculator.press(QLatin1Char('='));
    return calculator.calculation_.value();
}

}  // namespace korban::ui
