#include "touch_spin.h"

#include "input_boxes.h"
#include "touch_button.h"

#include <QHBoxLayout>

#include <algorithm>

namespace korban::ui {

TouchSpinBox::TouchSpinBox(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)), value_(minimum) {
    int digits = 1;
    for (int limit = std::max(std::abs(minimum_), std::abs(maximum_)); limit >= 10; limit /= 10) ++digits;
    box_ = new NumericBox(digits, 0, minimum_ < 0, this);
    box_->setAlignment(Qt::AlignCenter);
    box_->setFixedWidth(28 + 16 * digits);
    down_ = new TouchButton(QStringLiteral("−"), this);
    down_->setAccessibleName(QStringLiteral("Menos"));
    up_ = new TouchButton(QStringLiteral("+"), this);
    up_->setAccessibleName(QStringLiteral("Más"));
    for (TouchButton* b : {down_, up_}) b->setFixedSize(kMinTouchSize, kMinTouchSize);
    setStyleSheet(QStringLiteral("QPushButton { padding: 0px; min-width: %1px; max-width: %1px; min-height: %1px; "
                                 "max-height: %1px; font-size: 16pt; }")
                      .arg(kMinTouchSize));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(down_);
    layout->addWidget(box_);
    layout->addWidget(up_);
    layout->addStretch(1);
    connect(down_, &QPushButton::clicked, this, [this] { setValue(value_ - 1); });
    connect(up_, &QPushButton::clicked, this, [this] { setValue(value_ + 1); });
    connect(box_, &QLineEdit::editingFinished, this, &TouchSpinBox::takeTyped);
    box_->setText(QString::number(value_));
    down_->setEnabled(false);
}

void TouchSpinBox::setValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    box_->setText(QString::number(value));
    down_->setEnabled(value > minimum_);
    up_->setEnabled(value < maximum_);
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value_);
}

void TouchSpinBox::takeTyped() {
    const auto typed = box_->integer();
    setValue(typed ? static_cast<int>(*typed) : value_);
}

}  // namespace korban::ui
