/*
 * Implements the calculator tape, which keeps a running value, the typed entry and a pending
 * operator, and the touch dialog that feeds it one key per button press. Operators work left to
 * right with no precedence. Pressing an operator first folds the current entry into the value with
 * the previous operator, then remembers the new operator. The dialog redraws its display after
 * every key. ask() reads the result only when the dialog is accepted and the tape has not failed.
 */
#include "till_calculator.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::cash {

void CalculatorTape::apply() {
    // An empty entry reuses the running value, so 5, +, = gives 10: the value is 5, '+' is pending
    // and the entry is empty, so 5 + 5 is worked out.
    const Money entry = entry_.isEmpty() ? value_ : Money::parse(entry_.toStdString());
    // With no pending operator the entry replaces the value; this is how the first number of a
    // calculation is taken in.
    if (pending_.isNull()) value_ = entry;
    else if (pending_ == '+') value_ += entry;
    else if (pending_ == '-') value_ -= entry;
    else if (pending_ == '*') value_ = value_.times(entry);
    else if (pending_ == '/') {
        // Division by zero sets failed_ and leaves the value as it was. From then on press()
        // ignores every key except C.
        if (entry.isZero()) failed_ = true;
        else value_ = value_.scaled(Money::kScale, entry.units());
    }
    entry_.clear();
}

void CalculatorTape::press(const QString& key) {
    if (key == QStringLiteral("C")) {
        *this = CalculatorTape();
        return;
    }
    if (failed_) return;
    if (key.size() == 1 && key.at(0).isDigit()) {
        // The entry is capped at 12 characters, the comma included; further digits are dropped
        // without notice.
        if (entry_.size() < 12) entry_ += key;
    } else if (key == QStringLiteral(",")) {
        // A second comma is ignored. A comma typed on an empty entry starts it as "0,".
        if (!entry_.contains(',')) entry_ += entry_.isEmpty() ? QStringLiteral("0,") : QStringLiteral(",");
    } else if (key == QStringLiteral("<")) {
        // Backspace only shortens the entry; on an empty entry it does nothing, and it never
        // changes the value or the pending operator.
        entry_.chop(1);
    } else if (key == QStringLiteral("=")) {
        apply();
        // With the pending operator cleared, the next number typed replaces the result instead of
        // extending it.
        pending_ = QChar();
    } else if (QStringLiteral("+-*/").contains(key)) {
        // Two operators in a row apply the first one to the running value itself. For example, 5,
        // +, - gives 10 with '-' pending.
        apply();
        pending_ = key.at(0);
    }
}

Money CalculatorTape::result() {
    // An unfinished operation is completed here the same way, so 5, + read as a result gives 10.
    if (!entry_.isEmpty() || !pending_.isNull()) {
        apply();
        pending_ = QChar();
    }
    return value_;
}

TillCalculator::TillCalculator(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Calculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setAccessibleName(windowTitle());
    ui::frameWindow(this);
    display_ = new QLabel(QStringLiteral("0"), this);
    display_->setObjectName(QStringLiteral("visor"));
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setMinimumHeight(52);
    display_->setStyleSheet(QStringLiteral("background: white; border: 1px solid #7888a0; font-size: 20pt; padding: 4px;"));
    auto* keys = new QGridLayout;
    keys->setSpacing(4);
    const char* const layout[5][4] = {{"7", "8", "9", "/"},
                                      {"4", "5", "6", "*"},
                                      {"1", "2", "3", "-"},
                                      {"0", ",", "=", "+"},
                                      {"C", "<", nullptr, nullptr}};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            // The two empty cells in the last row are left free for Cancel and Accept, which are
            // added below.
            if (!layout[row][col]) continue;
            const QString key = QString::fromLatin1(layout[row][col]);
            // Only the label shown differs. The plain key stays in the object name and is what
            // gets passed to the tape.
            const QString shown = key == QStringLiteral("*") ? QStringLiteral("×")
                                  : key == QStringLiteral("/") ? QStringLiteral("÷")
                                  : key == QStringLiteral("<") ? QStringLiteral("⌫")
                                                               : key;
            auto* button = new ui::TouchButton(shown, this);
            button->setObjectName(QStringLiteral("calc_") + key);
            if (key == QStringLiteral("<")) button->setAccessibleName(QStringLiteral("Borrar carácter"));
            if (key == QStringLiteral("C")) button->setAccessibleName(QStringLiteral("Borrar todo"));
            button->setMinimumSize(64, 52);
            connect(button, &QPushButton::clicked, this, [this, key] {
                tape_.press(key);
                display_->setText(tape_.failed() ? QStringLiteral("Error") : tape_.display());
            });
            keys->addWidget(button, row, col);
        }
    auto* accept = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName(QStringLiteral("btn_aceptar"));
    auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_cancelar"));
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    keys->addWidget(cancel, 4, 2);
    keys->addWidget(accept, 4, 3);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 8, 10, 10);
    content->addWidget(display_);
    content->addLayout(keys);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(0);
    root->addWidget(ui::makeTitleBand(windowTitle(), this));
    root->addLayout(content);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

std::optional<Money> TillCalculator::ask(QWidget* parent) {
    TillCalculator calculator(parent);
    // A failed tape gives nullopt even when the dialog is accepted, the same as a cancel.
    if (calculator.exec() != QDialog::Accepted || calculator.tape().failed()) return std::nullopt;
    // result() completes any pending operation, so accepting 12, + gives 24.
    return calculator.tape().result();
}

}  // namespace korban::cash
